// Finds text that a window's controls cut short: each child window's text is
// measured in the font the window draws with and compared with the room the system
// gives it there (static texts, buttons, check boxes, radio buttons, group boxes,
// tabs, combo boxes, the rows of lists). Measured here from the windows alone, so it checks the
// layout code rather than repeating it.
#pragma once

#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

namespace clipping {

inline std::wstring WindowText(HWND w)
{
    wchar_t buffer[1024] = {};
    GetWindowTextW(w, buffer, 1024);
    return buffer;
}

inline std::wstring ClassOf(HWND w)
{
    wchar_t cls[64] = {};
    GetClassNameW(w, cls, 64);
    return cls;
}

// DrawText's rectangle for text in w's font; DT_WORDBREAK wraps at width.
inline SIZE Measure(HWND w, const std::wstring& text, UINT format, int width)
{
    HDC dc = GetDC(w);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(w, WM_GETFONT, 0, 0)));
    RECT r{0, 0, width > 0 ? width : 1, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, format | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(w, dc);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

inline UINT Dpi(HWND w)
{
    using TGetDpiForWindow = UINT(WINAPI*)(HWND);
    static const auto get = reinterpret_cast<TGetDpiForWindow>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "GetDpiForWindow")));
    const UINT dpi = get ? get(w) : 0;
    return dpi ? dpi : 96;
}

struct TFinding {
    std::wstring Class, Text;
    SIZE Needs, Has;
};

inline void Check(HWND w, std::vector<TFinding>& out)
{
    // Hidden pages count: only a window hidden itself is left out.
    const LONG style = GetWindowLongW(w, GWL_STYLE);
    if (!(style & WS_VISIBLE))
        return;
    const std::wstring cls = ClassOf(w), text = WindowText(w);
    RECT client{};
    GetClientRect(w, &client);
    const int dpi = static_cast<int>(Dpi(w));
    auto px = [dpi](int v) { return MulDiv(v, dpi, 96); };
    auto report = [&](const std::wstring& t, SIZE needs, SIZE has) {
        if (needs.cx > has.cx || needs.cy > has.cy)
            out.push_back({cls, t, needs, has});
    };
    if (lstrcmpiW(cls.c_str(), L"Static") == 0 && !text.empty()) {
        const bool wraps = (style & SS_TYPEMASK) != SS_LEFTNOWORDWRAP;
        UINT format = DT_EXPANDTABS | (wraps ? DT_WORDBREAK : 0) | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
        report(text, Measure(w, text, format, client.right), SIZE{client.right, client.bottom});
    } else if (lstrcmpiW(cls.c_str(), L"Button") == 0 && !text.empty()) {
        const SIZE t = Measure(w, text, DT_SINGLELINE, 0);
        switch (style & BS_TYPEMASK) {
            case BS_PUSHBUTTON:
            case BS_DEFPUSHBUTTON:
                // Inside the raised edge and the focus rectangle.
                report(text, t, SIZE{client.right - px(6), client.bottom - px(4)});
                break;
            case BS_GROUPBOX:
                // In the top edge, clear of the corners.
                report(text, t, SIZE{client.right - px(12), client.bottom});
                break;
            case BS_CHECKBOX:
            case BS_AUTOCHECKBOX:
            case BS_3STATE:
            case BS_AUTO3STATE:
            case BS_RADIOBUTTON:
            case BS_AUTORADIOBUTTON:
                // Beside the 13-pixel box and its gap.
                report(text, t, SIZE{client.right - px(13) - px(3), client.bottom});
                break;
        }
    } else if (lstrcmpiW(cls.c_str(), WC_TABCONTROLW) == 0) {
        const int n = static_cast<int>(SendMessageW(w, TCM_GETITEMCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            wchar_t buffer[256] = {};
            TCITEMW item{};
            item.mask = TCIF_TEXT;
            item.pszText = buffer;
            item.cchTextMax = 256;
            RECT r{};
            if (!SendMessageW(w, TCM_GETITEMW, i, reinterpret_cast<LPARAM>(&item))
                || !SendMessageW(w, TCM_GETITEMRECT, i, reinterpret_cast<LPARAM>(&r)))
                continue;
            const SIZE t = Measure(w, buffer, DT_SINGLELINE, 0);
            report(buffer, t, SIZE{r.right - r.left, r.bottom - r.top});
            // Every tab inside the control, none behind its scroll arrows.
            report(std::wstring(buffer) + L" (tab's right edge)", SIZE{r.right, 0}, SIZE{client.right, 0});
        }
    } else if (lstrcmpiW(cls.c_str(), L"ListBox") == 0) {
        // Lines no taller than the rows they are drawn in.
        const int row = static_cast<int>(SendMessageW(w, LB_GETITEMHEIGHT, 0, 0));
        report(L"(a row of the list)", SIZE{0, Measure(w, L"Ag", DT_SINGLELINE, 0).cy}, SIZE{0, row});
    } else if (lstrcmpiW(cls.c_str(), L"ComboBox") == 0) {
        const int row = static_cast<int>(SendMessageW(w, CB_GETITEMHEIGHT, 0, 0));
        report(L"(a row of the list)", SIZE{0, Measure(w, L"Ag", DT_SINGLELINE, 0).cy}, SIZE{0, row});
        COMBOBOXINFO info{};
        info.cbSize = sizeof info;
        if (!GetComboBoxInfo(w, &info))
            return;
        const int n = static_cast<int>(SendMessageW(w, CB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            const LRESULT len = SendMessageW(w, CB_GETLBTEXTLEN, i, 0);
            if (len <= 0 || len >= 512)
                continue;
            wchar_t buffer[512] = {};
            SendMessageW(w, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buffer));
            report(buffer, Measure(w, buffer, DT_SINGLELINE | DT_NOPREFIX, 0),
                SIZE{info.rcItem.right - info.rcItem.left, info.rcItem.bottom - info.rcItem.top});
        }
    }
}

// Every child window of top whose text is cut short (hidden pages included).
inline std::vector<TFinding> Findings(HWND top)
{
    std::vector<TFinding> out;
    EnumChildWindows(
        top,
        [](HWND w, LPARAM p) -> BOOL {
            Check(w, *reinterpret_cast<std::vector<TFinding>*>(p));
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&out));
    return out;
}

// One line per finding, for a test's message.
inline std::string Describe(const std::vector<TFinding>& findings)
{
    std::string s;
    for (const auto& f : findings) {
        std::wstring line = f.Class + L" '" + f.Text + L"' needs " + std::to_wstring(f.Needs.cx) + L"x"
            + std::to_wstring(f.Needs.cy) + L", has " + std::to_wstring(f.Has.cx) + L"x"
            + std::to_wstring(f.Has.cy) + L"\n";
        for (wchar_t c : line)
            s += c < 128 ? static_cast<char>(c) : '?';
    }
    return s;
}

} // namespace clipping
