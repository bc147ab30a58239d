#include "app/OffscreenFrame.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<long> gObjectsAlive{0};

bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool SameFills(const TFrameDrawn& a, const TFrameDrawn& b)
{
    return std::equal(a.fills.begin(), a.fills.end(), b.fills.begin(), b.fills.end(),
        [](const TFrameDrawn::TFill& x, const TFrameDrawn::TFill& y) {
            return x.rect == y.rect && x.colour == y.colour;
        });
}

// Adds a rectangle clipped to Width x Height, unless nothing of it is left.
void AddClipped(std::vector<RECT>& Out, const RECT& R, int Width, int Height)
{
    const RECT r = {std::max<LONG>(R.left, 0), std::max<LONG>(R.top, 0), std::min<LONG>(R.right, Width),
        std::min<LONG>(R.bottom, Height)};
    if (r.left < r.right && r.top < r.bottom)
        Out.push_back(r);
}

// Replaces rectangles that overlap or touch by their bounding box, until none do,
// so that no pixel is copied twice and there are few copies.
void Merge(std::vector<RECT>& Rects)
{
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < Rects.size() && !merged; ++i)
            for (std::size_t j = i + 1; j < Rects.size(); ++j) {
                RECT& a = Rects[i];
                const RECT& b = Rects[j];
                if (a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom) {
                    a = {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                        std::max(a.bottom, b.bottom)};
                    Rects.erase(Rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                    break;
                }
            }
    }
}

} // namespace

long TOffscreenFrame::ObjectsAlive()
{
    return gObjectsAlive;
}

void TOffscreenFrame::TTally::Made()
{
    ++gObjectsAlive;
}

void TOffscreenFrame::TTally::Gone()
{
    --gObjectsAlive;
}

TOffscreenFrame::~TOffscreenFrame() = default;

void TOffscreenFrame::ReleaseBitmap()
{
    if (!FBitmap)
        return;
    FSelected.reset();
    FBitmap.Reset();
    FWidth = FHeight = 0;
    FDrawnKnown = FShownKnown = false;
}

bool TOffscreenFrame::Ensure(int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return false;
    if (FBitmap && Width == FWidth && Height == FHeight)
        return true;
    ReleaseBitmap();
    const TWindowDC screen(nullptr);
    if (!FDC || !FDC->Get())
        FDC = std::make_unique<TBasicMemoryDC<TTally>>(screen.Get());
    if (!FDC->Get())
        return false;
    if (screen.Get() && !FPreferDib)
        FBitmap.Reset(CreateCompatibleBitmap(screen, Width, Height));
    FDib = !FBitmap;
    if (!FBitmap) {
        // No screen to be compatible with: a plain 32-bit image serves as well.
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        FBitmap.Reset(CreateDIBSection(*FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    }
    if (!FBitmap)
        return false;
    FSelected.emplace(*FDC, FBitmap.Get());
    FWidth = Width;
    FHeight = Height;
    // A new bitmap's contents are not known, nor is what the window shows of it.
    FDrawnKnown = FShownKnown = false;
    return true;
}

void TOffscreenFrame::Clear()
{
    if (!FBitmap)
        return;
    const RECT all = {0, 0, FWidth, FHeight};
    FillRect(DC(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Whoever clears this way draws without telling the frame what.
    FDrawnKnown = false;
}

void TOffscreenFrame::CopyTo(HDC Target, int X, int Y) const
{
    if (FBitmap && Target)
        BitBlt(Target, X, Y, FWidth, FHeight, DC(), 0, 0, SRCCOPY);
}

void TOffscreenFrame::BeginFrame(const std::vector<RECT>& Fills)
{
    if (!FBitmap)
        return;
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (!FDrawnKnown) {
        const RECT all = {0, 0, FWidth, FHeight};
        FillRect(DC(), &all, black);
    } else {
        // Black where the last frame drew, less what the coming frame fills whole.
        std::vector<RECT> last;
        for (const TFrameDrawn::TFill& f : FDrawn.fills)
            AddClipped(last, f.rect, FWidth, FHeight);
        for (const RECT& r : FDrawn.inks)
            AddClipped(last, r, FWidth, FHeight);
        if (!last.empty()) {
            const TRegionHandle dirty(CreateRectRgn(0, 0, 0, 0));
            const TRegionHandle part(CreateRectRgn(0, 0, 0, 0));
            if (dirty && part) {
                for (const RECT& r : last) {
                    SetRectRgn(part, r.left, r.top, r.right, r.bottom);
                    CombineRgn(dirty, dirty, part, RGN_OR);
                }
                std::vector<RECT> coming;
                for (const RECT& r : Fills)
                    AddClipped(coming, r, FWidth, FHeight);
                for (const RECT& r : coming) {
                    SetRectRgn(part, r.left, r.top, r.right, r.bottom);
                    CombineRgn(dirty, dirty, part, RGN_DIFF);
                }
                FillRgn(DC(), dirty, black);
            } else {
                const RECT all = {0, 0, FWidth, FHeight};
                FillRect(DC(), &all, black);
            }
        }
    }
    // Until EndFrame says what was drawn, the image is not known.
    FDrawnKnown = false;
}

void TOffscreenFrame::EndFrame(TFrameDrawn& Drawn)
{
    if (!FBitmap)
        return;
    std::swap(FDrawn, Drawn);
    FDrawnKnown = true;
}

void TOffscreenFrame::Shown()
{
    FShown = FDrawn;
    FShownKnown = FDrawnKnown;
}

void TOffscreenFrame::CopyChanged(HDC Target, int X, int Y)
{
    FCopied.clear();
    if (!FBitmap || !Target)
        return;
    if (!FShownKnown || !FDrawnKnown) {
        CopyTo(Target, X, Y);
        FCopied.push_back({0, 0, FWidth, FHeight});
        Shown();
        return;
    }
    // Outside every box of both frames a pixel is black or the colour of the last fill
    // over it; with the same fills in the same order, only the boxes drawn over them
    // can differ.
    const bool sameFills = SameFills(FShown, FDrawn);
    for (const TFrameDrawn* d : {&FShown, &FDrawn}) {
        if (!sameFills)
            for (const TFrameDrawn::TFill& f : d->fills)
                AddClipped(FCopied, f.rect, FWidth, FHeight);
        for (const RECT& r : d->inks)
            AddClipped(FCopied, r, FWidth, FHeight);
    }
    Merge(FCopied);
    for (const RECT& r : FCopied)
        BitBlt(
            Target, X + r.left, Y + r.top, r.right - r.left, r.bottom - r.top, DC(), r.left, r.top, SRCCOPY);
    Shown();
}
