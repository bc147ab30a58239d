/*
 * Draws a monitor from a two-part bitmap and keeps a panel fitted over its screen area. The four
 * margins are stored in units of the picture's natural size, and FitInsides turns them into panel
 * bounds for the current size; margin changes, SetBounds, ScaleBy and window moves all lead to it.
 * Controls inserted into the monitor go to the panel, and streaming presents the panel's children
 * as the monitor's own. Paint asks Source for the bitmap, which prefers the assigned picture to
 * the built-in drawing.
 */
#include "saverlib/controls/ScrMonitor.h"

#include "framework/Form.h"
#include "framework/SysUtils.h"

#include <vector>

namespace {
constexpr int kDefaultWidth = 184, kDefaultHeight = 170;
}

KV_CLASS_IMPL(TScrMonitor)
{
    return {IntProp<TScrMonitor>(L"InsideLeft", &TScrMonitor::SetInsideLeft),
        IntProp<TScrMonitor>(L"InsideTop", &TScrMonitor::SetInsideTop),
        IntProp<TScrMonitor>(L"InsideRight", &TScrMonitor::SetInsideRight),
        IntProp<TScrMonitor>(L"InsideBottom", &TScrMonitor::SetInsideBottom),
        ColorProp<TScrMonitor>(L"InsideColor", &TScrMonitor::SetInsideColor),
        ObjectProp<TScrMonitor>(L"Picture", &TScrMonitor::Picture)};
}

namespace {
const bool gRegistered = [] {
    RegisterClass(TScrMonitor::StaticClass());
    return true;
}();
} // namespace

TScrMonitor::TScrMonitor(TComponent* AOwner) : TCustomControl(AOwner), FPicture(std::make_unique<TPicture>())
{
    SetControlStyle(ControlStyle() << csAcceptsControls);
    FParentColor = true; // the picture's transparent parts show the parent
    FPicture->OnChange = TNotifyEvent(this, &TScrMonitor::PictureChanged);
    FInside = new TPanel(this);
    FInside->SetBevelOuter(bvNone);
    FInside->SetBevelInner(bvNone);
    // SetParent goes through the framework's own insertion and not through InsertControl below, so
    // the panel lands on the monitor and not inside itself.
    FInside->SetParent(this);
    SetBounds(0, 0, kDefaultWidth, kDefaultHeight);
}

// The handler is detached before the members are destroyed, so a change raised while the picture
// goes away cannot call into a half-destroyed monitor.
TScrMonitor::~TScrMonitor()
{
    // The panel goes with the monitor's children; the picture and bitmap with us.
    FPicture->OnChange = nullptr;
}

void TScrMonitor::CreateParams(TCreateParams& Params)
{
    TCustomControl::CreateParams(Params);
    // Keeps Paint from drawing over the panel, whose area is cut out of the monitor's own output.
    Params.Style |= WS_CLIPCHILDREN;
}

// The bitmap holds two halves side by side, so a 368 x 170 picture counts as 184 x 170. Each
// dimension that comes out as zero falls back to its default, because FitInsides divides by both.
SIZE TScrMonitor::NaturalSize() const
{
    SIZE s{kDefaultWidth, kDefaultHeight};
    if (!FPicture->Empty()) {
        s.cx = FPicture->Width() / 2;
        s.cy = FPicture->Height();
    }
    if (s.cx <= 0)
        s.cx = kDefaultWidth;
    if (s.cy <= 0)
        s.cy = kDefaultHeight;
    return s;
}

// Margins scale by current over natural size. With the default margins and a natural size of 184 x
// 170, a monitor of 368 x 340 gets left 32, top 34, right 338 and bottom 260, a panel of 306 x
// 226.
void TScrMonitor::FitInsides()
{
    // SetBounds and WndProc lead here too, and the panel does not exist until the constructor has
    // made it.
    if (!FInside)
        return;
    const SIZE n = NaturalSize();
    // 64-bit products: a large control times a large margin must not overflow.
    auto scale = [](int margin, int size, int natural) {
        return static_cast<int>(static_cast<long long>(margin) * size / natural);
    };
    const int left = scale(FInsideLeft, Width(), n.cx);
    const int top = scale(FInsideTop, Height(), n.cy);
    const int right = Width() - scale(FInsideRight, Width(), n.cx);
    const int bottom = Height() - scale(FInsideBottom, Height(), n.cy);
    FInside->SetBounds(left, top, right - left, bottom - top);
}

void TScrMonitor::RestoreSize()
{
    const SIZE n = NaturalSize();
    SetBounds(Left(), Top(), n.cx, n.cy);
}

// The picture comes first because RestoreSize measures it. RestoreSize already fits the panel, but
// with the old margins, so it is fitted once more after the fields are set; writing the fields
// directly avoids a refit for each one.
void TScrMonitor::RestoreMonitor(TPicture* Value)
{
    FPicture->Assign(Value);
    RestoreSize();
    FInsideLeft = 16;
    FInsideTop = 17;
    FInsideRight = 15;
    FInsideBottom = 40;
    FitInsides();
}

// The margin is given in natural-size units, not in current pixels: 16 becomes 32 pixels when the
// monitor is twice its natural width.
void TScrMonitor::SetInsideLeft(int Value)
{
    if (FInsideLeft != Value) {
        FInsideLeft = Value;
        FitInsides();
    }
}

void TScrMonitor::SetInsideTop(int Value)
{
    if (FInsideTop != Value) {
        FInsideTop = Value;
        FitInsides();
    }
}

void TScrMonitor::SetInsideRight(int Value)
{
    if (FInsideRight != Value) {
        FInsideRight = Value;
        FitInsides();
    }
}

void TScrMonitor::SetInsideBottom(int Value)
{
    if (FInsideBottom != Value) {
        FInsideBottom = Value;
        FitInsides();
    }
}

TColor TScrMonitor::InsideColor() const
{
    return FInside->Color();
}

void TScrMonitor::SetInsideColor(TColor Value)
{
    FInside->SetColor(Value);
}

void TScrMonitor::SetPicture(TPicture* Value)
{
    FPicture->Assign(Value);
}

void TScrMonitor::PictureChanged(TObject*)
{
    if (HandleAllocated())
        Invalidate();
}

void TScrMonitor::InsertControl(TControl* AControl)
{
    FInside->InsertControl(AControl);
}

void TScrMonitor::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // The base call must come first, since FitInsides reads the new Width and Height.
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    FitInsides();
}

void TScrMonitor::ScaleBy(int M, int D)
{
    TCustomControl::ScaleBy(M, D);
    FitInsides(); // the screen area follows the scaled monitor, not a scaled copy of itself
}

// Reports the panel's children and leaves out the panel itself, which the constructor makes again
// on loading.
void TScrMonitor::GetChildren(TGetChildProc Proc, TComponent*)
{
    for (int i = 0; i < FInside->ControlCount(); ++i)
        Proc(FInside->Controls(i));
}

// The owner for streamed children is the form that owns the monitor; with another owner or none,
// it is the monitor.
TComponent* TScrMonitor::GetChildOwner()
{
    if (dynamic_cast<TCustomForm*>(Owner()))
        return Owner();
    return this;
}

void TScrMonitor::Loaded()
{
    TCustomControl::Loaded();
    // The controls are collected before any is moved, because SetParent takes a control out of the
    // list being walked and the next one would be skipped.
    std::vector<TControl*> placed;
    for (int i = 0; i < ControlCount(); ++i)
        if (Controls(i) != FInside)
            placed.push_back(Controls(i));
    for (TControl* c : placed)
        c->SetParent(FInside);
}

void TScrMonitor::WndProc(TMessage& Message)
{
    TCustomControl::WndProc(Message);
    // A size given to the window directly (the parent's alignment) moves the screen area too.
    if (Message.Msg == WM_WINDOWPOSCHANGED)
        FitInsides();
}

// The returned bitmap stays owned by the picture or by FBuiltIn. A width of 230 asks for 230 * 96
// / 184 = 120 DPI.
TBitmap* TScrMonitor::Source()
{
    if (!FPicture->Empty())
        return FPicture->Bitmap();
    // The drawing made for the size the monitor is shown at: 184 pixels wide at 96 DPI.
    return FBuiltIn.For(MulDiv(Width(), 96, kDefaultWidth));
}

void TScrMonitor::Paint()
{
    TCanvas* canvas = Canvas();
    TBitmap* source = Source();
    if (!source) {
        canvas->Brush()->SetColor(clGray);
        canvas->Pen()->SetColor(clBlack);
        canvas->Rectangle(0, 0, Width(), Height());
        return;
    }
    // The right half is the mask and the left half the image. ANDing the mask keeps the background
    // where it is white and clears it where it is black; ORing the image then fills the cleared
    // part, so the order matters.
    const int half = source->Width() / 2;
    TMemoryDC dc(canvas->Handle());
    TSelectObject select(dc, source->Handle());
    if (half == Width() && source->Height() == Height()) {
        // A drawing made for this size: copied pixel for pixel.
        BitBlt(canvas->Handle(), 0, 0, half, Height(), dc, half, 0, SRCAND);
        BitBlt(canvas->Handle(), 0, 0, half, Height(), dc, 0, 0, SRCPAINT);
        return;
    }
    // This mode drops surplus rows and columns instead of combining them, which would disturb the
    // mask.
    SetStretchBltMode(canvas->Handle(), COLORONCOLOR);
    StretchBlt(canvas->Handle(), 0, 0, Width(), Height(), dc, half, 0, half, source->Height(), SRCAND);
    StretchBlt(canvas->Handle(), 0, 0, Width(), Height(), dc, 0, 0, half, source->Height(), SRCPAINT);
}
