/*
 * Turns the main module's settings into a live dialog: an audio picture, a list of figures with
 * preview and tick marks, and a figure folder that can be browsed to or filled with new files. The
 * settings stay in MainForm's values, and the code reads them afresh through small accessors.
 * Audio runs from the value handlers into StartRecorder and StopRecorder, then through a 20 ms
 * timer that drains the listening chain and reports a lost source. Figures run through
 * FillFigureList, which rebuilds FRows and the list together, so that a list index is also an
 * FRows index. The constructor must create the listening chain before anything starts it.
 */
#include "app/Config.h"

#include <commdlg.h>
#include <objbase.h>
#include <shlobj.h>

#include <algorithm>
#include <string>

#include "app/Main.h"
#include "app/Saver.h"
#include "framework/Handles.h"
#include "framework/Reentry.h"
#include "framework/SysUtils.h"
#include "saverlib/controls/NotifyEdit.h"
#include "saverlib/core/ScrDebug.h"

KV_CLASS_IMPL(TConfigForm)
{
    // The handlers are bound to names held as text, so renaming a method does not rename its
    // entry. ListenTimer and SourceChange have no entry because the constructor wires them in
    // code.
    return {MethodDecl<TConfigForm>(L"ScrValueController1Change", &TConfigForm::ScrValueController1Change),
        MethodDecl<TConfigForm>(L"bBrowseClick", &TConfigForm::bBrowseClick),
        MethodDecl<TConfigForm>(L"bAddClick", &TConfigForm::bAddClick),
        MethodDecl<TConfigForm>(L"bEditClick", &TConfigForm::bEditClick),
        MethodDecl<TConfigForm>(L"lbFoundDblClick", &TConfigForm::lbFoundDblClick),
        MethodDecl<TConfigForm>(L"AudioSourceChange", &TConfigForm::AudioSourceChange)};
}

namespace {

// Registered before the entry function runs, so the control component can create
// the dialog by its class name.
const bool gRegistered = [] {
    RegisterClasses({TConfigForm::StaticClass()});
    return true;
}();

// The line the wave view shows when the recorder cannot start.
const wchar_t kNoSound[] = L"No sound can be heard: the recording device cannot be opened.";

// The folder the browser opens on; set just before it runs, read by its callback.
String gBrowseStart;

// The shell's allocator, released when it goes.
struct TShellMalloc {
    IMalloc* Malloc = nullptr;
    TShellMalloc()
    {
        // A null pointer after failure is a valid state: the destructor then releases nothing, and
        // bBrowseClick frees its item list with CoTaskMemFree instead.
        if (FAILED(SHGetMalloc(&Malloc)))
            Malloc = nullptr;
    }
    ~TShellMalloc()
    {
        if (Malloc)
            Malloc->Release();
    }
    // A copy would hold the same pointer and release it a second time.
    TShellMalloc(const TShellMalloc&) = delete;
    TShellMalloc& operator=(const TShellMalloc&) = delete;
};

} // namespace

TConfigForm::TConfigForm(TComponent* AOwner) : TScrDialog(AOwner)
{
    TListeningSettings settings;
    // These lambdas read the values at the moment the chain asks, so a changed setting counts
    // without rebuilding the settings object. They capture the form, so the chain must not call
    // them after the form has gone.
    settings.Enabled = [this] { return Listening(); };
    settings.HearPlayback = [this] { return HearPlayback(); };
    settings.PreparePlayback = PreparePlaybackCapture;
    settings.Trace = [](TListeningTrace Kind, const std::string& Text) {
        ScrDebug(Kind == ltLevels ? tlAll : Kind == ltStep ? tlMsg : tlErr, Text);
    };
    settings.TracePrefix = "Config";
    // The form is passed as owner, and this code never deletes the chain or the timer itself.
    // Until this assignment FListening is null, which is what ScrValueController1Change tests.
    FListening = new TListening(this, std::move(settings));
    FListening->OnSourceChange = TNotifyEvent(this, &TConfigForm::SourceChange);
    // Often enough for the wave view to move smoothly; the sources keep 200 ms.
    FListenTimer = new TTimer(this);
    // The timer starts disabled; StartRecorder switches it on, so no tick drains a chain that was
    // not started.
    FListenTimer->SetEnabled(false);
    FListenTimer->SetInterval(20);
    FListenTimer->SetOnTimer(TNotifyEvent(this, &TConfigForm::ListenTimer));
    // The drivers load meanwhile, so ticking the box shows the signal at once.
    FListening->Warm();
    if (Listening())
        StartRecorder();
    ShowAudioHelp();
    // Must come before FillFigureList below: filling ends in FigureRowChanged, which enables the
    // edit button only if FFigview is not empty.
    FFigview = FindFigview();
    if (lbFound) {
        lbFound->OnToggle = [this](int Index) { ToggleFigure(Index); };
        lbFound->OnDropFiles = [this](const std::vector<String>& Paths) { AddFigureFiles(Paths); };
        lbFound->OnSelect = TNotifyEvent([this](TObject*) { FigureRowChanged(); });
    }
    // The preview dances to what the wave view hears, or to random levels.
    if (pvFigure)
        pvFigure->Levels
            = [this](std::uint32_t Now, body::TBandLevels& Levels) { FListening->Fill(Now, Levels); };
    FillFigureList();
}

TConfigForm::~TConfigForm()
{
    // The view must not draw from a source that is going away with the form.
    if (WaveView1)
        WaveView1->SetSource(nullptr);
    // No tick may drain the chain, and no source change may call back into the form, while its
    // members are being destroyed. Both are cut here, before the base destructors run.
    if (FListenTimer)
        FListenTimer->SetEnabled(false);
    if (FListening)
        FListening->OnSourceChange = nullptr;
}

void TConfigForm::StartRecorder()
{
    // The choice is read once, so the comparison, the remembered choice and the restart all rest
    // on the same answer. Example: running for the recorder (false) when playback is chosen (true)
    // gives a mismatch, so the old source is stopped and a new one started.
    const bool playback = HearPlayback();
    // A reload of the values calls this again: what runs for the same choice goes on,
    // the recorder included when it stands in for the playback capture.
    if (FListeningOn && FStartedForPlayback == playback)
        return;
    if (FListeningOn)
        StopRecorder();
    FStartedForPlayback = playback;
    FListeningOn = true;
    // A new start counts as working until shown otherwise. Whether it failed is not decided here:
    // ListenTimer asks Lost() on later ticks and puts up the message then.
    FRecorderFailed = false;
    FListening->Start();
    FListenTimer->SetEnabled(true);
    ShowFailure();
}

void TConfigForm::StopRecorder()
{
    // Closing frees the device for other programs, which stopping alone would not.
    if (FListening)
        FListening->Stop();
    if (FListenTimer)
        FListenTimer->SetEnabled(false);
    FListeningOn = false;
    FRecorderFailed = false;
    ShowFailure();
    if (WaveView1)
        WaveView1->Invalidate();
    ScrDebugMsg("Config: recording closed");
}

void TConfigForm::SourceChange(TObject* Sender)
{
    (void)Sender;
    // Detached while none runs: a source closes on the sound thread, which must not
    // reach the view.
    if (WaveView1 && FListening)
        WaveView1->SetSource(FListening->Source());
}

void TConfigForm::ListenTimer(TObject* Sender)
{
    (void)Sender;
    // What a tick delivers reaches the wave view; a modal loop there must not run the
    // next tick inside this one.
    const TReentryGuard guard(FListenTicking);
    if (!guard.Entered())
        return;
    FListening->Drain();
    const bool failed = FListening->Lost();
    // Only a change of state reaches the view; otherwise its text would be set again on every
    // tick, nominally 50 times a second. The same test clears the message once a source records
    // again.
    if (failed != FRecorderFailed) {
        FRecorderFailed = failed;
        ShowFailure();
    }
}

void TConfigForm::ShowFailure()
{
    if (WaveView1)
        WaveView1->SetText(FRecorderFailed ? kNoSound : L"");
}

void TConfigForm::ScrValueController1Change(TObject* Sender)
{
    (void)Sender;
    // A value that changes while the form is read from its resource comes before the
    // listening chain exists; the constructor starts it as the values then stand.
    if (!FListening)
        return;
    if (Listening())
        StartRecorder();
    else
        StopRecorder();
}

String TConfigForm::FigureFolder()
{
    return MainForm && MainForm->StickDir ? MainForm->StickDir->GetValue() : String();
}

void TConfigForm::SetFigureFolder(const String& Folder)
{
    // The folder field shows it at once through its controller.
    if (MainForm && MainForm->StickDir)
        MainForm->StickDir->SetValue(Folder);
}

bool TConfigForm::Listening()
{
    // Without a main module or its value, listening counts as off, so the dialog opens without
    // starting a source.
    return MainForm && MainForm->EnableListening && MainForm->EnableListening->GetValue();
}

bool TConfigForm::HearPlayback()
{
    // Unlike Listening(), a missing main module means yes here: playback is the default choice.
    return !MainForm || MainForm->HearPlayback();
}

void TConfigForm::FillFigureList(const std::vector<std::string>& Select)
{
    if (!lbFound)
        return;
    const std::string folder = ToUtf8(FigureFolder());
    // Row i of the list is FRows[i] from here on. ToggleFigure, FigureRowChanged and bEditClick
    // all index FRows with a list position, so the two must be refilled together.
    FRows = SaverCatalogue(folder);

    // A left-out file the folder no longer holds is forgotten; built-in figures stay
    // named, as they come back whenever the folder has no figures.
    std::vector<String> leftOut
        = MainForm && MainForm->LeftOut ? MainForm->LeftOut->GetValue() : std::vector<String>();
    std::vector<String> kept;
    for (const String& name : leftOut) {
        const std::string n = ToUtf8(name);
        // A leading '*' marks a built-in figure, which has no file. Its name is kept even when the
        // catalogue just read does not contain it.
        const bool builtin = !n.empty() && n[0] == '*';
        if (builtin || std::any_of(FRows.begin(), FRows.end(), [&](const body::TPre& row) {
                return body::SameLeftOutName(body::LeftOutName(row, folder), n);
            }))
            kept.push_back(name);
    }
    // The sizes can differ only if leftOut had entries, which means MainForm and LeftOut were both
    // there, so no further null test is needed. An unchanged list is not written back.
    if (kept.size() != leftOut.size())
        MainForm->LeftOut->SetValue(kept);

    TStrings* items = lbFound->Items();
    items->BeginUpdate();
    items->Clear();
    std::vector<int> select;
    // The tick comes from the names kept above: a row performs unless its name is among them.
    // Select is compared with the row's source instead, as callers such as AddFigureFiles pass
    // whole paths.
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        const body::TPre& row = FRows[i];
        items->Add(FromUtf8(row.title));
        const std::string name = body::LeftOutName(row, folder);
        const bool out = std::any_of(kept.begin(), kept.end(),
            [&](const String& l) { return body::SameLeftOutName(ToUtf8(l), name); });
        lbFound->SetPerforms(static_cast<int>(i), !out);
        if (std::any_of(Select.begin(), Select.end(),
                [&](const std::string& s) { return body::SameLeftOutName(s, row.source); }))
            select.push_back(static_cast<int>(i));
    }
    items->EndUpdate();
    // With nothing asked for, or nothing found, the first row is taken so the preview has a
    // figure. An empty catalogue leaves the selection empty.
    if (select.empty() && !FRows.empty())
        select.push_back(0);
    lbFound->SelectRows(select);
    if (lFiguresNote)
        lFiguresNote->SetCaption(L"");
    // Called directly so the preview and the edit button match the new rows, including when the
    // list is empty and there is no row to select.
    FigureRowChanged();
    ScrDebugMsg("Config: " + std::to_string(FRows.size()) + " figures listed");
}

void TConfigForm::FigureRowChanged()
{
    const int row = lbFound ? lbFound->CaretIndex() : -1;
    // The caret is checked against FRows because the list may have no focused row; an invalid one
    // gives the preview an empty source.
    const bool valid = row >= 0 && row < static_cast<int>(FRows.size());
    // Only figures with a file can be opened in the viewer. A source such as "*name" is previewed
    // but leaves the edit button disabled.
    const bool file = valid && !FRows[row].source.empty() && FRows[row].source[0] != '*';
    if (pvFigure)
        pvFigure->ShowFigure(valid ? FRows[row].source : std::string());
    if (bEdit)
        bEdit->SetEnabled(file && !FFigview.empty());
}

void TConfigForm::ToggleFigure(int Index)
{
    if (!lbFound || Index < 0 || Index >= static_cast<int>(FRows.size()) || !MainForm || !MainForm->LeftOut)
        return;
    const std::string folder = ToUtf8(FigureFolder());
    const std::string name = body::LeftOutName(FRows[Index], folder);
    std::vector<String> leftOut = MainForm->LeftOut->GetValue();
    // This is the state before the toggle, so true means the figure is about to be left out.
    const bool performs = lbFound->Performs(Index);
    if (performs) {
        int performing = 0;
        // Counts the ticked rows, this one included. With two ticked, the first can be left out (2
        // > 1); the count for the other is then 1, and the request is refused with the value and
        // the tick untouched.
        for (int i = 0; i < lbFound->Items()->Count(); ++i)
            performing += lbFound->Performs(i) ? 1 : 0;
        if (performing <= 1) {
            if (lFiguresNote)
                lFiguresNote->SetCaption(L"The last figure cannot be left out: one must perform.");
            MessageBeep(MB_ICONWARNING);
            ScrDebugMsg("Config: the last figure stays in");
            return;
        }
        leftOut.push_back(FromUtf8(name));
    } else {
        // Removes every matching name, not just the first, so a duplicate entry cannot keep the
        // figure out after it is brought back.
        leftOut.erase(std::remove_if(leftOut.begin(), leftOut.end(),
                          [&](const String& l) { return body::SameLeftOutName(ToUtf8(l), name); }),
            leftOut.end());
    }
    // The value is stored first and the tick follows it, so the list shows what the setting holds.
    MainForm->LeftOut->SetValue(leftOut);
    lbFound->SetPerforms(Index, !performs);
    if (lFiguresNote)
        lFiguresNote->SetCaption(L"");
    ScrDebugMsg("Config: '" + FRows[Index].title + (performs ? "' left out" : "' brought back"));
}

int TConfigForm::Ask(const String& Text, UINT Flags)
{
    // Before the dialog has a window, the message is shown without an owner.
    const HWND owner = HandleAllocated() ? Handle() : nullptr;
    if (gAsk)
        return gAsk(owner, Text, Flags);
    return MessageBoxW(owner, Text.c_str(), L"Options for Kelvarin", Flags);
}

// Empty by default, in which case Ask shows a real message box. A function set here takes over all
// questions and notices that go through Ask, and its result is used as the button pressed.
std::function<int(HWND Owner, const String& Text, UINT Flags)> TConfigForm::gAsk;

namespace {

bool IsFolder(const String& Path)
{
    const DWORD attributes = GetFileAttributesW(Path.c_str());
    // The first test is needed because INVALID_FILE_ATTRIBUTES has all bits set: a path that does
    // not exist would otherwise pass as a folder.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// The system's text for an error code, without its line break.
String SystemMessage(DWORD Code)
{
    wchar_t* text = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address in
    // the pointer, hence the cast; LocalFree must release it. IGNORE_INSERTS keeps placeholders
    // such as %1 as text, since no arguments are passed. For a code without a text, the number
    // itself is reported.
    FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        Code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    String message = text ? text : L"error " + std::to_wstring(Code);
    if (text)
        LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' || message.back() == L' '))
        message.pop_back();
    return message;
}

String FileNameOf(const String& Path)
{
    const size_t slash = Path.find_last_of(L"\\/");
    return slash == String::npos ? Path : Path.substr(slash + 1);
}

// Whether two paths name one file (a figure dropped from the figure folder itself).
bool SameFile(const String& A, const String& B)
{
    wchar_t fullA[MAX_PATH * 2] = {}, fullB[MAX_PATH * 2] = {};
    if (!GetFullPathNameW(A.c_str(), MAX_PATH * 2, fullA, nullptr)
        || !GetFullPathNameW(B.c_str(), MAX_PATH * 2, fullB, nullptr))
        return false;
    // The comparison is by full path text, ignoring case, without opening either file.
    // "C:\figs\..\figs\a.stk" and "c:\FIGS\A.stk" match, but two different routes to one file,
    // such as a link, do not.
    return CompareStringOrdinal(fullA, -1, fullB, -1, TRUE) == CSTR_EQUAL;
}

} // namespace

String TConfigForm::FigureFolderForAdding(String& Error)
{
    const String folder = FigureFolder();
    // There are three cases: an existing folder is used as it is; an unset or default folder that
    // does not exist is replaced by one in Documents, which becomes the setting; any other missing
    // folder is created where the setting says.
    if (!folder.empty() && IsFolder(folder))
        return folder;
    // No folder chosen: the figure editor's, which is not there, or none at all.
    if (folder.empty() || folder == FromUtf8(body::DefaultFigureFolder())) {
        PWSTR documents = nullptr;
        String made;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents)) && documents)
            made = String(documents) + L"\\Kelvarin figures";
        // The shell's string must be freed whether or not the call succeeded, and a null pointer
        // is accepted. The path was copied into made before this.
        CoTaskMemFree(documents);
        if (made.empty()) {
            Error = L"The Documents folder cannot be found.";
            return String();
        }
        // Creates missing parent folders too. A folder that is already there counts as success, so
        // adding figures a second time reuses it.
        const int result = SHCreateDirectoryExW(nullptr, made.c_str(), nullptr);
        if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS && result != ERROR_FILE_EXISTS) {
            Error
                = L"The folder '" + made + L"' cannot be made: " + SystemMessage(static_cast<DWORD>(result));
            return String();
        }
        ScrDebugMsg("Config: figure folder made: " + ToUtf8(made));
        SetFigureFolder(made);
        return made;
    }
    const int result = SHCreateDirectoryExW(nullptr, folder.c_str(), nullptr);
    if (result != ERROR_SUCCESS && result != ERROR_ALREADY_EXISTS) {
        Error = L"The figure folder '" + folder + L"' cannot be made: "
            + SystemMessage(static_cast<DWORD>(result));
        return String();
    }
    return folder;
}

void TConfigForm::AddFigureFiles(const std::vector<String>& Paths)
{
    if (Paths.empty())
        return;
    String error;
    const String folder = FigureFolderForAdding(error);
    if (folder.empty()) {
        Ask(error, MB_OK | MB_ICONWARNING);
        return;
    }
    std::vector<String> refused;
    std::vector<std::string> added;
    // Each file is judged by itself, so one that is refused does not stop those after it. A file
    // whose replacement the user declines lands in neither list: it is not added, and no message
    // calls it unreadable.
    for (const String& path : Paths) {
        const String name = FileNameOf(path);
        if (IsFolder(path)) {
            refused.push_back(name + L": a folder, not a figure file");
            continue;
        }
        // Loaded only as a test and dropped at the end of this pass; what goes into the folder is
        // the file itself.
        std::unique_ptr<body::TBody> figure;
        char err[body::kErrLen] = {};
        if (!body::LoadFigureSource(figure, ToUtf8(path), err)) {
            refused.push_back(name + L": " + FromUtf8(body::LoadFailure(err)));
            continue;
        }
        // The catalogue lists .stk files only: a package under another name gets it.
        String target = name;
        const size_t dot = target.find_last_of(L'.');
        // "walk.STK" stays as it is, "walk.zip" becomes "walk.stk", and "walk" without a dot
        // becomes "walk.stk", because substr up to npos keeps the whole name.
        if (dot == String::npos
            || CompareStringOrdinal(target.c_str() + dot, -1, L".stk", -1, TRUE) != CSTR_EQUAL)
            target = target.substr(0, dot) + L".stk";
        const String destination = folder + L"\\" + target;
        // A file dropped from the figure folder itself is already in place: copying it would ask
        // whether to replace it with itself. It still counts as added, so its row gets selected.
        if (!SameFile(path, destination)) {
            if (GetFileAttributesW(destination.c_str()) != INVALID_FILE_ATTRIBUTES
                && Ask(L"The figure folder already holds a figure named '" + target
                           + L"'.\r\n\nReplace it with the one from '" + path + L"'?",
                       MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2)
                    != IDYES)
                continue;
            if (!CopyFileW(path.c_str(), destination.c_str(), FALSE)) {
                refused.push_back(name + L": " + SystemMessage(GetLastError()));
                continue;
            }
        }
        ScrDebugMsg("Config: figure added: " + ToUtf8(destination));
        added.push_back(ToUtf8(destination));
    }
    // The list is refilled before the refusals are shown, so it is up to date while that message
    // waits. Passing the new paths selects their rows.
    if (!added.empty())
        FillFigureList(added);
    if (!refused.empty()) {
        String text = refused.size() == 1 ? L"This file was not added, as it cannot be read as a figure:"
                                          : L"These files were not added, as they cannot be read as figures:";
        text += L"\r\n";
        for (const String& line : refused)
            text += L"\r\n" + line;
        ScrDebugMsg("Config: refused: " + ToUtf8(text));
        Ask(text, MB_OK | MB_ICONWARNING);
    }
}

void TConfigForm::bAddClick(TObject* Sender)
{
    (void)Sender;
    // Room for many names at once: the folder, then each file name.
    std::vector<wchar_t> names(32768, L'\0');
    const String start = FigureFolder();
    OPENFILENAMEW ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.hwndOwner = Handle();
    ofn.lpstrFilter = L"Stick figures and figure packages (*.stk)\0*.stk\0All files (*.*)\0*.*\0";
    ofn.lpstrFile = names.data();
    ofn.nMaxFile = static_cast<DWORD>(names.size());
    ofn.lpstrTitle = L"Add figures";
    ofn.lpstrInitialDir = IsFolder(start) ? start.c_str() : nullptr;
    // OFN_EXPLORER gives the null-separated names the parsing below relies on, and OFN_NOCHANGEDIR
    // keeps the program's current directory from following the user's browsing.
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
    if (!GetOpenFileNameW(&ofn))
        return;
    // One name is a whole path; several are the folder, then the names, each ended.
    std::vector<String> paths;
    const String first(names.data());
    // For several files the buffer reads "C:\figs", null, "a.stk", null, "b.stk", null, null, so
    // next starts at "a.stk" and the loop yields two joined paths. For a single file next points
    // at a null in the zero-filled buffer, and the loop does not run.
    const wchar_t* next = names.data() + first.size() + 1;
    if (!*next)
        paths.push_back(first);
    for (; *next; next += wcslen(next) + 1)
        paths.push_back(first + L"\\" + next);
    AddFigureFiles(paths);
}

String TConfigForm::FindFigview()
{
    wchar_t module[MAX_PATH * 2] = {};
    const DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH * 2);
    // A length equal to the buffer size means the path was cut off, so it is not used and the
    // search goes on in the registry.
    if (length > 0 && length < MAX_PATH * 2) {
        String beside(module, length);
        beside = beside.substr(0, beside.find_last_of(L"\\/") + 1) + L"figview.exe";
        if (GetFileAttributesW(beside.c_str()) != INVALID_FILE_ATTRIBUTES && !IsFolder(beside))
            return beside;
    }
    // The installer records its folder in the 64-bit view.
    TRegKeyHandle key;
    if (RegOpenKeyExW(
            HKEY_LOCAL_MACHINE, L"Software\\Veltrix\\Kelvarin", 0, KEY_READ | KEY_WOW64_64KEY, key.Receive())
        != ERROR_SUCCESS)
        return String();
    wchar_t folder[MAX_PATH + 1] = {};
    // The size is in bytes and leaves out the last element of folder. That element stays zero, so
    // the text is terminated even if the registry value was stored without a terminator.
    DWORD size = MAX_PATH * sizeof(wchar_t);
    DWORD type = 0;
    if (RegQueryValueExW(key.Get(), L"InstallDir", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size)
            != ERROR_SUCCESS
        || type != REG_SZ || !folder[0])
        return String();
    String installed = folder;
    // The folder is known not to be empty here, so back() has a character to look at.
    if (installed.back() != L'\\')
        installed += L'\\';
    installed += L"figview.exe";
    return GetFileAttributesW(installed.c_str()) != INVALID_FILE_ATTRIBUTES && !IsFolder(installed)
        ? installed
        : String();
}

void TConfigForm::bEditClick(TObject* Sender)
{
    (void)Sender;
    const int row = lbFound ? lbFound->CaretIndex() : -1;
    // Repeats the conditions behind the edit button, since a double click in the list comes here
    // without passing the button and its disabled state.
    if (row < 0 || row >= static_cast<int>(FRows.size()) || FRows[row].source.empty()
        || FRows[row].source[0] == '*' || FFigview.empty())
        return;
    const String file = FromUtf8(FRows[row].source);
    // Both paths are quoted because either may contain spaces. The command is a String of its own
    // because CreateProcessW needs a writable command line.
    String command = L"\"" + FFigview + L"\" --live \"" + file + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // figview is a console program: it opens its live window without a console.
    if (!CreateProcessW(FFigview.c_str(), command.data(), nullptr, nullptr, FALSE, CREATE_NO_WINDOW, nullptr,
            nullptr, &startup, &process)) {
        // Taken at once, before building the message makes further system calls that could replace
        // the code.
        const DWORD code = GetLastError();
        Ask(L"The figure viewer cannot be started: " + SystemMessage(code), MB_OK | MB_ICONWARNING);
        return;
    }
    // Closing the handles does not end the viewer; it runs on by itself, and the dialog does not
    // wait for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    ScrDebugMsg("Config: figview started for '" + FRows[row].source + "'");
}

void TConfigForm::lbFoundDblClick(TObject* Sender)
{
    bEditClick(Sender);
}

void TConfigForm::AudioSourceChange(TObject* Sender)
{
    // Restarts the chain if listening is on, as the choice now differs from FStartedForPlayback.
    // The help text changes even when listening is off.
    ScrValueController1Change(Sender);
    ShowAudioHelp();
}

void TConfigForm::ShowAudioHelp()
{
    // In today's terms for each source: what is heard, what to check, what stops it.
    static const wchar_t* const kPlayback[3] = {
        L"Any player's music is heard: the saver listens to what the default output device plays "
        L"(chosen in Settings, System, Sound, Output).",
        L"Nothing is heard while that output is muted or its volume is at zero: check the volume on "
        L"the taskbar and in the player.",
        L"A program that uses the output in exclusive mode (some players and games offer it) hides "
        L"its sound from the saver: switch that option off.",
    };
    static const wchar_t* const kRecording[3] = {
        L"The saver listens to the default recording device: choose it in Settings, System, Sound, "
        L"Input (or Control Panel, Sound, Recording).",
        L"To hear what this computer plays, enable a 'Stereo Mix' input where the sound card has one: "
        L"Recording tab, Show Disabled Devices, Enable.",
        L"Check that the device is not muted, that no program holds it in exclusive mode, and that "
        L"apps may use the microphone (Settings, Privacy).",
    };
    // Each table has three texts, matched by position to the three labels.
    const wchar_t* const* texts = HearPlayback() ? kPlayback : kRecording;
    TLabel* labels[3] = {Label3, Label4, Label5};
    for (int i = 0; i < 3; ++i)
        if (labels[i])
            labels[i]->SetCaption(texts[i]);
}

void TConfigForm::bBrowseClick(TObject* Sender)
{
    (void)Sender;
    TShellMalloc shell;

    wchar_t displayName[MAX_PATH] = {};
    BROWSEINFOW info{};
    info.hwndOwner = Handle();
    info.pidlRoot = nullptr;
    info.pszDisplayName = displayName;
    info.lpszTitle = L"Choose a folder";
    info.ulFlags = BIF_RETURNONLYFSDIRS | BIF_EDITBOX | BIF_NEWDIALOGSTYLE | BIF_NONEWFOLDERBUTTON;
    info.lpfn = &TConfigForm::BrowseCallback;
    info.lParam = 0;

    // Once per run; the entry function lets it go at the end.
    if (!gMainThreadCom) {
        // The browser's new dialog style needs COM on this thread, so it is set up before
        // SHBrowseForFolderW. gMainThreadCom outlives this call, and later browses skip the step.
        gMainThreadCom.emplace(COINIT_APARTMENTTHREADED);
        if (gMainThreadCom->Held())
            ScrDebugMsg("Config: COM initialised");
        else if (!gMainThreadCom->Usable())
            gMainThreadCom.reset(); // the next browse tries again
    }

    // Must be set before the browser opens, as BrowseCallback reads it while the dialog
    // initialises.
    gBrowseStart = FigureFolder();
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen) {
        wchar_t path[MAX_PATH] = {};
        // An item without a place in the file system gives no path; the setting and the list then
        // stay as they were.
        if (SHGetPathFromIDListW(chosen, path) && path[0]) {
            ScrDebugMsg("Config: figure folder chosen: " + ToUtf8(path));
            // The folder is stored first because FillFigureList reads it back from the setting.
            // The refill also drops left-out file names that the new folder does not hold.
            SetFigureFolder(path);
            FillFigureList();
        }
    }
    // Runs after a cancelled browse as well: both ways of freeing accept a null pointer.
    if (shell.Malloc)
        shell.Malloc->Free(chosen);
    else
        CoTaskMemFree(chosen);
}

int CALLBACK TConfigForm::BrowseCallback(HWND Window, UINT Message, LPARAM LParam, LPARAM Data)
{
    (void)Data;
    if (Message == BFFM_INITIALIZED) {
        // TRUE tells the browser that the parameter is a path text and not an item list. With no
        // folder set, the browser keeps its own starting place.
        if (!gBrowseStart.empty())
            SendMessageW(Window, BFFM_SETSELECTIONW, TRUE, reinterpret_cast<LPARAM>(gBrowseStart.c_str()));
    } else if (Message == BFFM_SELCHANGED) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(reinterpret_cast<PCIDLIST_ABSOLUTE>(LParam), path))
            SendMessageW(Window, BFFM_SETSTATUSTEXTW, 0, reinterpret_cast<LPARAM>(path));
    }
    return 0;
}

void TConfigForm::WndProc(TMessage& Message)
{
    const UINT msg = Message.Msg;
    // The base class goes first, as the result of OK is known only after it has handled the
    // message. A dialog still modal with mrNone has stayed open. msg was copied beforehand, so the
    // test does not depend on what the handler leaves in Message.
    TScrDialog::WndProc(Message);
    // A refused OK focuses the invalid field, which may sit on a page not shown.
    if ((msg == WM_COMMAND || msg == CM_DIALOGKEY) && InShowModalEx() && ModalResult() == mrNone)
        ShowInvalidEdit();
}

void TConfigForm::ShowInvalidEdit()
{
    if (!PageControl || !HandleAllocated())
        return;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* edit = dynamic_cast<TNotifyEdit*>(Components(i));
        // Only the first invalid edit in component order is dealt with; the search ends there even
        // if its page is already in front.
        if (!edit || edit->Valid())
            continue;
        for (int p = 0; p < PageControl->PageCount(); ++p) {
            TTabSheet* page = PageControl->Pages(p);
            // IsChild also finds an edit nested in other controls on the page. Both windows must
            // exist before their handles can be compared.
            if (page != PageControl->ActivePage() && page->HandleAllocated() && edit->HandleAllocated()
                && IsChild(page->Handle(), edit->Handle())) {
                PageControl->SetActivePage(page);
                // Focus is set after the page is brought forward, because a window on a hidden
                // page cannot take it.
                edit->SetFocus();
            }
        }
        return;
    }
}
