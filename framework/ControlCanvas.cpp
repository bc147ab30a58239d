/*
 * Lets controls draw on themselves both inside and outside WM_PAINT. During a paint, PaintWith
 * lends the canvas the paint context; at other times Canvas() calls Acquire, which borrows a
 * window's context and notes the canvas in a shared list. FreeDeviceContexts empties that list,
 * and moving a graphic control, destroying a window or starting a paint returns a borrowed context
 * earlier.
 */
#include "framework/ControlCanvas.h"

#include "framework/Application.h"
#include "framework/Form.h"
#include "framework/ScopeGuard.h"
#include "framework/SysUtils.h"

#include <algorithm>

// ---- control canvases ---------------------------------------------------------------

namespace {
std::vector<TControlCanvas*>& BorrowingCanvases()
{
    // Allocated once and not deleted, so a canvas destroyed during program exit can still take
    // itself off the list.
    static auto* list = new std::vector<TControlCanvas*>();
    return *list;
}
} // namespace

KV_CLASS_IMPL(TControlCanvas)
{
    return {};
}

TControlCanvas::~TControlCanvas()
{
    FreeBorrowed();
}

bool TControlCanvas::Acquire()
{
    // Covers both a context already borrowed and the one PaintWith has set, so drawing inside
    // Paint goes to the paint context.
    if (Handle())
        return true;
    HWND wnd = nullptr;
    POINT origin{0, 0};
    if (auto* w = dynamic_cast<TWinControl*>(FControl)) {
        if (!w->HandleAllocated())
            return false;
        wnd = w->Handle();
    } else if (TWinControl* p = FControl->Parent(); p && p->HandleAllocated()) {
        wnd = p->Handle();
        origin = POINT{FControl->Left(), FControl->Top()};
    } else
        return false;
    HDC dc = GetDC(wnd);
    if (!dc)
        return false;
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
    // Clipping uses logical coordinates, so the origin must be moved first. For a 100 by 20
    // control at (30, 40), the clip covers x 30 to 130 and y 40 to 60 of the parent.
    IntersectClipRect(dc, 0, 0, FControl->Width(), FControl->Height());
    FBorrowedFrom = wnd;
    FBorrowed = dc;
    SetHandle(dc);
    Font()->Assign(FControl->Font());
    BorrowingCanvases().push_back(this);
    return true;
}

void TControlCanvas::FreeBorrowed()
{
    // A context set by PaintWith is not in FBorrowed, so a call during a paint leaves it in place.
    if (!FBorrowed)
        return;
    SetHandle(nullptr);
    ReleaseDC(FBorrowedFrom, FBorrowed);
    FBorrowed = nullptr;
    FBorrowedFrom = nullptr;
    auto& v = BorrowingCanvases();
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void FreeDeviceContexts()
{
    // A copy, because FreeBorrowed erases from the list being walked.
    std::vector<TControlCanvas*> all = BorrowingCanvases();
    for (TControlCanvas* c : all)
        c->FreeBorrowed();
}

// Paints on Canvas with the context of a WM_PAINT, then lets it go.
template <class F> static void PaintWith(TControlCanvas& canvas, TControl& control, HDC dc, F paint)
{
    canvas.FreeBorrowed();
    canvas.SetHandle(dc);
    canvas.Font()->Assign(control.Font());
    TScopeGuard release([&] { canvas.SetHandle(nullptr); });
    paint();
}

// ---- TGraphicControl / TCustomControl ------------------------------------------

KV_CLASS_IMPL(TGraphicControl)
{
    return {};
}

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl() = default;

// The canvas is returned even if Acquire fails, for example before the parent has a window; it
// then has no context.
TCanvas* TGraphicControl::Canvas()
{
    FCanvas->Acquire();
    return FCanvas.get();
}

void TGraphicControl::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    FCanvas->FreeBorrowed(); // its origin and clip belong to the old place
    TControl::SetBounds(ALeft, ATop, AWidth, AHeight);
}

void TGraphicControl::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_PAINT && Message.WParam) {
        PaintWith(*FCanvas, *this, reinterpret_cast<HDC>(Message.WParam), [this] { Paint(); });
        return;
    }
    TControl::WndProc(Message);
}

KV_CLASS_IMPL(TCustomControl)
{
    return {};
}

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this))
{
    FControlStyle << csClickEvents << csDoubleClicks;
}

TCustomControl::~TCustomControl()
{
    // Done here because TWinControl's destructor can no longer reach this class's DestroyWnd
    // override.
    FCanvas->FreeBorrowed();
}

TCanvas* TCustomControl::Canvas()
{
    FCanvas->Acquire();
    return FCanvas.get();
}

void TCustomControl::DestroyWnd()
{
    FCanvas->FreeBorrowed();
    TWinControl::DestroyWnd();
}

void TCustomControl::WndProc(TMessage& Message)
{
    if (Message.Msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = Message.WParam ? reinterpret_cast<HDC>(Message.WParam) : BeginPaint(Handle(), &ps);
        // EndPaint must match BeginPaint, so it is skipped for a context passed in WParam, which
        // belongs to the sender.
        TScopeGuard endPaint([&] {
            if (!Message.WParam)
                EndPaint(Handle(), &ps);
        });
        PaintWith(*FCanvas, *this, dc, [this] { Paint(); });
        // Windowless children come after Paint so that they appear on top of it.
        PaintControls(dc);
        return;
    }
    if (Message.Msg == WM_ERASEBKGND && ControlStyle().Contains(csOpaque)) {
        // Tells Windows that the background is done, so an opaque control's Paint has to cover its
        // whole area.
        Message.Result = 1;
        return;
    }
    TWinControl::WndProc(Message);
}
