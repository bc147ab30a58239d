/*
 * Drives the tests with real X input by running xdotool, and reads back what was painted. Xdo
 * keeps messages flowing while it waits for the tool and then pumps 100 ms more; XdoAsync returns
 * at once and leaves the pumping to the caller. FocusForTyping has to come before keys are sent,
 * so that they reach the right window.
 */
#include "tests/controls/XInput.h"

#include <chrono>

namespace {
HANDLE StartXdo(const std::string& Args)
{
    std::string line = "/usr/bin/xdotool " + Args;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        throw Exception(L"xdotool could not be started");
    CloseHandle(pi.hThread);
    return pi.hProcess;
}
} // namespace

void Pump(int Ms, const std::function<bool()>& Done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(Ms);
    while (std::chrono::steady_clock::now() < end) {
        Application->ProcessMessages();
        if (Done && Done())
            return;
        // Sleeps until input arrives or 10 ms pass, so Done is also polled when no message comes.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    Application->ProcessMessages();
}

void Xdo(const std::string& Args)
{
    HANDLE process = StartXdo(Args);
    // At most 1000 waits of up to 10 ms each; a tool still running after that is left to itself.
    for (int i = 0; i < 1000; ++i) {
        if (MsgWaitForMultipleObjects(1, &process, FALSE, 10, QS_ALLINPUT) == WAIT_OBJECT_0)
            break;
        Application->ProcessMessages();
    }
    CloseHandle(process);
    Pump(100); // the input reaches the windows through the message queue
}

void XdoAsync(const std::string& Args)
{
    // Closing the handle does not end the tool, which runs on.
    CloseHandle(StartXdo(Args));
}

std::string ScreenPoint(TWinControl* Control, int X, int Y)
{
    POINT p{X, Y};
    ClientToScreen(Control->Handle(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
}

std::string ScreenCentre(TWinControl* Control)
{
    return ScreenPoint(Control, Control->Width() / 2, Control->Height() / 2);
}

void FocusForTyping(TWinControl* Control)
{
    HWND top = GetAncestor(Control->Handle(), GA_ROOT);
    SetForegroundWindow(top);
    // Typing goes to the X window with the input focus: give it to the form's.
    if (auto xid = reinterpret_cast<UINT_PTR>(GetPropA(top, "__wine_x11_whole_window")))
        Xdo("windowfocus --sync " + std::to_string(xid));
    Pump(50);
    Control->SetFocus();
    Pump(50);
}

COLORREF PixelOf(TWinControl* Control, int X, int Y)
{
    TWindowDC dc(Control->Handle());
    return GetPixel(dc, X, Y);
}
