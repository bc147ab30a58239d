// The settings dialog's Stick Figures and Audio pages in this process: leaving figures
// out and bringing them back by mouse and by Space, the last one refused; files
// dropped on the list (a good one, a broken one, a name clash, no folder set yet); the
// preview's pixels for a figure that loads and one that does not; the Audio help for
// both sources.
#include <doctest.h>

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/Config.h"
#include "app/Main.h"
#include "framework/Application.h"
#include "framework/SysUtils.h"
#include "saverlib/core/ScrHooks.h"
#include "saverlib/values/ScrRegistry.h"

namespace {

void Pump(int Ms)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < end) {
        Application->ProcessMessages();
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    Application->ProcessMessages();
}

// A folder of the test's own under the temporary folder, removed afterwards.
struct TFolder {
    std::wstring Path;
    explicit TFolder(const std::wstring& Name)
    {
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        Path = std::wstring(temp) + L"kv_cfg_" + Name + L"_" + std::to_wstring(GetCurrentProcessId());
        Remove();
        CreateDirectoryW(Path.c_str(), nullptr);
    }
    ~TFolder() { Remove(); }
    void Remove() const
    {
        std::error_code ec;
        std::filesystem::remove_all(std::filesystem::path(Path), ec);
    }
    std::wstring File(const std::wstring& Name, const std::string& Text) const
    {
        const std::wstring p = Path + L"\\" + Name;
        std::ofstream(std::filesystem::path(p), std::ios::binary) << Text;
        return p;
    }
};

// The stick text of built-in figure N.
std::string BuiltinText(int N)
{
    HRSRC res = FindResourceW(nullptr, MAKEINTRESOURCEW(N), MAKEINTRESOURCEW(10));
    REQUIRE(res);
    const auto* bytes = static_cast<const char*>(LockResource(LoadResource(nullptr, res)));
    return std::string(bytes, strnlen(bytes, SizeofResource(nullptr, res)));
}

std::string ReadFile(const std::wstring& Path)
{
    std::ifstream in(std::filesystem::path(Path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The main data module with the given figure folder and left-out list, and the dialog
// on the Stick Figures page. The dialog's questions are answered by Answers, in turn.
struct TDialog {
    TConfigForm* Form = nullptr;
    std::vector<std::wstring> Asked;
    std::vector<int> Answers;

    TDialog(const std::wstring& Folder, const std::vector<std::wstring>& LeftOut = {})
    {
        Application->Initialize();
        Application->CreateForm(TMainForm::StaticClass(), MainForm);
        REQUIRE(MainForm);
        MSG message;
        while (PeekMessageW(&message, MainForm->ScrControl->ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
        MainForm->StickDir->SetValue(Folder);
        // Stored, not set, so the dialog opens with listening off: no sound device is
        // needed, and nothing waits for one.
        WriteRegDword(MainForm->EnableListening->GetRegistryPath(), 0);
        MainForm->LeftOut->GetValue();
        MainForm->LeftOut->SetValue(LeftOut);
        TConfigForm::gAsk = [this](HWND, const String& Text, UINT) {
            Asked.push_back(Text);
            if (Answers.empty())
                return IDOK;
            const int answer = Answers.front();
            Answers.erase(Answers.begin());
            return answer;
        };
        Form = new TConfigForm(Application);
        Form->SetBounds(0, 0, Form->Width(), Form->Height());
        Form->Show();
        Form->PageControl->SetActivePage(Form->tsSticks);
        Pump(200);
    }
    ~TDialog()
    {
        delete Form;
        TConfigForm::gAsk = nullptr;
        MainForm->Free();
        MainForm = nullptr;
    }
    HWND List() const { return Form->lbFound->Handle(); }
    std::vector<std::string> Titles() const
    {
        std::vector<std::string> titles;
        for (const auto& row : Form->FigureRows())
            titles.push_back(row.title);
        return titles;
    }
    // "+" for a row that performs, "-" for one left out.
    std::string Boxes() const
    {
        std::string boxes;
        for (int i = 0; i < Form->lbFound->Items()->Count(); ++i)
            boxes += Form->lbFound->Performs(i) ? '+' : '-';
        return boxes;
    }
    std::vector<std::wstring> LeftOut() const { return MainForm->LeftOut->GetValue(); }
    void ClickBox(int Row) const
    {
        RECT r{};
        SendMessageW(List(), LB_GETITEMRECT, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&r));
        const LPARAM at = MAKELPARAM(r.left + 6, (r.top + r.bottom) / 2);
        SendMessageW(List(), WM_LBUTTONDOWN, MK_LBUTTON, at);
        SendMessageW(List(), WM_LBUTTONUP, 0, at);
        Pump(20);
    }
    void Space(int Row) const
    {
        SendMessageW(List(), LB_SETSEL, FALSE, -1);
        SendMessageW(List(), LB_SETSEL, TRUE, Row);
        SendMessageW(List(), LB_SETCARETINDEX, static_cast<WPARAM>(Row), FALSE);
        SendMessageW(List(), WM_KEYDOWN, VK_SPACE, 0x00390001);
        SendMessageW(List(), WM_KEYUP, VK_SPACE, 0xC0390001);
        Pump(20);
    }
    // Files dropped on the list, as the shell drops them.
    void Drop(const std::vector<std::wstring>& Paths) const
    {
        std::wstring names;
        for (const auto& p : Paths)
            names += p + L'\0';
        names += L'\0';
        HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + names.size() * sizeof(wchar_t));
        auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
        drop->pFiles = sizeof(DROPFILES);
        drop->fWide = TRUE;
        std::memcpy(
            reinterpret_cast<char*>(drop) + sizeof(DROPFILES), names.data(), names.size() * sizeof(wchar_t));
        GlobalUnlock(memory);
        SendMessageW(List(), WM_DROPFILES, reinterpret_cast<WPARAM>(memory), 0);
        Pump(50);
    }
    std::vector<std::string> SelectedTitles() const
    {
        std::vector<std::string> titles;
        for (int row : Form->lbFound->SelectedRows())
            titles.push_back(Form->FigureRows()[static_cast<size_t>(row)].title);
        return titles;
    }
};

// The preview's picture: how many of its pixels are neither black nor white, and
// how many are white.
struct TPicture {
    int Coloured = 0, White = 0;
};
TPicture PreviewPicture(TFigurePreview& Preview)
{
    const int w = Preview.Width(), h = Preview.Height();
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(dc, bitmap);
    Preview.PaintTo(dc, w, h);
    GdiFlush();
    TPicture picture;
    const auto* pixel = static_cast<const DWORD*>(bits);
    for (int i = 0; i < w * h; ++i) {
        const DWORD rgb = pixel[i] & 0xFFFFFF;
        if (rgb == 0xFFFFFF)
            ++picture.White;
        else if (rgb != 0)
            ++picture.Coloured;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return picture;
}

// "LeftOut" as stored: its texts each followed by "|", or "<none>".
std::string StoredLeftOut()
{
    const String path = MainForm->LeftOut->GetRegistryPath();
    wchar_t data[1024] = {};
    DWORD size = sizeof data - 2 * sizeof(wchar_t);
    DWORD type = 0;
    if (RegGetValueW(HKEY_CURRENT_USER, RegKeyOfPath(path).c_str(), RegValueNameOfPath(path).c_str(),
            RRF_RT_ANY, &type, data, &size)
        != ERROR_SUCCESS)
        return "<none>";
    if (type != REG_MULTI_SZ)
        return "<type " + std::to_string(type) + ">";
    std::string texts;
    for (const wchar_t* at = data; *at; at += wcslen(at) + 1)
        texts += ToUtf8(at) + "|";
    return texts;
}

} // namespace

TEST_CASE("figures are left out and brought back by their boxes and by Space; the last one stays")
{
    TFolder folder(L"toggle");
    folder.File(L"a.stk", BuiltinText(7));
    CreateDirectoryW((folder.Path + L"\\sub").c_str(), nullptr);
    folder.File(L"sub\\b.stk", BuiltinText(9));
    folder.File(L"c.stk", BuiltinText(4));

    struct Step {
        const char* Action; // "click" or "space"
        int Row;
        std::string Boxes;
        std::vector<std::wstring> LeftOut;
        bool Refused;
    };
    struct Case {
        std::string What;
        std::vector<std::wstring> Stored;
        std::string Boxes;
        std::vector<Step> Steps;
    };
    const Case cases[] = {
        {"a click leaves out, a second brings back", {}, "+++",
            {{"click", 1, "+-+", {L"c.stk"}, false}, {"click", 1, "+++", {}, false}}},
        {"Space on the focused row, a file in a subfolder by its path below the folder", {}, "+++",
            {{"space", 2, "++-", {L"sub\\b.stk"}, false},
                {"space", 0, "-+-", {L"sub\\b.stk", L"a.stk"}, false}}},
        {"the last one performing stays, by mouse and by Space", {L"a.stk", L"C.STK"}, "--+",
            {{"click", 2, "--+", {L"a.stk", L"C.STK"}, true}, {"space", 2, "--+", {L"a.stk", L"C.STK"}, true},
                {"space", 0, "+-+", {L"C.STK"}, false}}},
        {"a stored file that has gone is forgotten, built-in names kept", {L"gone.stk", L"*3", L"c.stk"},
            "+-+", {{"click", 0, "--+", {L"*3", L"c.stk", L"a.stk"}, false}}},
    };
    // One dialog for every case (closing one stalls without a window manager): each
    // starts from its stored list, read again as the dialog reads it when it opens.
    TDialog d(folder.Path);
    for (const Case& c : cases) {
        CAPTURE(c.What);
        MainForm->LeftOut->SetValue(c.Stored);
        d.Form->FillFigureList();
        REQUIRE(d.Titles() == std::vector<std::string>{"a", "c", "sub\\b"});
        CHECK(d.Boxes() == c.Boxes);
        for (const Step& s : c.Steps) {
            CAPTURE(s.Action);
            CAPTURE(s.Row);
            if (std::strcmp(s.Action, "click") == 0)
                d.ClickBox(s.Row);
            else
                d.Space(s.Row);
            CHECK(d.Boxes() == s.Boxes);
            CHECK(d.LeftOut() == s.LeftOut);
            CHECK(d.Form->lFiguresNote->Caption().empty() == !s.Refused);
        }
        // Nothing reached the registry: only OK stores.
        CHECK(StoredLeftOut() == "<none>");
    }
    // Saving the values (what OK does) stores the list.
    MainForm->LeftOut->SetValue({L"a.stk"});
    SaveValuesToRegistry(MainForm);
    CHECK(StoredLeftOut() == "a.stk|");
    RegDeleteKeyValueW(
        HKEY_CURRENT_USER, RegKeyOfPath(MainForm->LeftOut->GetRegistryPath()).c_str(), L"LeftOut");
}

TEST_CASE("the built-in figures are left out by number")
{
    TFolder empty(L"empty");
    TDialog d(empty.Path, {L"*2"});
    REQUIRE(d.Titles().size() == 11);
    CHECK(d.Boxes() == "+-+++++++++");
    d.Space(10);
    CHECK(d.LeftOut() == std::vector<std::wstring>{L"*2", L"*11"});
    // No figure viewer can edit a built-in figure.
    CHECK_FALSE(d.Form->bEdit->Enabled());
}

TEST_CASE("dropped files: each read first; a broken one refused with the reader's message; a clash asks")
{
    TFolder figures(L"figs");
    TFolder downloads(L"downloads");
    figures.File(L"lamp.stk", BuiltinText(7));
    const std::wstring good = downloads.File(L"tweety.stk", BuiltinText(4));
    const std::wstring broken = downloads.File(L"broken.stk", "nlimbs=1\nroot=0\nlimb(0)= line\n");
    const std::wstring clash = downloads.File(L"lamp.stk", BuiltinText(9));

    TDialog d(figures.Path);
    REQUIRE(d.Titles() == std::vector<std::string>{"lamp"});
    d.Answers = {IDNO, IDOK};
    d.Drop({good, broken, clash});
    CHECK(d.Titles() == std::vector<std::string>{"lamp", "tweety"});
    CHECK(d.SelectedTitles() == std::vector<std::string>{"tweety"});
    CHECK(ReadFile(figures.Path + L"\\tweety.stk") == BuiltinText(4));
    // Declined: the folder's own lamp stays.
    CHECK(ReadFile(figures.Path + L"\\lamp.stk") == BuiltinText(7));
    REQUIRE(d.Asked.size() == 2);
    CHECK(d.Asked[0].find(L"'lamp.stk'") != std::wstring::npos);
    CHECK(d.Asked[0].find(L"Replace") != std::wstring::npos);
    // The refusal names the file and gives the reader's own message.
    std::unique_ptr<body::TBody> figure;
    char err[body::kErrLen] = {};
    REQUIRE_FALSE(body::LoadFigureSource(figure, ToUtf8(broken), err));
    CHECK(err[0] != 0); // a message of the reader's own
    CHECK(d.Asked[1].find(L"broken.stk: " + FromUtf8(body::LoadFailure(err))) != std::wstring::npos);
    CHECK(GetFileAttributesW((figures.Path + L"\\broken.stk").c_str()) == INVALID_FILE_ATTRIBUTES);

    // Accepted this time: replaced, and both rows selected.
    d.Asked.clear();
    d.Answers = {IDYES};
    d.Drop({clash, good});
    CHECK(ReadFile(figures.Path + L"\\lamp.stk") == BuiltinText(9));
    CHECK(d.Asked.size() == 2); // the clash of lamp and of tweety, now there too
    CHECK(d.SelectedTitles() == std::vector<std::string>{"lamp"});
}

TEST_CASE("a file added with no figure folder set makes 'Kelvarin figures' in Documents and chooses it")
{
    PWSTR documents = nullptr;
    REQUIRE(SUCCEEDED(SHGetKnownFolderPath(FOLDERID_Documents, 0, nullptr, &documents)));
    const std::wstring made = std::wstring(documents) + L"\\Kelvarin figures";
    CoTaskMemFree(documents);
    TFolder downloads(L"nofolder");
    const std::wstring good = downloads.File(L"dancer.stk", BuiltinText(3));
    std::error_code ec;
    for (const std::wstring& unset : {std::wstring(), FromUtf8(body::DefaultFigureFolder())}) {
        CAPTURE(ToUtf8(unset));
        std::filesystem::remove_all(std::filesystem::path(made), ec);
        TDialog d(unset);
        REQUIRE(d.Titles().size() == 11);
        d.Drop({good});
        CHECK(MainForm->StickDir->GetValue() == made);
        // The folder field shows it at once.
        auto* field = dynamic_cast<TWinControl*>(d.Form->FindComponent(L"ScrEdit1"));
        REQUIRE(field);
        CHECK(GetWindowTextLengthW(field->Handle()) == static_cast<int>(made.size()));
        CHECK(d.Titles() == std::vector<std::string>{"dancer"});
        CHECK(d.Asked.empty());
    }
    std::filesystem::remove_all(std::filesystem::path(made), ec);
}

TEST_CASE("the preview shows the focused figure dancing, or the reader's message for one that does not load")
{
    TFolder folder(L"preview");
    folder.File(L"a lamp.stk", BuiltinText(7));
    folder.File(L"b broken.stk", "nlimbs=1\nroot=0\nlimb(0)= line\n");
    TDialog d(folder.Path);
    REQUIRE(d.Titles() == std::vector<std::string>{"a lamp", "b broken"});
    TFigurePreview& preview = *d.Form->pvFigure;

    // The first row is focused when the page opens.
    REQUIRE(preview.Loaded());
    CHECK(preview.Message().empty());
    const TPicture lamp = PreviewPicture(preview);
    CHECK(lamp.Coloured > 200);
    // Other levels, another pose: the picture changes.
    preview.Levels = [](std::uint32_t Now, body::TBandLevels& Levels) {
        for (auto& channel : Levels)
            channel.fill(Now % 2 ? 1.0 : 0.0);
    };
    preview.Step(1);
    const TPicture loud = PreviewPicture(preview);
    preview.Step(2);
    const TPicture quiet = PreviewPicture(preview);
    CHECK(loud.Coloured != quiet.Coloured);

    d.Form->lbFound->SelectRows({1});
    d.Form->lbFound->OnSelect(d.Form->lbFound);
    CHECK_FALSE(preview.Loaded());
    std::unique_ptr<body::TBody> figure;
    char err[body::kErrLen] = {};
    REQUIRE_FALSE(body::LoadFigureSource(figure, ToUtf8(folder.Path + L"\\b broken.stk"), err));
    CHECK(err[0] != 0);
    CHECK(preview.Message() == FromUtf8(body::LoadFailure(err)));
    const TPicture message = PreviewPicture(preview);
    CHECK(message.White > 20);
    CHECK(message.Coloured < message.White * 2);
}

TEST_CASE("the Audio help fits the chosen source and changes with it")
{
    TFolder folder(L"audio");
    TDialog d(folder.Path);
    struct Case {
        int Source;
        const wchar_t* Words[3];
    };
    const Case cases[] = {
        {MainForm->kHearPlayback, {L"default output device", L"muted", L"exclusive mode"}},
        {1, {L"default recording device", L"Stereo Mix", L"not muted"}},
        {MainForm->kHearPlayback, {L"default output device", L"muted", L"exclusive mode"}},
    };
    for (const Case& c : cases) {
        CAPTURE(c.Source);
        MainForm->AudioSource->SetIndex(c.Source);
        Pump(20);
        TLabel* labels[3] = {d.Form->Label3, d.Form->Label4, d.Form->Label5};
        for (int i = 0; i < 3; ++i) {
            CAPTURE(i);
            CHECK(labels[i]->Caption().find(c.Words[i]) != std::wstring::npos);
            // None of the old advice of menus that no longer exist.
            CHECK(labels[i]->Caption().find(L"Volume Control") == std::wstring::npos);
            CHECK(labels[i]->Caption().find(L"Winamp") == std::wstring::npos);
        }
    }
}

TEST_CASE("Edit... finds figview beside the program, else in the folder the installer recorded")
{
    // This test program has no figview beside it.
    const wchar_t* key = L"Software\\Veltrix\\Kelvarin";
    RegDeleteKeyValueW(HKEY_LOCAL_MACHINE, key, L"InstallDir");
    CHECK(TConfigForm::FindFigview().empty());

    TFolder installed(L"installed");
    installed.File(L"figview.exe", "stands in");
    HKEY k = nullptr;
    REQUIRE(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY, nullptr,
                &k, nullptr)
        == ERROR_SUCCESS);
    RegSetValueExW(k, L"InstallDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(installed.Path.c_str()),
        static_cast<DWORD>((installed.Path.size() + 1) * sizeof(wchar_t)));
    CHECK(TConfigForm::FindFigview() == installed.Path + L"\\figview.exe");

    // A recorded folder without it: none.
    DeleteFileW((installed.Path + L"\\figview.exe").c_str());
    CHECK(TConfigForm::FindFigview().empty());

    // With figview found, a file's row can be edited and a built-in one cannot.
    installed.File(L"figview.exe", "stands in");
    TFolder figures(L"editable");
    figures.File(L"lamp.stk", BuiltinText(7));
    {
        TDialog d(figures.Path);
        CHECK(d.Form->bEdit->Enabled());
    }
    {
        TFolder empty(L"noeditable");
        TDialog d(empty.Path);
        CHECK_FALSE(d.Form->bEdit->Enabled());
    }
    RegDeleteKeyValueW(k, nullptr, L"InstallDir");
    RegCloseKey(k);
}
