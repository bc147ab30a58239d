// A preview form hosted in another window: where it sits, and its teardown from each
// of the four directions, after which the form, the proxy and the proxy's window are
// all gone, each exactly once.
#include <doctest.h>

#include "framework/Application.h"
#include "saverlib/core/ScrPreviewProxy.h"
#include "tests/saverlib/TestForms.h"

namespace {

// True when the part occurs anywhere in the text, so a check on the trace names one phrase and
// ignores whatever else was logged.
bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// A top-level window with a 200 x 150 client area.
struct Host {
    // The client edge takes 2 pixels on each side, so 204 x 154 outside leaves 200 x 150 inside.
    // Because the two sizes differ, a preview sized to the window instead of its client area is
    // noticed.
    HWND Handle = CreateWindowExW(WS_EX_CLIENTEDGE, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 40, 50, 204,
        154, nullptr, nullptr, nullptr, nullptr);
    // Several tests destroy the host themselves, so the handle is checked first.
    ~Host()
    {
        if (IsWindow(Handle))
            DestroyWindow(Handle);
    }
};

// Handles what is already queued for this thread and returns once the queue is empty. It never
// waits, so a timer that is not yet due is not served.
void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

std::wstring ClassOf(HWND window)
{
    // Zeroed, so a failed call yields an empty name instead of stray characters.
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return name;
}

// Counts through the owner's component list, so zero means that no proxy is still registered with
// its owner.
int ProxiesOf(TComponent* owner)
{
    int count = 0;
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (dynamic_cast<TPreviewProxy*>(owner->Components(i)))
            ++count;
    return count;
}

// Returns the first proxy in the owner's list, or null if there is none. This is unambiguous only
// while a single preview is open.
TPreviewProxy* ProxyOf(TComponent* owner)
{
    for (int i = 0; i < owner->ComponentCount(); ++i)
        if (auto* proxy = dynamic_cast<TPreviewProxy*>(owner->Components(i)))
            return proxy;
    return nullptr;
}

// Names a saver form class for previews. Tests that need the case without one use ControlFixture
// directly.
struct PreviewFixture : ControlFixture {
    PreviewFixture() { Control()->FormPreview()->SetFormClassName(L"TTestScrForm"); }
};

// Destroys the host from a timer while the command-line preview's loop runs.
HWND gHostToDestroy = nullptr;
// A timer procedure receives no user data, hence the global handle. The timer repeats until
// killed, so it is stopped before the window goes.
void CALLBACK DestroyHost(HWND, UINT, UINT_PTR timer, DWORD)
{
    KillTimer(nullptr, timer);
    DestroyWindow(gHostToDestroy);
}

} // namespace

TEST_CASE_FIXTURE(
    PreviewFixture, "a configuration preview sits in a proxy window over the host's client area")
{
    Host host;
    HWND preview = Control()->PerformPreview(host.Handle, false);
    REQUIRE(preview);
    HWND proxy = GetParent(preview);
    CHECK(ClassOf(proxy) == L"ScrProxyChildWindow");
    CHECK(GetParent(proxy) == host.Handle);
    CHECK(GetDlgCtrlID(proxy) == 100);
    // The mask keeps three styles and the result must equal WS_CHILD alone: a child window with
    // neither caption nor sizing border.
    CHECK((GetWindowLongW(preview, GWL_STYLE) & (WS_CHILD | WS_CAPTION | WS_THICKFRAME)) == WS_CHILD);
    CHECK(IsWindowVisible(preview));
    RECT client, form;
    GetClientRect(host.Handle, &client);
    GetWindowRect(preview, &form);
    // GetWindowRect answers in screen coordinates. Mapping the rectangle as two points makes them
    // relative to the host's client area, so a full cover reads 0, 0, 200, 150.
    MapWindowPoints(nullptr, host.Handle, reinterpret_cast<POINT*>(&form), 2);
    CHECK(form.left == 0);
    CHECK(form.top == 0);
    CHECK(form.right == client.right);
    CHECK(form.bottom == client.bottom);
    // The proxy window too covers the client area only, not the host's frame.
    RECT around;
    GetWindowRect(proxy, &around);
    CHECK(around.right - around.left == client.right);
    CHECK(around.bottom - around.top == client.bottom);
    CHECK(gSeen.Mode == smSPConfig);
    CHECK(gSeen.BorderStyle == bsNone);
    CHECK(gSeen.Position == poDesigned);
    CHECK(gTestFormsAlive == 1);
    CHECK(gScrSaver != nullptr);
    CHECK(Contains(Traced(), "Preform config preview"));

    // A second preview leaves the first one the running saver.
    TCustomForm* first = gScrSaver;
    Host second;
    REQUIRE(Control()->PerformPreview(second.Handle, false));
    CHECK(gScrSaver == first);
    CHECK(gTestFormsAlive == 2);
    CHECK(ProxiesOf(Control()) == 2);
}

TEST_CASE_FIXTURE(
    PreviewFixture, "the preview is made in the host's DPI awareness, and the thread goes back to its own")
{
    const int own = DpiAwarenessOf();
    if (own < 0) {
        MESSAGE("no DPI awareness contexts on this system");
        return;
    }
    // A host of another awareness, as the control panel's may be in its process.
    using TSetThreadContext = HANDLE(WINAPI*)(HANDLE);
    // Looked up at run time, so the test program still starts on a Windows without this function.
    const auto set = reinterpret_cast<TSetThreadContext>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"user32.dll"), "SetThreadDpiAwarenessContext")));
    const auto unaware = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-1)); // DPI_AWARENESS_CONTEXT_UNAWARE
    const auto perMonitor = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-3));
    // Picks an awareness that differs from the thread's: 0 (unaware) leads to -3, anything higher
    // to -1. A window keeps the awareness its thread had at creation, so the thread is switched
    // back only after the host exists.
    HANDLE previous = set(own == 0 ? perMonitor : unaware);
    Host host;
    set(previous);
    const int hosts = DpiAwarenessOf(host.Handle);
    REQUIRE(hosts != own);

    HWND preview = Control()->PerformPreview(host.Handle, false);
    REQUIRE(preview);
    CHECK(gSeen.ThreadAwareness == hosts); // the sizes the form computed are the host's
    CHECK(DpiAwarenessOf(GetParent(preview)) == hosts);
    CHECK(DpiAwarenessOf(preview) == hosts);
    CHECK(DpiAwarenessOf() == own);
}

TEST_CASE_FIXTURE(PreviewFixture, "whichever goes first, the form, the proxy and its window all go, once")
{
    enum Direction { HostDestroyed, ProxyWindowDestroyed, FormReleased, ProxyDeleted };
    for (Direction direction : {HostDestroyed, ProxyWindowDestroyed, FormReleased, ProxyDeleted}) {
        CAPTURE(direction);
        Host host;
        HWND preview = Control()->PerformPreview(host.Handle, false);
        REQUIRE(preview);
        // The handles are taken before the teardown, since afterwards neither the form nor the
        // proxy is there to be asked.
        HWND proxyWindow = GetParent(preview);
        TPreviewProxy* proxy = ProxyOf(Control());
        REQUIRE(proxy);
        REQUIRE(proxy->ChildWindow() == proxyWindow);
        REQUIRE(gTestFormsAlive == 1);
        switch (direction) {
            case HostDestroyed:
                DestroyWindow(host.Handle);
                break;
            case ProxyWindowDestroyed:
                DestroyWindow(proxyWindow);
                break;
            case FormReleased:
                proxy->Form()->Release();
                break;
            case ProxyDeleted:
                delete proxy;
                break;
        }
        // Lets teardown steps that were posted as messages finish before the counts are read.
        Pump();
        CHECK(gTestFormsAlive == 0);
        CHECK(ProxiesOf(Control()) == 0);
        CHECK_FALSE(IsWindow(preview));
        CHECK_FALSE(IsWindow(proxyWindow));
        CHECK(gScrSaver == nullptr);
        // The host outlives the preview in three of the four directions; its destructor then
        // removes it.
        CHECK(IsWindow(host.Handle) == (direction != HostDestroyed));
        // Only the command-line preview ends the run.
        CHECK_FALSE(Application->Terminated());
    }
}

TEST_CASE_FIXTURE(
    PreviewFixture, "the command-line preview runs until its host goes, then ends without an error")
{
    // With only errors traced and the log emptied, the empty trace checked at the end means that
    // no error was reported.
    Control()->SetDebugLogLevel(tlErr);
    ClearLog();
    Host host;
    gHostToDestroy = host.Handle;
    // Set before the call, because PerformPreview does not return here until the host is gone.
    // With a null window the system chooses the timer's number, which DestroyHost gets as an
    // argument.
    SetTimer(nullptr, 0, 300, &DestroyHost);
    // Null is the result even of a successful command-line run, so success is judged by the mode
    // seen and the empty trace.
    CHECK(Control()->PerformPreview(host.Handle, true) == nullptr);
    CHECK_FALSE(IsWindow(host.Handle));
    CHECK(Application->Terminated());
    CHECK(gTestFormsAlive == 0);
    CHECK(ProxiesOf(Control()) == 0);
    CHECK(gSeen.Mode == smSPMain);
    CHECK(Traced().empty());
}

TEST_CASE_FIXTURE(PreviewFixture, "a command-line preview without a host window ends the run at once")
{
    // No timer is set here: the call has to return by itself.
    CHECK(Control()->PerformPreview(nullptr, true) == nullptr);
    CHECK(Application->Terminated());
    CHECK(gTestFormsAlive == 0);
    CHECK(ProxiesOf(Control()) == 0);
    CHECK(Contains(Traced(), "Preview host is not a window"));
}

TEST_CASE_FIXTURE(ControlFixture, "without a preview class the default preview window takes the form's place")
{
    Host host;
    HWND preview = Control()->PerformPreview(host.Handle, false);
    REQUIRE(preview);
    CHECK(ClassOf(preview) == L"ScrDefaultPreviewWindowClass");
    // The default window is a direct child of the host, with no proxy window between them.
    CHECK(GetParent(preview) == host.Handle);
    CHECK(ProxiesOf(Control()) == 0);
    DestroyWindow(host.Handle);
    Pump();
    CHECK_FALSE(IsWindow(preview));
    CHECK_FALSE(Application->Terminated());
}

TEST_CASE_FIXTURE(PreviewFixture, "a preview class that is not a saver form ends the run")
{
    // Replaces the class name the fixture has set.
    Control()->FormPreview()->SetFormClassName(L"TTestScrDialog");
    Host host;
    CHECK(Control()->PerformPreview(host.Handle, false) == nullptr);
    // Here even a configuration preview ends the run, unlike one whose host merely goes away.
    CHECK(Application->Terminated());
    CHECK(ProxiesOf(Control()) == 0);
    CHECK(Contains(Traced(), "Saver class doesn't descend from TScrForm"));
}
