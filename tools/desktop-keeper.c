/* Holds the Wine desktop open for a test run: a hidden window that waits until it
   is told to close. Without it, Wine starts and ends its desktop process around
   every GUI test, and that process keeps the test's output open after it ends. */
#include <windows.h>

int WINAPI WinMain(HINSTANCE instance, HINSTANCE prev, LPSTR cmd, int show)
{
    (void)prev;
    (void)cmd;
    (void)show;
    HWND window = CreateWindowExA(
        0, "STATIC", "Kelvarin desktop keeper", WS_POPUP, 0, 0, 1, 1, NULL, NULL, instance, NULL);
    if (!window)
        return 1;
    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0)
        DispatchMessageA(&msg);
    return 0;
}
