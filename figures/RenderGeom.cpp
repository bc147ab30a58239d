#include "figures/RenderGeom.h"

#include <algorithm>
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

} // namespace body
