// A procedure of ours in front of a window another class made: messages pass on to the
// window's own, which goes back unless someone has replaced ours since.
#include "framework/Subclass.h"

#include <doctest.h>

#include <string>

namespace {
const wchar_t kKept[] = L"KvTestKeptProc";
int gSeen = 0;

LRESULT CALLBACK Counting(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_SETTEXT)
        ++gSeen;
    return CallWindowProcW(KeptProc(Window, kKept), Window, Msg, WParam, LParam);
}

LRESULT CALLBACK Other(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    return DefWindowProcW(Window, Msg, WParam, LParam);
}
} // namespace

TEST_CASE("a subclassed window passes messages on to its own procedure and gets it back")
{
    HWND w = CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    REQUIRE(w);
    const auto original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC));

    gSeen = 0;
    CHECK((SubclassWindow(w, &Counting, kKept) == original));
    CHECK((KeptProc(w, kKept) == original));
    SetWindowTextW(w, L"hello");
    wchar_t text[16] = {};
    GetWindowTextW(w, text, 16);
    CHECK(gSeen == 1);
    CHECK(std::wstring(text) == L"hello");
    CHECK(UnsubclassWindow(w, &Counting, kKept));
    CHECK((reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC)) == original));
    CHECK(GetPropW(w, kKept) == nullptr);

    // Someone put a procedure in front of ours: giving back the kept one would cut it out.
    SubclassWindow(w, &Counting, kKept);
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Other));
    CHECK_FALSE(UnsubclassWindow(w, &Counting, kKept));
    CHECK((reinterpret_cast<WNDPROC>(GetWindowLongPtrW(w, GWLP_WNDPROC)) == &Other));
    CHECK(GetPropW(w, kKept) == nullptr);
    DestroyWindow(w);
}
