// A saver window's input rules, message by message: what each input records and posts
// to the form, the mouse threshold as a radius, the movements swallowed after a display
// change, the compact debug level, a close that arrives while a password dialog is up,
// and input on a watched child window.
#include <doctest.h>

#include "framework/Application.h"
#include "saverlib/core/ScrHooks.h"
#include "tests/saverlib/TestForms.h"

#include <vector>

namespace {

int gThreshold = 50;
bool gActiveConfigOn = false;

bool SysValues(TScrSysValue kind, TComponent*, int* value)
{
    switch (kind) {
        case svMouseThreshold:
            *value = gThreshold;
            return true;
        case svActiveConfig:
            *value = gActiveConfigOn ? 1 : 0;
            return true;
        default:
            *value = 0;
            return true;
    }
}

// A test saver form running full screen, as PerformFull would make it.
class TInputProbe : public TTestScrForm {
    KV_CLASS(TInputProbe, TTestScrForm)
public:
    explicit TInputProbe(TComponent* AOwner) : TTestScrForm(AOwner) { FMode = smSFull; }
};

// Its handler for a watched child's input fails.
class TFailingChildProbe : public TInputProbe {
    KV_CLASS(TFailingChildProbe, TInputProbe)
public:
    explicit TFailingChildProbe(TComponent* AOwner) : TInputProbe(AOwner) { }
    bool ChildWindowProc(HWND, TMessage&) override { throw Exception(L"child input failed"); }
};

} // namespace

KV_CLASS_IMPL(TInputProbe)
{
    return {};
}

KV_CLASS_IMPL(TFailingChildProbe)
{
    return {};
}

namespace {

const bool gRegistered = [] {
    RegisterClasses({TInputProbe::StaticClass(), TFailingChildProbe::StaticClass()});
    return true;
}();

const POINT kStart{500, 400};

struct InputFixture : ControlFixture {
    TInputProbe* Form = nullptr;
    InputFixture()
    {
        gThreshold = 50;
        gActiveConfigOn = false;
        GetSysValueProc = &SysValues;
        Control()->SetDebugLevel(dlFull);
        Control()->SetOptions(TScrControlOptions{scoHandleInput, scoHandlePanelsAlso});
        // The start point is where the cursor is when the window is made.
        SetCursorPos(kStart.x, kStart.y);
        Form = new TInputProbe(nullptr);
        Posted(); // nothing from the making
    }
    ~InputFixture()
    {
        delete Form;
        GetSysValueProc = nullptr;
    }
    // The action posted to the form since the last look (0 for none), taken off the queue.
    int Posted() const
    {
        MSG message;
        int action = 0;
        while (PeekMessageW(&message, Form->Handle(), Form->ScrMessage(), Form->ScrMessage(), PM_REMOVE))
            action = static_cast<int>(message.wParam);
        return action;
    }
    int MoveTo(int x, int y, HWND window = nullptr) const
    {
        SetCursorPos(x, y);
        SendMessageW(window ? window : Form->Handle(), WM_MOUSEMOVE, 0, 0);
        return Posted();
    }
};

} // namespace

TEST_CASE_FIXTURE(
    InputFixture, "keys and clicks close, or open the active configuration when it is available")
{
    struct Case {
        const char* name;
        UINT message;
        WPARAM key;
        bool activeConfig; // a class is named and the system's setting is on
        int posted;
    };
    const Case cases[] = {
        {"key", WM_KEYDOWN, 'A', false, saClose},
        {"left button", WM_LBUTTONDOWN, 0, false, saClose},
        {"middle button", WM_MBUTTONDOWN, 0, false, saClose},
        {"right button, none available", WM_RBUTTONDOWN, 0, false, saClose},
        {"control key, none available", WM_KEYDOWN, VK_CONTROL, false, saClose},
        {"right button", WM_RBUTTONDOWN, 0, true, saActiveConfig},
        {"shift key", WM_KEYDOWN, VK_SHIFT, true, saActiveConfig},
        {"scroll lock", WM_KEYDOWN, VK_SCROLL, true, saActiveConfig},
        {"other key with one available", WM_KEYDOWN, 'Q', true, saClose},
        {"system key (Alt)", WM_SYSKEYDOWN, 'X', true, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        gActiveConfigOn = c.activeConfig;
        Control()->FormActiveConfig()->SetFormClassName(c.activeConfig ? L"TTestScrDialog" : L"");
        SendMessageW(Form->Handle(), c.message, c.key, 0);
        CHECK(Posted() == c.posted);
        CHECK(Form->PendingAction() == saNone);
    }
}

TEST_CASE_FIXTURE(InputFixture, "the threshold is a radius around the start point")
{
    // 30 right and 40 down is 50 away: not beyond 50, beyond 49.
    CHECK(MoveTo(kStart.x + 30, kStart.y + 40) == 0);
    gThreshold = 49;
    CHECK(MoveTo(kStart.x + 30, kStart.y + 40) == saClose);
    // Small movements never move the start point: back at the start, a threshold of 0
    // does not close; one pixel away it does.
    gThreshold = 0;
    CHECK(MoveTo(kStart.x, kStart.y) == 0);
    CHECK(MoveTo(kStart.x + 1, kStart.y) == saClose);
    // A huge threshold does not overflow into closing.
    gThreshold = 100000;
    CHECK(MoveTo(0, 0) == 0);
}

TEST_CASE_FIXTURE(InputFixture, "after a display change five movements within two seconds are swallowed")
{
    gThreshold = 0;
    SendMessageW(Form->Handle(), WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768));
    for (int i = 0; i < 5; ++i) {
        CAPTURE(i);
        CHECK(MoveTo(kStart.x + 100 + i, kStart.y) == 0);
    }
    CHECK(MoveTo(kStart.x + 200, kStart.y) == saClose);
}

TEST_CASE_FIXTURE(InputFixture, "in the compact debug level only clicks and keys close")
{
    Control()->SetDebugLevel(dlCompact);
    gThreshold = 0;
    CHECK(MoveTo(kStart.x + 300, kStart.y) == 0);
    CHECK(SendMessageW(Form->Handle(), WM_NCACTIVATE, FALSE, 0) != 0);
    CHECK(Posted() == 0);
    SendMessageW(Form->Handle(), WM_KEYDOWN, 'A', 0);
    CHECK(Posted() == saClose);
    SendMessageW(Form->Handle(), WM_LBUTTONDOWN, 0, 0);
    CHECK(Posted() == saClose);
}

TEST_CASE_FIXTURE(InputFixture, "other programs can neither deactivate nor close the saver")
{
    // Deactivation is refused and turned into a close request.
    CHECK(SendMessageW(Form->Handle(), WM_NCACTIVATE, FALSE, 0) == 0);
    CHECK(Posted() == saClose);
    SendMessageW(Form->Handle(), WM_CLOSE, 0, 0);
    CHECK(Posted() == 0);
    CHECK(IsWindow(Form->Handle()));
    // The system's own close command does record a close.
    SendMessageW(Form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    CHECK(Posted() == saClose);
}

TEST_CASE_FIXTURE(
    InputFixture, "while a password dialog is up, input records nothing and a late close is ignored")
{
    Form->ScrBeginDialog();
    SendMessageW(Form->Handle(), WM_KEYDOWN, 'A', 0);
    CHECK(Posted() == 0);
    // A close posted before the dialog opened arrives inside its loop: no second dialog,
    // no end of the run.
    SendMessageW(Form->Handle(), Form->ScrMessage(), saClose, 0);
    CHECK_FALSE(Application->Terminated());
    Form->ScrEndDialog(false);
    // Afterwards the close is handled: no password on this system, so the run ends.
    SendMessageW(Form->Handle(), Form->ScrMessage(), saClose, 0);
    CHECK(Application->Terminated());
}

TEST_CASE_FIXTURE(InputFixture, "input on a watched child window counts as the form's")
{
    HWND child = CreateWindowExW(0, L"STATIC", L"panel", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, Form->Handle(),
        nullptr, nullptr, nullptr);
    REQUIRE(child);
    CHECK(GetPropW(child, L"ScrChildWatchRoot") != nullptr);
    SendMessageW(child, WM_KEYDOWN, 'A', 0);
    CHECK(Posted() == saClose);
    gThreshold = 0;
    CHECK(MoveTo(kStart.x + 5, kStart.y, child) == saClose);
    // Destroyed, it is left as it was found: neither property stays.
    const WNDPROC original = reinterpret_cast<WNDPROC>(GetClassLongPtrW(child, GCLP_WNDPROC));
    SendMessageW(Form->Handle(), WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 0), reinterpret_cast<LPARAM>(child));
    CHECK(GetPropW(child, L"ScrChildWatchRoot") == nullptr);
    CHECK(GetPropW(child, L"ScrChildWatchWndproc") == nullptr);
    CHECK(GetWindowLongPtrW(child, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(original));
    DestroyWindow(child);
}

TEST_CASE_FIXTURE(
    ControlFixture, "a failing handler of a watched child's input is reported, not thrown through")
{
    std::vector<String> caught;
    Application->OnException = [&](TObject*, const Exception& E) { caught.push_back(E.Message()); };
    Control()->SetDebugLevel(dlFull);
    Control()->SetOptions(TScrControlOptions{scoHandleInput, scoHandlePanelsAlso});
    auto* form = new TFailingChildProbe(nullptr);
    HWND child = CreateWindowExW(0, L"STATIC", L"panel", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, form->Handle(),
        nullptr, nullptr, nullptr);
    REQUIRE(child);
    REQUIRE(GetPropW(child, L"ScrChildWatchRoot") != nullptr);
    bool escaped = false;
    try {
        SendMessageW(child, WM_KEYDOWN, 'A', 0);
    } catch (...) {
        escaped = true;
    }
    Application->OnException = nullptr;
    CHECK_FALSE(escaped);
    CHECK(caught == std::vector<String>{L"child input failed"});
    DestroyWindow(child);
    delete form;
}

namespace {

void CALLBACK ReleaseSaver(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    if (gScrSaver)
        gScrSaver->Release();
}

} // namespace

TEST_CASE_FIXTURE(
    ControlFixture, "a saver form released during the full-screen run ends it and is freed once")
{
    SetTimer(nullptr, 0, 200, &ReleaseSaver);
    Control()->PerformFull();
    CHECK(Application->Terminated());
    CHECK(gTestFormsAlive == 0);
    CHECK(gScrSaver == nullptr);
    const std::string traced = Traced();
    CHECK(traced.find(
              "CM_RELEASE: will do it in a sec.\r\nJust now doing the CM_RELEASE\r\n~TScrForm destructor")
        != std::string::npos);
}
