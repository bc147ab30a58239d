#include "figures/SmoothRaster.h"

#include <algorithm>
#include <cmath>

namespace body {

namespace {

constexpr double kPi = 3.14159265358979323846;
// How far a chord may stray from its curve, in pixels.
constexpr double kChordTolerance = 0.2;

double Sane(double v)
{
    if (std::isnan(v))
        return 0;
    return std::clamp(v, -kSmoothCoordLimit, kSmoothCoordLimit);
}

// Chords that trace a turn by Angle at Radius within the tolerance.
int Chords(double Angle, double Radius, int Least)
{
    Angle = std::fabs(Angle);
    if (!(Radius > kChordTolerance))
        return Least;
    const double step = 2 * std::acos(1 - kChordTolerance / Radius);
    const double n = std::ceil(Angle / std::max(step, 1e-6));
    return static_cast<int>(std::clamp(n, static_cast<double>(Least), static_cast<double>(kMaxCurveChords)));
}

unsigned AlphaOf(float s, TFillRule Rule)
{
    float a = std::fabs(s);
    if (Rule == TFillRule::EvenOdd) {
        a = std::fmod(a, 2.0f);
        if (a > 1)
            a = 2 - a;
    } else if (a >= 1) {
        return 255;
    }
    return static_cast<unsigned>(a * 255 + 0.5f);
}

double SignedArea(const TFPt* p, int n)
{
    double a = 0;
    for (int i = 0, j = n - 1; i < n; j = i++)
        a += (p[j].X - p[i].X) * (p[j].Y + p[i].Y);
    return a;
}

} // namespace

void TPixBox::Add(const TPixBox& b)
{
    if (b.Empty())
        return;
    if (Empty()) {
        *this = b;
        return;
    }
    Left = std::min(Left, b.Left);
    Top = std::min(Top, b.Top);
    Right = std::max(Right, b.Right);
    Bottom = std::max(Bottom, b.Bottom);
}

std::uint32_t BlendPixel(std::uint32_t Dst, std::uint32_t Rgb, unsigned Alpha)
{
    if (Alpha >= 255)
        return Rgb & 0xFFFFFF;
    // (s a + d (255 - a)) / 255, rounded, for red and blue at once and then green:
    // x / 255 is (x + (x >> 8) + 128) >> 8 for the sums that occur here.
    const std::uint32_t ia = 255 - Alpha;
    std::uint32_t rb = (Rgb & 0xFF00FF) * Alpha + (Dst & 0xFF00FF) * ia + 0x800080;
    rb = ((rb + ((rb >> 8) & 0xFF00FF)) >> 8) & 0xFF00FF;
    std::uint32_t g = (Rgb & 0xFF00) * Alpha + (Dst & 0xFF00) * ia + 0x8000;
    g = ((g + ((g >> 8) & 0xFF00)) >> 8) & 0xFF00;
    return rb | g;
}

void TRaster::Clear()
{
    FEdges.clear();
    FOpen = false;
}

void TRaster::AddEdge(double x0, double y0, double x1, double y1)
{
    // A level edge changes no row's winding, and one within a billionth of level too
    // little to show (and its slope would not be a number).
    if (std::fabs(y1 - y0) < 1e-9)
        return;
    if (y0 < y1)
        FEdges.push_back({x0, y0, x1, y1, (x1 - x0) / (y1 - y0), 1.0f});
    else
        FEdges.push_back({x1, y1, x0, y0, (x0 - x1) / (y0 - y1), -1.0f});
}

void TRaster::MoveTo(double x, double y)
{
    ClosePath();
    FStartX = FCurX = Sane(x);
    FStartY = FCurY = Sane(y);
    FOpen = true;
}

void TRaster::LineTo(double x, double y)
{
    if (!FOpen) {
        MoveTo(x, y);
        return;
    }
    x = Sane(x), y = Sane(y);
    AddEdge(FCurX, FCurY, x, y);
    FCurX = x, FCurY = y;
}

void TRaster::ClosePath()
{
    if (!FOpen)
        return;
    AddEdge(FCurX, FCurY, FStartX, FStartY);
    FCurX = FStartX, FCurY = FStartY;
    FOpen = false;
}

void TRaster::AddPolygon(const TFPt* Points, int Count, int Positive)
{
    if (Count < 3)
        return;
    const bool reverse = (SignedArea(Points, Count) < 0) != (Positive < 0);
    ClosePath();
    for (int k = 0; k < Count; ++k) {
        const TFPt& p = Points[reverse ? Count - 1 - k : k];
        if (k == 0)
            MoveTo(p.X, p.Y);
        else
            LineTo(p.X, p.Y);
    }
    ClosePath();
}

void TRaster::AddCircle(double cx, double cy, double r, int Positive, bool Outside)
{
    r = std::fabs(Sane(r));
    if (!(r > 0))
        return;
    const int n = Chords(2 * kPi, r, 8);
    if (Outside)
        r /= std::cos(kPi / n);
    FScratch.resize(static_cast<std::size_t>(n));
    const double c = std::cos(2 * kPi / n), s = std::sin(2 * kPi / n);
    double x = r, y = 0;
    for (int k = 0; k < n; ++k) {
        FScratch[static_cast<std::size_t>(k)] = {cx + x, cy + y};
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
    }
    AddPolygon(FScratch.data(), n, Positive);
}

template <class TPut> TPixBox TRaster::Sweep(int Width, int Height, TFillRule Rule, TPut Put)
{
    ClosePath();
    TPixBox box;
    if (Width <= 0 || Height <= 0 || FEdges.empty()) {
        FEdges.clear();
        return box;
    }
    // Edges wholly above or below the buffer change no row in it.
    FEdges.erase(std::remove_if(FEdges.begin(), FEdges.end(),
                     [&](const TEdge& e) { return e.y1 <= 0 || e.y0 >= Height; }),
        FEdges.end());
    if (FEdges.empty())
        return box;
    std::sort(FEdges.begin(), FEdges.end(), [](const TEdge& a, const TEdge& b) { return a.y0 < b.y0; });
    // The accumulator is left zero after every row, so it is cleared only when it grows.
    if (FAcc.size() < static_cast<std::size_t>(Width) + 2)
        FAcc.assign(static_cast<std::size_t>(Width) + 2, 0.0f);
    float* acc = FAcc.data();
    FActive.clear();
    std::size_t next = 0;
    const int firstRow = std::max(0, static_cast<int>(std::floor(FEdges.front().y0)));
    for (int y = firstRow; y < Height; ++y) {
        const double rowTop = y, rowBottom = y + 1.0;
        while (next < FEdges.size() && FEdges[next].y0 < rowBottom)
            FActive.push_back(next++);
        if (FActive.empty()) {
            if (next == FEdges.size())
                break;
            // Jump over rows no edge reaches.
            y = static_cast<int>(std::floor(FEdges[next].y0)) - 1;
            continue;
        }
        int minX = Width + 1, maxX = -1;
        for (std::size_t k = 0; k < FActive.size();) {
            const TEdge& e = FEdges[FActive[k]];
            const double ya = std::max(e.y0, rowTop), yb = std::min(e.y1, rowBottom);
            if (yb > ya) {
                const double lo = std::min(e.x0, e.x1), hi = std::max(e.x0, e.x1);
                double xa = std::clamp(e.x0 + e.dxdy * (ya - e.y0), lo, hi);
                double xb = std::clamp(e.x0 + e.dxdy * (yb - e.y0), lo, hi);
                float dy = static_cast<float>(yb - ya) * e.dir;
                if (xa > xb)
                    std::swap(xa, xb);
                const double len = xb - xa;
                // What lies left of the buffer winds every pixel of the row; what lies
                // right of it none that is drawn.
                if (xb <= 0) {
                    acc[0] += dy;
                    minX = std::min(minX, 0), maxX = std::max(maxX, 0);
                } else if (xa < Width) {
                    if (xa < 0) {
                        const float left = static_cast<float>(dy * (-xa / len));
                        acc[0] += left;
                        dy -= left;
                        xa = 0;
                    }
                    if (xb > Width) {
                        dy = static_cast<float>(dy * ((Width - xa) / (xb - xa)));
                        xb = Width;
                    }
                    const int i0 = static_cast<int>(xa);
                    int i1 = static_cast<int>(xb);
                    if (i1 > i0 && i1 == xb)
                        --i1; // ends on a cell's left side: wholly in the cell before
                    if (i0 == i1 || !(xb > xa)) {
                        const float fx = static_cast<float>((xa + xb) * 0.5 - i0);
                        acc[i0] += dy * (1 - fx);
                        acc[i0 + 1] += dy * fx;
                    } else {
                        const double perX = dy / (xb - xa);
                        for (int i = i0; i <= i1; ++i) {
                            const double p0 = std::max(xa, static_cast<double>(i));
                            const double p1 = std::min(xb, static_cast<double>(i + 1));
                            const float d = static_cast<float>(perX * (p1 - p0));
                            const float fx = static_cast<float>((p0 + p1) * 0.5 - i);
                            acc[i] += d * (1 - fx);
                            acc[i + 1] += d * fx;
                        }
                    }
                    minX = std::min(minX, i0), maxX = std::max(maxX, i1 + 1);
                }
            }
            if (e.y1 <= rowBottom) {
                FActive[k] = FActive.back();
                FActive.pop_back();
            } else {
                ++k;
            }
        }
        if (maxX < 0)
            continue;
        // The running sum gives each pixel its coverage; runs of one coverage go out
        // together.
        float s = 0;
        int runStart = minX;
        unsigned runAlpha = 0;
        int putFrom = Width, putTo = -1;
        const auto put = [&](int x, int n, unsigned a) {
            Put(y, x, n, a);
            putFrom = std::min(putFrom, x);
            putTo = std::max(putTo, x + n);
        };
        const int last = std::min(maxX, Width - 1);
        for (int i = minX; i <= last; ++i) {
            // Between edges the sum, and so the coverage, stays as it is.
            if (acc[i] == 0 && i > minX)
                continue;
            s += acc[i];
            acc[i] = 0;
            const unsigned a = AlphaOf(s, Rule);
            if (a != runAlpha) {
                if (runAlpha && i > runStart)
                    put(runStart, i - runStart, runAlpha);
                runStart = i;
                runAlpha = a;
            }
        }
        for (int i = last + 1; i <= maxX + 1 && i < static_cast<int>(FAcc.size()); ++i)
            acc[i] = 0;
        // A path reaching past the right side keeps its winding to the end of the row.
        int runEnd = last + 1;
        if (runAlpha && last + 1 < Width && AlphaOf(s, Rule) == runAlpha)
            runEnd = Width;
        if (runAlpha && runEnd > runStart)
            put(runStart, runEnd - runStart, runAlpha);
        if (putTo > putFrom)
            box.Add(TPixBox{putFrom, y, putTo, y + 1});
        if (next == FEdges.size() && FActive.empty())
            break;
    }
    FEdges.clear();
    return box;
}

TPixBox TRaster::Fill(const TPixelBuffer& Px, std::uint32_t Rgb, TFillRule Rule)
{
    if (!Px.Bits) {
        Clear();
        return {};
    }
    Rgb &= 0xFFFFFF;
    const int lastRow = Px.Height - 1;
    return Sweep(Px.Width, Px.Height, Rule, [&](int y, int x, int n, unsigned a) {
        std::uint32_t* p = Px.Row(y) + x;
        // Edges move little from row to row, and each row lies far from the last: the
        // pixels below are asked for now, so blending them does not wait on memory.
        if (y < lastRow)
            __builtin_prefetch(p + Px.Stride);
        if (a >= 255) {
            std::fill(p, p + n, Rgb);
            return;
        }
        for (int i = 0; i < n; ++i)
            p[i] = BlendPixel(p[i], Rgb, a);
    });
}

TPixBox TRaster::Coverage(int Width, int Height, std::vector<std::uint8_t>& Out, TFillRule Rule)
{
    Out.assign(
        static_cast<std::size_t>(std::max(Width, 0)) * static_cast<std::size_t>(std::max(Height, 0)), 0);
    return Sweep(Width, Height, Rule, [&](int y, int x, int n, unsigned a) {
        std::fill_n(
            Out.begin() + static_cast<std::ptrdiff_t>(y) * Width + x, n, static_cast<std::uint8_t>(a));
    });
}

namespace {

// Points of a turn about (cx, cy) at radius r from angle a by Turn, both ends included.
// Outside: the chords lie outside the curve (the polygon holds it), so nothing that
// is wholly inside the curve is left partly uncovered.
void AddTurn(
    std::vector<TFPt>& Out, double cx, double cy, double r, double a, double Turn, int n, bool Outside = true)
{
    if (Outside)
        r /= std::cos(std::min(std::fabs(Turn) / (2 * n), 1.0));
    // One step's rotation, applied point after point.
    const double c = std::cos(Turn / n), s = std::sin(Turn / n);
    double x = r * std::cos(a), y = r * std::sin(a);
    for (int k = 0; k <= n; ++k) {
        Out.push_back({cx + x, cy + y});
        const double nx = x * c - y * s;
        y = x * s + y * c;
        x = nx;
    }
}

double HalfWidth(double Width)
{
    return std::max(Sane(Width), 1.0) / 2;
}

} // namespace

TPixBox StrokePolyline(
    TRaster& R, const TPixelBuffer& Px, const TFPt* Points, int Count, double Width, std::uint32_t Rgb)
{
    // Quads along the segments, with round ends and, on the outer side of every bend,
    // a wedge of the pen's circle: every part winds the same way, and no two share an
    // outline where one of them shows, so the nonzero sum is the union's coverage.
    std::vector<TFPt>& pts = R.Points;
    std::vector<TFPt>& poly = R.Poly;
    pts.clear();
    for (int i = 0; i < Count; ++i) {
        const TFPt p{Sane(Points[i].X), Sane(Points[i].Y)};
        if (pts.empty() || std::hypot(p.X - pts.back().X, p.Y - pts.back().Y) > 1e-9)
            pts.push_back(p);
    }
    int n = static_cast<int>(pts.size());
    if (n < 2)
        return {};
    const bool closed = n >= 3 && std::hypot(pts[0].X - pts[n - 1].X, pts[0].Y - pts[n - 1].Y) <= 1e-6;
    if (closed)
        --n;
    const double h = HalfWidth(Width);
    const int segments = closed ? n : n - 1;
    R.Clear();
    auto dir = [&](int i, double& dx, double& dy) {
        const TFPt& a = pts[static_cast<std::size_t>(i % n)];
        const TFPt& b = pts[static_cast<std::size_t>((i + 1) % n)];
        const double len = std::hypot(b.X - a.X, b.Y - a.Y);
        dx = (b.X - a.X) / len, dy = (b.Y - a.Y) / len;
    };
    for (int i = 0; i < segments; ++i) {
        const TFPt& a = pts[static_cast<std::size_t>(i)];
        const TFPt& b = pts[static_cast<std::size_t>((i + 1) % n)];
        double dx, dy;
        dir(i, dx, dy);
        const double nx = -dy * h, ny = dx * h;
        const TFPt quad[4]
            = {{a.X + nx, a.Y + ny}, {b.X + nx, b.Y + ny}, {b.X - nx, b.Y - ny}, {a.X - nx, a.Y - ny}};
        R.AddPolygon(quad, 4);
    }
    // Joins: between segments i - 1 and i, at point i.
    for (int i = closed ? 0 : 1; i < (closed ? n : n - 1); ++i) {
        double ax, ay, bx, by;
        dir(i - 1 + n, ax, ay);
        dir(i, bx, by);
        const double cross = ax * by - ay * bx, dot = ax * bx + ay * by;
        const double turn = std::atan2(cross, dot);
        if (std::fabs(turn) < 1e-9)
            continue;
        // The outer side is the one the path turns away from.
        const double sideA = cross > 0 ? std::atan2(-ax, ay) : std::atan2(ax, -ay);
        const TFPt& c = pts[static_cast<std::size_t>(i)];
        poly.clear();
        poly.push_back(c);
        AddTurn(poly, c.X, c.Y, h, sideA, turn, Chords(turn, h, 1));
        R.AddPolygon(poly.data(), static_cast<int>(poly.size()));
    }
    if (!closed) {
        // Half discs at both ends, bulging away from the line.
        double dx, dy;
        dir(0, dx, dy);
        poly.clear();
        AddTurn(poly, pts[0].X, pts[0].Y, h, std::atan2(dx, -dy), kPi, Chords(kPi, h, 2));
        R.AddPolygon(poly.data(), static_cast<int>(poly.size()));
        dir(n - 2, dx, dy);
        poly.clear();
        const TFPt& e = pts[static_cast<std::size_t>(n - 1)];
        AddTurn(poly, e.X, e.Y, h, std::atan2(-dx, dy), kPi, Chords(kPi, h, 2));
        R.AddPolygon(poly.data(), static_cast<int>(poly.size()));
    }
    return R.Fill(Px, Rgb, TFillRule::NonZero);
}

TPixBox StrokeLine(TRaster& R, const TPixelBuffer& Px, double x0, double y0, double x1, double y1,
    double Width, std::uint32_t Rgb)
{
    // Most limbs: one outline, the two sides and a round end about each end point
    // (the polyline's parts make the same shape).
    x0 = Sane(x0), y0 = Sane(y0), x1 = Sane(x1), y1 = Sane(y1);
    const double len = std::hypot(x1 - x0, y1 - y0);
    if (!(len > 1e-9))
        return {};
    const double h = HalfWidth(Width);
    const double dx = (x1 - x0) / len, dy = (y1 - y0) / len;
    const int n = Chords(kPi, h, 2);
    // The ends' chords lie outside the pen's circle, as AddTurn puts them.
    const double r = h / std::cos(kPi / (2 * n));
    const double c = std::cos(kPi / n), s = std::sin(kPi / n);
    R.Clear();
    // From the start's +normal side along to the end, around the end, back, around the start.
    R.MoveTo(x0 - dy * h, y0 + dx * h);
    double ox = -dy * r, oy = dx * r;
    R.LineTo(x1 + ox, y1 + oy);
    for (int k = 1; k <= n; ++k) {
        // Turning from +normal through +direction to -normal (toward smaller angles).
        const double nx = ox * c + oy * s;
        oy = -ox * s + oy * c;
        ox = nx;
        R.LineTo(x1 + ox, y1 + oy);
    }
    R.LineTo(x0 + ox, y0 + oy);
    for (int k = 1; k <= n; ++k) {
        const double nx = ox * c + oy * s;
        oy = -ox * s + oy * c;
        ox = nx;
        R.LineTo(x0 + ox, y0 + oy);
    }
    R.ClosePath();
    return R.Fill(Px, Rgb, TFillRule::NonZero);
}

TPixBox StrokeCircle(
    TRaster& R, const TPixelBuffer& Px, double cx, double cy, double Radius, double Width, std::uint32_t Rgb)
{
    const double h = HalfWidth(Width);
    const double r = std::fabs(Sane(Radius));
    R.Clear();
    R.AddCircle(Sane(cx), Sane(cy), r + h, 1);
    if (r - h > 0)
        R.AddCircle(Sane(cx), Sane(cy), r - h, -1, false);
    return R.Fill(Px, Rgb, TFillRule::NonZero);
}

TPixBox FillCircle(TRaster& R, const TPixelBuffer& Px, double cx, double cy, double Radius, std::uint32_t Rgb)
{
    R.Clear();
    R.AddCircle(Sane(cx), Sane(cy), Radius, 1);
    return R.Fill(Px, Rgb, TFillRule::NonZero);
}

TPixBox StrokeArc(TRaster& R, const TPixelBuffer& Px, double cx, double cy, double Radius, double From,
    double Sweep, double Width, std::uint32_t Rgb)
{
    cx = Sane(cx), cy = Sane(cy), Radius = Sane(Radius), From = Sane(From), Sweep = Sane(Sweep);
    if (Radius < 0) {
        Radius = -Radius;
        From += kPi;
    }
    if (!(Sweep > 0))
        return {};
    if (Sweep >= 2 * kPi - 1e-12)
        return StrokeCircle(R, Px, cx, cy, Radius, Width, Rgb);
    const double h = HalfWidth(Width);
    const int n = Chords(Sweep, Radius + h, 2);
    if (Radius <= h) {
        // The pen reaches over the centre: the arc's chords as a polyline, whose
        // parts make the union, with the pen wider by the chords' reach from the arc.
        std::vector<TFPt>& chord = R.Chord;
        chord.clear();
        AddTurn(chord, cx, cy, Radius, From, -Sweep, n, false);
        return StrokePolyline(
            R, Px, chord.data(), static_cast<int>(chord.size()), 2 * (h + kChordTolerance), Rgb);
    }
    // One outline: the outer edge, the round end, the inner edge back, the round start.
    std::vector<TFPt>& band = R.Poly;
    band.clear();
    const double to = From - Sweep;
    const int capN = Chords(kPi, h, 2);
    AddTurn(band, cx, cy, Radius + h, From, -Sweep, n);
    AddTurn(band, cx + Radius * std::cos(to), cy + Radius * std::sin(to), h, to, -kPi, capN);
    AddTurn(band, cx, cy, Radius - h, to, Sweep, n, false);
    AddTurn(band, cx + Radius * std::cos(From), cy + Radius * std::sin(From), h, From + kPi, -kPi, capN);
    R.Clear();
    R.AddPolygon(band.data(), static_cast<int>(band.size()));
    return R.Fill(Px, Rgb, TFillRule::NonZero);
}

TPixBox FillPolygon(
    TRaster& R, const TPixelBuffer& Px, const TFPt* Points, int Count, TFillRule Rule, std::uint32_t Rgb)
{
    R.Clear();
    for (int i = 0; i < Count; ++i) {
        if (i == 0)
            R.MoveTo(Points[i].X, Points[i].Y);
        else
            R.LineTo(Points[i].X, Points[i].Y);
    }
    return R.Fill(Px, Rgb, Rule);
}

TPixBox FillPixelRect(const TPixelBuffer& Px, int Left, int Top, int Right, int Bottom, std::uint32_t Rgb)
{
    if (!Px.Bits)
        return {};
    const int l = std::max(Left, 0), t = std::max(Top, 0);
    const int r = std::min(Right, Px.Width), b = std::min(Bottom, Px.Height);
    if (r <= l || b <= t)
        return {};
    for (int y = t; y < b; ++y)
        std::fill(Px.Row(y) + l, Px.Row(y) + r, Rgb & 0xFFFFFF);
    return {l, t, r, b};
}

namespace {

// The picture's premultiplied pixel, transparent outside it.
inline std::uint32_t Texel(const TImageView& I, int x, int y)
{
    if (x < 0 || y < 0 || x >= I.Width || y >= I.Height)
        return 0;
    return I.Pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(I.Width)
        + static_cast<std::size_t>(x)];
}

// Bilinear sample at (u, v) in pixel units (pixel centres at whole numbers, the edge
// pixels stretched outward), as four premultiplied channels scaled by 256.
inline void Sample(const TImageView& I, double u, double v, unsigned (&Sum)[4])
{
    u = std::clamp(u, 0.0, I.Width - 1.0);
    v = std::clamp(v, 0.0, I.Height - 1.0);
    const double fu = std::floor(u), fv = std::floor(v);
    const int x = static_cast<int>(fu), y = static_cast<int>(fv);
    const unsigned wx = static_cast<unsigned>((u - fu) * 256), wy = static_cast<unsigned>((v - fv) * 256);
    const std::uint32_t t[4] = {Texel(I, x, y), Texel(I, std::min(x + 1, I.Width - 1), y),
        Texel(I, x, std::min(y + 1, I.Height - 1)),
        Texel(I, std::min(x + 1, I.Width - 1), std::min(y + 1, I.Height - 1))};
    const unsigned w[4] = {(256 - wx) * (256 - wy), wx * (256 - wy), (256 - wx) * wy, wx * wy};
    for (int c = 0; c < 4; ++c) {
        unsigned acc = 0;
        for (int k = 0; k < 4; ++k)
            acc += ((t[k] >> (8 * c)) & 0xFF) * w[k];
        Sum[c] += acc >> 8;
    }
}

} // namespace

TPixBox DrawImage(const TPixelBuffer& Px, const TImageView& Image, double cx, double cy, double BoxW,
    double BoxH, double Angle)
{
    if (!Px.Bits || !Image.Pixels || Image.Width <= 0 || Image.Height <= 0)
        return {};
    cx = Sane(cx), cy = Sane(cy), BoxW = std::fabs(Sane(BoxW)), BoxH = std::fabs(Sane(BoxH));
    Angle = std::isfinite(Angle) ? Angle : 0;
    if (!(BoxW >= 1e-3) || !(BoxH >= 1e-3))
        return {};
    const double c = std::cos(Angle), s = std::sin(Angle);
    // The turned box's bounds, a pixel wider for the blended edge.
    const double ex = (std::fabs(c) * BoxW + std::fabs(s) * BoxH) / 2 + 1;
    const double ey = (std::fabs(s) * BoxW + std::fabs(c) * BoxH) / 2 + 1;
    const int x0 = static_cast<int>(std::max(std::floor(cx - ex), 0.0));
    const int y0 = static_cast<int>(std::max(std::floor(cy - ey), 0.0));
    const int x1 = static_cast<int>(std::min(std::ceil(cx + ex), static_cast<double>(Px.Width)));
    const int y1 = static_cast<int>(std::min(std::ceil(cy + ey), static_cast<double>(Px.Height)));
    if (x1 <= x0 || y1 <= y0)
        return {};
    // Source pixels per screen pixel: where the picture shrinks, several samples.
    const double su = Image.Width / BoxW, sv = Image.Height / BoxH;
    const int k = static_cast<int>(std::clamp(std::ceil(std::max(su, sv)), 1.0, 4.0));
    const unsigned samples = static_cast<unsigned>(k * k);
    for (int y = y0; y < y1; ++y) {
        std::uint32_t* row = Px.Row(y);
        for (int x = x0; x < x1; ++x) {
            // The box's edges are blended by the part of the pixel inside them (about its
            // centre), sharp at any scale; the picture inside is sampled.
            const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            const double inX = BoxW / 2 - std::fabs(dx * c + dy * s);
            const double inY = BoxH / 2 - std::fabs(-dx * s + dy * c);
            const double edge = std::clamp(inX + 0.5, 0.0, 1.0) * std::clamp(inY + 0.5, 0.0, 1.0);
            if (edge <= 0)
                continue;
            unsigned sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < k; ++j)
                for (int i = 0; i < k; ++i) {
                    const double sx = x + (i + 0.5) / k - cx, sy = y + (j + 0.5) / k - cy;
                    // Into the box's own axes, then into picture pixels.
                    const double lx = sx * c + sy * s, ly = -sx * s + sy * c;
                    Sample(Image, (lx / BoxW + 0.5) * Image.Width - 0.5,
                        (ly / BoxH + 0.5) * Image.Height - 0.5, sum);
                }
            const unsigned scale = static_cast<unsigned>(edge * 256 + 0.5);
            unsigned ch[4];
            for (int q = 0; q < 4; ++q)
                ch[q] = std::min(255u, ((sum[q] / samples + 128) >> 8) * scale >> 8);
            const unsigned a = ch[3];
            if (a == 0)
                continue;
            const std::uint32_t d = row[x];
            std::uint32_t out = 0;
            for (int q = 0; q < 3; ++q) {
                const unsigned dst = (d >> (8 * q)) & 0xFF;
                out |= std::min(255u, ch[q] + (dst * (255 - a) + 127) / 255) << (8 * q);
            }
            row[x] = out;
        }
    }
    return {x0, y0, x1, y1};
}

} // namespace body
