#include "figures/RenderGeom.h"

#include <doctest.h>

#include <cmath>
#include <limits>

using body::TLimb;
using body::TMapping;

TEST_CASE("mapping onto the largest centred square")
{
    struct Case {
        int left, top, right, bottom;
        int x0, y0;
        double s;
    };
    const Case cases[] = {
        {0, 0, 300, 200, 50, 0, 20},    // wide: an exact tenth of the height
        {10, 20, 311, 220, 60, 20, 20}, // odd excess halves toward zero
        {0, 0, 305, 195, 55, 0, 19.5},  // wide keeps fractional scale
        {0, 0, 200, 300, 0, 50, 20},    // tall
        {0, 0, 195, 300, 0, 52, 19},    // tall: whole pixels per unit, not 19.5
        {5, 7, 205, 207, 5, 7, 20},     // square
        {0, 0, 199, 199, 0, 0, 19},     // square takes the tall branch
    };
    for (const Case& c : cases) {
        CAPTURE(c.right - c.left);
        CAPTURE(c.bottom - c.top);
        const TMapping m = body::MakeMapping(c.left, c.top, c.right, c.bottom, 0, 0);
        CHECK(m.x0 == c.x0);
        CHECK(m.y0 == c.y0);
        CHECK(m.s == c.s);
        CHECK(m.MapX(-5) == c.x0);
        CHECK(m.MapY(-5) == c.y0);
        CHECK(m.MapX(5) == c.x0 + static_cast<int>(10 * c.s + 0.5));
    }
    // Offsets shift the figure; points round to the nearest pixel.
    const TMapping m = body::MakeMapping(0, 0, 300, 200, 1, -0.5);
    CHECK(m.MapX(-5) == 70);
    CHECK(m.MapY(-5) == -9);     // -10 + 0.5 truncates toward zero
    CHECK(m.MapX(-5.026) == 69); // 50 + trunc(19.48 + 0.5)
    CHECK(m.MapX(-5.024) == 70); // 50 + trunc(19.52 + 0.5)
    CHECK(m.MapX(-4.974) == 71);
}

TEST_CASE("odd numbers convert without faults, and pens scale")
{
    CHECK(body::TruncToInt(-1.7) == -1);
    CHECK(body::TruncToInt(1.7) == 1);
    CHECK(body::TruncToInt(std::numeric_limits<double>::quiet_NaN()) == 0);
    CHECK(body::TruncToInt(std::numeric_limits<double>::infinity()) > 1000000);
    CHECK(body::TruncToInt(-std::numeric_limits<double>::infinity()) < -1000000);
    const TMapping m = body::MakeMapping(0, 0, 100, 100, std::numeric_limits<double>::infinity(), 0);
    CHECK(m.MapX(0) > 1000000);

    // Curves larger than a screen could ever show are not handed to GDI.
    CHECK(body::CurveBoxDrawable(-262144, 0, 262144, 10));
    CHECK_FALSE(body::CurveBoxDrawable(-262144, 0, 262145, 10));
    CHECK_FALSE(body::CurveBoxDrawable(0, -body::TruncToInt(1e300), 10, body::TruncToInt(1e300)));

    CHECK(body::PenWidthPixels(20 * 1.0) == 1);
    CHECK(body::PenWidthPixels(20 * 10.0) == 6);
    CHECK(body::PenWidthPixels(0) == 0);
    CHECK(body::PenWidthPixels(16.6) == 0); // 0.498 + 0.5
    CHECK(body::PenWidthPixels(20 * 1e9) == body::kMaxPenWidth);
    CHECK(body::TruncToInt(1e300) <= 1 << 20);
}

TEST_CASE("the outline list keeps its points when it moves to the heap")
{
    body::TEffPt pts;
    for (int i = 0; i < body::TEffPt::kLocal; ++i)
        pts.Add(i, -i);
    CHECK_FALSE(pts.OnHeap());
    pts.Add(12345, 6);
    CHECK(pts.OnHeap());
    REQUIRE(pts.Count() == body::TEffPt::kLocal + 1);
    for (int i = 0; i < body::TEffPt::kLocal; ++i) {
        if (pts[i].X != i || pts[i].Y != -i)
            FAIL("point ", i, " changed");
    }
    CHECK(pts[body::TEffPt::kLocal].X == 12345);
    pts.Clear();
    CHECK(pts.Count() == 0);
    for (int i = 0; i < 5000; ++i)
        pts.Add(i, i);
    CHECK(pts[4999].X == 4999);
}

namespace {

// A figure posed by hand: root at the origin, limb 1 an arc of radius 4 swept from
// angleBase to angle, limb 2 a circle of radius 2, limb 3 a line ending at (0, 4).
void PoseByHand(body::TBody& b, double angleBase, double angle)
{
    b.limbs.resize(4);
    b.nlimbs = 4;
    b.limbs[1].type = 1;
    b.limbs[1].length = 4;
    b.limbs[1].angleBase = angleBase;
    b.limbs[1].angle = angle;
    b.limbs[1].endX = 4 * std::cos(angle);
    b.limbs[1].endY = 4 * std::sin(angle);
    b.limbs[2].type = 3;
    b.limbs[2].length = 2;
    b.limbs[2].angle = 0;
    b.limbs[2].endX = 2;
    b.limbs[3].endY = 4;
    b.BuildChildIndex();
}

body::TShape Shape(std::initializer_list<body::TJointRef> pts)
{
    body::TShape s;
    s.points = pts;
    return s;
}

} // namespace

TEST_CASE("outline points follow arcs and close the polygon")
{
    body::TBody b;
    PoseByHand(b, 0, 1.5);
    const TMapping m = body::MakeMapping(0, 0, 200, 200, 0, 0); // s = 20, origin at (100, 100)
    body::TEffPt pts;

    SUBCASE("plain limb ends, closed")
    {
        body::BuildOutline(b, Shape({{1, false}, {3, false}, {0, false}}), m, pts);
        REQUIRE(pts.Count() == 4);
        CHECK(pts[0].X == m.MapX(4 * std::cos(1.5)));
        CHECK(pts[1].X == 100);
        CHECK(pts[1].Y == 180);
        CHECK(pts[2].X == 100);
        CHECK(pts[3].X == pts[0].X);
        CHECK(pts[3].Y == pts[0].Y);
    }
    SUBCASE("two points with different arc flags on an arc limb trace it")
    {
        body::BuildOutline(b, Shape({{1, true}, {1, false}, {0, false}}), m, pts);
        const int count = body::ArcSampleCount(b.limbs[1], m);
        CHECK(count > 5);
        CHECK(count <= 100);
        REQUIRE(pts.Count() == count + 2 + 1); // samples, the second point, the centre, closing copy
        // Forward from angleBase: the first sample is the arc's start at angle 0.
        CHECK(pts[0].X == 180);
        CHECK(pts[0].Y == 100);
        for (int j = 0; j < count; ++j) {
            const double r = std::hypot(pts[j].X - 100.0, pts[j].Y - 100.0);
            CHECK(r == doctest::Approx(80).epsilon(0.02));
            if (j > 0)
                CHECK(pts[j].Y >= pts[j - 1].Y); // sweeping from 0 toward 1.5 rad
        }
        CHECK(pts[count].X == m.MapX(b.limbs[1].endX)); // the far end comes from the next point
    }
    SUBCASE("a cleared first flag traces the arc backwards")
    {
        // Each of the two points pairs with the other: back along the arc, then forward.
        body::BuildOutline(b, Shape({{1, false}, {1, true}}), m, pts);
        const int count = body::ArcSampleCount(b.limbs[1], m);
        REQUIRE(pts.Count() == 2 * count); // two points: no closing copy
        CHECK(pts[count].X == 180);
        CHECK(pts[count].Y == 100);
        CHECK(pts[0].X == m.MapX(4 * std::cos(1.5)));
        CHECK(pts[0].Y == m.MapY(4 * std::sin(1.5)));
    }
    SUBCASE("a circle limb is traced almost all round, at most 100 samples")
    {
        body::TBody big;
        PoseByHand(big, 0, 0);
        const TMapping wide = body::MakeMapping(0, 0, 4000, 4000, 0, 0);
        CHECK(body::ArcSampleCount(big.limbs[2], wide) == 100);
        body::BuildOutline(big, Shape({{2, true}, {2, false}, {0, false}}), wide, pts);
        CHECK(pts.Count() == 100 + 2 + 1);
        const body::TFigPoint start = body::JointPoint(big.limbs[2], true, 0);
        CHECK(std::atan2(start.Y, start.X) == doctest::Approx(0.04 * body::kRenderPi).epsilon(0.001));
    }
    SUBCASE("points naming no limb are left out")
    {
        body::BuildOutline(b, Shape({{3, false}, {99, false}, {-1, true}, {0, false}}), m, pts);
        CHECK(pts.Count() == 3);
    }
}

TEST_CASE("circle shapes are two points on one circle limb with different flags")
{
    body::TBody b;
    PoseByHand(b, 0, 1);
    CHECK(body::IsCircleShape(b, Shape({{2, true}, {2, false}})));
    CHECK_FALSE(body::IsCircleShape(b, Shape({{2, true}, {2, true}})));
    CHECK_FALSE(body::IsCircleShape(b, Shape({{1, true}, {1, false}}))); // an arc
    CHECK_FALSE(body::IsCircleShape(b, Shape({{2, true}, {2, false}, {0, false}})));
    CHECK_FALSE(body::IsCircleShape(b, Shape({{7, true}, {7, false}})));
}

TEST_CASE("arc limbs: short straight line for tiny sweeps, GDI arc otherwise")
{
    TLimb l;
    l.type = 1;
    l.length = 4;
    SUBCASE("tiny sweep")
    {
        l.angleBase = 0;
        l.angle = 0.05;
        l.sweepAngle = 1;
        const body::TArcDraw a = body::ArcLimbGeometry(l, 100, 100, 20);
        CHECK(a.Straight);
        CHECK(a.P2.X == 180); // a2 = angleBase for a positive sweep
        CHECK(a.P2.Y == 100);
    }
    SUBCASE("ends that meet after more than half a turn draw the large arc")
    {
        l.angleBase = 0;
        l.angle = 2 * 3.141592653589793 - 0.05;
        l.sweepAngle = 7;
        const body::TArcDraw a = body::ArcLimbGeometry(l, 100, 100, 20);
        CHECK_FALSE(a.Straight);
        CHECK(a.Left == 20);
        CHECK(a.Top == 20);
        CHECK(a.Right == 180);
        CHECK(a.Bottom == 180);
    }
    SUBCASE("a negative sweep swaps the radials")
    {
        l.angleBase = 0;
        l.angle = -1;
        l.sweepAngle = -1;
        const body::TArcDraw a = body::ArcLimbGeometry(l, 0, 0, 10);
        CHECK_FALSE(a.Straight);
        CHECK(a.P1.X == 40);
        CHECK(a.P1.Y == 0);
        CHECK(a.P2.X == static_cast<int>(std::cos(-1.0) * 40));
        CHECK(a.P2.Y == static_cast<int>(std::sin(-1.0) * 40));
    }
}

TEST_CASE("a bitmap keeps its aspect inside the circle's box")
{
    const body::TBox box{100, 100, 300, 300};
    const body::TBox wide = body::FitBitmapBox(box, 40, 20);
    CHECK(wide.X1 == 100);
    CHECK(wide.X2 == 300);
    CHECK(wide.Y1 == 150);
    CHECK(wide.Y2 == 250);
    const body::TBox tall = body::FitBitmapBox(box, 10, 40);
    CHECK(tall.X1 == 175);
    CHECK(tall.X2 == 225);
    CHECK(tall.Y1 == 100);
    CHECK(tall.Y2 == 300);
    const body::TBox square = body::FitBitmapBox(box, 7, 7);
    CHECK(square.X1 == 100);
    CHECK(square.Y2 == 300);
    const body::TBox empty = body::FitBitmapBox(box, 0, 0); // no ratio: unchanged
    CHECK(empty.X2 == 300);
}
