#pragma once
// The renderer's arithmetic, apart from GDI: the mapping from figure units to
// pixels, the outline point list, outline points of shapes (arc samples included),
// arc limbs and the box of a circle shape's bitmap. Portable: no <windows.h>.

#include "figures/Body.h"

#include <cstdint>
#include <memory>

namespace body {

// Slightly above the exact value; the outline and arc arithmetic is defined with it.
inline constexpr double kRenderPi = 3.1415927535897934;
// Pixels of pen per scaled thickness unit.
inline constexpr double kPenScale = 0.03;

// Truncates toward zero like a plain conversion, but saturates instead of
// overflowing, and gives 0 for NaN: odd figures yield infinities, not faults.
int TruncToInt(double v);

// Wine's GDI crashes on ellipses and arcs whose box is a million pixels or more
// across (and takes ever longer before that); no screen shows such a curve as
// more than a stray line, so boxes larger than this are not drawn.
inline constexpr int kMaxCurveSide = 1 << 19;
bool CurveBoxDrawable(int left, int top, int right, int bottom);

// Wider pens cover any screen anyway, and Wine stalls on pens millions of pixels wide.
inline constexpr int kMaxPenWidth = 4096;

// Pen width in pixels for a scaled thickness, at most kMaxPenWidth.
int PenWidthPixels(double scaledThickness);

// Figure units -5..+5 (shifted by the figure's offsets) onto the largest centred
// square of a rectangle.
struct TMapping {
    int x0 = 0, y0 = 0;
    double s = 0;
    double offsetX = 0, offsetY = 0;

    int MapX(double fx) const { return x0 + TruncToInt((fx + offsetX + 5) * s + 0.5); }
    int MapY(double fy) const { return y0 + TruncToInt((fy + offsetY + 5) * s + 0.5); }
};

TMapping MakeMapping(int left, int top, int right, int bottom, double offsetX, double offsetY);

// A point with the layout of a Win32 POINT (two 32-bit integers).
struct TPt {
    std::int32_t X = 0, Y = 0;
};

// The outline of one shape: room for kLocal points inside the object, so common
// outlines never allocate; beyond that the list moves to the heap with room for
// twice the needed count.
class TEffPt {
public:
    static constexpr int kLocal = 1000;

    TEffPt() = default;
    TEffPt(const TEffPt&) = delete;
    TEffPt& operator=(const TEffPt&) = delete;

    void Clear() { FCount = 0; }
    void Add(int x, int y);
    int Count() const { return FCount; }
    const TPt* Data() const { return FData; }
    const TPt& operator[](int i) const { return FData[i]; }
    bool OnHeap() const { return FData != FLocal; }

private:
    TPt FLocal[kLocal];
    std::unique_ptr<TPt[]> FHeap;
    TPt* FData = FLocal;
    int FCapacity = kLocal;
    int FCount = 0;
};

struct TFigPoint {
    double X = 0, Y = 0;
};

// A point of an outline in figure units: a limb end, or a point along an arc or
// circle limb at t in 0..1.
TFigPoint JointPoint(const TLimb& limb, bool arc, double t);

// How many samples trace an arc or circle limb in an outline (0..100).
int ArcSampleCount(const TLimb& limb, const TMapping& map);

// True when the shape is a circle shape: two points on the same circle limb with
// different arc flags. Points naming no limb make it no circle shape.
bool IsCircleShape(const TBody& body, const TShape& shape);

// The mapped outline of a polygon shape, closed when it has three or more points.
// Points that name no limb are left out.
void BuildOutline(const TBody& body, const TShape& shape, const TMapping& map, TEffPt& out);

// How an arc limb is drawn: a short straight line when its ends nearly meet and it
// sweeps less than half a turn, otherwise GDI's Arc in the box through the two radials.
struct TArcDraw {
    bool Straight = false;
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    TPt P1, P2;
};
TArcDraw ArcLimbGeometry(const TLimb& limb, int x, int y, double s);

// The box of a circle shape's bitmap: the circle's box shrunk around its middle
// in one direction so the bitmap keeps its aspect ratio.
struct TBox {
    int X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;
};
TBox FitBitmapBox(TBox box, int width, int height);

} // namespace body
