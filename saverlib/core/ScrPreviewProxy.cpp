#include "saverlib/core/ScrPreviewProxy.h"

#include "framework/Application.h"
#include "framework/WindowClass.h"
#include "saverlib/core/ScrDebug.h"

KV_CLASS_IMPL(TPreviewProxy)
{
    return {};
}

namespace {

constexpr const wchar_t* kProxyClass = L"ScrProxyChildWindow";
constexpr int kProxyControlId = 100;

} // namespace

TPreviewProxy::TPreviewProxy(TComponent* AOwner) : TComponent(AOwner)
{
    try {
        // Paints nothing: the preview form covers it, and the host shows through elsewhere.
        TWindowClass windowClass{kProxyClass, &TPreviewProxy::ProxyWndProc,
            CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW, nullptr, nullptr};
        windowClass.ArrowCursor = false;
        RegisterWindowClass(windowClass);
        FRegistered = true;
    } catch (const Exception&) {
        ScrDebugErr("Failed to register class for ScrProxyChildWindow");
        Application->Terminate();
    }
}

TPreviewProxy::~TPreviewProxy()
{
    FDestroying = true;
    if (FForm) {
        TCustomForm* form = FForm;
        FForm = nullptr;
        form->Free();
    }
    if (FChildWindow) {
        // Detached first, so that its destruction does not come back here.
        HWND window = FChildWindow;
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        FChildWindow = nullptr;
        DestroyWindow(window);
    }
    FDestroying = false;
}

void TPreviewProxy::SetHostWindow(HWND Host)
{
    if (FHostSet) {
        ScrDebugErr("Proxy component: trying to set child again");
        Application->Terminate();
        return;
    }
    if (!FRegistered || !Host || !IsWindow(Host))
        return;
    RECT r = {};
    GetWindowRect(Host, &r);
    // The window finds this proxy through the creation parameters (WM_NCCREATE).
    HWND window = CreateWindowExW(0, kProxyClass, L"Proxy", WS_CHILD | WS_VISIBLE, 0, 0, r.right - r.left,
        r.bottom - r.top, Host, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kProxyControlId)),
        GetModuleHandleW(nullptr), this);
    if (window) {
        FChildWindow = window;
        FHostSet = true;
    }
}

void TPreviewProxy::SetChildForm(TCustomForm* Form)
{
    if (FChildSet) {
        ScrDebugErr("Proxy component: trying to set child again");
        Application->Terminate();
        return;
    }
    FForm = Form;
    FChildSet = true;
    if (Form)
        Form->FreeNotification(this);
}

void TPreviewProxy::Notification(TComponent* AComponent, TOperation Operation)
{
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent && AComponent == FForm) {
        // The form went first (released, or freed by the program): the window and
        // the proxy follow.
        FForm = nullptr;
        if (!FDestroying)
            delete this;
    }
}

void TPreviewProxy::HostDestroying()
{
    // The host (or whoever destroys this window) went first: the form and the proxy follow.
    FDestroying = true;
    if (FForm) {
        TCustomForm* form = FForm;
        FForm = nullptr;
        form->Free();
    }
    SetWindowLongPtrW(FChildWindow, GWLP_USERDATA, 0);
    FChildWindow = nullptr;
    FDestroying = false;
    delete this;
}

LRESULT CALLBACK TPreviewProxy::ProxyWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam)
{
    if (Msg == WM_NCCREATE) {
        auto* created = static_cast<TPreviewProxy*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
        SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(created));
    } else if (Msg == WM_DESTROY) {
        auto* proxy = reinterpret_cast<TPreviewProxy*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
        if (proxy && !proxy->FDestroying) {
            try {
                proxy->HostDestroying();
            } catch (...) {
                Application->HandleCurrentException();
            }
        }
    }
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
}
