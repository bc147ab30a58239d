#pragma once
// The renderer's arithmetic, apart from GDI: the mapping from figure units to
// pixels, the outline point list, outline points of shapes (arc samples included),
// arc limbs and the box of a circle shape's bitmap. Portable: no <windows.h>.

#include "figures/Body.h"

#include <cstdint>
#include <memory>
#include <vector>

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

// A box of pixels with the layout of a Win32 RECT: left and top inside, right and
// bottom just outside.
struct TInkRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};

// Ink boxes: what a frame drew, as boxes that together hold every pixel of it, so
// that only they need clearing and copying. A figure's one box holds mostly black
// where its limbs run across it; one box per stroke, and long slanted strokes cut
// into pieces, hold little else.
//
// Adds the box of the points from (x1, y1) to (x2, y2) (a curve's box, or a shape's)
// grown by the reach of a pen PenWidth pixels wide, and a margin for curves' last
// rows and columns.
void AddInk(std::vector<TInkRect>& Out, long long x1, long long y1, long long x2, long long y2, int PenWidth);
// Adds boxes that hold a straight stroke from (x1, y1) to (x2, y2) with round ends:
// a slanted one cut into pieces, each piece's box grown as AddInk grows it.
void AddInkLine(std::vector<TInkRect>& Out, int x1, int y1, int x2, int y2, int PenWidth);
// Adds boxes that hold a polyline through Count points drawn with a round-ended,
// round-joined pen.
void AddInkPolyline(std::vector<TInkRect>& Out, const TPt* Points, int Count, int PenWidth);
// The parameter angle (y down) where an arc as Arc takes it starts, and how far it
// turns from there, counterclockwise on the screen (a falling angle): more than 0 and
// at most a whole turn, which is when Start and End lie on one ray.
void ArcSweep(int left, int top, int right, int bottom, TPt Start, TPt End, double& From, double& Sweep);
// Adds boxes that hold an arc as Arc draws it, with a pen PenWidth pixels wide.
void AddInkArc(
    std::vector<TInkRect>& Out, int left, int top, int right, int bottom, TPt Start, TPt End, int PenWidth);
// Replaces boxes by fewer larger ones wherever that costs few pixels: two boxes
// become their bounding box when it is at most a quarter larger than the area they
// cover, or when one holds the other. Empty boxes go. Every pixel of the boxes
// stays inside one of them.
void MergeInk(std::vector<TInkRect>& Boxes);

} // namespace body
