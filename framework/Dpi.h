// DPI on every Windows the program runs on: the calls of newer systems are looked up
// at run time, so that Windows 7 still starts the program.
#pragma once

#include <windows.h>

// The DPI of the monitor Wnd is on: GetDpiForWindow where the system has it, else the
// monitor's effective DPI (Windows 8.1, and Windows 10 before 1607), else the system's.
int WindowDpi(HWND Wnd);
// The effective DPI of Wnd's monitor through the shell's scaling library (loaded
// from the system folder); 0 where the system cannot say.
unsigned MonitorDpi(HWND Wnd);
// The outer size of a window of Wnd's styles whose client area is Width x Height at
// Dpi: its frame measured for that DPI where the system can (Windows 10 1607).
SIZE WindowSizeForClient(HWND Wnd, int Width, int Height, int Dpi);

// While it lives, windows made on this thread are made in the DPI awareness of Host,
// a window of another process perhaps (the preview's host): the sizes the thread
// computes for them are then in the host's coordinates, whatever the awareness of
// each process. Nothing changes where the system has no such calls (before Windows 10
// 1607) or Host is not a window.
class TDpiAwarenessScope {
public:
    explicit TDpiAwarenessScope(HWND Host);
    ~TDpiAwarenessScope();
    TDpiAwarenessScope(const TDpiAwarenessScope&) = delete;
    TDpiAwarenessScope& operator=(const TDpiAwarenessScope&) = delete;
    // Whether the thread now runs in the host's awareness.
    bool Switched() const { return FPrevious != nullptr; }

private:
    HANDLE FPrevious = nullptr;
};
