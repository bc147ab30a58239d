#include "saverlib/controls/ScrLivePreview.h"

#include "framework/Application.h"
#include "saverlib/core/ScrControl.h"
#include "saverlib/core/ScrMode.h"
#include "saverlib/core/ScrPreview.h"

KV_CLASS_IMPL(TScrLivePreview)
{
    return {BoolProp<TScrLivePreview>(L"AutoPreview", &TScrLivePreview::SetAutoPreview)};
}

namespace {
const bool gRegistered = [] {
    RegisterClass(TScrLivePreview::StaticClass());
    return true;
}();
} // namespace

TScrLivePreview::TScrLivePreview(TComponent* AOwner) : TCustomControl(AOwner)
{
    SetControlStyle(ControlStyle() << csOpaque);
    SetBounds(0, 0, 153, 113);
}

TScrLivePreview::~TScrLivePreview()
{
    // No message pump while the dialog is being taken apart: the close is sent
    // and handled at once.
    if (FPreviewPresent)
        CloseChild(false);
}

void TScrLivePreview::CreateHandle()
{
    TCustomControl::CreateHandle();
    // The field, not the setter: the setter would start a second preview.
    if (FAutoPreview)
        FPreviewPresent = true;
    if (FPreviewPresent)
        CreatePreview();
}

void TScrLivePreview::CreatePreview()
{
    if (!gScrControl || !HandleAllocated())
        return;
    // Two live savers would compete for the screen and the sound device: while one
    // runs, or the process saves full-screen, the icon stands in.
    if (gScrSaver || gScrMode == smSFull) {
        DefaultPreviewWindow(Handle(), false);
        return;
    }
    gScrControl->CreatePreview(Handle());
}

void TScrLivePreview::CloseChild(bool Pump)
{
    if (!HandleAllocated())
        return;
    if (HWND child = GetWindow(Handle(), GW_CHILD))
        SendMessageW(child, WM_CLOSE, 0, 0);
    if (Pump)
        Application->ProcessMessages();
}

void TScrLivePreview::RemovePreview()
{
    CloseChild(true);
}

void TScrLivePreview::SetPreviewPresent(bool Value)
{
    if (FPreviewPresent == Value)
        return;
    FPreviewPresent = Value;
    if (Value)
        CreatePreview();
    else
        RemovePreview();
}

void TScrLivePreview::Paint()
{
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetColor(clGray);
    canvas->Pen()->SetColor(clBlack);
    canvas->Rectangle(0, 0, Width(), Height());
    if (ComponentState().Contains(csDesigning)) {
        canvas->MoveTo(0, 0);
        canvas->LineTo(Width(), Height());
        canvas->MoveTo(Width(), 0);
        canvas->LineTo(0, Height());
    }
}
