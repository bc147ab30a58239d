// A Windows program that does nothing: how long Wine itself takes to start and end a
// process, beside which start_to_frame.sh puts the saver's start. With "window" it
// shows one black full-screen window, with the saver's manifest and the system
// libraries every windowed program loads, traces "Window painted: entered at N ms,
// painted at N ms" (process ages) once it has been painted and then waits to be ended:
// the least a saver's first frame can cost.
#include <windows.h>

#include "app/ProcessAge.h"

#include <cstdio>
#include <cstring>

namespace {

unsigned long gEnteredMs = 0;

LRESULT CALLBACK WindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(Wnd, &paint);
        FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EndPaint(Wnd, &paint);
        char text[96];
        std::snprintf(text, sizeof text, "Window painted: entered at %lu ms, painted at %lu ms", gEnteredMs,
            ProcessAgeMs());
        OutputDebugStringA(text);
        return 0;
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

} // namespace

int WINAPI WinMain(HINSTANCE Instance, HINSTANCE, LPSTR CommandLine, int)
{
    gEnteredMs = ProcessAgeMs();
    if (!CommandLine || std::strcmp(CommandLine, "window") != 0)
        return 0;
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = Instance;
    windowClass.lpszClassName = L"KvEmptyProgram";
    RegisterClassW(&windowClass);
    CreateWindowExW(WS_EX_TOPMOST, windowClass.lpszClassName, L"", WS_POPUP | WS_VISIBLE, 0, 0,
        GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, Instance, nullptr);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    return 0;
}
