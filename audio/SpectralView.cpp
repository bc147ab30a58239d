/*
 * Draws the levels of a bar source as solid columns, straight onto the control's canvas as data
 * arrives. SourceEvent drives it: data that passes the frame-skip counter goes to DrawBars, which
 * hands the current size and colours to PaintBars, while a format change only asks for a repaint.
 * Paint fills the background and draws no bars, so a repaint leaves the view blank until the next
 * drawn data event.
 */
#include "audio/SpectralView.h"

#include <algorithm>

namespace {

const bool gRegistered = [] {
    RegisterClasses({TSpectralView::StaticClass()});
    return true;
}();

void Fill(HDC DC, const RECT& r, HBRUSH brush)
{
    // A silent band has top equal to H and a full one has top 0, so one of its two rectangles is
    // empty; with more bands than pixels w is 0 and both are.
    if (r.right > r.left && r.bottom > r.top)
        FillRect(DC, &r, brush);
}

} // namespace

KV_CLASS_IMPL(TSpectralView)
{
    return {RefProp<TSpectralView, TBarAnalysis>(L"Source", &TSpectralView::SetSource),
        ColorProp<TSpectralView>(L"Line", &TSpectralView::SetLine),
        IntProp<TSpectralView>(L"Bands", &TSpectralView::SetBands),
        IntProp<TSpectralView>(L"SkipFrames", &TSpectralView::SetSkipFrames)};
}

void PaintBars(HDC DC, int W, int H, const TBarAnalysis& Source, int Bands, TColor Line, TColor Back)
{
    if (W <= 0 || H <= 0 || Bands < 1)
        return;
    const int barCount = std::max(Source.BarCount(), 0);
    // Whole bars per band; the remainder is left out. 512 bars in 6 bands give 85 each, so bars
    // 510 and 511 are not shown.
    const unsigned per = static_cast<unsigned>(barCount) / static_cast<unsigned>(Bands);
    const int w = W / Bands;
    TBrushHandle line(CreateSolidBrush(ColorToRGB(Line)));
    TBrushHandle back(CreateSolidBrush(ColorToRGB(Back)));
    for (int b = 0; b < Bands; ++b) {
        double v = 0;
        if (per > 0) {
            double sum = 0;
            for (unsigned j = b * per; j < b * per + per; ++j)
                sum += Source.Level(static_cast<int>(j));
            // With H 100 and 85 bars summing to 21.25 the mean is 0.25, so v is 25 and the line
            // colour starts at row 75.
            v = std::clamp(H * sum / per, 0.0, static_cast<double>(H));
        }
        const int top = static_cast<int>(H - v);
        Fill(DC, RECT{b * w, top, b * w + w, H}, line);
        Fill(DC, RECT{b * w, 0, b * w + w, top}, back);
    }
}

TSpectralView::TSpectralView(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 200, 100);
    SetColor(clBlack);
}

void TSpectralView::SetSource(TBarAnalysis* Value)
{
    FSource.Set(Value);
}

void TSpectralView::SetLine(TColor Value)
{
    if (Value != FLine) {
        FLine = Value;
        Invalidate();
    }
}

void TSpectralView::SetBands(int Value)
{
    // Bands divide the width and the source's bars: none would divide by zero.
    Value = std::max(Value, 1);
    if (Value != FBands) {
        FBands = Value;
        Invalidate();
    }
}

void TSpectralView::SourceEvent(TObject*, TSourceNotify Kind)
{
    if (Kind == snData) {
        if (FSkip.Due(FSkipFrames))
            DrawBars(FSource.Get());
    } else if (Kind == snFormat)
        Invalidate();
}

void TSpectralView::DrawBars(const TBarAnalysis* Source)
{
    HDC dc = Canvas()->Handle();
    if (Source && dc)
        PaintBars(dc, ClientWidth(), ClientHeight(), *Source, FBands, FLine, Color());
}

void TSpectralView::Paint()
{
    HDC dc = Canvas()->Handle();
    if (!dc)
        return;
    TBrushHandle back(CreateSolidBrush(ColorToRGB(Color())));
    RECT r{0, 0, ClientWidth(), ClientHeight()};
    FillRect(dc, &r, back);
}

void TSpectralView::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    FSource.Gone(AComponent, Operation);
}
