/*
 * Plots sample blocks as polylines and, apart from that, clears the control and writes its text. A
 * data event that passes the frame-skip counter goes through DrawWave, which lets PaintWave fill a
 * memory bitmap and copies it to the canvas. Paint never draws the wave, so a repaint shows
 * background and text until the next drawn buffer covers them. FPoints is kept between buffers to
 * save allocations.
 */
#include "audio/WaveView.h"

#include <algorithm>

namespace {

const bool gRegistered = [] {
    RegisterClasses({TWaveView::StaticClass()});
    return true;
}();

// Zero lies at H / 2 and positive values go down. With H 100, 8192 gives 100, clamped to row 99,
// and -8192 gives row 0. H must be at least 1, or the clamp's bounds would cross; PaintWave
// returns early for less.
int WaveY(int H, int Value)
{
    const long long y = H / 2 + static_cast<long long>(H) * Value / 16384;
    return static_cast<int>(std::clamp<long long>(y, 0, H - 1));
}

void FillBack(HDC DC, int W, int H, TColor Back)
{
    TBrushHandle brush(CreateSolidBrush(ColorToRGB(Back)));
    RECT r{0, 0, W, H};
    FillRect(DC, &r, brush);
}

} // namespace

KV_CLASS_IMPL(TWaveView)
{
    return {RefProp<TWaveView, TCaptureSource>(L"Source", &TWaveView::SetSource),
        ColorProp<TWaveView>(L"Line", &TWaveView::SetLine),
        ColorProp<TWaveView>(L"LineLeft", &TWaveView::SetLineLeft),
        ColorProp<TWaveView>(L"LineRight", &TWaveView::SetLineRight),
        IntProp<TWaveView>(L"SkipFrames", &TWaveView::SetSkipFrames)};
}

void PaintWave(HDC DC, int W, int H, const TSampleBlock& Block, TColor Back, TColor Line, TColor LineLeft,
    TColor LineRight, std::vector<POINT>& Points)
{
    if (W <= 0 || H <= 0)
        return;
    FillBack(DC, W, H, Back);
    const int n = Block.Frames;
    if (n <= 0 || !Block.Data)
        return;
    if (Points.size() < static_cast<size_t>(n) * 3)
        Points.resize(static_cast<size_t>(n) * 3);
    // Taken after the resize, which may move the storage. The three runs are spaced by n, not by
    // the vector's size, which can be larger after a longer block.
    POINT* left = Points.data();
    POINT* right = left + n;
    POINT* mixed = right + n;
    // With W 200, 100 frames lie 2 pixels apart. 441 frames lie 1 pixel apart, and frames 200 to
    // 440 all land on column 199.
    const int mn = std::min(W, n);
    for (int i = 0; i < n; ++i) {
        const long long x = static_cast<long long>(W) * i / mn;
        if (x >= W) {
            left[i] = right[i] = mixed[i] = POINT{W - 1, (H - 1) / 2};
            continue;
        }
        const int px = static_cast<int>(x);
        left[i] = POINT{px, WaveY(H, ChannelSample(Block, 1, i))};
        right[i] = POINT{px, WaveY(H, ChannelSample(Block, 2, i))};
        mixed[i] = POINT{px, WaveY(H, MixedSample(Block, i))};
    }
    // The mix comes last so that it lies on top where the lines cross.
    const std::pair<TColor, const POINT*> lines[] = {{LineLeft, left}, {LineRight, right}, {Line, mixed}};
    for (const auto& [color, points] : lines) {
        if (color == clNone)
            continue;
        TPenHandle pen(CreatePen(PS_SOLID, 1, ColorToRGB(color)));
        // Declared after the pen so that it is destroyed first: a GDI pen must not be deleted
        // while it is selected into a DC.
        TSelectObject use(DC, pen);
        Polyline(DC, points, n);
    }
}

TWaveView::TWaveView(TComponent* AOwner) : TGraphicControl(AOwner)
{
    SetBounds(Left(), Top(), 200, 100);
    SetColor(clBlack);
}

void TWaveView::SetSource(TCaptureSource* Value)
{
    FSource.Set(Value);
}

void TWaveView::SetLine(TColor Value)
{
    if (Value != FLine) {
        FLine = Value;
        Invalidate();
    }
}

void TWaveView::SetLineLeft(TColor Value)
{
    if (Value != FLineLeft) {
        FLineLeft = Value;
        Invalidate();
    }
}

void TWaveView::SetLineRight(TColor Value)
{
    if (Value != FLineRight) {
        FLineRight = Value;
        Invalidate();
    }
}

void TWaveView::SourceEvent(TObject*, TSourceNotify Kind)
{
    if (Kind == snData && FSkip.Due(FSkipFrames))
        DrawWave(FSource.Get());
}

void TWaveView::DrawWave(const TSampleSource* Recorder)
{
    const int w = ClientWidth(), h = ClientHeight();
    if (!Recorder || w <= 0 || h <= 0)
        return;
    HDC target = Canvas()->Handle();
    if (!target)
        return; // not on a window yet
    TMemoryDC dc(target);
    // Made compatible with the target, not with dc: a new memory DC holds a monochrome bitmap, and
    // one made to match it would lose the colours.
    TBitmapHandle bitmap(CreateCompatibleBitmap(target, w, h));
    if (!dc.Get() || !bitmap.Get())
        return;
    {
        // The inner scope ends the selection before the bitmap and the memory DC are destroyed.
        TSelectObject use(dc, bitmap);
        PaintWave(dc, w, h, Recorder->HeldBlock(), Color(), FLine, FLineLeft, FLineRight, FPoints);
        BitBlt(target, 0, 0, w, h, dc, 0, 0, SRCCOPY);
    }
}

void TWaveView::Paint()
{
    TCanvas* canvas = Canvas();
    HDC dc = canvas->Handle();
    if (!dc)
        return;
    FillBack(dc, ClientWidth(), ClientHeight(), Color());
    // A text says why no signal comes (no device, say); it shows until the next buffer.
    const String& text = Text();
    if (text.empty())
        return;
    canvas->Font()->Assign(Font());
    canvas->Font()->SetColor(FLineLeft != clNone ? FLineLeft : FLine != clNone ? FLine : clWhite);
    SIZE probe = canvas->TextExtent(text); // selects the font
    (void)probe;
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, ColorToRGB(canvas->Font()->Color()));
    RECT area{4, 0, ClientWidth() - 4, ClientHeight()};
    // A copy, because DT_CALCRECT overwrites the rectangle it is given, and the drawing below
    // still needs the full width to centre each line.
    RECT measured = area;
    DrawTextW(
        dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
    const int height = measured.bottom - measured.top;
    // Centred by hand, as DrawText centres vertically only for single lines. A text 32 high in a
    // client height of 100 runs from 34 to 66; one taller than the control gets a negative top and
    // loses as much above as below.
    area.top = (ClientHeight() - height) / 2;
    area.bottom = area.top + height;
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &area, DT_CENTER | DT_WORDBREAK);
}

void TWaveView::Notification(TComponent* AComponent, TOperation Operation)
{
    TGraphicControl::Notification(AComponent, Operation);
    FSource.Gone(AComponent, Operation);
}
