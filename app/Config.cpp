#include "app/Config.h"

#include <objbase.h>
#include <shlobj.h>

#include <string>

#include "app/Main.h"
#include "app/Saver.h"
#include "saverlib/controls/NotifyEdit.h"
#include "saverlib/core/ScrDebug.h"

KV_CLASS_IMPL(TConfigForm)
{
    return {MethodDecl<TConfigForm>(L"ScrValueController1Change", &TConfigForm::ScrValueController1Change),
        MethodDecl<TConfigForm>(L"bBrowseClick", &TConfigForm::bBrowseClick)};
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
        if (FAILED(SHGetMalloc(&Malloc)))
            Malloc = nullptr;
    }
    ~TShellMalloc()
    {
        if (Malloc)
            Malloc->Release();
    }
    TShellMalloc(const TShellMalloc&) = delete;
    TShellMalloc& operator=(const TShellMalloc&) = delete;
};

} // namespace

TConfigForm::TConfigForm(TComponent* AOwner) : TScrDialog(AOwner)
{
    TListeningSettings settings;
    settings.Enabled = [this] { return Listening(); };
    settings.HearPlayback = [this] { return HearPlayback(); };
    settings.PreparePlayback = PreparePlaybackCapture;
    settings.Trace = [](TListeningTrace Kind, const std::string& Text) {
        ScrDebug(Kind == ltLevels ? tlAll : Kind == ltStep ? tlMsg : tlErr, Text);
    };
    settings.TracePrefix = "Config";
    FListening = new TListening(this, std::move(settings));
    FListening->OnSourceChange = TNotifyEvent(this, &TConfigForm::SourceChange);
    // Often enough for the wave view to move smoothly; the sources keep 200 ms.
    FListenTimer = new TTimer(this);
    FListenTimer->SetEnabled(false);
    FListenTimer->SetInterval(20);
    FListenTimer->SetOnTimer(TNotifyEvent(this, &TConfigForm::ListenTimer));
    // The drivers load meanwhile, so ticking the box shows the signal at once.
    FListening->Warm();
    if (Listening())
        StartRecorder();
    FillFigureList();
}

TConfigForm::~TConfigForm()
{
    // The view must not draw from a source that is going away with the form.
    if (WaveView1)
        WaveView1->SetSource(nullptr);
    if (FListenTimer)
        FListenTimer->SetEnabled(false);
    if (FListening)
        FListening->OnSourceChange = nullptr;
}

void TConfigForm::StartRecorder()
{
    const bool playback = HearPlayback();
    // A reload of the values calls this again: what runs for the same choice goes on,
    // the recorder included when it stands in for the playback capture.
    if (FListeningOn && FStartedForPlayback == playback)
        return;
    if (FListeningOn)
        StopRecorder();
    FStartedForPlayback = playback;
    FListeningOn = true;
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
    FListening->Drain();
    const bool failed = FListening->Lost();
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
    return MainForm && MainForm->EnableListening && MainForm->EnableListening->GetValue();
}

bool TConfigForm::HearPlayback()
{
    return !MainForm || MainForm->HearPlayback();
}

void TConfigForm::FillFigureList()
{
    if (!lbFound)
        return;
    const auto catalogue = SaverCatalogue(ToUtf8(FigureFolder()));
    TStrings* items = lbFound->Items();
    items->BeginUpdate();
    items->Clear();
    for (const auto& entry : catalogue)
        items->Add(FromUtf8(entry.title));
    items->EndUpdate();
    ScrDebugMsg("Config: " + std::to_string(catalogue.size()) + " figures listed");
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
        gMainThreadCom.emplace(COINIT_APARTMENTTHREADED);
        if (gMainThreadCom->Held())
            ScrDebugMsg("Config: COM initialised");
        else if (!gMainThreadCom->Usable())
            gMainThreadCom.reset(); // the next browse tries again
    }

    gBrowseStart = FigureFolder();
    PIDLIST_ABSOLUTE chosen = SHBrowseForFolderW(&info);
    if (chosen) {
        wchar_t path[MAX_PATH] = {};
        if (SHGetPathFromIDListW(chosen, path) && path[0]) {
            ScrDebugMsg("Config: figure folder chosen: " + ToUtf8(path));
            SetFigureFolder(path);
            FillFigureList();
        }
    }
    if (shell.Malloc)
        shell.Malloc->Free(chosen);
    else
        CoTaskMemFree(chosen);
}

int CALLBACK TConfigForm::BrowseCallback(HWND Window, UINT Message, LPARAM LParam, LPARAM Data)
{
    (void)Data;
    if (Message == BFFM_INITIALIZED) {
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
        if (!edit || edit->Valid())
            continue;
        for (int p = 0; p < PageControl->PageCount(); ++p) {
            TTabSheet* page = PageControl->Pages(p);
            if (page != PageControl->ActivePage() && page->HandleAllocated() && edit->HandleAllocated()
                && IsChild(page->Handle(), edit->Handle())) {
                PageControl->SetActivePage(page);
                edit->SetFocus();
            }
        }
        return;
    }
}
