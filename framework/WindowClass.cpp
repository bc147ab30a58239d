/*
 * Fills in and registers a system window class from a TWindowClass, unless the name is taken.
 */
#include "framework/WindowClass.h"

#include "framework/SysUtils.h"

void RegisterWindowClass(const TWindowClass& Class)
{
    HINSTANCE inst = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    if (GetClassInfoExW(inst, Class.Name.c_str(), &wc))
        return;
    // The failed lookup above used wc as its output, so it is cleared and its size set again
    // before being filled in.
    wc = WNDCLASSEXW{};
    wc.cbSize = sizeof wc;
    wc.style = Class.Style;
    wc.lpfnWndProc = Class.Proc;
    wc.hInstance = inst;
    wc.hIcon = Class.Icon;
    wc.hCursor = Class.ArrowCursor ? LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW)) : nullptr;
    wc.hbrBackground = Class.Background;
    wc.lpszClassName = Class.Name.c_str();
    if (!RegisterClassExW(&wc))
        RaiseLastOSError(L"RegisterClassEx");
}
