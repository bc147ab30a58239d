#include "framework/Subclass.h"

WNDPROC SubclassWindow(HWND Window, WNDPROC Proc, const wchar_t* KeptProp)
{
    auto kept = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Window, GWLP_WNDPROC));
    // Kept before ours is in place: the first message may come at once.
    SetPropW(Window, KeptProp, reinterpret_cast<HANDLE>(kept));
    SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Proc));
    return kept;
}

WNDPROC KeptProc(HWND Window, const wchar_t* KeptProp)
{
    return reinterpret_cast<WNDPROC>(GetPropW(Window, KeptProp));
}

bool UnsubclassWindow(HWND Window, WNDPROC Proc, const wchar_t* KeptProp)
{
    const bool ours = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Window, GWLP_WNDPROC)) == Proc;
    if (ours)
        if (HANDLE kept = GetPropW(Window, KeptProp))
            SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept));
    RemovePropW(Window, KeptProp);
    return ours;
}
