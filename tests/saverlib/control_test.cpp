// The control component: stored properties, the form-creation suggestions of every
// mode operation as a test form applies them, values and system-setting hooks, and
// the failures that end the run (those come last: ending the run is for good).
#include <doctest.h>

#include "framework/Application.h"
#include "saverlib/core/ScrCommandLine.h"
#include "saverlib/core/ScrLibraries.h"
#include "saverlib/core/ScrSysServices.h"
#include "saverlib/core/ScrText.h"
#include "tests/saverlib/ScratchRegistry.h"
#include "tests/saverlib/TestFiles.h"
#include "tests/saverlib/TestForms.h"

namespace {

// A top-level window with the window rectangle (100, 100)-(600, 400).
struct ParentWindow {
    // A plain WS_POPUP window has no frame, so its rectangle is exactly the one asked for. Its
    // centre is (100 + 500 / 2, 100 + 300 / 2) = (350, 250), the point later cases expect.
    HWND Handle = CreateWindowExW(0, L"STATIC", L"parent", WS_POPUP | WS_VISIBLE, 100, 100, 500, 300, nullptr,
        nullptr, nullptr, nullptr);
    ~ParentWindow() { DestroyWindow(Handle); }
};

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Names the suggestions in use, in enum order with single spaces, so one string comparison catches
// both a missing and an extra one. The names array must stay in step with the enum up to
// fcsCentreOnPoint.
std::string Use(const TScrFormCreateSuggestions& s)
{
    static const char* const names[] = {"BorderStyle", "ParentWindow", "LeftTop", "Size", "StyleMasks",
        "ExStyleMasks", "Position", "Mode", "CentreOnPoint"};
    std::string text;
    for (int i = 0; i <= fcsCentreOnPoint; ++i)
        if (s.Use.Contains(static_cast<TScrFormCreateSuggestion>(i)))
            text += std::string(text.empty() ? "" : " ") + names[i];
    return text;
}

} // namespace

TEST_CASE("a control component made without a resource has its defaults")
{
    // Every control component parses this program's own command line as a screen
    // saver's: an argument (a test filter, say) would end the run before the tests do.
    TScrCommandLineEnv quiet;
    // These answers give the parser no windows at all, so what it returns depends on the command
    // line alone; a bare program name gives smCRegular.
    quiet.IsWindow = [](HWND) { return false; };
    quiet.ForegroundWindow = [] { return HWND(nullptr); };
    quiet.ModuleName = [](HWND) { return std::string(); };
    quiet.FindPreviewUtility = [] { return HWND(nullptr); };
    quiet.PreviewUtilityNotFound = [] {};
    // REQUIRE leaves the case here, before a control is made that would act on the arguments.
    REQUIRE_MESSAGE(ParseScrCommandLine(GetCommandLineA(), quiet).Mode == smCRegular,
        "run this test program without arguments");

    TScrControl control(nullptr);
    MSG message;
    // Takes the control's posted start message out of the queue; left there, a later message loop
    // would start a mode in the middle of another test.
    while (PeekMessageW(&message, control.ControlWindow(), WM_APP, WM_APP, PM_REMOVE)) { }
    CHECK(gScrControl == &control);
    CHECK(control.DebugLevel() == dlFull);
    CHECK(control.DebugLogLevel() == tlErr);
    CHECK(control.DebugLog() == L"OutputDebugString");
    CHECK(control.Options()
        == TScrControlOptions{scoHandleInput, scoHandlePanelsAlso, scoAboutMenuItem, scoCheckActivePassword,
            scoActiveDragging});
    for (TScrFormClass* formClass :
        {control.FormConfig(), control.FormFullScreen(), control.FormPreview(), control.FormActiveConfig(),
            control.FormPwordChange(), control.FormPwordVerify(), control.FormAbout()}) {
        // An unset form property has an empty name, and an empty name resolves to no class instead
        // of failing.
        CHECK(formClass->FormClassName().empty());
        CHECK(formClass->GetMetaClass() == nullptr);
    }
    CHECK(control.GetFormCreateSuggestions() == nullptr);
    // The application window stays off the taskbar, and a hidden plain form keeps the loop going.
    CHECK((GetWindowLongW(Application->Handle(), GWL_EXSTYLE) & WS_EX_TOOLWINDOW) != 0);
    CHECK_FALSE(IsWindowVisible(Application->Handle()));
    REQUIRE(Application->MainForm() != nullptr);
    // Compared for the exact class, so a form derived from TForm would not pass.
    CHECK(Application->MainForm()->ClassType() == TForm::StaticClass());
    CHECK(Application->MainForm()->ComponentCount() == 0);
    CHECK_FALSE(Application->MainForm()->Visible());
    CHECK_FALSE(Application->ShowMainForm);
}

TEST_CASE_FIXTURE(ControlFixture, "stored properties load from the resource and set the tracing")
{
    TScrControl* c = Control();
    CHECK(c->FormConfig()->FormClassName() == L"TTestScrDialog");
    CHECK(c->FormFullScreen()->GetMetaClass() == TTestScrForm::StaticClass());
    CHECK(c->FormPreview()->FormClassName().empty());
    // This level and the next differ from the defaults checked in the case above (dlFull and
    // tlErr), so a resource that was not read would show here.
    CHECK(c->DebugLevel() == dlCompact);
    CHECK(c->DebugLogLevel() == tlMsg);
    CHECK(c->Options() == TScrControlOptions{scoHandleInput, scoAboutMenuItem});
    // The control's own properties are not enough: the threshold and destination that tracing
    // really uses must follow them.
    CHECK(ScrDebugThreshold() == tlMsg);
    CHECK(ScrDebugDestination() == Log);

    // Form properties copy the name; an unknown name gives no class.
    TScrFormClass other;
    other.SetFormClassName(L"TNoSuchForm");
    // The control copies the name into its own object, so the local one may go out of scope
    // afterwards.
    c->SetFormAbout(&other);
    CHECK(c->FormAbout()->FormClassName() == L"TNoSuchForm");
    CHECK(c->FormAbout() != &other);
    CHECK(c->FormAbout()->GetMetaClass() == nullptr);
}

TEST_CASE_FIXTURE(ControlFixture, "active configuration: the point, centring and keeping on the screen")
{
    InstallRecordingHooks();
    ParentWindow parent;
    struct Row {
        int x, y;
        bool centre;
    };
    // The first two rows fit on the screen with and without centring. The negative point must be
    // pulled in to 0, and (5000, 5000) tests the limit at the right and bottom edges.
    for (const Row& row :
        {Row{300, 300, true}, Row{300, 300, false}, Row{-50, -40, false}, Row{5000, 5000, true}}) {
        CAPTURE(row.x);
        CAPTURE(row.centre);
        // Emptied for each row, so the REQUIRE below proves that this row's dialog was made and
        // not an earlier one.
        gSeen = {};
        Control()->PerformConfig(parent.Handle, true, row.x, row.y, row.centre);
        REQUIRE(gSeen.Suggestions);
        const TScrFormCreateSuggestions& s = *gSeen.Suggestions;
        CHECK(Use(s)
            == std::string("ParentWindow LeftTop StyleMasks Position Mode")
                + (row.centre ? " CentreOnPoint" : ""));
        CHECK(s.StyleAnd == 0xFFFFFFFF);
        CHECK(s.StyleOr == WS_POPUP);
        CHECK(gSeen.Mode == smCActive);
        CHECK(gSeen.ParentWindow == parent.Handle);
        CHECK(gSeen.Position == poDesigned);
        CHECK((gSeen.Style & WS_POPUP) != 0);

        // Works out the expected corner from the dialog's real size. A dialog 200 wide and centred
        // on 300 starts at 300 - 200 / 2 = 200. The right and bottom limits, 16 pixels inside the
        // full-screen client area, are applied after the limit at 0, so they win if the dialog is
        // too large for both.
        int x = row.x - (row.centre ? gSeen.Width / 2 : 0), y = row.y - (row.centre ? gSeen.Height / 2 : 0);
        x = std::max(x, 0);
        y = std::max(y, 0);
        x = std::min(x, GetSystemMetrics(SM_CXFULLSCREEN) - 16 - gSeen.Width);
        y = std::min(y, GetSystemMetrics(SM_CYFULLSCREEN) - 16 - gSeen.Height);
        CHECK(gSeen.Left == x);
        CHECK(gSeen.Top == y);
    }
    CHECK(gScrConfig == nullptr);
    CHECK(Control()->GetFormCreateSuggestions() == nullptr);
    // An active configuration happens while a saver is running, so it must not end the run.
    CHECK_FALSE(Application->Terminated());
    CHECK(Contains(Traced(), "Perform Config (active)\r\n"));
    // OK saves the module's values; a cancelled active configuration reloads them.
    CHECK(gHookCalls == std::vector<std::string>(4, "save TestModule"));
    // Emptied so that the cancelled run's single "load" is compared on its own.
    gHookCalls.clear();
    gDialogResult = mrCancel;
    Control()->PerformConfig(parent.Handle, true, 300, 300, true);
    gDialogResult = mrOk;
    CHECK(gHookCalls == std::vector<std::string>{"load TestModule"});
}

namespace {

// File-level variables, because a timer callback gets no pointer through which it could report
// back.
HWND gBoxOwner = nullptr;
bool gBoxFound = false;

// Notes the owner of the message box titled "Screen saver" and answers it.
void CALLBACK AnswerScreenSaverBox(HWND, UINT, UINT_PTR timer, DWORD)
{
    // Kept between calls to count the ticks without a box. At 50 ms each, the callback gives up
    // after about five seconds.
    static int ticks = 0;
    // The class name #32770 is the system's own for dialogs, which includes message boxes.
    HWND box = FindWindowW(L"#32770", L"Screen saver");
    if (!box) {
        if (++ticks > 100)
            KillTimer(nullptr, timer); // the test then fails on gBoxFound
        return;
    }
    // The timer has no window, so it can be stopped only by the id passed in. Stopping it first
    // keeps a further tick from looking for a box that is closing.
    KillTimer(nullptr, timer);
    ticks = 0;
    gBoxFound = true;
    gBoxOwner = GetWindow(box, GW_OWNER);
    // Pressing OK by message ends the box's modal loop, which lets the blocked PerformConfig call
    // return.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
}

} // namespace

TEST_CASE_FIXTURE(ControlFixture,
    "no active-configuration class: the caller's window owns the message box, the run goes on")
{
    ParentWindow parent;
    Control()->FormActiveConfig()->SetFormClassName(L"");
    gBoxFound = false;
    gBoxOwner = nullptr;
    // Must start before PerformConfig, which does not return until the box is answered. The box's
    // own message loop delivers the timer's ticks.
    SetTimer(nullptr, 0, 50, AnswerScreenSaverBox);
    Control()->PerformConfig(parent.Handle, true, 10, 10, false);
    REQUIRE(gBoxFound);
    CHECK(gBoxOwner == parent.Handle);
    CHECK(gScrConfig == nullptr);
    CHECK_FALSE(Application->Terminated());
}

TEST_CASE_FIXTURE(ControlFixture, "password verification and about dialogs over a parent or none")
{
    InstallRecordingHooks();
    ParentWindow parent;
    // Both dialogs share their placement rules, so one loop checks both; only the call and the
    // expected mode differ.
    for (bool about : {false, true}) {
        CAPTURE(about);
        gSeen = {};
        if (about)
            Control()->PerformAboutDialog(parent.Handle);
        else
            CHECK(Control()->PerformVerifyPassword(parent.Handle));
        REQUIRE(gSeen.Suggestions);
        const TScrFormCreateSuggestions& s = *gSeen.Suggestions;
        CHECK(Use(s) == "ParentWindow LeftTop StyleMasks Position Mode CentreOnPoint");
        // The suggested point is the parent's centre, 100 + 500 / 2 = 350 and 100 + 300 / 2 = 250,
        // not the dialog's corner.
        CHECK(s.Left == 350);
        CHECK(s.Top == 250);
        // The masks drop WS_CHILD and add WS_POPUP, so the dialog is a window of its own and the
        // parent does not clip it.
        CHECK(s.StyleAnd == ~DWORD(WS_CHILD));
        CHECK(s.StyleOr == WS_POPUP);
        CHECK(gSeen.Mode == (about ? smAbout : smPasswordVerify));
        CHECK(gSeen.ParentWindow == parent.Handle);
        CHECK(gSeen.Position == poDesigned);
        // CentreOnPoint moves the corner back by half the dialog's size: one 200 wide would start
        // at 350 - 100 = 250.
        CHECK(gSeen.Left == 350 - gSeen.Width / 2);
        CHECK(gSeen.Top == 250 - gSeen.Height / 2);
        CHECK((gSeen.Style & WS_POPUP) != 0);
        CHECK((gSeen.Style & WS_CHILD) == 0);
    }

    gSeen = {};
    gDialogResult = mrCancel;
    CHECK_FALSE(Control()->PerformVerifyPassword(nullptr));
    gDialogResult = mrOk;
    REQUIRE(gSeen.Suggestions);
    // Without a parent there is no point to centre on, so LeftTop and CentreOnPoint drop out and
    // the system picks the position. ParentWindow is still suggested, as null.
    CHECK(Use(*gSeen.Suggestions) == "ParentWindow StyleMasks Position Mode");
    CHECK(gSeen.Suggestions->ParentWindow == nullptr);
    CHECK(gSeen.Position == poDefaultPosOnly);

    const std::string traced = Traced();
    CHECK(Contains(traced, "Perform Verify Password\r\n"));
    CHECK(Contains(traced, "Perform About Dialog\r\n"));
    CHECK_FALSE(Application->Terminated());
}

TEST_CASE_FIXTURE(ControlFixture, "a modal dialog disables the top-level window above its parent meanwhile")
{
    InstallRecordingHooks();
    ParentWindow parent;
    // The dialog is given this child, yet the window to be disabled is the top-level one above it,
    // so the test watches the parent.
    HWND child = CreateWindowExW(0, L"STATIC", L"child", WS_CHILD | WS_VISIBLE, 10, 10, 50, 50, parent.Handle,
        nullptr, nullptr, nullptr);
    REQUIRE(child);
    // Shown first, so that finding the application window hidden during the dialog means that the
    // run hid it.
    ShowWindow(Application->Handle(), SW_SHOWNOACTIVATE);
    gSeen = {};
    // Set after gSeen is emptied, or the handle would be lost; the dialog's constructor leaves it
    // in place.
    gSeen.Watched = parent.Handle;
    gRealModal = true;
    // The real modal loop is closed at once, which cancels it, and a cancelled verification
    // answers false.
    CHECK_FALSE(Control()->PerformVerifyPassword(child));
    gRealModal = false;
    CHECK(gSeen.Shown);
    CHECK_FALSE(gSeen.WatchedEnabled);
    CHECK_FALSE(gSeen.AppWindowVisible);
    // Left disabled, the parent could not be used again after the dialog had gone.
    CHECK(IsWindowEnabled(parent.Handle));
    CHECK(gHookCalls.empty()); // a cancelled verification touches no values
    CHECK_FALSE(Application->Terminated());
}

TEST_CASE_FIXTURE(ControlFixture, "system settings through the hook, the owner, and the registry")
{
    // Forgets values found by earlier cases, so the settings written below are the ones read.
    ScrResetSysValueCache();
    SetDword(kScrSaversKey, "Mouse Threshold", 70);
    SetDword(kScrDesktopKey, "ScreenSaveUsePassword", 1);
    // Static, because the hook is a plain function pointer and its lambda cannot capture a local.
    static TComponent* expectedOwner = nullptr;
    expectedOwner = Module;
    GetSysValueProc = [](TScrSysValue kind, TComponent* owner, int* value) {
        // Returning false means "no answer from here", and the control then goes to the registry.
        // That is how the mouse threshold comes out as 70, while the password delay is the hook's
        // 42.
        if (owner != expectedOwner || kind == svMouseThreshold)
            return false;
        *value = kind == svPasswordDelay ? 42 : 1;
        return true;
    };
    CHECK(Control()->GetPasswordDelay() == 42);
    CHECK(Control()->GetMouseThreshold() == 70);
    CHECK(Control()->GetMute());
    CHECK(Control()->GetActiveConfig());
    CHECK(Control()->GetUsePassword()); // asked without an owner, so the registry answers
    GetSysValueProc = nullptr;
    // With the hook gone the stored 0 must win over the 1 the hook gave for the same setting a
    // moment ago.
    SetDword(kScrSaversKey, "Mute Sound", 0);
    CHECK_FALSE(Control()->GetMute());
    ScrResetSysValueCache();
}

TEST_CASE_FIXTURE(ControlFixture, "the application-window hook swallows only SC_SCREENSAVE")
{
    // One message to swallow and two near misses: the right message with another command, and the
    // right command number under another message.
    TMessage screensave{WM_SYSCOMMAND, SC_SCREENSAVE, 0, 0};
    TMessage close{WM_SYSCOMMAND, SC_CLOSE, 0, 0};
    TMessage other{WM_TIMER, SC_SCREENSAVE, 0, 0};
    CHECK(Control()->AppWindowHookMessageProc(screensave));
    CHECK_FALSE(Control()->AppWindowHookMessageProc(close));
    CHECK_FALSE(Control()->AppWindowHookMessageProc(other));
    // Compared whole, so the two messages that pass through must leave no trace of their own.
    CHECK(Traced() == "SC_SCREENSAVE to app window: gobbling up!\r\n");
}

TEST_CASE("components of a class known only at run time")
{
    TComponent owner(nullptr);
    // The class is passed as a value, and the object made must be exactly of that class and belong
    // to the given owner.
    TComponent* made = ScrCreateOwnedComponent(&owner, TTestModule::StaticClass());
    REQUIRE(made != nullptr);
    CHECK(made->ClassType() == TTestModule::StaticClass());
    CHECK(made->Owner() == &owner);
    CHECK(owner.ComponentCount() == 1);
    CHECK(ScrCreateOwnedComponent(&owner, nullptr) == nullptr);
}

// The cases below end the run; the fixture puts the application's terminated flag back.

TEST_CASE_FIXTURE(
    ControlFixture, "a regular configuration ends the run, over the control panel or on its own")
{
    InstallRecordingHooks();
    ParentWindow parent;
    Control()->PerformConfig(parent.Handle, false, 0, 0, false);
    CHECK(Application->Terminated());
    REQUIRE(gSeen.Suggestions);
    CHECK(Use(*gSeen.Suggestions) == "ParentWindow LeftTop StyleMasks Position Mode CentreOnPoint");
    // Unlike the verification dialog, both WS_POPUP and WS_CHILD are removed here, which leaves an
    // ordinary overlapped window even over a parent.
    CHECK(gSeen.Suggestions->StyleAnd == ~DWORD(WS_POPUP | WS_CHILD));
    CHECK(gSeen.Mode == smCRegular);
    CHECK(gSeen.Left == 350 - gSeen.Width / 2);
    CHECK(gSeen.Top == 250 - gSeen.Height / 2);
    CHECK((gSeen.Style & (WS_POPUP | WS_CHILD)) == 0);
    CHECK(gScrConfig == nullptr);
    gSeen = {};
    Control()->PerformConfig(nullptr, false, 0, 0, false);
    REQUIRE(gSeen.Suggestions);
    // Here the parent is not suggested at all, not even as null, which differs from the password
    // dialogs.
    CHECK(Use(*gSeen.Suggestions) == "StyleMasks Position Mode");
    CHECK(gSeen.Position == poDefaultPosOnly);
    // One save for each of the two runs above, both answered with OK.
    CHECK(gHookCalls == std::vector<std::string>(2, "save TestModule"));
}

TEST_CASE_FIXTURE(ControlFixture, "a cancelled regular configuration neither saves nor reloads")
{
    InstallRecordingHooks();
    gDialogResult = mrCancel;
    Control()->PerformConfig(nullptr, false, 0, 0, false);
    CHECK(Application->Terminated());
    // A cancelled active configuration reloads the values; a cancelled regular one does neither,
    // and the run is over anyway.
    CHECK(gHookCalls.empty());
}

TEST_CASE_FIXTURE(
    ControlFixture, "password change: centred horizontally, a third of the way down; the run ends")
{
    ParentWindow parent;
    Control()->PerformChangePassword(parent.Handle);
    CHECK(Application->Terminated());
    REQUIRE(gSeen.Suggestions);
    CHECK(Use(*gSeen.Suggestions) == "ParentWindow LeftTop StyleMasks Position Mode CentreOnPoint");
    CHECK(gSeen.Suggestions->Left == 350);
    // The parent's top edge is 100 and its bottom edge 400, so a third of the way down is about
    // 200. The sum takes a third of the bottom plus two thirds of the top, each cut to a whole
    // number: 133 + 66 = 199. Written as 100 + 300 / 3 it would be 200 and fail.
    CHECK(gSeen.Suggestions->Top == 400 / 3 + 200 / 3);
    CHECK(gSeen.Mode == smPasswordChange);
    CHECK((gSeen.Style & (WS_POPUP | WS_CHILD)) == 0);
    gSeen = {};
    Control()->PerformChangePassword(nullptr);
    REQUIRE(gSeen.Suggestions);
    // With no parent, the null ParentWindow is suggested and the point is left out, as for
    // password verification.
    CHECK(Use(*gSeen.Suggestions) == "ParentWindow StyleMasks Position Mode");
    CHECK(gSeen.Position == poDefaultPosOnly);
}

namespace {

// True when the lines appear in the text in this order (other lines may come between).
bool LinesInOrder(const std::string& text, const std::vector<std::string>& lines)
{
    std::size_t at = 0;
    for (const std::string& line : lines) {
        const std::size_t found = text.find(line + "\r\n", at);
        // A match must begin a line: at position 0, or just after a newline. Testing for 0 first
        // keeps the index from going below the start.
        if (found == std::string::npos || (found != 0 && text[found - 1] != '\n'))
            return false;
        // Moves past the line and its two-character ending, so the next search cannot match the
        // same text again.
        at = found + line.size() + 2;
    }
    return true;
}

} // namespace

TEST_CASE_FIXTURE(
    ControlFixture, "full screen at each debug level: the window, topmost, and telling the system")
{
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    // Being topmost starts at dlFullTopmost, but only dlRelease tells the system that a saver
    // runs, so the two are separate columns.
    const struct {
        TScrDebugLevel level;
        bool topmost;     // the saver window and the application window
        bool tellsSystem; // that a saver runs, while it runs
    } levels[] = {
        {dlCompact, false, false},
        {dlFull, false, false},
        {dlFullTopmost, true, false},
        {dlRelease, true, true},
    };
    for (const auto& row : levels) {
        CAPTURE(static_cast<int>(row.level));
        // The row before ended the run and may have left the application window topmost. Without
        // this the terminated flag would still be set and the style check could pass or fail on
        // old state.
        ResetTestSwitches();
        // The form asks the hook to swallow SC_SCREENSAVE, and ends the run the way a
        // key press does, through the close it posts itself.
        gSendScreenSave = true;
        gClosesWhenShown = 1;
        // ResetTestSwitches does not touch the log, so lines from the previous level would
        // otherwise satisfy the order check below.
        ClearLog();
        Control()->SetDebugLevel(row.level);
        // Returns only when the saver's message loop has ended, so everything checked below was
        // recorded while it ran.
        Control()->PerformFull();
        CHECK(Application->Terminated());
        REQUIRE(gSeen.Suggestions);
        CHECK(gSeen.Shown);
        const TScrFormCreateSuggestions& s = *gSeen.Suggestions;
        CHECK(gSeen.Mode == smSFull);
        CHECK(gSeen.ParentWindow == nullptr);
        // The compact level keeps the desktop in reach: on a 1920 by 1080 screen the saver sits at
        // (192, 108) and measures 480 by 270, with a border.
        if (row.level == dlCompact) {
            CHECK(Use(s) == "BorderStyle ParentWindow LeftTop Size Position Mode");
            CHECK(gSeen.BorderStyle == bsSingle);
            CHECK(gSeen.Left == cx / 10);
            CHECK(gSeen.Top == cy / 10);
            CHECK(gSeen.Width == cx / 4);
            CHECK(gSeen.Height == cy / 4);
            CHECK(gSeen.Position == poDefaultPosOnly);
        } else {
            // The extended style masks are suggested only for a topmost window; the other
            // full-size level goes without them.
            CHECK(Use(s)
                == (row.topmost ? "BorderStyle ParentWindow LeftTop Size ExStyleMasks Position Mode"
                                : "BorderStyle ParentWindow LeftTop Size Position Mode"));
            CHECK(gSeen.BorderStyle == bsNone);
            CHECK(gSeen.Left == 0);
            CHECK(gSeen.Top == 0);
            CHECK(gSeen.Width == cx);
            CHECK(gSeen.Height == cy);
            CHECK(gSeen.Position == poDesigned);
        }
        CHECK(((gSeen.ExStyle & WS_EX_TOPMOST) != 0) == row.topmost);
        CHECK(gSeen.AppWindowTopmost == row.topmost);
        CHECK(gSeen.SaverRunning == row.tellsSystem);
        // Starts as TRUE, so the check below passes only if the query really writes FALSE.
        BOOL running = TRUE;
        REQUIRE(SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
        CHECK_FALSE(running); // told again when the run ended
        CHECK(gScrSaver == nullptr);
        // The saver form's own message rules trace as well; the run's lines come in this order.
        CHECK(LinesInOrder(Traced(),
            {"Perfom full", "SC_SCREENSAVE to app window: gobbling up!",
                "ScrControl::PerfomFull... showing saver form",
                "ScrForm::Close - telling ScrControl to terminate",
                "ScrControl::PerformFull... saver form has done a terminate", "~TScrForm destructor"}));
        // The hook went with the loop.
        ClearLog();
        SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
        CHECK(Traced() == "");
    }
}

namespace {

// The stand-in provider as the system's PASSWORD.CPL for one scope, then gone again.
struct TPasswordProvider {
    std::wstring Path = ScrSystemFolder() + L"\\PASSWORD.CPL";
    explicit TPasswordProvider(const wchar_t* library)
    {
        // A null name copies nothing, which stands for a system without a provider.
        if (library)
            REQUIRE(CopyFileW((ScrProgramFolder() + L"\\" + library).c_str(), Path.c_str(), FALSE));
    }
    // Also runs when nothing was copied; the delete then just fails, and its result is ignored.
    ~TPasswordProvider() { DeleteFileW(Path.c_str()); }
};

// Tells a run cut off by the guard timer from one that ended by itself, as both leave the
// application terminated.
bool gTimedOut = false;

} // namespace

TEST_CASE_FIXTURE(ControlFixture, "password verification decides whether a closing saver goes")
{
    // Without a verification class of its own, the control component asks the system's provider.
    Control()->FormPwordVerify()->SetFormClassName(L"");
    // The expected traces are built from shared beginnings, because refusal and acceptance start
    // with the same question to the provider.
    const std::string asked
        = "Perform Verify Password\r\nDefaultVerifyPasswordDialog: about to call VerifyScreenSavePwd...\r\n";
    const std::string refused = asked
        + "DefaultVerifyPasswordDialog: verifypwd returned FALSE.\r\n"
          "Close-query checked passwords and it wasn't okay. So, cancel.\r\n";
    const std::string accepted = asked
        + "DefaultVerifyPasswordDialog: verifypwd returned TRUE!\r\n"
          "Close-query checked password and it was okay.\r\n";
    // Each character of answers is the reply to one question: "01" refuses the first close and
    // accepts the second, so two closes are needed. In the last two cases nobody can be asked, and
    // the saver is then allowed to close rather than being stuck for good.
    const struct {
        const char* what;
        const wchar_t* library; // copied in as PASSWORD.CPL; nullptr: none there
        const wchar_t* answers;
        int closes;
        std::string traced; // from the first close query to the end of the run
    } cases[] = {
        // Refused, the saver stays and handles the next close, which is accepted.
        {"refused, then accepted", L"kv_fake_service.dll", L"01", 2,
            refused + "got the saClose at last...\r\nCloseQuery\r\n" + accepted},
        {"accepted", L"kv_fake_service.dll", L"1", 1, accepted},
        {"no verification function", L"kv_fake_bare.dll", L"", 1,
            "Perform Verify Password\r\nDefaultVerifyPasswordDialog: could not get verifypw proc address. "
            "Aborting\r\nClose-query checked password and it was okay.\r\n"},
        {"no provider", nullptr, L"", 1,
            "Perform Verify Password\r\nDefaultVerifyPasswordDialog: unable to load pwd-provider library. "
            "Aborting\r\nClose-query checked password and it was okay.\r\n"},
    };
    for (const auto& c : cases) {
        INFO(c.what);
        ResetTestSwitches();
        // Lives for one pass of the loop, so its file is deleted before the next case; the last
        // case depends on finding none.
        const TPasswordProvider provider(c.library);
        SetEnvironmentVariableW(L"KV_FAKE_PASSWORD_ANSWERS", c.answers);
        // The form's own query would not ask for a password here, so the test makes it ask.
        gRequirePassword = true;
        gClosesWhenShown = c.closes;
        gTimedOut = false;
        // A refused close that is never followed by an accepted one would run forever.
        const UINT_PTR guard = SetTimer(nullptr, 0, 10000, [](HWND, UINT, UINT_PTR, DWORD) {
            // Noted before the run is ended, so the check after PerformFull can see that the saver
            // did not finish by itself within ten seconds.
            gTimedOut = true;
            Application->Terminate();
        });
        ClearLog();
        Control()->PerformFull();
        // A timer left running could fire during a later case and end that one's run.
        KillTimer(nullptr, guard);
        CHECK_FALSE(gTimedOut);
        CHECK(Application->Terminated());
        const std::string traced = Traced();
        const std::size_t from = traced.find("CloseQuery\r\n");
        REQUIRE(from != std::string::npos);
        // Searching from the first close query leaves the start-up lines out of the comparison,
        // while everything between the query and the end must match exactly.
        const std::size_t to = traced.find("ScrForm::Close - telling ScrControl to terminate\r\n", from);
        REQUIRE(to != std::string::npos);
        CHECK(traced.substr(from, to - from) == "CloseQuery\r\n" + c.traced);
        wchar_t left[8];
        // The call returns 0 for a missing or empty variable and the length otherwise, so an
        // answer that was not used up would show as a number above 0.
        CHECK(
            GetEnvironmentVariableW(L"KV_FAKE_PASSWORD_ANSWERS", left, 8) == 0); // every answer was asked for
        SetEnvironmentVariableW(L"KV_FAKE_PASSWORD_ANSWERS", nullptr);
    }
}

TEST_CASE_FIXTURE(ControlFixture, "missing and wrong classes end the run with their trace")
{
    struct Failure {
        // A plain function pointer, so the entries are lambdas without captures and get the
        // control as their argument.
        void (*run)(TScrControl*);
        const char* traced;
        bool ends = true; // only the system's own verification goes on
    };
    const Failure failures[] = {
        {[](TScrControl* c) {
             // A name that no registered class has; the trace quotes it so the wrong setting can
             // be found.
             c->FormFullScreen()->SetFormClassName(L"TNoSuchForm");
             c->PerformFull();
         },
            "Perfom full\r\nNo full form found. FormFullScreen='TNoSuchForm'\r\n"},
        {[](TScrControl* c) {
             c->FormFullScreen()->SetFormClassName(L"TTestScrDialog");
             c->PerformFull();
         },
            "Perfom full\r\nSaver class doesn't descend from TScrForm\r\n"},
        {[](TScrControl* c) {
             c->FormConfig()->SetFormClassName(L"TTestScrForm");
             c->PerformConfig(nullptr, false, 0, 0, false);
         },
            "Perform Config (regular)\r\nConfig class doesn't descend from TScrDialog\r\n"},
        {[](TScrControl* c) {
             c->FormPwordVerify()->SetFormClassName(L"TTestScrForm");
             // A verification class of the wrong kind still answers true, so a faulty setting does
             // not keep the saver locked, but unlike the last entry it ends the run.
             CHECK(c->PerformVerifyPassword(nullptr));
         },
            "Perform Verify Password\r\nVerifyPassword class doesn't descend from TScrDialog\r\n"},
        {[](TScrControl* c) {
             c->FormAbout()->SetFormClassName(L"TTestScrForm");
             c->PerformAboutDialog(nullptr);
         },
            "Perform About Dialog\r\nAbout class doesn't descend from TScrDialog\r\n"},
        {[](TScrControl* c) {
             c->FormPwordChange()->SetFormClassName(L"TTestScrForm");
             c->PerformChangePassword(nullptr);
         },
            "Perform change password\r\nChange-password class doesn't descend from TScrDialog\r\n"},
        {[](TScrControl* c) {
             // An empty name is not an error for verification: it passes the question to the
             // system's provider. None is installed here, so the answer is true and the run goes
             // on.
             c->FormPwordVerify()->SetFormClassName(L"");
             CHECK(c->PerformVerifyPassword(nullptr));
         },
            "Perform Verify Password\r\nDefaultVerifyPasswordDialog: unable to load pwd-provider library. "
            "Aborting\r\n",
            false},
    };
    for (const Failure& failure : failures) {
        CAPTURE(failure.traced);
        // Clears the terminated flag the previous failure set, without which the last entry could
        // not show that the run goes on. Form class names are not reset, so each entry sets the
        // one it depends on.
        ResetTestSwitches();
        ClearLog();
        failure.run(Control());
        CHECK(Traced() == failure.traced);
        CHECK(Application->Terminated() == failure.ends);
    }
}

TEST_CASE_FIXTURE(ControlFixture, "a form that raises while it is made ends the run and leaves no hook")
{
    gFailConstruction = true;
    // One mode goes through a dialog and the other through the saver form, so both ways of
    // creating a form are made to fail.
    for (TScrMode mode : {smCRegular, smSFull}) {
        CAPTURE(ScrModeName(mode));
        Application->ResetTerminated();
        // Execute takes its mode from this variable, so setting it replaces a command line.
        gScrMode = mode;
        CHECK_THROWS_AS(Control()->Execute(), Exception);
        CHECK(Application->Terminated());
        // The pointers must be cleared on the way out of the exception, or later code would reach
        // a form that was never finished.
        CHECK(gScrConfig == nullptr);
        CHECK(Control()->GetFormCreateSuggestions() == nullptr);
    }
    ClearLog();
    // With the log emptied first, a hook still in place would betray itself by tracing this
    // message.
    SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    CHECK(Traced() == "");
}

TEST_CASE_FIXTURE(
    ControlFixture, "a saver form that raises while it is shown: the system is told, form and hook go")
{
    // Only this level tells the system that a saver runs, so only here can the test see that it is
    // told again after a failure.
    Control()->SetDebugLevel(dlRelease);
    // Compared after the failure: an equal count shows that the half-shown form did not stay
    // behind among the application's components.
    const int components = Application->ComponentCount();
    gFailShow = true;
    CHECK_THROWS_AS(Control()->PerformFull(), Exception);
    // The form notes this just before it raises, so it proves that the system had been told and
    // that the FALSE below is a change.
    CHECK(gSeen.SaverRunning);
    BOOL running = TRUE;
    REQUIRE(SystemParametersInfoW(SPI_GETSCREENSAVERRUNNING, 0, &running, 0));
    CHECK_FALSE(running);
    CHECK(gScrSaver == nullptr);
    CHECK(Application->ComponentCount() == components);
    CHECK(Application->Terminated());
    ClearLog();
    SendMessageW(Application->Handle(), WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    CHECK(Traced() == "");
}

TEST_CASE_FIXTURE(ControlFixture, "a bad command line still runs Execute, which says so, with the time")
{
    gScrMode = smNone;
    // The clock may pass to the next second during Execute, so it is read on both sides and either
    // time is accepted.
    SYSTEMTIME before, after;
    GetSystemTime(&before);
    Control()->Execute();
    GetSystemTime(&after);
    const std::string traced = Traced();
    // A reverse search limited to position 0 tests that the text begins with this line.
    CHECK(traced.rfind("====== NEW RUN EXECUTING ===== \r\n", 0) == 0);
    CHECK(Contains(traced, std::string("\r\n") + GetCommandLineA() + "\r\ntime= "));
    CHECK(Contains(traced, "\r\nCommand line gave odd result\r\n"));
    // Hour, minute and second of the UTC time, each without leading zeros.
    auto line = [](const SYSTEMTIME& t) {
        // At 09:05:07 the line reads "time= 9:5.7", with a colon after the hour and a full stop
        // before the seconds.
        return "\r\ntime= " + std::to_string(t.wHour) + ":" + std::to_string(t.wMinute) + "."
            + std::to_string(t.wSecond) + "\r\n";
    };
    CHECK((Contains(traced, line(before)) || Contains(traced, line(after))));
    CHECK(Application->Terminated());
}

TEST_CASE_FIXTURE(ControlFixture, "a second control component is refused, but still becomes the one")
{
    ClearLog();
    {
        TScrControl second(nullptr);
        // The newcomer takes over the global pointer although the fixture's control still exists;
        // the complaint is only traced.
        CHECK(gScrControl == &second);
        CHECK(Traced() == "You can only have one ScrControl object!\r\n");
    }
    // Destroying the second control clears the pointer and does not give it back to the first.
    CHECK(gScrControl == nullptr);
}
