// An area of a dialog in which the saver's own live preview runs, or the icon
// window where a second live saver must not run.
#pragma once

#include "framework/StdControls.h"

class TScrLivePreview : public TCustomControl {
    KV_CLASS(TScrLivePreview, TCustomControl)
public:
    explicit TScrLivePreview(TComponent* AOwner);
    ~TScrLivePreview() override;

    // Starts the preview in this control's window.
    void CreatePreview();
    // Closes whatever runs in this control's window.
    void RemovePreview();
    bool GetPreviewPresent() const { return FPreviewPresent; }
    void SetPreviewPresent(bool Value);
    bool AutoPreview() const { return FAutoPreview; }
    void SetAutoPreview(bool Value) { FAutoPreview = Value; }

protected:
    void CreateHandle() override;
    void Paint() override;

private:
    // Sends the close to the first child window; Pump lets the closing run to its end.
    void CloseChild(bool Pump);
    bool FAutoPreview = true;
    bool FPreviewPresent = false;
};
