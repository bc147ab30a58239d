// A procedure of ours in front of a window another class made: messages pass on to the
// window's own, which goes back unless someone has replaced ours since; then ours
// stays in the chain, passing on, until the window's last message.
#include "framework/Subclass.h"

#include <doctest.h>

#include <string>

namespace {
const wchar_t kKept[] = L"KvTestKeptProc";
constexpr UINT kPing = WM_APP + 1;
int gOriginalPings = 0, gOursPings = 0;
WNDPROC gBeforeOther = nullptr;
bool gKeptAfterLast = true;

// The window class's own procedure.
LRESULT CALLBACK Original(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == kPing)
        return ++gOriginalPings;
    return DefWindowProcW(Window, Msg, WParam, LParam);
}

LRESULT CALLBACK Ours(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == kPing)
        ++gOursPings;
    return CallKeptProc(Window, Msg, WParam, LParam, kKept);
}

// Another program's subclass in front of ours, passing on to what it replaced.
LRESULT CALLBACK Other(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    const LRESULT result = CallWindowProcW(gBeforeOther, Window, Msg, WParam, LParam);
    if (Msg == WM_NCDESTROY)
        gKeptAfterLast = GetPropW(Window, kKept) != nullptr;
    return result;
}

HWND MakeWindow()
{
    static const ATOM atom = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Original;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KvSubclassTestOriginal";
        return RegisterClassW(&wc);
    }();
    REQUIRE(atom);
    return CreateWindowExW(0, L"KvSubclassTestOriginal", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
        GetModuleHandleW(nullptr), nullptr);
}

WNDPROC ProcOf(HWND Window)
{
    return reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Window, GWLP_WNDPROC));
}
} // namespace

TEST_CASE("a subclassed window passes messages on to its own procedure and gets it back")
{
    HWND w = MakeWindow();
    REQUIRE(w);
    gOriginalPings = gOursPings = 0;
    CHECK((SubclassWindow(w, &Ours, kKept) == &Original));
    CHECK((KeptProc(w, kKept) == &Original));
    CHECK(SendMessageW(w, kPing, 0, 0) == 1);
    CHECK(gOursPings == 1);
    CHECK(UnsubclassWindow(w, &Ours, kKept));
    CHECK((ProcOf(w) == &Original));
    CHECK(GetPropW(w, kKept) == nullptr);
    SendMessageW(w, kPing, 0, 0);
    CHECK(gOursPings == 1);
    CHECK(gOriginalPings == 2);
    DestroyWindow(w);
}

TEST_CASE("taken away behind another subclass, ours passes on to the window's own until its last message")
{
    HWND w = MakeWindow();
    REQUIRE(w);
    gOriginalPings = gOursPings = 0;
    gKeptAfterLast = true;
    SubclassWindow(w, &Ours, kKept);
    gBeforeOther
        = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Other)));
    CHECK((gBeforeOther == &Ours));
    // Giving back the kept procedure would cut the other one out: it stays.
    CHECK_FALSE(UnsubclassWindow(w, &Ours, kKept));
    CHECK((ProcOf(w) == &Other));
    // Messages still reach the window's own procedure through ours.
    CHECK((KeptProc(w, kKept) == &Original));
    CHECK(SendMessageW(w, kPing, 0, 0) == 1);
    CHECK(gOursPings == 1);
    CHECK(gOriginalPings == 1);
    // The property goes with the window's last message.
    DestroyWindow(w);
    CHECK_FALSE(gKeptAfterLast);
}
