#include "saverlib/core/ScrPreviewProxy.h"

#include "framework/Application.h"
#include "framework/Dpi.h"
#include "saverlib/core/ScrDebug.h"

KV_CLASS_IMPL(TPreviewProxy)
{
    return {};
}

namespace {

constexpr const wchar_t* kProxyClass = L"ScrProxyChildWindow";
constexpr int kProxyControlId = 100;

// Paints nothing: the preview form covers it, and the host shows through elsewhere.
TMessageWindowParams ProxyWindowParams()
{
    TMessageWindowParams p;
    p.ClassName = kProxyClass;
    p.Caption = L"Proxy";
    p.Style = WS_CHILD | WS_VISIBLE;
    p.ExStyle = 0;
    p.Id = kProxyControlId;
    p.ClassStyle = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
    p.ArrowCursor = false;
    p.FreeWithWindow = true;
    return p;
}

} // namespace

// The proxy's child window: when something else destroys it (its host, say), the
// proxy and its form go with it.
class TPreviewProxy::TWindow : public TMessageWindow {
public:
    TWindow(const TMessageWindowParams& Params, TPreviewProxy* Proxy)
        : TMessageWindow(TWndMethod(this, &TWindow::WndProc), Params), FProxy(Proxy)
    {
    }
    // The proxy goes first and deletes this object itself.
    void Detach() { FProxy = nullptr; }

private:
    void WndProc(TMessage& Message)
    {
        if (Message.Msg == WM_DESTROY && FProxy) {
            TPreviewProxy* proxy = std::exchange(FProxy, nullptr);
            proxy->HostDestroying();
        }
        Message.Result = DefWindowProcW(Handle(), Message.Msg, Message.WParam, Message.LParam);
    }

    TPreviewProxy* FProxy;
};

TPreviewProxy::TPreviewProxy(TComponent* AOwner) : TComponent(AOwner)
{
    try {
        TMessageWindow::RegisterClassOf(ProxyWindowParams());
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
    if (FWindow) {
        // Detached first, so that its destruction does not come back here.
        TWindow* window = std::exchange(FWindow, nullptr);
        window->Detach();
        delete window;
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
    // Made in the host's DPI awareness, and as large as the host's client area (its
    // window rectangle would take in the frame, and is scaled for the caller's awareness).
    const TDpiAwarenessScope awareness(Host);
    RECT r = {};
    GetClientRect(Host, &r);
    TMessageWindowParams p = ProxyWindowParams();
    p.Width = r.right - r.left;
    p.Height = r.bottom - r.top;
    p.Parent = Host;
    try {
        FWindow = new TWindow(p, this);
        FHostSet = true;
    } catch (const Exception&) {
        // No window: the caller sees none and gives up on the preview.
    }
}

HWND TPreviewProxy::ChildWindow() const
{
    return FWindow ? FWindow->Handle() : nullptr;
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
    FWindow = nullptr; // deleted with its window
    FDestroying = false;
    delete this;
}
