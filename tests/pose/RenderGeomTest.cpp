/*
 * Checks the arithmetic behind drawing a figure, without a device context: mapping figure units to
 * pixels, tracing shape outlines, choosing arc and bitmap boxes, and listing the rectangles that
 * strokes cover. Figure coordinates run from -5 to 5, and a TMapping turns them into pixels for
 * the outline code. PoseByHand fills in limbs directly, which keeps the outline cases independent
 * of the pose code. The ink cases sample points along a stroke and demand a box round each, while
 * area limits keep the boxes tight.
 */
#include "figures/RenderGeom.h"

#include <doctest.h>

#include <cmath>
#include <limits>
#include <vector>

using body::TLimb;
using body::TMapping;

// The square takes the rectangle's shorter side, with half the excess before it. If the width is
// larger, s is height / 10 with its fraction; otherwise width / 10 drops the remainder, so 195 x
// 300 gives 19 and the figure spans 190 of the 195 pixels.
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
    // MapX is x0 + trunc((v + 5 + offset) * s + 0.5); with x0 = 50, s = 20 and offset 1, v = -5
    // gives 50 + 20 = 70.
    CHECK(m.MapX(-5) == 70);
    CHECK(m.MapY(-5) == -9);     // -10 + 0.5 truncates toward zero
    CHECK(m.MapX(-5.026) == 69); // 50 + trunc(19.48 + 0.5)
    CHECK(m.MapX(-5.024) == 70); // 50 + trunc(19.52 + 0.5)
    CHECK(m.MapX(-4.974) == 71);
}

// Casting a double outside int's range is undefined in C++, so TruncToInt has to settle such
// values itself: 0 for NaN, and for huge ones a bound above 1,000,000 but no more than 1 << 20.
// Results can then be added or negated without overflow.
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

    // The width is trunc(0.03 * value + 0.5), where the value is scale times thickness: 20 gives
    // 1.1, hence 1, and 200 gives 6.5, hence 6. Huge values stop at kMaxPenWidth.
    CHECK(body::PenWidthPixels(20 * 1.0) == 1);
    CHECK(body::PenWidthPixels(20 * 10.0) == 6);
    CHECK(body::PenWidthPixels(0) == 0);
    CHECK(body::PenWidthPixels(16.6) == 0); // 0.498 + 0.5
    CHECK(body::PenWidthPixels(20 * 1e9) == body::kMaxPenWidth);
    CHECK(body::TruncToInt(1e300) <= 1 << 20);
}

// The first kLocal points fit in the object itself and one more moves the list to the heap.
// Reading them all back shows that the move kept each value and its order.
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
    // ComputePose is not run on this figure, so each end is worked out here from the same angle
    // the limb stores. The two must agree, because outlines use both.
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

// doctest runs the case from the top for each SUBCASE, so each gets a freshly posed figure and an
// empty point list.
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
        // A set flag names the arc's start at angleBase, a cleared one its end at angle.
        // Neighbouring points on one arc limb with different flags are joined by samples along the
        // arc, not by a straight chord.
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
            // Samples are whole pixels, so their distance from the centre may differ a little from
            // the true radius of 4 * 20 = 80.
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
        // The flagged end sits 0.04 pi (7.2 degrees) on from the limb's own angle of 0, so the
        // trace leaves a gap instead of making a full turn.
        const body::TFigPoint start = body::JointPoint(big.limbs[2], true, 0);
        CHECK(std::atan2(start.Y, start.X) == doctest::Approx(0.04 * body::kRenderPi).epsilon(0.001));
    }
    SUBCASE("points naming no limb are left out")
    {
        // Limbs 99 and -1 do not exist and must be skipped, not used as indices. Two points
        // remain, and the closing copy still follows, which makes three.
        body::BuildOutline(b, Shape({{3, false}, {99, false}, {-1, true}, {0, false}}), m, pts);
        CHECK(pts.Count() == 3);
    }
}

// A circle shape has exactly two points, both on the same type 3 limb, with different flags. Limb
// 7 does not exist in this figure of four, so the number has to be checked before the limb is
// looked up.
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

// By default GDI's Arc runs counterclockwise from its first radial to its second, while angles
// grow clockwise on a screen with y downward. A positive sweep therefore has angleBase at P2, and
// a negative one has it at P1.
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
        // These ends are about 0.05 * 80 = 4 pixels apart, as in the tiny sweep, so judging by the
        // gap alone would replace nearly a whole circle with a short line. The box is the centre
        // 100 plus and minus the radius 80.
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

// The bitmap's longer side fills the box and the shorter one is centred: 40 x 20 in 200 x 200
// becomes 200 x 100, from y 150 to 250. An empty bitmap has no ratio to divide by.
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

namespace {

bool InsideAny(const std::vector<body::TInkRect>& boxes, double x, double y)
{
    for (const body::TInkRect& b : boxes)
        if (x >= b.left && x < b.right && y >= b.top && y < b.bottom)
            return true;
    return false;
}

// Overlapping boxes are counted more than once: this is the sum of their areas, not the area
// covered.
double AreaOf(const std::vector<body::TInkRect>& boxes)
{
    double a = 0;
    for (const body::TInkRect& b : boxes)
        a += static_cast<double>(b.right - b.left) * (b.bottom - b.top);
    return a;
}

} // namespace

// A slanting stroke fills little of its bounding box: from (100, 100) to (1500, 900) with pen 9 it
// covers about 14,500 of 1.1 million pixels, so it is cut. Level, upright, short and zero-length
// strokes stay in one box.
TEST_CASE("ink boxes hold the whole stroke, in pieces where one box would hold mostly nothing")
{
    struct TStroke {
        int x1, y1, x2, y2, pen;
        bool pieces; // whether cutting pays
    };
    const TStroke strokes[] = {{100, 100, 1500, 900, 9, true}, {1500, 900, 100, 100, 60, true},
        {100, 1200, 1800, 100, 3, true}, {0, 500, 2000, 500, 40, false}, {700, 0, 700, 2000, 1, false},
        {10, 10, 40, 50, 5, false}, {300, 300, 300, 300, 20, false}};
    for (const TStroke& s : strokes) {
        CAPTURE(s.x1);
        CAPTURE(s.pen);
        std::vector<body::TInkRect> boxes;
        body::AddInkLine(boxes, s.x1, s.y1, s.x2, s.y2, s.pen);
        CHECK((boxes.size() > 1) == s.pieces);
        // Every point within the pen's reach of the segment is in a box.
        const double dx = s.x2 - s.x1, dy = s.y2 - s.y1, len = std::hypot(dx, dy);
        // (nx, ny) is the unit normal, used to step up to half a pen width to either side. A
        // zero-length stroke has no direction, so (0, 1) avoids a division by zero.
        const double nx = len > 0 ? -dy / len : 0, ny = len > 0 ? dx / len : 1;
        int outside = 0;
        for (int i = 0; i <= 400; ++i)
            for (double off : {-0.5, -0.25, 0.0, 0.25, 0.5}) {
                const double t = i / 400.0;
                outside
                    += !InsideAny(boxes, s.x1 + dx * t + nx * off * s.pen, s.y1 + dy * t + ny * off * s.pen);
            }
        CHECK(outside == 0);
        std::vector<body::TInkRect> one;
        body::AddInk(one, s.x1, s.y1, s.x2, s.y2, s.pen);
        CHECK(AreaOf(boxes) <= AreaOf(one));
        if (s.pieces)
            CHECK(AreaOf(boxes) < AreaOf(one) / 2);
    }
}

// With y downward, turning counterclockwise lowers the angle: from (1000, 500) at 0 to (500, 0) at
// -pi / 2 is a sweep of pi / 2, and swapping the points gives 3 * pi / 2. Equal start and end mean
// a whole turn, not an empty arc.
TEST_CASE("an arc's ink boxes hold the arc it sweeps and little of the rest of its circle")
{
    struct TArcCase {
        body::TPt start, end;
        double from, sweep; // expected, in radians
    };
    // Box 0..1000 square; the arc turns counterclockwise on the screen (y down).
    const double pi = body::kRenderPi;
    const TArcCase arcs[] = {{{1000, 500}, {500, 0}, 0, pi / 2}, {{500, 0}, {1000, 500}, -pi / 2, 3 * pi / 2},
        {{500, 1000}, {0, 500}, pi / 2, 3 * pi / 2}, {{1000, 500}, {1000, 500}, 0, 2 * pi},
        {{0, 500}, {1000, 500}, pi, pi}};
    for (const TArcCase& a : arcs) {
        CAPTURE(a.start.X);
        CAPTURE(a.start.Y);
        double from = 0, sweep = 0;
        body::ArcSweep(0, 0, 1000, 1000, a.start, a.end, from, sweep);
        // Angles a whole turn apart name the same direction, so from is compared modulo 2 pi.
        CHECK(std::abs(std::remainder(from - a.from, 2 * pi)) < 1e-6);
        CHECK(sweep == doctest::Approx(a.sweep).epsilon(1e-6));
        std::vector<body::TInkRect> boxes;
        // For a quarter turn the area limit below is 1030 * 1030 * 0.25 * 0.75, about 199,000. A
        // single box round that arc is some 515 x 515, about 265,000, so the arc has to be cut
        // into pieces to pass.
        const int pen = 30;
        body::AddInkArc(boxes, 0, 0, 1000, 1000, a.start, a.end, pen);
        int outside = 0;
        for (int i = 0; i <= 2000; ++i)
            for (double off : {-0.5, 0.0, 0.5}) {
                const double t = from - sweep * i / 2000, r = 500 + off * pen;
                outside += !InsideAny(boxes, 500 + r * std::cos(t), 500 + r * std::sin(t));
            }
        CHECK(outside == 0);
        // A quarter of the circle's box, or less, per quarter turn swept (and the pen's margin).
        CHECK(AreaOf(boxes) < 1030.0 * 1030 * (sweep / (2 * pi)) * 0.75);
    }
}

TEST_CASE("merging ink boxes joins what overlaps or nearly touches, never a figure's whole box")
{
    SUBCASE("one inside another, and two far apart")
    {
        std::vector<body::TInkRect> boxes{
            {0, 0, 100, 100}, {10, 10, 20, 20}, {900, 900, 1000, 1000}, {5, 5, 5, 50}};
        body::MergeInk(boxes);
        // The second box lies inside the first and the fourth has no width, which leaves two of
        // 100 x 100.
        REQUIRE(boxes.size() == 2);
        CHECK(AreaOf(boxes) == 20000);
    }
    SUBCASE("a long diagonal chain stays a chain")
    {
        // Pieces of a stroke from (0, 0) to (2000, 2000): each overlaps the next, but
        // their bounding box would be forty times what they hold.
        std::vector<body::TInkRect> boxes;
        body::AddInkLine(boxes, 0, 0, 2000, 2000, 20);
        // MergeInk changes the list in place, so the pieces are copied first. Afterwards each must
        // lie whole within one merged box, not spread over several.
        const std::vector<body::TInkRect> before = boxes;
        const double held = AreaOf(boxes);
        body::MergeInk(boxes);
        CHECK(boxes.size() > 4);
        CHECK(AreaOf(boxes) < 2 * held);
        for (const body::TInkRect& b : before) {
            bool kept = false;
            for (const body::TInkRect& m : boxes)
                kept = kept
                    || (m.left <= b.left && m.top <= b.top && m.right >= b.right && m.bottom >= b.bottom);
            CHECK(kept);
        }
    }
    SUBCASE("strokes far larger than any screen stay within bounds")
    {
        std::vector<body::TInkRect> boxes;
        // Adding a pen's reach to the largest int would overflow, so the box edges have to be held
        // within 1 << 30 either way.
        const int far = std::numeric_limits<int>::max();
        body::AddInkLine(boxes, -far, -far, far, far, 4096);
        body::AddInkLine(boxes, far, -far, -far, far, 4096);
        body::AddInk(boxes, -far, -far, far, far, 4096);
        for (const body::TInkRect& b : boxes) {
            CHECK(b.left >= -(1 << 30));
            CHECK(b.right <= (1 << 30));
        }
        body::MergeInk(boxes);
        CHECK(boxes.size() == 1); // the last holds the others
    }
    SUBCASE("a polyline of many short segments gives a few boxes that hold it")
    {
        // The points are about 14 pixels apart, making 360 segments, so fewer than 40 boxes means
        // that segments share them. One box round the ring would be 1612 x 1612, the diameter plus
        // the pen, and all boxes together must stay under a third of that.
        std::vector<body::TPt> pts;
        for (int i = 0; i <= 360; ++i)
            pts.push_back({static_cast<std::int32_t>(1000 + 800 * std::cos(i * body::kRenderPi / 180)),
                static_cast<std::int32_t>(1000 + 800 * std::sin(i * body::kRenderPi / 180))});
        std::vector<body::TInkRect> boxes;
        body::AddInkPolyline(boxes, pts.data(), static_cast<int>(pts.size()), 12);
        CHECK(boxes.size() < 40);
        CHECK(AreaOf(boxes) < 1612.0 * 1612 / 3);
        // Half the pen's 12 pixels is 6, so this tests the upper right corner of a pen-sized
        // square round each point.
        for (const body::TPt& p : pts)
            CHECK(InsideAny(boxes, p.X + 6, p.Y - 6));
    }
}
