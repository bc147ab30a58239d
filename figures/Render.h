#pragma once
// Draws a posed figure with plain GDI into a rectangle of a device context, and
// the caption that names a dancing figure. Every GDI object a call creates is
// released before it returns.

#include "figures/Body.h"
#include "figures/SmoothBody.h"

#include <windows.h>

#include <string>
#include <vector>

namespace body {

// What a DrawBody call drew: whether it filled its rectangle, in which colour, and
// boxes that together hold everything drawn over that background (limbs, shapes,
// bitmaps; none when nothing), which may reach outside the rectangle and overlap.
// Nothing else was touched.
struct TDrawnBody {
    bool filled = false;
    COLORREF background = 0;
    std::vector<RECT> inks;
};

// Fills the rectangle with the root limb's colour, maps the figure's anchor box
// onto the rectangle's largest centred square and draws the shapes in order, the
// limbs at the marker. Leaves the context in advanced graphics mode with the
// COLORONCOLOR stretch mode and with the pen and brush that were selected before.
// FillBackground false: the rectangle already holds the background colour, and the
// fill (most of the pixels of a large figure) is left out.
void DrawBody(
    HDC dc, const RECT& rect, const TBody& body, TDrawnBody* drawn = nullptr, bool FillBackground = true);

// The same figure drawn smooth (anti-aliased, see SmoothBody.h) into the 32-bit DIB
// section selected in the context, with the geometry above but mapped onto Place, the
// rectangle with its fractions (the background still fills the whole pixels of Rect).
// A context holding any other bitmap gets the plain drawing. Ink boxes include the
// blended fringe.
// Clip, when given, keeps the drawing inside that rectangle of the image.
void DrawBodySmooth(HDC dc, const RECT& rect, const TFRect& place, const TBody& body,
    TDrawnBody* drawn = nullptr, bool FillBackground = true, const RECT* Clip = nullptr);
// The same, placed on the whole pixels of Rect.
void DrawBodySmooth(
    HDC dc, const RECT& rect, const TBody& body, TDrawnBody* drawn = nullptr, bool FillBackground = true);
// The 32-bit pixels of the DIB section selected in the context, after GDI has finished
// drawing into them; false for any other bitmap.
bool SmoothPixels(HDC dc, TPixelBuffer& px);

// Whether DrawBody fills its rectangle for this figure (it has a root limb).
bool DrawsBackground(const TBody& body);
// The colour it fills it with.
COLORREF BackgroundColour(const TBody& body);

// Outlines the ellipse of the box (as Ellipse takes it) the way a solid pen Width
// pixels wide would, centred on the outline, by filling the ring between two ellipses
// with the brush: Wine strokes ellipses with pens wider than a pixel segment by
// segment through regions, 20 to 200 times slower. Edges agree within two pixels.
void FillEllipseRing(HDC dc, int left, int top, int right, int bottom, int width, HBRUSH brush);

// Draws the arc Arc would draw (counterclockwise from the ray through Start to the ray
// through End, a whole ellipse when both rays are the same) the way a solid pen Width
// pixels wide with round ends would, by filling one polygon around it with the brush:
// Wine strokes a wide arc as many segments, each a region of its own, 30 times slower
// at 4K. Edges agree within two pixels. False, and nothing drawn, for pens under 5
// pixels (Wine draws those a pixel wider) and when the band's hole would close (Width
// near the smaller diameter or past it): the pen draws those.
bool FillArcBand(
    HDC dc, int left, int top, int right, int bottom, POINT Start, POINT End, int width, HBRUSH brush);

// Draws the text (lines separated by "\r\n") bold, white and centred in the
// rectangle, shrinking the font until it fits. Returns the font height used, or
// 0 when even a small font does not fit and nothing was drawn.
// When drawn is given, it receives a box that holds every pixel the text touched
// (empty when nothing was drawn).
int DrawCaption(HDC dc, int height, const RECT& rect, const std::wstring& text, RECT* drawn = nullptr);
// The same for UTF-8 text, as catalogue titles are.
int DrawCaption(HDC dc, int height, const RECT& rect, const std::string& utf8, RECT* drawn = nullptr);

// The number of GDI objects (pens, brushes, fonts, contexts) the renderer has
// created and not yet deleted: 0 between calls.
long RenderGdiObjectsAlive();

} // namespace body
