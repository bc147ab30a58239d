/*
 * Ties a system window to an object: the window's user data holds the object's address and FHandle
 * holds the window. Both are set on WM_NCCREATE, and after creation WndProc hands the messages to
 * the object's method. Either side may end first, so each clears the link to the other as it goes.
 */
#include "framework/MessageWindow.h"

#include "framework/Application.h"
#include "framework/SysUtils.h"
#include "framework/WindowClass.h"

TMessageWindow::TMessageWindow(TWndMethod Method, const TMessageWindowParams& Params)
    : FMethod(std::move(Method)), FFreeWithWindow(Params.FreeWithWindow)
{
    RegisterClassOf(Params);
    // The window finds this object through the creation parameters (WM_NCCREATE).
    HWND w = CreateWindowExW(Params.ExStyle, Params.ClassName.c_str(), Params.Caption.c_str(), Params.Style,
        Params.X, Params.Y, Params.Width, Params.Height, Params.Parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(Params.Id)), GetModuleHandleW(nullptr), this);
    if (!w)
        RaiseLastOSError(L"CreateWindowEx");
    FCreated = true;
}

TMessageWindowParams HiddenWindowParams()
{
    TMessageWindowParams p;
    p.Parent = HWND_MESSAGE;
    p.Style = 0;
    p.ExStyle = 0;
    return p;
}

void TMessageWindow::RegisterClassOf(const TMessageWindowParams& Params)
{
    RegisterWindowClass({Params.ClassName, &TMessageWindow::WndProc, Params.ClassStyle, Params.Icon,
        Params.Background, Params.ArrowCursor});
}

TMessageWindow::~TMessageWindow()
{
    if (!FHandle)
        return;
    // Detached first: the messages of the destruction must not reach a half-gone object.
    HWND w = FHandle;
    SetWindowLongPtrW(w, GWLP_USERDATA, 0);
    FHandle = nullptr;
    DestroyWindow(w);
}

TMessageWindow* TMessageWindow::FromHandle(HWND Wnd)
{
    DWORD process = 0;
    // The class test below compares procedure addresses, which mean something only within one
    // process, so windows of other processes are ruled out first.
    if (!Wnd || !GetWindowThreadProcessId(Wnd, &process) || process != GetCurrentProcessId())
        return nullptr;
    // The procedure identifies the windows, not the class name, because Params can choose any
    // name.
    if (GetClassLongPtrW(Wnd, GCLP_WNDPROC) != reinterpret_cast<ULONG_PTR>(&TMessageWindow::WndProc))
        return nullptr;
    return reinterpret_cast<TMessageWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
}

LRESULT CALLBACK TMessageWindow::WndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE) {
        auto* self = static_cast<TMessageWindow*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        self->FHandle = Wnd;
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        return DefWindowProcW(Wnd, Msg, WParam, LParam);
    }
    // Some messages, such as WM_GETMINMAXINFO, can come before WM_NCCREATE, when the slot is still
    // empty.
    auto* self = reinterpret_cast<TMessageWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
    TMessage m{Msg, WParam, LParam, 0};
    // Creation messages go to the system: the owner learns of the window only
    // when the constructor returns.
    if (!self || !self->FCreated || !self->FMethod)
        m.Result = DefWindowProcW(Wnd, Msg, WParam, LParam);
    else
        try {
            self->FMethod(m);
        } catch (...) {
            // An exception must not travel on through the system's code that called this
            // procedure. The result stays 0 unless the method had set it.
            Application->HandleCurrentException();
        }
    if (Msg == WM_NCDESTROY) {
        // The method may have deleted the object already: the window's slot tells.
        if (auto* still = reinterpret_cast<TMessageWindow*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA))) {
            SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
            still->FHandle = nullptr;
            // If creation fails after WM_NCCREATE, WM_NCDESTROY arrives while the constructor is
            // still running. FCreated is false then, which prevents a deletion here on top of the
            // cleanup that follows the constructor's exception.
            if (still->FFreeWithWindow && still->FCreated)
                delete still;
        }
    }
    return m.Result;
}
