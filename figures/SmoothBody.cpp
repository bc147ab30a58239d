#include "figures/SmoothBody.h"

#include "figures/AssertReport.h"

#include <algorithm>
#include <cmath>

namespace body {

namespace {

bool LimbInRange(const TBody& body, int i)
{
    return i >= 0 && i < body.nlimbs && i < static_cast<int>(body.limbs.size());
}

// Outside this the plain drawing draws no curve either (see kMaxCurveSide).
bool CurveDrawable(double Radius)
{
    return std::isfinite(Radius) && std::fabs(Radius) * 2 <= kMaxCurveSide;
}

class TSmoothPainter {
public:
    TSmoothPainter(const TPixelBuffer& Px, const TBody& Body, const TSmoothMapping& Map, TRaster& Raster,
        std::vector<TInkRect>* Inks)
        : FPx(Px), FBody(Body), FMap(Map), FRaster(Raster), FInks(Inks)
    {
    }

    void Run()
    {
        for (const TShape& shape : FBody.shapes) {
            if (shape.limbs)
                DrawLimbs();
            else
                DrawShape(shape);
        }
    }

private:
    void Ink(const TPixBox& b)
    {
        if (FInks && !b.Empty())
            FInks->push_back(TInkRect{b.Left, b.Top, b.Right, b.Bottom});
    }

    // How far a pen of width w reaches beyond its line, in whole pixels (a pen of no
    // sensible width reaches as the thinnest does).
    static int Reach(double w)
    {
        return std::isfinite(w) ? static_cast<int>(std::min(std::ceil(std::max(w, 1.0)), 1e6)) : 1;
    }

    // A straight stroke's boxes, cut into pieces along a slanted one (see AddInkLine),
    // wide enough for the blended fringe. Numbers that are not finite draw nothing, so
    // they ink nothing.
    void InkLine(double x0, double y0, double x1, double y1, double w)
    {
        if (!FInks || !std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
            return;
        const int reach = Reach(w) + 2;
        const auto lo = [](double v) {
            return static_cast<int>(std::clamp(std::floor(v), -kSmoothCoordLimit, kSmoothCoordLimit));
        };
        AddInkLine(*FInks, lo(x0), lo(y0), lo(x1), lo(y1), reach);
    }

    // An arc's boxes: pieces of at most an eighth of a turn, cut at the quarter turns too,
    // so that each piece's ends' box holds it (as AddInkArc cuts), grown by the pen.
    void InkArc(double cx, double cy, double r, double from, double sweep, double w)
    {
        if (!FInks || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(r) || !std::isfinite(from)
            || !std::isfinite(sweep))
            return;
        r = std::fabs(r);
        // Whole turns change no box: the angles kept within two turns keep the quarter
        // cuts in range.
        from = std::fmod(from, 2 * kRenderPi);
        sweep = std::clamp(sweep, -2 * kRenderPi, 2 * kRenderPi);
        const int reach = Reach(w) + 4;
        const int k = std::clamp(static_cast<int>(std::ceil(sweep / (kRenderPi / 4))), 1, 8);
        double cuts[16];
        int count = 0;
        for (int i = 0; i <= k; ++i)
            cuts[count++] = from - sweep * i / k;
        const double lowest = from - sweep;
        for (int q = static_cast<int>(std::floor(lowest / (kRenderPi / 2))) + 1;
             q * (kRenderPi / 2) < from && count < 16; ++q)
            cuts[count++] = q * (kRenderPi / 2);
        std::sort(cuts, cuts + count);
        const auto lo = [](double v) {
            return static_cast<long long>(std::floor(std::clamp(v, -kSmoothCoordLimit, kSmoothCoordLimit)));
        };
        const auto hi = [](double v) {
            return static_cast<long long>(std::ceil(std::clamp(v, -kSmoothCoordLimit, kSmoothCoordLimit)));
        };
        for (int i = 0; i + 1 < count; ++i) {
            const double ax = cx + r * std::cos(cuts[i]), ay = cy + r * std::sin(cuts[i]);
            const double bx = cx + r * std::cos(cuts[i + 1]), by = cy + r * std::sin(cuts[i + 1]);
            AddInk(*FInks, lo(std::min(ax, bx)), lo(std::min(ay, by)), hi(std::max(ax, bx)),
                hi(std::max(ay, by)), reach);
        }
    }

    // A polyline's boxes, segment by segment, joined where that costs little.
    void InkPolyline(const TFPt* pts, int count, double w)
    {
        if (!FInks || count < 1)
            return;
        std::vector<TPt>& whole = FRaster.Whole;
        whole.clear();
        for (int i = 0; i < count; ++i)
            if (std::isfinite(pts[i].X) && std::isfinite(pts[i].Y)) // the others draw nothing
                whole.push_back(TPt{static_cast<std::int32_t>(std::floor(
                                        std::clamp(pts[i].X, -kSmoothCoordLimit, kSmoothCoordLimit))),
                    static_cast<std::int32_t>(
                        std::floor(std::clamp(pts[i].Y, -kSmoothCoordLimit, kSmoothCoordLimit)))});
        if (!whole.empty())
            AddInkPolyline(*FInks, whole.data(), static_cast<int>(whole.size()), Reach(w) + 3);
    }

    void Line(double x0, double y0, double x1, double y1, double w, std::uint32_t col)
    {
        const TPixBox drawn = StrokeLine(FRaster, FPx, x0, y0, x1, y1, w, col);
        if (drawn.Empty())
            return;
        // Numbers that are not finite ink what the stroke says it drew.
        if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1))
            InkLine(x0, y0, x1, y1, w);
        else
            Ink(drawn);
    }

    void DrawLimbs()
    {
        const int n = std::min(FBody.nlimbs, static_cast<int>(FBody.limbs.size()));
        for (int i = 0; i < n; ++i) {
            const TLimb& l = FBody.limbs[i];
            if (!l.visible)
                continue;
            const double x = FMap.X(l.startX), y = FMap.Y(l.startY);
            const double w = SmoothPenWidth(FMap.s * l.thickness);
            const std::uint32_t col = SmoothColour(l.col);
            switch (l.type) {
                case 0:
                case 2: // a spring is drawn straight: its springiness is its changing length
                    Line(x, y, FMap.X(l.endX), FMap.Y(l.endY), w, col);
                    break;
                case 1:
                    DrawArcLimb(l, x, y, w, col);
                    break;
                case 3: {
                    const double r = std::hypot(l.endX - l.startX, l.endY - l.startY) * FMap.s;
                    if (!CurveDrawable(r))
                        break;
                    const TPixBox drawn = StrokeCircle(FRaster, FPx, x, y, r, w, col);
                    if (drawn.Empty())
                        break;
                    if (std::isfinite(x) && std::isfinite(y))
                        InkArc(x, y, r, 0, 2 * kRenderPi, w);
                    else
                        Ink(drawn);
                    break;
                }
                default:
                    break;
            }
        }
    }

    // The swept part of the circle about the limb's start between its base angle and
    // its angle; a short straight line when its ends nearly meet and it sweeps less than
    // half a turn.
    void DrawArcLimb(const TLimb& l, double x, double y, double w, std::uint32_t col)
    {
        const double r = FMap.s * l.length;
        double a1 = l.angle, a2 = l.angleBase;
        if (l.sweepAngle < 0)
            std::swap(a1, a2);
        const double p1x = x + std::cos(a1) * r, p1y = y + std::sin(a1) * r;
        const double p2x = x + std::cos(a2) * r, p2y = y + std::sin(a2) * r;
        const double dx = p1x - p2x, dy = p1y - p2y;
        if (dx * dx + dy * dy < 100 && a1 - a2 < kRenderPi) {
            Line(p1x, p1y, p2x, p2y, w, col);
            return;
        }
        if (!CurveDrawable(r) || !std::isfinite(a1) || !std::isfinite(a2))
            return;
        // From the ray through the first end toward smaller angles to the second; ends
        // on one ray make the whole circle.
        double sweep = std::fmod(a1 - a2, 2 * kRenderPi);
        if (!(sweep > 1e-12))
            sweep += 2 * kRenderPi;
        const TPixBox drawn = StrokeArc(FRaster, FPx, x, y, r, a1, sweep, w, col);
        if (drawn.Empty())
            return;
        if (std::isfinite(x) && std::isfinite(y))
            InkArc(x, y, r, a1, sweep, w);
        else
            Ink(drawn);
    }

    void DrawShape(const TShape& shape)
    {
        if ((shape.bindex == -1) != shape.bitmap.empty())
            AssertReport("Failed", "(shape.bindex==-1)==(shape.bitmap==\"\")", 581);
        if (IsCircleShape(FBody, shape))
            DrawCircleShape(shape);
        else
            DrawPolygonShape(shape);
    }

    void DrawCircleShape(const TShape& shape)
    {
        const TLimb& l = FBody.limbs[shape.points[0].limb];
        const double r = std::hypot(l.endX - l.startX, l.endY - l.startY) * FMap.s;
        const double cx = FMap.X(l.startX), cy = FMap.Y(l.startY);
        bool drewBitmap = false;
        if (shape.bindex != -1 && shape.brush) {
            // A bad index is reported and never used to read a bitmap.
            if (shape.bindex >= 0 && shape.bindex < static_cast<int>(FBody.bmps.size())) {
                const TBmp& bmp = FBody.bmps[shape.bindex];
                if (!bmp.argb.empty() && bmp.width > 0 && bmp.height > 0) {
                    // The circle's box, shrunk in one direction to the picture's proportions.
                    const double q = static_cast<double>(bmp.width) / bmp.height;
                    double bw = 2 * r, bh = 2 * r;
                    if (q > 1)
                        bh = bw / q;
                    else if (q < 1)
                        bw = bh * q;
                    if (CurveDrawable(r)) {
                        const TImageView image{bmp.argb.data(), bmp.width, bmp.height};
                        Ink(DrawImage(FPx, image, cx, cy, bw, bh, l.angle));
                    }
                    drewBitmap = true;
                }
            } else {
                AssertReport("Failed", "shape.bindex>=0 && shape.bindex<(int)body->bmps.size()", 586);
            }
        }
        if (!CurveDrawable(r))
            return;
        // The outline surrounds a bitmap; a shape without one is filled, then outlined.
        if (shape.brush && !drewBitmap)
            Ink(FillCircle(FRaster, FPx, cx, cy, r, SmoothColour(shape.brushcol)));
        if (shape.line) {
            const double w = SmoothPenWidth(FMap.s * shape.thickness);
            if (!StrokeCircle(FRaster, FPx, cx, cy, r, w, SmoothColour(shape.linecol)).Empty())
                InkArc(cx, cy, r, 0, 2 * kRenderPi, w);
        }
    }

    void DrawPolygonShape(const TShape& shape)
    {
        std::vector<TFPt>& FPts = FRaster.Outline;
        BuildSmoothOutline(FBody, shape, FMap, FPts);
        const int count = static_cast<int>(FPts.size());
        // The last point is the closing copy, which the fill does not need.
        if (shape.brush && count - 1 >= 2)
            Ink(FillPolygon(FRaster, FPx, FPts.data(), count - 1,
                shape.alternate ? TFillRule::EvenOdd : TFillRule::NonZero, SmoothColour(shape.brushcol)));
        if (shape.line && count >= 2) {
            const double w = SmoothPenWidth(FMap.s * shape.thickness);
            if (!StrokePolyline(FRaster, FPx, FPts.data(), count, w, SmoothColour(shape.linecol)).Empty())
                InkPolyline(FPts.data(), count, w);
        }
    }

    const TPixelBuffer& FPx;
    const TBody& FBody;
    TSmoothMapping FMap;
    TRaster& FRaster;
    std::vector<TInkRect>* FInks;
};

} // namespace

TSmoothMapping MakeSmoothMapping(const TFRect& Place, double offsetX, double offsetY)
{
    TSmoothMapping m;
    const double w = Place.Right - Place.Left, h = Place.Bottom - Place.Top;
    if (w > h) {
        m.x0 = Place.Left + (w - h) / 2;
        m.y0 = Place.Top;
        m.s = h * 0.1;
    } else {
        m.x0 = Place.Left;
        m.y0 = Place.Top + (h - w) / 2;
        m.s = w * 0.1;
    }
    m.offsetX = offsetX;
    m.offsetY = offsetY;
    return m;
}

double SmoothPenWidth(double scaledThickness)
{
    const double w = kPenScale * scaledThickness;
    if (std::isnan(w))
        return 0;
    return std::min(w, static_cast<double>(kMaxPenWidth));
}

std::uint32_t SmoothColour(const TRgb& c)
{
    if (c.r == -1 || c.g == -1 || c.b == -1)
        return 0xFFFFFF;
    const auto byte = [](int v) { return static_cast<std::uint32_t>(v) & 0xFF; };
    return (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

void BuildSmoothOutline(
    const TBody& body, const TShape& shape, const TSmoothMapping& map, std::vector<TFPt>& out)
{
    out.clear();
    // The arc samples are counted as the plain drawing counts them.
    TMapping whole;
    whole.x0 = TruncToInt(map.x0);
    whole.y0 = TruncToInt(map.y0);
    whole.s = map.s;
    whole.offsetX = map.offsetX;
    whole.offsetY = map.offsetY;
    const int n = static_cast<int>(shape.points.size());
    for (int j = 0; j < n; ++j) {
        const TJointRef& pj = shape.points[j];
        if (!LimbInRange(body, pj.limb))
            continue;
        const TJointRef& pk = shape.points[(j + 1) % n];
        const TLimb& l = body.limbs[pj.limb];
        if (pj.limb == pk.limb && pj.arc != pk.arc && (l.type == 1 || l.type == 3)) {
            const int count = ArcSampleCount(l, whole);
            for (int i = 0; i < count; ++i) {
                const double t = pj.arc ? static_cast<double>(i) / count : 1 - static_cast<double>(i) / count;
                const TFigPoint p = JointPoint(l, true, t);
                out.push_back({map.X(p.X), map.Y(p.Y)});
            }
        } else {
            const TFigPoint p = JointPoint(l, pj.arc, 0);
            out.push_back({map.X(p.X), map.Y(p.Y)});
        }
    }
    if (n >= 3 && !out.empty())
        out.push_back(out.front());
}

void DrawBodySmooth(const TPixelBuffer& Px, const TInkRect& Background, const TFRect& Place,
    const TBody& body, TRaster& Raster, std::vector<TInkRect>* Inks, bool FillBackground)
{
    if (Inks)
        Inks->clear();
    if (body.nlimbs < 1 || body.limbs.empty())
        return; // no root, so no background colour
    if (FillBackground)
        FillPixelRect(Px, Background.left, Background.top, Background.right, Background.bottom,
            SmoothColour(body.limbs[0].col));
    const TSmoothMapping map = MakeSmoothMapping(Place, body.offsetX, body.offsetY);
    TSmoothPainter(Px, body, map, Raster, Inks).Run();
    if (Inks)
        MergeInk(*Inks);
}

} // namespace body
