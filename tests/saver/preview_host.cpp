// A host for the saver's preview, as the display control panel gives one: a window
// whose client area (400 x 300, white, at screen point 110, 110) the preview fills.
// Prints the host's window number; after the given seconds prints what is inside the
// host ("inside <class> <width>x<height> <visible>" for the child and the grandchild),
// destroys the host, and ends a second later.
#include <windows.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr UINT_PTR kDestroyHost = 1, kEnd = 2;
HWND gHost = nullptr;

LRESULT CALLBACK FrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_TIMER && wParam == kDestroyHost) {
        KillTimer(window, kDestroyHost);
        for (HWND inside = GetWindow(gHost, GW_CHILD); inside; inside = GetWindow(inside, GW_CHILD)) {
            wchar_t name[64] = {};
            GetClassNameW(inside, name, 64);
            RECT r = {};
            GetClientRect(inside, &r);
            std::printf("inside %ls %ldx%ld %d\n", name, r.right, r.bottom, IsWindowVisible(inside) ? 1 : 0);
        }
        std::fflush(stdout);
        DestroyWindow(gHost);
        SetTimer(window, kEnd, 1000, nullptr);
        return 0;
    }
    if (message == WM_TIMER && wParam == kEnd) {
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

int main(int argc, char** argv)
{
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW frameClass = {};
    frameClass.lpfnWndProc = FrameProc;
    frameClass.hInstance = instance;
    frameClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    frameClass.lpszClassName = L"KvPreviewFrame";
    RegisterClassW(&frameClass);
    WNDCLASSW hostClass = {};
    hostClass.lpfnWndProc = DefWindowProcW;
    hostClass.hInstance = instance;
    hostClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    hostClass.lpszClassName = L"KvPreviewHost";
    RegisterClassW(&hostClass);

    HWND frame = CreateWindowExW(0, L"KvPreviewFrame", L"Preview host", WS_POPUP | WS_VISIBLE, 100, 100, 420,
        320, nullptr, nullptr, instance, nullptr);
    gHost = CreateWindowExW(0, L"KvPreviewHost", L"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, 400,
        300, frame, nullptr, instance, nullptr);
    if (!frame || !gHost)
        return 1;
    std::printf("%llu\n", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(gHost)));
    std::fflush(stdout);
    SetTimer(frame, kDestroyHost, static_cast<UINT>(seconds) * 1000, nullptr);
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
