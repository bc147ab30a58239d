// The smooth drawing against the shapes it stands for: every pixel covered at least
// half lies within a pixel of the shape, every pixel wholly inside is covered whole,
// straight edges cover each pixel by its exact area (within 1/255), and nothing is
// written outside the buffer, whatever the coordinates.
#include "figures/SmoothBody.h"
#include "figures/SmoothRaster.h"
#include "figures/Pose.h"
#include "figures/StickReader.h"

#include <doctest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace body;

namespace {

constexpr double kPi = 3.14159265358979323846;

// A buffer with guard pixels all round, which must stay untouched.
class TGuarded {
public:
    // Wide enough that a stroke running some way past an edge lands in memory the test owns, where
    // it can be detected.
    static constexpr int kGuard = 64;
    static constexpr std::uint32_t kFence = 0xA5A5A5A5u;
    // The whole store starts as fence and only the inner w by h pixels are then set to fill, so
    // what remains of the fence is exactly the border.
    TGuarded(int w, int h, std::uint32_t fill = 0)
        : W(w), H(h), FStore((w + 2 * kGuard) * (h + 2 * kGuard), kFence)
    {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                At(x, y) = fill;
    }
    // Hands out the inner picture only: the pointer skips the guard rows and columns, and the
    // stride is the full row. For a width of 120 the stride is 248 and the first pixel sits at 64
    // * 248 + 64 = 15936. The view points into FStore and must not outlive this object.
    TPixelBuffer Px()
    {
        return {&FStore[static_cast<std::size_t>(kGuard * (W + 2 * kGuard) + kGuard)], W, H, W + 2 * kGuard};
    }
    // Inner coordinates, with no range check; the guard is added here so that callers count from
    // 0.
    std::uint32_t& At(int x, int y)
    {
        return FStore[static_cast<std::size_t>((y + kGuard) * (W + 2 * kGuard) + x + kGuard)];
    }
    // Scans the full store and compares the border with the fence value. Drawing in the fence
    // colour itself would go unnoticed, so the tests draw in others.
    bool GuardsIntact() const
    {
        for (int y = 0; y < H + 2 * kGuard; ++y)
            for (int x = 0; x < W + 2 * kGuard; ++x) {
                const bool inside = x >= kGuard && x < W + kGuard && y >= kGuard && y < H + kGuard;
                if (!inside && FStore[static_cast<std::size_t>(y * (W + 2 * kGuard) + x)] != kFence)
                    return false;
            }
        return true;
    }
    // Coverage of a white drawing on black, from the green channel.
    double Cover(int x, int y) { return ((At(x, y) >> 8) & 0xFF) / 255.0; }
    const int W, H;

private:
    std::vector<std::uint32_t> FStore;
};

// Projects the point on the line, then clamps the position t to the segment, which gives the round
// ends. From (5,3) to the segment (0,0)-(4,0), t is 5/4, clamped to 1, and the distance is that to
// (4,0), about 3.16. A segment of zero length keeps t at 0 and is treated as a point.
double DistToSegment(double px, double py, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax, dy = by - ay, l2 = dx * dx + dy * dy;
    double t = l2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / l2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - ax - t * dx, py - ay - t * dy);
}

// Checks a white drawing on black against a shape given by the distance of a point from
// its outline's middle line and the pen's half width: covered-at-least-half pixels lie
// within a pixel of it, pixels wholly inside are covered whole. Returns the pixels
// covered at least half, so a caller sees that something was drawn.
int CheckAgainst(TGuarded& g, double half, const std::function<double(double, double)>& dist)
{
    // Faulty pixels are counted and checked once per drawing, so that a bad drawing gives one
    // failure and not thousands.
    int covered = 0, stray = 0, holes = 0;
    for (int y = 0; y < g.H; ++y)
        for (int x = 0; x < g.W; ++x) {
            // Distances are taken from the pixel's centre. Its corners lie up to sqrt(0.5), about
            // 0.707, further out, so with a half width of 3 only pixels with d up to about 2.29
            // must be covered whole.
            const double d = dist(x + 0.5, y + 0.5);
            const double c = g.Cover(x, y);
            if (c >= 0.5) {
                ++covered;
                // One pixel of slack past the pen's edge; lighter coverage than a half is not
                // judged here.
                if (d > half + 1)
                    ++stray;
            }
            // Wholly inside: the pixel's farthest corner is within the pen.
            if (d + std::sqrt(0.5) <= half && c < 1)
                ++holes;
        }
    CHECK(stray == 0);
    CHECK(holes == 0);
    CHECK(g.GuardsIntact());
    return covered;
}

// Exact area of a convex polygon inside the unit pixel at (x, y) (Sutherland-Hodgman).
double AreaInPixel(const std::vector<TFPt>& poly, int x, int y)
{
    // cur is the polygon as clipped so far, next collects the result of the current side.
    std::vector<TFPt> cur = poly, next;
    const double bounds[4] = {static_cast<double>(x), static_cast<double>(x + 1), static_cast<double>(y),
        static_cast<double>(y + 1)};
    // Cuts the polygon by one side of the pixel after another: left, right, top, bottom. Each pass
    // works on what the one before left over, and this is only right for convex input.
    for (int side = 0; side < 4; ++side) {
        next.clear();
        auto inside = [&](const TFPt& p) {
            switch (side) {
                case 0:
                    return p.X >= bounds[0];
                case 1:
                    return p.X <= bounds[1];
                case 2:
                    return p.Y >= bounds[2];
                default:
                    return p.Y <= bounds[3];
            }
        };
        // Called only when one end is inside and the other is not, so the two differ in the
        // coordinate tested and the division never meets zero. From (0,0) to (4,2) with the bound
        // x = 1, t is 0.25 and the cut is (1, 0.5).
        auto cut = [&](const TFPt& a, const TFPt& b) {
            const double v = bounds[side];
            const double t = side < 2 ? (v - a.X) / (b.X - a.X) : (v - a.Y) / (b.Y - a.Y);
            return TFPt{a.X + t * (b.X - a.X), a.Y + t * (b.Y - a.Y)};
        };
        // Walks the edges in order, the last one back to the first point. An edge leaving the half
        // plane adds its start and the crossing, an entering one just the crossing, so the output
        // keeps its winding.
        for (std::size_t i = 0; i < cur.size(); ++i) {
            const TFPt& a = cur[i];
            const TFPt& b = cur[(i + 1) % cur.size()];
            if (inside(a)) {
                next.push_back(a);
                if (!inside(b))
                    next.push_back(cut(a, b));
            } else if (inside(b)) {
                next.push_back(cut(a, b));
            }
        }
        // The swap keeps both vectors' storage for the next side; next is cleared at the top of
        // the loop.
        cur.swap(next);
        // Nothing left after a side means that the polygon misses this pixel.
        if (cur.empty())
            return 0;
    }
    // Shoelace sum: twice the signed area. The sign depends on the winding, so the absolute value
    // is taken and halved.
    double a = 0;
    for (std::size_t i = 0; i < cur.size(); ++i) {
        const TFPt& p = cur[i];
        const TFPt& q = cur[(i + 1) % cur.size()];
        a += p.X * q.Y - q.X * p.Y;
    }
    return std::fabs(a) / 2;
}

} // namespace

TEST_CASE("straight edges cover each pixel by its exact area, within 1/255")
{
    // Each polygon must be convex, because AreaInPixel, which supplies the expected values, relies
    // on it.
    struct TRow {
        const char* name;
        std::vector<TFPt> poly;
    };
    const TRow rows[] = {
        {"axis-aligned square on fractions", {{3.25, 4.5}, {20.75, 4.5}, {20.75, 17.1}, {3.25, 17.1}}},
        {"thin sliver", {{2, 10.2}, {40, 10.9}, {40, 11.3}, {2, 10.4}}},
        {"triangle, shallow and steep edges", {{1.1, 1.3}, {45.7, 9.9}, {12.4, 38.6}}},
        {"quad turned by 30 degrees", {{20, 2}, {37.3, 12}, {27.3, 29.3}, {10, 19.3}}},
        {"triangle narrower than a pixel", {{10.3, 2}, {10.9, 40}, {10.1, 40}}},
        {"reaching past every side", {{-15, -7}, {70, 3}, {55, 66}, {-8, 52}}},
    };
    // One raster and one coverage vector serve every row, so this also shows that they can be
    // reused.
    TRaster r;
    std::vector<std::uint8_t> cov;
    for (const TRow& row : rows) {
        CAPTURE(std::string(row.name));
        for (int turn = 0; turn < 2; ++turn) {
            // Both windings give the same coverage.
            std::vector<TFPt> p = row.poly;
            if (turn)
                std::reverse(p.begin(), p.end());
            // The raster still belongs to the previous polygon's run; without emptying it, old
            // edges could add to the new coverage.
            r.Clear();
            r.AddPolygon(p.data(), static_cast<int>(p.size()));
            r.Coverage(48, 48, cov, TFillRule::NonZero);
            // The largest error over the 48 by 48 pixels. The reference uses row.poly in its given
            // order for both windings, which is fine because AreaInPixel drops the sign.
            double worst = 0;
            for (int y = 0; y < 48; ++y)
                for (int x = 0; x < 48; ++x)
                    worst = std::max(worst, std::fabs(cov[y * 48 + x] / 255.0 - AreaInPixel(row.poly, x, y)));
            // Coverage comes in steps of 1/255, so one step of error is allowed; the small extra
            // absorbs floating-point rounding.
            CHECK(worst <= 1.0 / 255 + 1e-6);
        }
    }
}

TEST_CASE("lines of widths 1 to 40 at many angles, round ends")
{
    // 0.2 is thinner than a pixel and is expected to come out as a line of width 1.
    const double widths[] = {0.2, 1, 1.5, 2, 3.7, 6, 11, 20, 40};
    const int angles = 24;
    for (const double w : widths)
        for (int k = 0; k < angles; ++k) {
            CAPTURE(w);
            CAPTURE(k);
            // Steps of 15 degrees, with 0.013 radians added so that no line runs exactly along an
            // axis.
            const double a = 2 * kPi * k / angles + 0.013;
            // The centre lies off the pixel grid and the length goes from 35 to 39 with k, so the
            // ends fall on varying fractions of a pixel.
            const double cx = 60.3, cy = 59.6, len = 35 + k % 5;
            const double x0 = cx - std::cos(a) * len / 2, y0 = cy - std::sin(a) * len / 2;
            const double x1 = cx + std::cos(a) * len / 2, y1 = cy + std::sin(a) * len / 2;
            TGuarded g(120, 120);
            TRaster r;
            const TPixBox box = StrokeLine(r, g.Px(), x0, y0, x1, y1, w, 0xFFFFFF);
            // Widths below 1 are drawn as 1, so the expected shape must use the same floor.
            const double half = std::max(w, 1.0) / 2;
            const int covered = CheckAgainst(
                g, half, [&](double px, double py) { return DistToSegment(px, py, x0, y0, x1, y1); });
            // Guards against a line that is missing or has gaps, which the stray test alone would
            // pass. For length 35 and width 1 at least 28 pixels must be half covered; the area of
            // the round ends is not counted in.
            CHECK(covered >= static_cast<int>(len * std::max(w, 1.0) * 0.8));
            // The box it reports holds every pixel it touched.
            for (int y = 0; y < g.H; ++y)
                for (int x = 0; x < g.W; ++x)
                    if (g.At(x, y))
                        CHECK((x >= box.Left && x < box.Right && y >= box.Top && y < box.Bottom));
        }
}

TEST_CASE("a polyline is joined round at every bend, a closed one all round")
{
    const std::vector<TFPt> zigzag = {{10, 80}, {40, 20}, {70, 85}, {100, 15}, {105, 100}};
    // Closed by repeating the first point at the end, so the start has to look like any other
    // bend.
    const std::vector<TFPt> closed = {{20, 20}, {100, 30}, {60, 100}, {20, 20}};
    for (const auto* pts : {&zigzag, &closed})
        for (const double w : {1.0, 4.0, 17.0}) {
            CAPTURE(w);
            TGuarded g(120, 120);
            TRaster r;
            // All the widths here are at least 1, so half the width can be used below without the
            // floor of the line test.
            StrokePolyline(r, g.Px(), pts->data(), static_cast<int>(pts->size()), w, 0xFFFFFF);
            // A polyline drawn with a round pen covers the points within half a width of any of
            // its segments, so the nearest segment decides. That also makes the bends round.
            CHECK(CheckAgainst(g, w / 2, [&](double px, double py) {
                double d = 1e9;
                for (std::size_t i = 0; i + 1 < pts->size(); ++i)
                    d = std::min(
                        d, DistToSegment(px, py, (*pts)[i].X, (*pts)[i].Y, (*pts)[i + 1].X, (*pts)[i + 1].Y));
                return d;
            }) > 100);
        }
}

TEST_CASE("arcs across the axes, thin and thick, and whole rings")
{
    // Angles are in radians. A sweep of 2 * kPi is a whole ring, and 6.2 leaves a gap that a wide
    // pen closes.
    struct TRow {
        double from, sweep, radius;
    };
    // Turning toward smaller angles from From: spans crossing 0, a quarter, a half, and
    // more than half a turn.
    const TRow rows[] = {{0.3, 0.6, 40}, {1.8, 0.5, 30}, {3.3, 1.0, 45}, {5.0, 2.5, 35}, {0.1, 4.6, 25},
        {2.0, 6.2, 38}, {1.0, 2 * kPi, 30}, {0.5, 1.5, 4}, {4.0, 3.0, 2}};
    // Some pens are far wider than the arc they follow: width 40 on radius 2 covers the centre
    // too, and the distance used below still holds there.
    const double widths[] = {1, 3, 8, 20, 40};
    for (const TRow& row : rows)
        for (const double w : widths) {
            CAPTURE(row.from);
            CAPTURE(row.sweep);
            CAPTURE(row.radius);
            CAPTURE(w);
            const double cx = 64.4, cy = 63.7;
            TGuarded g(128, 128);
            TRaster r;
            StrokeArc(r, g.Px(), cx, cy, row.radius, row.from, row.sweep, w, 0xFFFFFF);
            // The expected shape: inside the span the distance to the circle, outside it the
            // distance to the nearer end point, which gives round caps.
            const auto dist = [&](double px, double py) {
                const double d = std::hypot(px - cx, py - cy);
                // Within the span (measured from From toward smaller angles)?
                double back = std::fmod(row.from - std::atan2(py - cy, px - cx), 2 * kPi);
                // fmod keeps the sign of its first argument, so a negative result is moved up by a
                // whole turn. With from 0.3 and sweep 0.6, a point at angle -0.2 gives 0.5 and is
                // in the span; one at 1.0 gives -0.7, which becomes about 5.58 and is out.
                if (back < 0)
                    back += 2 * kPi;
                if (back <= row.sweep)
                    return std::fabs(d - row.radius);
                // The arc ends at from minus sweep, since it turns toward smaller angles.
                const double e = row.from - row.sweep;
                return std::min(std::hypot(px - cx - row.radius * std::cos(row.from),
                                    py - cy - row.radius * std::sin(row.from)),
                    std::hypot(px - cx - row.radius * std::cos(e), py - cy - row.radius * std::sin(e)));
            };
            CHECK(CheckAgainst(g, std::max(w, 1.0) / 2, dist) > 0);
        }
}

TEST_CASE("discs and rings")
{
    // Width 0 selects the filled disc. At radius 0.4 no pixel lies wholly inside a disc, so there
    // only stray pixels can fail.
    for (const double radius : {0.4, 3.0, 20.5, 55.0})
        for (const double w : {0.0, 1.0, 5.0, 30.0}) {
            CAPTURE(radius);
            CAPTURE(w);
            const double cx = 60.5, cy = 60.25;
            TGuarded g(120, 120);
            TRaster r;
            if (w == 0) {
                FillCircle(r, g.Px(), cx, cy, radius, 0xFFFFFF);
                // A disc is treated as a single dot of a pen whose half width is the radius, hence
                // the plain distance to the centre.
                CheckAgainst(g, radius, [&](double px, double py) { return std::hypot(px - cx, py - cy); });
            } else {
                StrokeCircle(r, g.Px(), cx, cy, radius, w, 0xFFFFFF);
                CheckAgainst(g, w / 2,
                    [&](double px, double py) { return std::fabs(std::hypot(px - cx, py - cy) - radius); });
            }
        }
}

TEST_CASE("fill rules: a five-pointed star winds its middle twice")
{
    std::vector<TFPt> star;
    for (int k = 0; k < 5; ++k) {
        // Starts at the top, at (50, 5), and steps by 144 degrees, which joins every second
        // corner. The edges cross each other and go twice round the centre.
        const double a = -kPi / 2 + k * 4 * kPi / 5;
        star.push_back({50 + 45 * std::cos(a), 50 + 45 * std::sin(a)});
    }
    struct TRow {
        TFillRule rule;
        bool middleFilled;
    };
    for (const TRow row : {TRow{TFillRule::NonZero, true}, TRow{TFillRule::EvenOdd, false}}) {
        TGuarded g(100, 100);
        TRaster r;
        FillPolygon(r, g.Px(), star.data(), 5, row.rule, 0xFFFFFF);
        // The centre has winding number 2: not zero, so NonZero fills it, but even, so EvenOdd
        // leaves it out. Equality is exact because the pixel lies well away from any edge.
        CHECK((g.Cover(50, 50) == 1) == row.middleFilled);
        CHECK(g.Cover(50, 50) == (row.middleFilled ? 1 : 0));
        // A point's tip is filled either way.
        CHECK(g.Cover(50, 10) == 1);
        CHECK(g.GuardsIntact());
    }
}

TEST_CASE("pictures scaled and turned: opaque inside the turned box, nothing beyond a pixel of it")
{
    // 8 x 4, red left half, blue right half, one transparent pixel.
    std::vector<std::uint32_t> pic(32);
    // The pixels carry their opacity in the top byte, 0xFF here for fully opaque.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            pic[y * 8 + x] = x < 4 ? 0xFFFF0000u : 0xFF0000FFu;
    // The top left pixel becomes fully transparent, so black background shows through at that
    // corner, and the hole test has to leave it out.
    pic[0] = 0;
    const TImageView image{pic.data(), 8, 4};
    // The scales run from shrinking to half size, a box of 4 by 2 pixels, up to 88 by 44.
    for (const double angle : {0.0, 0.3, kPi / 2, 2.2, -0.9, 4.0})
        for (const double scale : {0.5, 3.0, 11.0}) {
            CAPTURE(angle);
            CAPTURE(scale);
            const double cx = 70.3, cy = 69.8, bw = 8 * scale, bh = 4 * scale;
            TGuarded g(140, 140);
            DrawImage(g.Px(), image, cx, cy, bw, bh, angle);
            int stray = 0, holes = 0, drawn = 0;
            for (int y = 0; y < g.H; ++y)
                for (int x = 0; x < g.W; ++x) {
                    // The pixel's centre is turned back by the angle into the picture's own axes,
                    // where the box is upright. At a quarter turn the point 10 below the centre
                    // gives lx = 10 and ly = 0: the picture's x axis then points down.
                    const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
                    const double lx = dx * std::cos(angle) + dy * std::sin(angle);
                    const double ly = -dx * std::sin(angle) + dy * std::cos(angle);
                    // How far outside the box (negative inside).
                    const double out = std::max(std::fabs(lx) - bw / 2, std::fabs(ly) - bh / 2);
                    const std::uint32_t p = g.At(x, y);
                    // Red and blue blend where the halves meet: their sum is the opacity.
                    const unsigned strength = (p >> 16 & 0xFF) + (p & 0xFF);
                    // 128 of 255 is about half opaque, the same threshold that decides what counts
                    // as stray.
                    drawn += strength >= 128;
                    if (strength >= 128 && out > 1)
                        ++stray;
                    // Well inside and away from the transparent corner pixel: opaque.
                    const bool nearCorner = lx < -bw / 2 + 2 * scale + 1.5 && ly < -bh / 2 + 2 * scale + 1.5;
                    // The 1.5 pixel margin keeps blended edge pixels out of the test, and 250
                    // leaves room for rounding. At scale 0.5 the box is only 1 pixel deep from its
                    // middle, so out never gets below -1 and this test applies to the larger
                    // scales.
                    if (out < -1.5 && !nearCorner && strength < 250)
                        ++holes;
                }
            CHECK(stray == 0);
            CHECK(holes == 0);
            CHECK(drawn > 0);
            CHECK(g.GuardsIntact());
        }
}

TEST_CASE("tiny, degenerate and far-off shapes: nothing stray, nothing outside, bounded work")
{
    const double inf = std::numeric_limits<double>::infinity(),
                 nan = std::numeric_limits<double>::quiet_NaN();
    // The ends and width are handed to StrokeLine unchanged; drawsSomething says whether the box
    // it returns should hold any pixels.
    struct TRow {
        const char* name;
        double x0, y0, x1, y1, w;
        bool drawsSomething;
    };
    // A line of zero length leaves no dot, and one wholly off to the left leaves nothing. Infinite
    // and not-a-number ends are expected to give a box that is not empty, with the guards still
    // intact.
    const TRow rows[] = {
        {"zero length", 20, 20, 20, 20, 5, false},
        {"hair-thin is one pixel wide", 5, 20.5, 35, 20.5, 0.01, true},
        {"far off to the left", -1e9, 10, -1e8, 30, 4, false},
        {"crossing from far off", -1e12, 20.5, 1e12, 20.5, 3, true},
        {"infinite end", 10, 10, inf, 10, 2, true},
        {"not a number", nan, 10, 30, nan, 2, true},
        {"width beyond any screen", 10, 10, 20, 20, 1e15, true},
    };
    for (const TRow& row : rows) {
        CAPTURE(std::string(row.name));
        TGuarded g(40, 40);
        TRaster r;
        const TPixBox box = StrokeLine(r, g.Px(), row.x0, row.y0, row.x1, row.y1, row.w, 0xFFFFFF);
        CHECK(box.Empty() == !row.drawsSomething);
        CHECK(g.GuardsIntact());
        CHECK(r.EdgeCount() == 0); // a fill leaves no edges behind
    }
    // A circle far larger than any screen through the buffer: traced with bounded chords.
    TGuarded g(40, 40);
    TRaster r;
    // The centre lies a million pixels to the left and the radius is half a pixel more than a
    // million, so the right edge passes x = 20.5 and is almost straight. Pixel 5 is then inside
    // and pixel 35 outside.
    r.AddCircle(20 - 1e6, 20, 1e6 + 0.5, 1);
    // Chords fitted to the radius alone would be very many here; the cap bounds the work whatever
    // the size.
    CHECK(r.EdgeCount() <= static_cast<std::size_t>(kMaxCurveChords));
    r.Fill(g.Px(), 0xFFFFFF);
    CHECK(g.Cover(5, 20) == 1);
    CHECK(g.Cover(35, 20) == 0);
    CHECK(g.GuardsIntact());
    // A bottom-up buffer (negative stride) is written row by row from its last row.
    std::vector<std::uint32_t> store(10 * 10, 0);
    // Points at the start of the last of ten rows and steps back by 10, so row 0 is store[90] and
    // row 9 is store[0].
    const TPixelBuffer up{store.data() + 90, 10, 10, -10};
    // Fills row 0 alone. A writer that ignored the sign of the stride would run off the end of the
    // store from here.
    FillPixelRect(up, 0, 0, 10, 1, 0x123456);
    CHECK(store[90] == 0x123456);
    CHECK(store[0] == 0);
}

namespace {

// Every drawn pixel of the image lies in one of the ink boxes; the count of drawn ones.
int DrawnInsideInks(TGuarded& G, const std::vector<TInkRect>& Inks)
{
    // Drawn means not zero, so the buffer has to start black and anything drawn in pure black is
    // not counted.
    int drawn = 0;
    for (int y = 0; y < G.H; ++y)
        for (int x = 0; x < G.W; ++x) {
            if (!G.At(x, y))
                continue;
            ++drawn;
            // Boxes are half open: right and bottom are the first column and row outside. They may
            // overlap, as one that holds the pixel is enough.
            CHECK(std::any_of(Inks.begin(), Inks.end(),
                [&](const TInkRect& b) { return x >= b.left && x < b.right && y >= b.top && y < b.bottom; }));
        }
    return drawn;
}

} // namespace

TEST_CASE("a figure drawn smooth: within its ink boxes, the plain drawing's pixels within a pixel")
{
    // Limbs 1, 3 and 4 hang on limb 0 and the circle on limb 1, so every visible kind but the
    // spring is drawn. The shape adds a filled outline that follows limb 3's arc.
    const char* text
        = "nlimbs=5\nroot=0\nversion=3.63\n"
          "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,1) col(0,0,0)\n"
          "limb(1)= line root(0) angabs(0.7,2.5) length(4) freq(0,0) col(255,255,0) thickness(6)\n"
          "limb(2)= circle root(1) angabs(0,0) length(2) freq(1,0) col(255,60,60) thickness(3)\n"
          "limb(3)= arc root(0) angabs(2.0,2.5) length(3.5) freq(0,2) col(60,255,60) thickness(9)\n"
          "limb(4)= line root(0) angabs(3.5,0.5) length(4.5) freq(1,3) col(200,200,255) thickness(2)\n"
          "shape(limbs)\n"
          "shape= points(3,arcroots(3),4) brush(90,40,160) line(255,255,255) thickness(4)\n";
    TBody fig;
    char err[kErrLen];
    REQUIRE(ReadStickText(fig, text, err));
    TBandLevels levels{};
    // Both sources get the same six rising levels, from 0.1 to 0.75, so that limbs on different
    // bands take up different positions.
    for (int k = 0; k < 6; ++k)
        levels[0][k] = levels[1][k] = 0.1 + 0.13 * k;
    // The order matters: the text gives the limbs, the levels give them their driving values, and
    // the pose is computed from those before anything can be drawn.
    SetDrivingValues(fig, levels);
    ComputePose(fig);
    // Moves the figure right by fractions of a pixel while the whole-pixel rectangle stays put, so
    // the boxes have to follow edges that fall between pixels.
    for (const double shift : {0.0, 0.37, 0.74}) {
        CAPTURE(shift);
        TGuarded g(200, 160);
        TRaster r;
        std::vector<TInkRect> inks;
        const TFRect place{40 + shift, 20, 160 + shift, 140};
        DrawBodySmooth(g.Px(), TInkRect{40, 20, 160, 140}, place, fig, r, &inks, false);
        // The lower bound keeps the box test from passing on an empty picture.
        CHECK(DrawnInsideInks(g, inks) > 500);
        CHECK(g.GuardsIntact());
    }
}

TEST_CASE("a limb posed at an angle beyond any number: whatever is drawn is inked, nothing converts")
{
    // An angle of -1e3081 reads as minus infinity: the limb's end and the circle rooted
    // there are not numbers, while the line before them is.
    const char* text
        = "nlimbs=4\nroot=0\n"
          "limb(0)= line invisible root(1) angabs(0,0) length(0) freq(4,0) col(0,0,0)\n"
          "limb(1)= line root(0) angabs(-1.77,0.4) length(3) freq(2,4) col(100,160,255) thickness(2)\n"
          "limb(2)= line root(1) ang(-0.1e3082,0.4) length(0.5) freq(0,1) col(9,160,255) thickness(2)\n"
          "limb(3)= circle root(2) ang(0,0) length(1.6) freq(0,2) col(255,255,255) thickness(3)\n";
    TBody fig;
    char err[kErrLen];
    REQUIRE(ReadStickText(fig, text, err));
    TBandLevels levels{};
    // All levels are zero, so whatever is not finite here comes from the text and not from the
    // input levels.
    SetDrivingValues(fig, levels);
    ComputePose(fig);
    TGuarded g(96, 64);
    TRaster r;
    std::vector<TInkRect> inks;
    // The place has fractions on all four sides and reaches slightly past the whole-pixel
    // rectangle at the right and bottom.
    DrawBodySmooth(g.Px(), TInkRect{10, 5, 70, 58}, TFRect{10.3, 5.7, 70.9, 58.2}, fig, r, &inks, false);
    CHECK(DrawnInsideInks(g, inks) > 0); // the finite line is drawn
    CHECK(g.GuardsIntact());
}
