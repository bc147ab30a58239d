// A stand-in for the preview utility: a top-level window of the class "Glimmet" with
// one child window to host a preview. It ends when closed, or by itself after
// KV_FAKE_GLIMMET_SECONDS (30 by default) so that a failed test never leaves it behind.
#include <cstdlib>
#include <windows.h>

namespace {

LRESULT CALLBACK UtilityProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER || message == WM_CLOSE) {
        DestroyWindow(window);
        return 0;
    }
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    WNDCLASSW info = {};
    info.lpfnWndProc = UtilityProc;
    info.hInstance = instance;
    info.lpszClassName = L"Glimmet";
    RegisterClassW(&info);
    HWND window = CreateWindowExW(0, L"Glimmet", L"Preview utility", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10,
        320, 240, nullptr, nullptr, instance, nullptr);
    CreateWindowExW(
        0, L"STATIC", L"host", WS_CHILD | WS_VISIBLE, 10, 10, 152, 112, window, nullptr, instance, nullptr);
    wchar_t seconds[16] = L"30";
    GetEnvironmentVariableW(L"KV_FAKE_GLIMMET_SECONDS", seconds, 16);
    SetTimer(window, 1, static_cast<UINT>(_wtoi(seconds)) * 1000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
