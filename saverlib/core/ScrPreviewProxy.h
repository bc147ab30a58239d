// Ties a preview form to the host window another program gives it: the form lives
// in a transparent child window of the host, and the form, that window and the
// proxy go together, whichever of them (or the host) goes first.
#pragma once

#include <windows.h>

#include "framework/Form.h"
#include "framework/MessageWindow.h"

class TPreviewProxy : public TComponent {
    KV_CLASS(TPreviewProxy, TComponent)
public:
    explicit TPreviewProxy(TComponent* AOwner);
    ~TPreviewProxy() override;

    // Makes the proxy's child window over the whole of Host; no window when Host is
    // not a window.
    void SetHostWindow(HWND Host);
    // The form whose lifetime the proxy now shares.
    void SetChildForm(TCustomForm* Form);

    HWND ChildWindow() const;
    TCustomForm* Form() const { return FForm; }
    // False when the window class could not be registered (the run is ending then).
    bool Registered() const { return FRegistered; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    class TWindow;
    void HostDestroying();

    bool FHostSet = false;
    // Deleted by the proxy, or with the window when something else destroys that first.
    TWindow* FWindow = nullptr;
    bool FChildSet = false;
    TCustomForm* FForm = nullptr;
    bool FDestroying = false;
    bool FRegistered = false;
};
