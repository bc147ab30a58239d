/*
 * Answers DPI questions with Windows functions found by name, falling back when one is missing.
 * Each lookup runs on first use and its result, null included, stays in a function-local static.
 * WindowDpi tries the window, then its monitor, then SystemPPI, and ChooseWindowDpi takes the
 * first positive answer. TDpiAwarenessScope stands apart: it switches the calling thread and
 * switches it back when destroyed, so it must end on the thread that made it.
 */
#include "framework/Dpi.h"

#include "framework/DpiRules.h"
#include "framework/LateImports.h"
#include "framework/TextFit.h"

namespace {

// A function of user32 by name: null on systems older than the function.
template <class TFunction> TFunction User32Function(const char* Name)
{
    return reinterpret_cast<TFunction>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), Name)));
}

using TGetDpiForWindow = UINT(WINAPI*)(HWND);
using TAdjustWindowRectExForDpi = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
using TGetWindowDpiAwarenessContext = HANDLE(WINAPI*)(HWND);
using TSetThreadDpiAwarenessContext = HANDLE(WINAPI*)(HANDLE);
using TGetDpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int, UINT*, UINT*);

constexpr int kEffectiveDpi = 0; // MDT_EFFECTIVE_DPI

} // namespace

unsigned MonitorDpi(HWND Wnd)
{
    // The library stays loaded for the run: the function is kept for every later call.
    static const auto get = [] {
        HMODULE shcore = LoadSystemLibrary("shcore.dll");
        return shcore ? reinterpret_cast<TGetDpiForMonitor>(
                   reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")))
                      : nullptr;
    }();
    HMONITOR monitor = MonitorFromWindow(Wnd, MONITOR_DEFAULTTONEAREST);
    UINT x = 0, y = 0;
    if (!get || !monitor || FAILED(get(monitor, kEffectiveDpi, &x, &y)))
        return 0;
    return y;
}

int WindowDpi(HWND Wnd)
{
    static const auto forWindow = User32Function<TGetDpiForWindow>("GetDpiForWindow");
    const unsigned window = forWindow ? forWindow(Wnd) : 0;
    // The monitor is asked only where the window could not be.
    return ChooseWindowDpi(window, window > 0 ? 0 : MonitorDpi(Wnd), SystemPPI());
}

SIZE WindowSizeForClient(HWND Wnd, int Width, int Height, int Dpi)
{
    static const auto adjust = User32Function<TAdjustWindowRectExForDpi>("AdjustWindowRectExForDpi");
    const auto style = static_cast<DWORD>(GetWindowLongW(Wnd, GWL_STYLE));
    const auto exStyle = static_cast<DWORD>(GetWindowLongW(Wnd, GWL_EXSTYLE));
    // GetMenu is meaningful only for windows that are not children, so a child counts as having no
    // menu.
    const BOOL menu = !(style & WS_CHILD) && GetMenu(Wnd) != nullptr;
    RECT r{0, 0, Width, Height};
    // The fallback measures the frame without regard to Dpi.
    if (!adjust || !adjust(&r, style, menu, exStyle, static_cast<UINT>(Dpi)))
        AdjustWindowRectEx(&r, style, menu, exStyle);
    // The frame pushes left and top below zero, so the size is a difference: 800 x 600 might
    // become {-8, -31, 808, 608}, giving 816 x 639.
    return SIZE{r.right - r.left, r.bottom - r.top};
}

TDpiAwarenessScope::TDpiAwarenessScope(HWND Host)
{
    static const auto get = User32Function<TGetWindowDpiAwarenessContext>("GetWindowDpiAwarenessContext");
    static const auto set = User32Function<TSetThreadDpiAwarenessContext>("SetThreadDpiAwarenessContext");
    if (!get || !set || !Host || !IsWindow(Host))
        return;
    // The set call returns the context it replaced, or null on failure; FPrevious then stays null
    // and the destructor restores nothing.
    if (HANDLE host = get(Host))
        FPrevious = set(host);
}

TDpiAwarenessScope::~TDpiAwarenessScope()
{
    static const auto set = User32Function<TSetThreadDpiAwarenessContext>("SetThreadDpiAwarenessContext");
    if (FPrevious && set)
        set(FPrevious);
}
