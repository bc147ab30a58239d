#include "figures/RenderGeom.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace body {

namespace {

// Far beyond any screen. Saturating here keeps conversions defined, and keeps
// GDI fast: Wine takes over a second per wide line that reaches 2^27.
constexpr double kCoordLimit = 1 << 20;

bool LimbInRange(const TBody& body, int i)
{
    return i >= 0 && i < body.nlimbs && i < static_cast<int>(body.limbs.size());
}

void AddArcSamples(const TLimb& l, bool forward, const TMapping& map, TEffPt& out)
{
    const int count = ArcSampleCount(l, map);
    for (int j = 0; j < count; ++j) {
        const double t = forward ? static_cast<double>(j) / count : 1 - static_cast<double>(j) / count;
        const TFigPoint p = JointPoint(l, true, t);
        out.Add(map.MapX(p.X), map.MapY(p.Y));
    }
}

} // namespace

int TruncToInt(double v)
{
    if (std::isnan(v))
        return 0;
    return static_cast<int>(std::clamp(v, -kCoordLimit, kCoordLimit));
}

bool CurveBoxDrawable(int left, int top, int right, int bottom)
{
    return std::llabs(static_cast<long long>(right) - left) <= kMaxCurveSide
        && std::llabs(static_cast<long long>(bottom) - top) <= kMaxCurveSide;
}

int PenWidthPixels(double scaledThickness)
{
    return std::min(TruncToInt(kPenScale * scaledThickness + 0.5), kMaxPenWidth);
}

TMapping MakeMapping(int left, int top, int right, int bottom, double offsetX, double offsetY)
{
    TMapping m;
    const int w = right - left;
    const int h = bottom - top;
    if (w > h) {
        m.x0 = left + (w - h) / 2;
        m.y0 = top;
        m.s = h * 0.1;
    } else {
        // A whole number of pixels per unit here, an exact tenth above.
        m.x0 = left;
        m.y0 = top + (h - w) / 2;
        m.s = static_cast<double>(w / 10);
    }
    m.offsetX = offsetX;
    m.offsetY = offsetY;
    return m;
}

void TEffPt::Add(int x, int y)
{
    if (FCount == FCapacity) {
        const int capacity = 2 * (FCount + 1);
        auto heap = std::make_unique<TPt[]>(capacity);
        std::memcpy(heap.get(), FData, sizeof(TPt) * FCount);
        FHeap = std::move(heap);
        FData = FHeap.get();
        FCapacity = capacity;
    }
    FData[FCount++] = TPt{x, y};
}

TFigPoint JointPoint(const TLimb& l, bool arc, double t)
{
    if (arc && l.type == 1) {
        const double g = l.angleBase * (1 - t) + l.angle * t;
        return {l.startX + l.length * std::cos(g), l.startY + l.length * std::sin(g)};
    }
    if (arc && l.type == 3) {
        const double rho = std::hypot(l.endX - l.startX, l.endY - l.startY);
        // The traced circle stops 0.04 of a turn short of closing.
        const double a0 = l.angle - 1.96 * kRenderPi;
        const double g = a0 * (1 - t) + l.angle * t;
        return {l.startX + rho * std::cos(g), l.startY + rho * std::sin(g)};
    }
    return {l.endX, l.endY};
}

int ArcSampleCount(const TLimb& l, const TMapping& map)
{
    const double d = l.type == 3 ? 1.96 * kRenderPi : std::fabs(l.angle - l.angleBase);
    const double e = d * l.length;
    // The mapped position of the figure point (e, e), the square's origin included.
    const int p = static_cast<int>((static_cast<long long>(map.MapX(e)) + map.MapY(e)) / 2);
    double m = std::log2(p * 0.02) + 1;
    if (!(m >= 1))
        m = 1; // also for p <= 0, whose logarithm is not a number
    const int count = TruncToInt((d * 12 / kRenderPi + 1) * m);
    return std::clamp(count, 0, 100);
}

bool IsCircleShape(const TBody& body, const TShape& shape)
{
    if (shape.points.size() != 2)
        return false;
    const TJointRef& a = shape.points[0];
    const TJointRef& b = shape.points[1];
    return a.limb == b.limb && a.arc != b.arc && LimbInRange(body, a.limb) && body.limbs[a.limb].type == 3;
}

void BuildOutline(const TBody& body, const TShape& shape, const TMapping& map, TEffPt& out)
{
    out.Clear();
    const int n = static_cast<int>(shape.points.size());
    for (int j = 0; j < n; ++j) {
        const TJointRef& pj = shape.points[j];
        if (!LimbInRange(body, pj.limb))
            continue;
        const TJointRef& pk = shape.points[(j + 1) % n];
        const TLimb& l = body.limbs[pj.limb];
        if (pj.limb == pk.limb && pj.arc != pk.arc && (l.type == 1 || l.type == 3)) {
            AddArcSamples(l, pj.arc, map, out);
        } else {
            const TFigPoint p = JointPoint(l, pj.arc, 0);
            out.Add(map.MapX(p.X), map.MapY(p.Y));
        }
    }
    if (n >= 3 && out.Count() > 0) {
        const TPt first = out[0];
        out.Add(first.X, first.Y);
    }
}

TArcDraw ArcLimbGeometry(const TLimb& l, int x, int y, double s)
{
    const double r = s * l.length;
    double a1 = l.angle, a2 = l.angleBase;
    if (l.sweepAngle < 0)
        std::swap(a1, a2);
    TArcDraw d;
    d.P1 = TPt{x + TruncToInt(std::cos(a1) * r), y + TruncToInt(std::sin(a1) * r)};
    d.P2 = TPt{x + TruncToInt(std::cos(a2) * r), y + TruncToInt(std::sin(a2) * r)};
    const double dx = static_cast<double>(d.P1.X) - d.P2.X;
    const double dy = static_cast<double>(d.P1.Y) - d.P2.Y;
    d.Straight = dx * dx + dy * dy < 100 && a1 - a2 < kRenderPi;
    d.Left = TruncToInt(x - r);
    d.Top = TruncToInt(y - r);
    d.Right = TruncToInt(x + r);
    d.Bottom = TruncToInt(y + r);
    return d;
}

TBox FitBitmapBox(TBox b, int width, int height)
{
    const double q = static_cast<double>(width) / height;
    if (q > 1) {
        const int m = (b.Y1 + b.Y2) / 2;
        const int n = TruncToInt((b.Y2 - b.Y1) / q);
        b.Y1 = m - n / 2;
        b.Y2 = m + n / 2;
    } else if (q < 1) {
        const int m = (b.X1 + b.X2) / 2;
        const int n = TruncToInt((b.X2 - b.X1) * q);
        b.X1 = m - n / 2;
        b.X2 = m + n / 2;
    }
    return b;
}

namespace {

std::int32_t ClampInk(long long v)
{
    return static_cast<std::int32_t>(std::clamp<long long>(v, -(1LL << 30), 1LL << 30));
}

long long Area(const TInkRect& r)
{
    // Boxes reach from -2^30 to 2^30: a side may not fit in 32 bits.
    return (static_cast<long long>(r.right) - r.left) * (static_cast<long long>(r.bottom) - r.top);
}

bool EmptyInk(const TInkRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Every box costs a call to clear and another to copy, about as much as this many
// pixels do (measured under Wine at 4K).
constexpr double kPixelsPerBox = 4096;

} // namespace

void AddInk(std::vector<TInkRect>& Out, long long x1, long long y1, long long x2, long long y2, int PenWidth)
{
    const long long m = PenWidth / 2 + 2;
    Out.push_back(TInkRect{ClampInk(std::min(x1, x2) - m), ClampInk(std::min(y1, y2) - m),
        ClampInk(std::max(x1, x2) + m), ClampInk(std::max(y1, y2) + m)});
}

void AddInkLine(std::vector<TInkRect>& Out, int x1, int y1, int x2, int y2, int PenWidth)
{
    // k pieces cover dx dy / k + reach (dx + dy) + k reach^2 pixels: fewest at
    // k = sqrt(dx dy) / reach, with a piece's own cost added to its reach's square.
    const double dx = std::abs(static_cast<double>(x2) - x1), dy = std::abs(static_cast<double>(y2) - y1);
    const double reach = 2.0 * (PenWidth / 2 + 2);
    const double best = std::sqrt(dx * dy / (reach * reach + kPixelsPerBox));
    const int k = best < 1.5 ? 1 : static_cast<int>(std::min(best + 0.5, 16.0));
    // Each piece runs between whole pixels around its ends, so the pieces overlap
    // rather than leave a seam.
    for (int i = 0; i < k; ++i) {
        const double ax = x1 + (static_cast<double>(x2) - x1) * i / k;
        const double ay = y1 + (static_cast<double>(y2) - y1) * i / k;
        const double bx = x1 + (static_cast<double>(x2) - x1) * (i + 1) / k;
        const double by = y1 + (static_cast<double>(y2) - y1) * (i + 1) / k;
        AddInk(Out, static_cast<long long>(std::floor(std::min(ax, bx))),
            static_cast<long long>(std::floor(std::min(ay, by))),
            static_cast<long long>(std::ceil(std::max(ax, bx))),
            static_cast<long long>(std::ceil(std::max(ay, by))), PenWidth);
    }
}

void AddInkPolyline(std::vector<TInkRect>& Out, const TPt* Points, int Count, int PenWidth)
{
    if (Count < 1)
        return;
    if (Count == 1) {
        AddInk(Out, Points[0].X, Points[0].Y, Points[0].X, Points[0].Y, PenWidth);
        return;
    }
    // Segment by segment, each box joined to the one before while that costs few
    // pixels: an outline of hundreds of points gives a handful of boxes, and
    // MergeInk later has few to compare.
    std::vector<TInkRect> pieces;
    TInkRect run;
    double held = 0;
    bool any = false;
    for (int i = 0; i + 1 < Count; ++i) {
        pieces.clear();
        AddInkLine(pieces, Points[i].X, Points[i].Y, Points[i + 1].X, Points[i + 1].Y, PenWidth);
        for (const TInkRect& p : pieces) {
            if (!any) {
                run = p;
                held = static_cast<double>(Area(p));
                any = true;
                continue;
            }
            const TInkRect both{std::min(run.left, p.left), std::min(run.top, p.top),
                std::max(run.right, p.right), std::max(run.bottom, p.bottom)};
            if (Area(both) <= 1.25 * (held + Area(p)) + kPixelsPerBox) {
                run = both;
                held += static_cast<double>(Area(p));
            } else {
                Out.push_back(run);
                run = p;
                held = static_cast<double>(Area(p));
            }
        }
    }
    Out.push_back(run);
}

void ArcSweep(int left, int top, int right, int bottom, TPt Start, TPt End, double& From, double& Sweep)
{
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = std::max(std::abs(right - left) / 2.0, 0.5);
    const double ry = std::max(std::abs(bottom - top) / 2.0, 0.5);
    From = std::atan2((Start.Y - cy) / ry, (Start.X - cx) / rx);
    const double to = std::atan2((End.Y - cy) / ry, (End.X - cx) / rx);
    Sweep = std::fmod(From - to, 2 * kRenderPi);
    if (!(Sweep > 0))
        Sweep += 2 * kRenderPi;
}

void AddInkArc(
    std::vector<TInkRect>& Out, int left, int top, int right, int bottom, TPt Start, TPt End, int PenWidth)
{
    double from, sweep;
    ArcSweep(left, top, right, bottom, Start, End, from, sweep);
    const double cx = (left + right) / 2.0, cy = (top + bottom) / 2.0;
    const double rx = std::abs(right - left) / 2.0, ry = std::abs(bottom - top) / 2.0;
    // Pieces of at most an eighth of a turn; between its ends a piece that passes no
    // quarter turn runs one way in x and in y, so its ends' box holds it.
    // At most 9 ends of eighths and 4 quarter turns inside a whole turn: no allocation
    // on the frame's path.
    const int k = std::clamp(static_cast<int>(std::ceil(sweep / (kRenderPi / 4))), 1, 8);
    std::array<double, 16> cuts;
    std::size_t count = 0;
    for (int i = 0; i <= k; ++i)
        cuts[count++] = from - sweep * i / k;
    for (int q = -8; q <= 8 && count < cuts.size(); ++q) {
        const double a = q * kRenderPi / 2;
        if (a < from && a > from - sweep)
            cuts[count++] = a;
    }
    std::sort(cuts.begin(), cuts.begin() + static_cast<std::ptrdiff_t>(count));
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const double ax = cx + rx * std::cos(cuts[i]), ay = cy + ry * std::sin(cuts[i]);
        const double bx = cx + rx * std::cos(cuts[i + 1]), by = cy + ry * std::sin(cuts[i + 1]);
        // A pixel more for where GDI rounds the curve.
        AddInk(Out, static_cast<long long>(std::floor(std::min(ax, bx))) - 1,
            static_cast<long long>(std::floor(std::min(ay, by))) - 1,
            static_cast<long long>(std::ceil(std::max(ax, bx))) + 1,
            static_cast<long long>(std::ceil(std::max(ay, by))) + 1, PenWidth);
    }
}

void MergeInk(std::vector<TInkRect>& Boxes)
{
    Boxes.erase(std::remove_if(Boxes.begin(), Boxes.end(), EmptyInk), Boxes.end());
    // What each box holds of the boxes it was made of: judged by its own area, a box
    // grown by merges would pass its waste on and swallow a whole figure.
    std::vector<double> holds(Boxes.size());
    for (std::size_t i = 0; i < Boxes.size(); ++i)
        holds[i] = static_cast<double>(Area(Boxes[i]));
    // Passes until one merges nothing; a grown box is tried again against the rest
    // at once, so a pass or two usually does.
    for (bool merged = true; merged;) {
        merged = false;
        for (std::size_t i = 0; i < Boxes.size(); ++i)
            for (std::size_t j = i + 1; j < Boxes.size();) {
                const TInkRect& a = Boxes[i];
                const TInkRect& b = Boxes[j];
                const TInkRect both{std::min(a.left, b.left), std::min(a.top, b.top),
                    std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
                const TInkRect common{std::max(a.left, b.left), std::max(a.top, b.top),
                    std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
                const double held = std::max(
                    {holds[i] + holds[j] - (EmptyInk(common) ? 0 : Area(common)), holds[i], holds[j]});
                if (Area(both) <= 1.25 * held + kPixelsPerBox) {
                    Boxes[i] = both;
                    holds[i] = held;
                    Boxes[j] = Boxes.back();
                    holds[j] = holds.back();
                    Boxes.pop_back();
                    holds.pop_back();
                    merged = true;
                    j = i + 1;
                } else {
                    ++j;
                }
            }
    }
}

} // namespace body
