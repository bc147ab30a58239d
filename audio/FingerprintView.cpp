/*
 * Paints a spectrogram directly on the control's canvas, one column pair for each data event that
 * the frame skip lets through. DrawColumn hands the cursor to PaintColumn and stores the column it
 * returns, which is the only position kept between events. PaintColumn erases, plots and then
 * draws the cursor line ahead of the new data. Earlier columns are not stored here, so they cannot
 * be redrawn from this class.
 */
#include "audio/FingerprintView.h"

#include <algorithm>

namespace {

const bool gRegistered = [] {
    RegisterClasses({TFingerprintView::StaticClass()});
    return true;
}();

} // namespace

KV_CLASS_IMPL(TFingerprintView)
{
    return {RefProp<TFingerprintView, TFFT>(L"Source", &TFingerprintView::SetSource),
        ColorProp<TFingerprintView>(L"Line", &TFingerprintView::SetLine),
        IntProp<TFingerprintView>(L"SkipFrames", &TFingerprintView::SetSkipFrames)};
}

TColor FingerprintColor(int a)
{
    if (a <= 8)
        return clNone;
    if (a < 16)
        return RGB(0, 0, 128);
    if (a < 32)
        return RGB(0, 0, 255);
    if (a < 64)
        return RGB(0, 255, 0);
    if (a < 128)
        return RGB(255, 255, 0);
    if (a < 256)
        return RGB(255, 128, 0);
    return RGB(255, 0, 0);
}

int PaintColumn(HDC DC, int X, int W, int H, const TFFT& Transform, TColor Back, TColor Line)
{
    // Returning 0 restarts the cursor at the left edge once the area has a size again.
    if (W <= 0 || H <= 0)
        return 0;
    TBrushHandle back(CreateSolidBrush(ColorToRGB(Back)));
    // FillRect leaves out the right edge, so this covers X and X + 1 and also erases the cursor
    // line the previous call drew at X.
    RECT column{X, 0, X + 2, H};
    FillRect(DC, &column, back);
    // Bins that do not fit are cut off at the top: a height of 100 shows bins 0 to 99.
    const int rows = std::min(Transform.BarCount(), H);
    for (int i = 0; i < rows; ++i) {
        // Capped before the cast, since converting a double beyond the range of int is undefined.
        // A magnitude of 5000 gives 19, pure blue; below 2304 the background stays.
        const TColor c = FingerprintColor(static_cast<int>(std::min(Transform.Magnitude(i) / 256, 1e6)));
        if (c == clNone)
            continue;
        SetPixel(DC, X, H - i - 1, static_cast<COLORREF>(c));
        SetPixel(DC, X + 1, H - i - 1, static_cast<COLORREF>(c));
    }
    // Two columns a step: with an odd width the cursor passes W without meeting it.
    int next = X + 2;
    // With W = 5 the pairs start at 0, 2 and 4, and then 6 wraps to 0.
    if (next >= W)
        next = 0;
    TPenHandle pen(CreatePen(PS_SOLID, 1, ColorToRGB(Line)));
    // Declared after the pen and so destroyed before it: GDI objects must not be deleted while
    // selected into a DC.
    TSelectObject use(DC, pen);
    MoveToEx(DC, next, 0, nullptr);
    LineTo(DC, next, H);
    return next;
}

TFingerprintView::TFingerprintView(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 200, 100);
    SetColor(clBlack);
}

void TFingerprintView::SetSource(TFFT* Value)
{
    FSource.Set(Value);
}

void TFingerprintView::SetLine(TColor Value)
{
    if (Value != FLine) {
        FLine = Value;
        Invalidate();
    }
}

void TFingerprintView::SourceEvent(TObject*, TSourceNotify Kind)
{
    if (Kind == snData && FSkip.Due(FSkipFrames))
        DrawColumn(FSource.Get());
}

void TFingerprintView::DrawColumn(const TFFT* Transform)
{
    HDC dc = Canvas()->Handle();
    // Without a transform or a device context the cursor stays where it is.
    if (Transform && dc)
        FCursor = PaintColumn(dc, FCursor, ClientWidth(), ClientHeight(), *Transform, Color(), FLine);
}

void TFingerprintView::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    FSource.Gone(AComponent, Operation);
}
