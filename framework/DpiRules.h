// Which of the system's answers gives a window's DPI. Plain computation, so that its
// cases run natively too; framework/Dpi.cpp asks the system.
#pragma once

// ForWindow: GetDpiForWindow's answer (Windows 10 1607 and later); ForMonitor: the
// effective DPI of the window's monitor (GetDpiForMonitor, Windows 8.1 and later);
// System: the screen's LOGPIXELSY. Each is 0 where the system has no such call or
// the call failed. The most specific answer wins: on Windows 8.1 a window on a
// second monitor of another DPI is laid out for that monitor, not for the first.
inline int ChooseWindowDpi(unsigned ForWindow, unsigned ForMonitor, int System)
{
    if (ForWindow > 0)
        return static_cast<int>(ForWindow);
    if (ForMonitor > 0)
        return static_cast<int>(ForMonitor);
    return System > 0 ? System : 96;
}
