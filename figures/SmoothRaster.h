#pragma once
// Anti-aliased drawing of our own into a 32-bit pixel buffer: paths filled by exact
// area coverage, and the strokes, rings, discs and pictures the smooth figures are
// made of. Portable: no <windows.h>; the saver hands it the bits of its off-screen
// image, the tests and fuzzers a plain buffer.
//
// The rasterizer follows the signed-area accumulation scanline method (the one of
// libart and of FreeType's "gray" rasterizer): each edge adds to every pixel cell it
// crosses in a row the signed height it spans there, split between that cell and the
// next by the part of the cell that lies to its right; a running sum along the row
// then gives every pixel the exact area of the path inside it (weighted by winding),
// which the nonzero or even-odd rule turns into coverage. Rows hold one accumulator
// each in turn, so memory stays one row wide; edges are clipped to the buffer first,
// so the work of a fill is bounded by its edges and the rows and columns it covers on
// the buffer, however far off the path reaches.

#include "figures/RenderGeom.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace body {

// A 32-bit image: pixel (x, y) is Bits[y * Stride + x], 0x00RRGGBB; Stride is in
// pixels and may be negative (a bottom-up image).
struct TPixelBuffer {
    std::uint32_t* Bits = nullptr;
    int Width = 0, Height = 0;
    std::ptrdiff_t Stride = 0;

    std::uint32_t* Row(int y) const { return Bits + static_cast<std::ptrdiff_t>(y) * Stride; }
};

enum class TFillRule { NonZero, EvenOdd };

// A box of whole pixels, right and bottom just outside; empty when nothing.
struct TPixBox {
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    void Add(const TPixBox& b);
};

struct TFPt {
    double X = 0, Y = 0;
};

// Coordinates are clamped to this far outside any buffer (and NaN taken as 0), so odd
// figures give stray shapes, not faults or endless work.
inline constexpr double kSmoothCoordLimit = 1 << 22;
// Curves are traced with at most this many chords (well within a third of a pixel for
// any curve a screen shows whole).
inline constexpr int kMaxCurveChords = 2048;

class TRaster {
public:
    // Starts a new path (the one before is dropped).
    void Clear();
    void MoveTo(double x, double y);
    void LineTo(double x, double y);
    // Closes the current figure back to its start; Fill closes open figures too.
    void ClosePath();
    // Adds a closed polygon, turned so that its winding has the sign of Positive
    // (+1 or -1): parts added with the same sign make a union under the nonzero rule.
    void AddPolygon(const TFPt* Points, int Count, int Positive = 1);
    // A whole circle, winding Positive, traced by chords that lie outside it (Outside:
    // the polygon holds the circle) or inside it.
    void AddCircle(double cx, double cy, double r, int Positive = 1, bool Outside = true);

    // Fills the path into the buffer in Rgb with Rule and clears the path. Returns the
    // box of the pixels it touched.
    TPixBox Fill(const TPixelBuffer& Px, std::uint32_t Rgb, TFillRule Rule = TFillRule::NonZero);
    // Coverage only, for tests: every touched pixel as 0..255 into Out (Width x Height,
    // zero first), not blended.
    TPixBox Coverage(int Width, int Height, std::vector<std::uint8_t>& Out, TFillRule Rule);

    // Edges waiting to be filled (for tests of bounded work).
    std::size_t EdgeCount() const { return FEdges.size(); }

    // Working storage of the strokes and outlines drawn through this raster, kept from
    // call to call so that frames allocate nothing (and each thread has its own).
    std::vector<TFPt> Points, Poly, Outline, Chord;
    std::vector<TPt> Whole;

private:
    struct TEdge {
        double x0, y0, x1, y1; // y0 < y1
        double dxdy;           // x gained per y
        float dir;             // +1 when the path runs down, -1 up
    };
    void AddEdge(double x0, double y0, double x1, double y1);
    template <class TPut> TPixBox Sweep(int Width, int Height, TFillRule Rule, TPut Put);

    std::vector<TEdge> FEdges;
    std::vector<std::size_t> FActive;
    std::vector<float> FAcc;
    double FStartX = 0, FStartY = 0, FCurX = 0, FCurY = 0;
    bool FOpen = false;
    std::vector<TFPt> FScratch;
};

// Blends Rgb over a pixel with Alpha 0..255.
std::uint32_t BlendPixel(std::uint32_t Dst, std::uint32_t Rgb, unsigned Alpha);

// The strokes of the smooth figures. Width is the pen's width in pixels (below one
// pixel it is drawn one pixel wide, as the thinnest pen); ends and joins are round.
// Each returns the box of the pixels it touched.
//
// A polyline through Count points; a closed one (last point on the first) is joined
// all round. A polyline of one point, or of points all in one place, draws nothing.
TPixBox StrokePolyline(
    TRaster& R, const TPixelBuffer& Px, const TFPt* Points, int Count, double Width, std::uint32_t Rgb);
TPixBox StrokeLine(TRaster& R, const TPixelBuffer& Px, double x0, double y0, double x1, double y1,
    double Width, std::uint32_t Rgb);
// An arc of the circle about (cx, cy) with radius Radius, from angle From turning by
// Sweep toward smaller angles (counterclockwise on a screen whose y grows downward),
// 0 < Sweep <= 2 pi; a whole turn is drawn as a ring.
TPixBox StrokeArc(TRaster& R, const TPixelBuffer& Px, double cx, double cy, double Radius, double From,
    double Sweep, double Width, std::uint32_t Rgb);
// The outline of a circle.
TPixBox StrokeCircle(
    TRaster& R, const TPixelBuffer& Px, double cx, double cy, double Radius, double Width, std::uint32_t Rgb);
TPixBox FillCircle(
    TRaster& R, const TPixelBuffer& Px, double cx, double cy, double Radius, std::uint32_t Rgb);
TPixBox FillPolygon(
    TRaster& R, const TPixelBuffer& Px, const TFPt* Points, int Count, TFillRule Rule, std::uint32_t Rgb);
// Fills whole pixels Left..Right-1, Top..Bottom-1 (clipped to the buffer).
TPixBox FillPixelRect(const TPixelBuffer& Px, int Left, int Top, int Right, int Bottom, std::uint32_t Rgb);

// A picture: premultiplied 0xAARRGGBB pixels, top row first, alpha 0 where it is
// transparent.
struct TImageView {
    const std::uint32_t* Pixels = nullptr;
    int Width = 0, Height = 0;
};
// Draws the picture scaled into a box of BoxW x BoxH centred on (cx, cy) and turned
// by Angle (radians, toward +y) about that centre, sampled bilinearly (several samples
// a pixel where it shrinks), its edges and transparent parts blended.
TPixBox DrawImage(const TPixelBuffer& Px, const TImageView& Image, double cx, double cy, double BoxW,
    double BoxH, double Angle);

} // namespace body
