#include "app/OffscreenFrame.h"

#include "figures/RenderGeom.h"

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

// Adds the boxes of what Drawn drew (its fills too, when Fills), clipped to Width x Height.
void AddDrawn(std::vector<RECT>& Out, const TFrameDrawn& Drawn, bool Fills, int Width, int Height)
{
    if (Fills)
        for (const TFrameDrawn::TFill& f : Drawn.fills)
            AddClipped(Out, f.rect, Width, Height);
    for (const RECT& r : Drawn.inks)
        AddClipped(Out, r, Width, Height);
}

// Copies Boxes of Source to the same places shifted by (X, Y) in Target.
void CopyBoxes(HDC Target, int X, int Y, HDC Source, const std::vector<RECT>& Boxes)
{
    for (const RECT& r : Boxes)
        BitBlt(Target, X + r.left, Y + r.top, r.right - r.left, r.bottom - r.top, Source, r.left, r.top,
            SRCCOPY);
}

// Merges boxes where that costs few pixels (see body::MergeInk); they may overlap.
void Merge(std::vector<RECT>& Rects)
{
    std::vector<body::TInkRect> boxes;
    boxes.reserve(Rects.size());
    for (const RECT& r : Rects)
        boxes.push_back(body::TInkRect{r.left, r.top, r.right, r.bottom});
    body::MergeInk(boxes);
    Rects.clear();
    for (const body::TInkRect& b : boxes)
        Rects.push_back(RECT{b.left, b.top, b.right, b.bottom});
}

// Adds the parts of R outside Hole (up to four bands) to Out.
void AddOutside(std::vector<RECT>& Out, const RECT& R, const RECT& Hole)
{
    if (Hole.left >= R.right || Hole.right <= R.left || Hole.top >= R.bottom || Hole.bottom <= R.top) {
        Out.push_back(R);
        return;
    }
    if (Hole.top > R.top)
        Out.push_back({R.left, R.top, R.right, Hole.top});
    if (Hole.bottom < R.bottom)
        Out.push_back({R.left, Hole.bottom, R.right, R.bottom});
    const LONG top = std::max(R.top, Hole.top), bottom = std::min(R.bottom, Hole.bottom);
    if (Hole.left > R.left)
        Out.push_back({R.left, top, Hole.left, bottom});
    if (Hole.right < R.right)
        Out.push_back({Hole.right, top, R.right, bottom});
}

} // namespace

long TOffscreenFrame::ObjectsAlive()
{
    return gObjectsAlive;
}

void TOffscreenTally::Made()
{
    ++gObjectsAlive;
}

void TOffscreenTally::Gone()
{
    --gObjectsAlive;
}

void TOffscreenImage::Release()
{
    if (!FBitmap)
        return;
    FSelected.reset();
    FBitmap.Reset();
    FSection.Reset();
    FWidth = FHeight = 0;
    FHolder = nullptr;
    FDrawnKnown = false;
}

bool TOffscreenImage::Fit(int Width, int Height, bool Dib)
{
    if (Width <= 0 || Height <= 0)
        return false;
    if (FBitmap && Width == FWidth && Height == FHeight && Dib == FAskedDib)
        return true;
    Release();
    FAskedDib = Dib;
    const TWindowDC screen(nullptr);
    if (!FDC || !FDC->Get())
        FDC = std::make_unique<TBasicMemoryDC<TOffscreenTally>>(screen.Get());
    if (!FDC->Get())
        return false;
    if (screen.Get() && !Dib)
        FBitmap.Reset(CreateCompatibleBitmap(screen, Width, Height));
    FDib = !FBitmap;
    if (!FBitmap) {
        // No screen to be compatible with: a plain 32-bit image serves as well.
        BITMAPINFO info = {};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        // The pixels live in a section of the paging file, whose pages are documented
        // to start zeroed: the image is black without a clear, and its pages stay
        // untouched where nothing is drawn (a clear would bring in all of them, 32 MB
        // at 4K). Nothing promises that of the memory a plain DIB section gets.
        const unsigned long long bytes = 4ULL * static_cast<unsigned>(Width) * static_cast<unsigned>(Height);
        FSection.Reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE,
            static_cast<DWORD>(bytes >> 32), static_cast<DWORD>(bytes), nullptr));
        if (FSection)
            FBitmap.Reset(CreateDIBSection(*FDC, &info, DIB_RGB_COLORS, &bits, FSection.Get(), 0));
        if (!FBitmap) {
            FSection.Reset();
            FBitmap.Reset(CreateDIBSection(*FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        }
    }
    if (!FBitmap)
        return false;
    FSelected.emplace(*FDC, FBitmap.Get());
    FWidth = Width;
    FHeight = Height;
    // Only an image over a fresh section is known black; any other is cleared first.
    FDrawn.Clear();
    FDrawnKnown = FSection.Valid();
    return true;
}

TOffscreenFrame::~TOffscreenFrame()
{
    // Another frame may come to live at this address.
    if (FImage && FImage->FHolder == this)
        FImage->FHolder = nullptr;
}

void TOffscreenFrame::ShareImage(std::shared_ptr<TOffscreenImage> Image)
{
    if (FImage && FImage->FHolder == this)
        FImage->FHolder = nullptr;
    FImage = std::move(Image);
    FShared = FImage != nullptr;
    FDrawnKnown = FShownKnown = false;
}

bool TOffscreenFrame::Holds() const
{
    return FImage && FImage->FHolder == this && FImage->FDrawnKnown && FDrawnKnown;
}

bool TOffscreenFrame::Ensure(int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return false;
    if (!FImage)
        FImage = std::make_shared<TOffscreenImage>();
    const TOffscreenImage* before = FImage->FBitmap ? FImage.get() : nullptr;
    const HBITMAP bitmap = FImage->FBitmap.Get();
    const bool fits = FImage->Ready() && FImage->Width() >= Width && FImage->Height() >= Height;
    if (FShared ? !fits
                : !(FImage->Ready() && FImage->Width() == Width && FImage->Height() == Height
                    && FImage->FAskedDib == FPreferDib)) {
        const int w = FShared ? std::max(Width, FImage->Width()) : Width;
        const int h = FShared ? std::max(Height, FImage->Height()) : Height;
        if (!FImage->Fit(w, h, FPreferDib)) {
            FWidth = FHeight = 0;
            FDrawnKnown = FShownKnown = false;
            return false;
        }
    }
    // A new size or bitmap: what the window shows of it is not known.
    if (Width != FWidth || Height != FHeight || !before || FImage->FBitmap.Get() != bitmap) {
        FWidth = Width;
        FHeight = Height;
        FDrawnKnown = FShownKnown = false;
    }
    return true;
}

void TOffscreenFrame::Clear()
{
    if (!Ready())
        return;
    const RECT all = {0, 0, FImage->Width(), FImage->Height()};
    FillRect(DC(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // Whoever clears this way draws without telling the frame what.
    FImage->FHolder = this;
    FImage->FDrawnKnown = FDrawnKnown = false;
}

void TOffscreenFrame::CopyTo(HDC Target, int X, int Y) const
{
    if (Ready() && Target)
        BitBlt(Target, X, Y, FWidth, FHeight, DC(), 0, 0, SRCCOPY);
}

void TOffscreenFrame::BeginFrame(const std::vector<RECT>& Fills)
{
    if (!Ready())
        return;
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    // The image's last user may be another frame, whose drawing may reach past this
    // frame's part of the image: all of it is cleared.
    const int width = FImage->Width(), height = FImage->Height();
    if (!FImage->FDrawnKnown) {
        const RECT all = {0, 0, width, height};
        FillRect(DC(), &all, black);
    } else {
        // Black where the last frame drew, less what the coming frame fills whole.
        std::vector<RECT> last;
        AddDrawn(last, FImage->FDrawn, true, width, height);
        // Boxes may overlap: a pixel cleared twice is still black.
        Merge(last);
        std::vector<RECT> outside;
        for (const RECT& f : Fills) {
            outside.clear();
            for (const RECT& r : last)
                AddOutside(outside, r, f);
            last.swap(outside);
        }
        for (const RECT& r : last)
            FillRect(DC(), &r, black);
    }
    // Until EndFrame says what was drawn, the image is not known.
    FImage->FHolder = this;
    FImage->FDrawnKnown = FDrawnKnown = false;
}

void TOffscreenFrame::EndFrame(TFrameDrawn& Drawn)
{
    if (!Ready() || FImage->FHolder != this)
        return;
    std::swap(FDrawn, Drawn);
    FDrawnKnown = true;
    FImage->FDrawn = FDrawn;
    FImage->FDrawnKnown = true;
}

void TOffscreenFrame::Shown()
{
    FShown = FDrawn;
    FShownKnown = FDrawnKnown;
}

void TOffscreenFrame::CopyAll(HDC Target, int X, int Y)
{
    FCopied.clear();
    // The window keeps what it shows until this frame is drawn again.
    if (!Ready() || !Target || FImage->FHolder != this)
        return;
    if (!FDrawnKnown || !FImage->FDrawnKnown) {
        CopyTo(Target, X, Y);
        FCopied.push_back({0, 0, FWidth, FHeight});
        Shown();
        return;
    }
    // Outside what the frame drew the image is black: the target is filled black there
    // and only the drawn boxes are copied. A whole copy would read every page of the
    // image and so bring all of its memory in (32 MB at 4K, mostly black).
    AddDrawn(FCopied, FDrawn, true, FWidth, FHeight);
    Merge(FCopied);
    // Each pixel of the target is painted once, so nothing flickers black.
    const int saved = SaveDC(Target);
    for (const RECT& r : FCopied)
        ExcludeClipRect(Target, X + r.left, Y + r.top, X + r.right, Y + r.bottom);
    const RECT all = {X, Y, X + FWidth, Y + FHeight};
    FillRect(Target, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    RestoreDC(Target, saved);
    CopyBoxes(Target, X, Y, DC(), FCopied);
    Shown();
}

void TOffscreenFrame::CopyChanged(HDC Target, int X, int Y)
{
    FCopied.clear();
    if (!Ready() || !Target)
        return;
    // The window keeps what it shows until this frame is drawn again.
    if (FImage->FHolder != this)
        return;
    if (!FShownKnown || !FDrawnKnown || !FImage->FDrawnKnown) {
        CopyAll(Target, X, Y);
        return;
    }
    // Outside every box of both frames a pixel is black or the colour of the last fill
    // over it; with the same fills in the same order, only the boxes drawn over them
    // can differ.
    const bool sameFills = SameFills(FShown, FDrawn);
    for (const TFrameDrawn* d : {&FShown, &FDrawn})
        AddDrawn(FCopied, *d, !sameFills, FWidth, FHeight);
    Merge(FCopied);
    CopyBoxes(Target, X, Y, DC(), FCopied);
    Shown();
}
