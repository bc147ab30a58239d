// The smooth drawing into a device context: straight into the bits of the 32-bit DIB
// section selected in it, where the plain drawing would have drawn.

#include "figures/Render.h"
#include "figures/SmoothBody.h"

#include <algorithm>

namespace body {

bool SmoothPixels(HDC dc, TPixelBuffer& px)
{
    DIBSECTION ds{};
    HGDIOBJ bitmap = GetCurrentObject(dc, OBJ_BITMAP);
    if (!bitmap || GetObject(bitmap, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits
        || ds.dsBm.bmBitsPixel != 32 || ds.dsBmih.biCompression != BI_RGB)
        return false;
    const int h = ds.dsBm.bmHeight < 0 ? -ds.dsBm.bmHeight : ds.dsBm.bmHeight;
    const std::ptrdiff_t stride = ds.dsBm.bmWidthBytes / 4;
    auto* bits = static_cast<std::uint32_t*>(ds.dsBm.bmBits);
    // What GDI was asked to draw must be in the bits before they are read or written.
    GdiFlush();
    // A bottom-up section keeps its top row last. Wine reports every section's height
    // as positive, so a positive one is asked once: which row does GDI's top pixel
    // land in?
    thread_local HGDIOBJ knownBitmap = nullptr;
    thread_local void* knownBits = nullptr;
    thread_local bool knownTopDown = true;
    bool topDown = ds.dsBmih.biHeight < 0 || h < 2;
    if (!topDown) {
        if (knownBitmap != bitmap || knownBits != bits) {
            const COLORREF old = GetPixel(dc, 0, 0);
            const std::uint32_t before = bits[0];
            SetPixelV(dc, 0, 0, (old & 0xFFFFFF) == RGB(1, 2, 3) ? RGB(3, 2, 1) : RGB(1, 2, 3));
            GdiFlush();
            knownTopDown = bits[0] != before;
            SetPixelV(dc, 0, 0, old);
            GdiFlush();
            knownBitmap = bitmap;
            knownBits = bits;
        }
        topDown = knownTopDown;
    }
    if (topDown)
        px = {bits, ds.dsBm.bmWidth, h, stride};
    else
        px = {bits + (h - 1) * stride, ds.dsBm.bmWidth, h, -stride};
    return true;
}

void DrawBodySmooth(HDC dc, const RECT& rect, const TFRect& place, const TBody& body, TDrawnBody* drawn,
    bool FillBackground, const RECT* Clip)
{
    TPixelBuffer px;
    if (!SmoothPixels(dc, px)) {
        DrawBody(dc, rect, body, drawn, FillBackground);
        return;
    }
    // A clip makes a smaller image of its part, its origin moved there.
    int dx = 0, dy = 0;
    if (Clip) {
        const int l = std::clamp<int>(Clip->left, 0, px.Width), r = std::clamp<int>(Clip->right, l, px.Width);
        const int t = std::clamp<int>(Clip->top, 0, px.Height),
                  b = std::clamp<int>(Clip->bottom, t, px.Height);
        px.Bits = px.Row(t) + l;
        px.Width = r - l;
        px.Height = b - t;
        dx = l, dy = t;
    }
    if (drawn) {
        drawn->filled = false;
        drawn->background = 0;
        drawn->inks.clear();
    }
    if (!DrawsBackground(body))
        return;
    thread_local TRaster raster;
    thread_local std::vector<TInkRect> inks;
    DrawBodySmooth(px, TInkRect{rect.left - dx, rect.top - dy, rect.right - dx, rect.bottom - dy},
        TFRect{place.Left - dx, place.Top - dy, place.Right - dx, place.Bottom - dy}, body, raster,
        drawn ? &inks : nullptr, FillBackground);
    if (drawn) {
        drawn->filled = FillBackground;
        drawn->background = BackgroundColour(body);
        for (const TInkRect& r : inks)
            drawn->inks.push_back(RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
    }
}

void DrawBodySmooth(HDC dc, const RECT& rect, const TBody& body, TDrawnBody* drawn, bool FillBackground)
{
    DrawBodySmooth(dc, rect,
        TFRect{static_cast<double>(rect.left), static_cast<double>(rect.top), static_cast<double>(rect.right),
            static_cast<double>(rect.bottom)},
        body, drawn, FillBackground);
}

} // namespace body
