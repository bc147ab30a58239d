// The library's dialogs while they are up: the about item of the system menu, the
// application icon, dragging the active configuration by its body, refusing outside
// deactivation during full-screen saving, and an OK that an unacceptable edit refuses.
#include <doctest.h>

#include <functional>

#include "framework/Application.h"
#include "saverlib/core/ScrHooks.h"
#include "tests/saverlib/TestForms.h"

namespace {

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Runs a check while the dialog is up, then the framework's own modal loop.
std::function<void(TScrDialog&)> gWhileUp;
// A command whose handling sets the modal result to OK, as an OK button's click does.
constexpr WPARAM kOkCommand = 4242;

class TDialogProbe : public TTestScrDialog {
    KV_CLASS(TDialogProbe, TTestScrDialog)
public:
    explicit TDialogProbe(TComponent* AOwner) : TTestScrDialog(AOwner) { }
    int ShowModal() override
    {
        if (gWhileUp)
            gWhileUp(*this);
        return TCustomForm::ShowModal();
    }
    void WndProc(TMessage& Message) override
    {
        if (Message.Msg == WM_COMMAND && Message.WParam == kOkCommand)
            SetModalResult(mrOk);
        inherited::WndProc(Message);
    }
};

} // namespace

KV_CLASS_IMPL(TDialogProbe)
{
    return {};
}

namespace {

const bool gRegistered = [] {
    RegisterClasses({TDialogProbe::StaticClass()});
    return true;
}();

struct DialogFixture : ControlFixture {
    DialogFixture()
    {
        Control()->FormConfig()->SetFormClassName(L"TDialogProbe");
        Control()->FormActiveConfig()->SetFormClassName(L"TDialogProbe");
    }
    ~DialogFixture()
    {
        gWhileUp = nullptr;
        NotifyEditIsDialogOkayProc = nullptr;
        gScrMode = smCRegular;
    }
};

bool HasMenuItem(HMENU menu, UINT id)
{
    return GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

int gOkayAsked = 0;
bool gUpAfterFirstOk = false;
HWND gDialogWindow = nullptr;

} // namespace

TEST_CASE_FIXTURE(
    DialogFixture, "a configuration's system menu offers the about dialog; its icon is the program's")
{
    bool checked = false;
    gWhileUp = [&](TScrDialog& dialog) {
        HWND window = dialog.Handle();
        HMENU menu = GetSystemMenu(window, FALSE);
        REQUIRE(menu);
        CHECK(HasMenuItem(menu, 3500));
        CHECK(HasMenuItem(menu, 3501));
        wchar_t text[32] = {};
        GetMenuStringW(menu, 3500, text, 32, MF_BYCOMMAND);
        CHECK(std::wstring(text) == L"&About...");
        CHECK(reinterpret_cast<HICON>(SendMessageW(window, WM_GETICON, ICON_BIG, 0)) == Application->Icon());
        // The item opens the about dialog (the test dialog, answering at once).
        ClearLog();
        SendMessageW(window, WM_SYSCOMMAND, 3500, 0);
        CHECK(
            Contains(Traced(), "About system menu click: executing about dialog...\r\nPerform About Dialog"));
        checked = true;
        PostMessageW(window, WM_CLOSE, 0, 0);
    };
    Control()->PerformConfig(nullptr, false, 0, 0, false);
    CHECK(checked);
}

TEST_CASE_FIXTURE(DialogFixture, "without the option there is no about item")
{
    Control()->SetOptions(TScrControlOptions{scoHandleInput});
    bool checked = false;
    gWhileUp = [&](TScrDialog& dialog) {
        CHECK_FALSE(HasMenuItem(GetSystemMenu(dialog.Handle(), FALSE), 3500));
        checked = true;
        PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    };
    Control()->PerformConfig(nullptr, false, 0, 0, false);
    CHECK(checked);
}

TEST_CASE_FIXTURE(DialogFixture, "the active configuration is dragged by its body")
{
    for (bool dragging : {true, false}) {
        CAPTURE(dragging);
        Control()->SetOptions(dragging ? TScrControlOptions{scoActiveDragging} : TScrControlOptions{});
        LRESULT hit = 0;
        gWhileUp = [&](TScrDialog& dialog) {
            RECT r;
            GetClientRect(dialog.Handle(), &r);
            POINT centre{r.right / 2, r.bottom / 2};
            ClientToScreen(dialog.Handle(), &centre);
            hit = SendMessageW(dialog.Handle(), WM_NCHITTEST, 0, MAKELPARAM(centre.x, centre.y));
            PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
        };
        Control()->PerformConfig(nullptr, true, 300, 300, true);
        CHECK(hit == (dragging ? HTCAPTION : HTCLIENT));
    }
}

TEST_CASE_FIXTURE(
    DialogFixture, "during full-screen saving only the program's own windows may deactivate a dialog")
{
    gScrMode = smSFull;
    LRESULT outside = -1, friendly = -1;
    gWhileUp = [&](TScrDialog& dialog) {
        outside = SendMessageW(dialog.Handle(), WM_NCACTIVATE, FALSE, 0);
        friendly = SendMessageW(
            dialog.Handle(), WM_NCACTIVATE, FALSE, reinterpret_cast<LPARAM>(Application->Handle()));
        PostMessageW(dialog.Handle(), WM_CLOSE, 0, 0);
    };
    Control()->PerformConfig(nullptr, false, 0, 0, false);
    CHECK(outside == 0);
    CHECK(friendly != 0);
    CHECK(Contains(Traced(), "Got a WM_NCACTIVATE deactivate request. Not one of ours, so denying it."));
    CHECK(Contains(Traced(), "Got a WM_NCACTIVATE from a friendly window showing: let it activate"));
}

TEST_CASE_FIXTURE(DialogFixture, "OK closes the configuration only once the edits accept their content")
{
    InstallRecordingHooks();
    gOkayAsked = 0;
    gUpAfterFirstOk = false;
    // The first OK finds an unacceptable edit; the second is accepted.
    NotifyEditIsDialogOkayProc = [](TForm*) { return ++gOkayAsked > 1; };
    gWhileUp = [](TScrDialog& dialog) {
        gDialogWindow = dialog.Handle();
        PostMessageW(gDialogWindow, WM_COMMAND, kOkCommand, 0);
        // A moment later: still up after the refused OK, then OK again.
        SetTimer(nullptr, 0, 300, [](HWND, UINT, UINT_PTR timer, DWORD) {
            KillTimer(nullptr, timer);
            gUpAfterFirstOk = gOkayAsked == 1 && IsWindowVisible(gDialogWindow);
            PostMessageW(gDialogWindow, WM_COMMAND, kOkCommand, 0);
        });
    };
    Control()->PerformConfig(nullptr, false, 0, 0, false);
    CHECK(gUpAfterFirstOk);
    CHECK(gOkayAsked == 2);
    // Only the accepted OK stored the values.
    CHECK(gHookCalls == std::vector<std::string>{"save TestModule"});
}
