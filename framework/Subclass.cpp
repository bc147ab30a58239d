/*
 * Swaps a window's procedure for another and keeps the old one in a window property, so no
 * separate table is needed. SubclassWindow comes first, Proc then forwards through CallKeptProc,
 * and UnsubclassWindow undoes the swap.
 */
#include "framework/Subclass.h"

// Each layer on a window needs its own KeptProp; a reused name would overwrite the procedure kept
// earlier.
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

LRESULT CallKeptProc(HWND Window, UINT Msg, WPARAM WParam, LPARAM LParam, const wchar_t* KeptProp)
{
    const WNDPROC kept = KeptProc(Window, KeptProp);
    // The kept value may be a system handle rather than a plain address, so it has to go through
    // CallWindowProcW.
    const LRESULT result = kept ? CallWindowProcW(kept, Window, Msg, WParam, LParam)
                                : DefWindowProcW(Window, Msg, WParam, LParam);
    // A window must lose its properties before it is gone.
    if (Msg == WM_NCDESTROY)
        RemovePropW(Window, KeptProp);
    return result;
}

bool UnsubclassWindow(HWND Window, WNDPROC Proc, const wchar_t* KeptProp)
{
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(Window, GWLP_WNDPROC)) != Proc)
        return false;
    if (HANDLE kept = GetPropW(Window, KeptProp))
        SetWindowLongPtrW(Window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(kept));
    RemovePropW(Window, KeptProp);
    return true;
}
