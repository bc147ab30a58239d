// Prints what the running settings dialog shows, one line per child window, as
// another program sees it: "class|text|flags", where flags holds V for a visible
// window and F for the one with the keyboard focus. A list box adds its items as
// "item|<text>" lines, a ticked check box a "checked|<text>" line. With the argument "where", each line is
// instead "class|text|left top width height" in the dialog's client coordinates, so tests click controls
// wherever the layout put them. Exit code 1 when the dialog is not there.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

HWND gFocus = nullptr;
HWND gDialog = nullptr;
bool gWhere = false;

std::string Utf8(const std::wstring& s)
{
    if (s.empty())
        return {};
    const int n = WideCharToMultiByte(
        CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, s.c_str(), static_cast<int>(s.size()), out.data(), n, nullptr, nullptr);
    return out;
}

std::wstring WindowText(HWND w)
{
    wchar_t buffer[1024] = {};
    SendMessageTimeoutW(
        w, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
    return buffer;
}

BOOL CALLBACK PrintChild(HWND w, LPARAM)
{
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    if (gWhere) {
        RECT r{};
        GetWindowRect(w, &r);
        MapWindowPoints(HWND_DESKTOP, gDialog, reinterpret_cast<POINT*>(&r), 2);
        std::wstring text = WindowText(w);
        for (wchar_t& c : text)
            if (c == L'\r' || c == L'\n')
                c = L' ';
        std::printf("%s|%s|%ld %ld %ld %ld\n", Utf8(cls).c_str(), Utf8(text).c_str(), r.left, r.top,
            r.right - r.left, r.bottom - r.top);
        return TRUE;
    }
    std::string flags;
    if (IsWindowVisible(w))
        flags += 'V';
    if (w == gFocus)
        flags += 'F';
    // One line per window: line breaks in a text become spaces.
    std::wstring text = WindowText(w);
    for (wchar_t& c : text)
        if (c == L'\r' || c == L'\n')
            c = L' ';
    std::printf("%s|%s|%s\n", Utf8(cls).c_str(), Utf8(text).c_str(), flags.c_str());
    if (lstrcmpiW(cls, L"ListBox") == 0) {
        const LRESULT count = SendMessageW(w, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            wchar_t item[512] = {};
            if (SendMessageW(w, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0) < 512)
                SendMessageW(w, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item));
            std::printf("item|%s\n", Utf8(item).c_str());
        }
    }
    if (lstrcmpiW(cls, L"Button") == 0 && SendMessageW(w, BM_GETCHECK, 0, 0) == BST_CHECKED)
        std::printf("checked|%s\n", Utf8(text).c_str());
    return TRUE;
}

} // namespace

int wmain(int argc, wchar_t** argv)
{
    gWhere = argc > 1 && lstrcmpW(argv[1], L"where") == 0;
    HWND dialog = FindWindowW(nullptr, L"Options for Kelvarin");
    if (!dialog)
        return 1;
    gDialog = dialog;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (GetGUIThreadInfo(GetWindowThreadProcessId(dialog, nullptr), &info))
        gFocus = info.hwndFocus;
    EnumChildWindows(dialog, PrintChild, 0);
    return 0;
}
