// Controls that paint themselves, and the canvas they paint on.
#pragma once

#include "framework/WinControl.h"

#include <memory>

// The canvas of a control. Inside Paint it draws on the paint context;
// asked for at any other time it borrows the window's device context (the
// parent's, moved and clipped to the control, for a graphic control), which
// goes back when the message loop next runs out of messages
// (FreeDeviceContexts), at the next paint, or when the control moves.
class TControlCanvas : public TCanvas {
    KV_CLASS(TControlCanvas, TCanvas)
public:
    explicit TControlCanvas(TControl* Control) : FControl(Control) { }
    ~TControlCanvas() override;
    // Makes sure there is a context to draw on (false when the window is missing).
    bool Acquire();
    void FreeBorrowed();

private:
    TControl* FControl;
    HWND FBorrowedFrom = nullptr;
    HDC FBorrowed = nullptr;
};

// Returns every borrowed device context (the application's loop calls it when idle).
void FreeDeviceContexts();

// A control without a window, painted by its parent: override Paint and draw on Canvas.
class TGraphicControl : public TControl {
    KV_CLASS(TGraphicControl, TControl)
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;
    TCanvas* Canvas();
    void WndProc(TMessage& Message) override;
    void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;

protected:
    virtual void Paint() { }

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};

// A windowed control that paints itself: override Paint and draw on Canvas.
class TCustomControl : public TWinControl {
    KV_CLASS(TCustomControl, TWinControl)
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;
    TCanvas* Canvas();
    void WndProc(TMessage& Message) override;

protected:
    virtual void Paint() { }
    void DestroyWnd() override;

private:
    std::unique_ptr<TControlCanvas> FCanvas;
};
