#pragma once
// Draws a posed figure smooth (anti-aliased, see SmoothRaster.h) into a pixel buffer,
// with the geometry of the plain drawing (Render.h): the same mapping, pen widths,
// round ends, arc spans, circle shapes, bitmaps and fill rules, the same colours and
// order, but positions, scale and pen widths keep their fractions, so figures move and
// grow smoothly. Portable: no <windows.h>.

#include "figures/Body.h"
#include "figures/RenderGeom.h"
#include "figures/SmoothRaster.h"

#include <vector>

namespace body {

// A rectangle with fractions: where a figure stands before it is rounded to pixels.
struct TFRect {
    double Left = 0, Top = 0, Right = 0, Bottom = 0;
};

// The anchor box -5..+5 (shifted by the offsets) onto the largest centred square of the
// rectangle, as MakeMapping maps it but without rounding anything; points come out at
// pixel centres (a pen one pixel wide at y = 3 covers the row 3..4, as the plain
// drawing's pixel row 3).
struct TSmoothMapping {
    double x0 = 0, y0 = 0, s = 0, offsetX = 0, offsetY = 0;
    double X(double fx) const { return x0 + (fx + offsetX + 5) * s + 0.5; }
    double Y(double fy) const { return y0 + (fy + offsetY + 5) * s + 0.5; }
};
TSmoothMapping MakeSmoothMapping(const TFRect& Place, double offsetX, double offsetY);

// The pen of a scaled thickness in pixels, with its fraction (at most kMaxPenWidth).
double SmoothPenWidth(double scaledThickness);

// The colour of a limb or shape as 0x00RRGGBB (white when a component is -1).
std::uint32_t SmoothColour(const TRgb& c);

// Draws the figure: fills Background (whole pixels, the figure's rectangle) with the
// root limb's colour when FillBackground, maps the figure onto Place and draws its
// shapes in order, the limbs at the marker. A figure without a root limb draws
// nothing. Inks, when given, receives boxes that hold every pixel drawn over the
// background (the anti-aliased fringe included). Raster is working storage, kept from
// call to call so that frames allocate nothing.
void DrawBodySmooth(const TPixelBuffer& Px, const TInkRect& Background, const TFRect& Place,
    const TBody& body, TRaster& Raster, std::vector<TInkRect>* Inks = nullptr, bool FillBackground = true);

// The outline of a polygon shape with fractions, as BuildOutline makes it (the same
// points and arc samples, closed when it has three or more points).
void BuildSmoothOutline(
    const TBody& body, const TShape& shape, const TSmoothMapping& map, std::vector<TFPt>& out);

} // namespace body
