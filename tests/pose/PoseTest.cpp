/*
 * Checks how limbs are posed from sound levels, against angles, end points and offsets worked out
 * by hand. Figures are loaded from short stick texts; a frame then writes the driving values into
 * the limbs' frac and computes the pose from it, walking from the root to the children. Later
 * cases cover limbs that form loops or a very long chain, and the timed refill of random levels.
 * Angles are in radians and y grows downward.
 */
#include "figures/Pose.h"

#include <doctest.h>

#include <cmath>
#include <string>
#include <vector>

using body::TBandLevels;
using body::TBody;

namespace {

// A figure from stick text; version 3.63 so no compatibility rule touches it.
void Load(TBody& b, const std::string& limbs, int nlimbs)
{
    const std::string text = "nlimbs=" + std::to_string(nlimbs) + "\nroot=0\nversion=3.63\n" + limbs;
    char err[body::kErrLen];
    // A failed load stops the test case here and prints the reader's message; the code after it
    // indexes b.limbs without checking.
    REQUIRE_MESSAGE(b.LoadFromText(text.c_str(), err), err);
}

// Zero length puts the root's end at the origin, so limbs hung on it start at (0, 0). Source 4 in
// freq is not driven by sound.
const char* kRoot = "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,0) frac(0)\n";

TBandLevels Levels(double v)
{
    TBandLevels l;
    for (auto& row : l)
        row.fill(v);
    return l;
}

// The order matters: SetDrivingValues stores levels in frac, and ComputePose turns frac into
// angles and lengths. Swapped, the pose would show the previous frame's levels.
void Frame(TBody& b, const TBandLevels& l)
{
    body::SetDrivingValues(b, l);
    body::ComputePose(b);
}

} // namespace

TEST_CASE("a driven line limb swings between its angles (worked example)")
{
    TBody b;
    Load(b,
        std::string(kRoot)
            + "limb(1)= line root(0) angabs(0.5,1.0) length(2) freq(0,1) frac(0.9)\n"
              "limb(2)= line root(1) ang(0.25,0) length(1) freq(4,3) frac(0)\n",
        3);
    TBandLevels l = Levels(0);
    l[0][1] = 0.25;
    Frame(b, l);
    const auto& l1 = b.limbs[1];
    CHECK(l1.frac == doctest::Approx(0.25));
    CHECK(l1.angleBase == doctest::Approx(0.5));
    CHECK(l1.angleEnd == doctest::Approx(1.5));
    CHECK(l1.angle == doctest::Approx(0.75));
    CHECK(l1.startX == 0);
    CHECK(l1.startY == 0);
    CHECK(l1.endX == doctest::Approx(1.463).epsilon(0.001));
    CHECK(l1.endY == doctest::Approx(1.363).epsilon(0.001));

    // A relative child starts at its parent's end and adds the parent's angle.
    const auto& l2 = b.limbs[2];
    CHECK(l2.startX == l1.endX);
    CHECK(l2.startY == l1.endY);
    CHECK(l2.angle == doctest::Approx(1.0));
    CHECK(l2.endX == doctest::Approx(l1.endX + std::cos(1.0)));
    CHECK(l2.endY == doctest::Approx(l1.endY + std::sin(1.0)));
}

// Source 0 reads the left row, 1 the right row and 2 the balance (1 + right - left) / 2, while 3
// and 4 leave frac as loaded. A band outside the six must leave it too, without reading past the
// row.
TEST_CASE("driving values by source and band")
{
    struct Case {
        const char* freq;
        double expected; // -1: keeps the loaded frac
        int band = -99;  // set by hand: the reader turns bands outside 0..5 away
    };
    // Left level of band b is 0.1 * b, right level 0.05 + 0.1 * b.
    const Case cases[] = {
        {"freq(0,2)", 0.2},
        {"freq(1,2)", 0.25},
        {"freq(2,2)", 0.525}, // (1 + 0.25 - 0.2) / 2
        {"freq(3,2)", -1},
        {"freq(4,1)", -1},
        {"freq(0,0)", -1, 6}, // no such band: undriven
        {"freq(1,0)", -1, -1},
        {"freq(2,0)", -1, 1000000},
    };
    TBandLevels l;
    for (int i = 0; i < 6; ++i) {
        l[0][i] = 0.1 * i;
        l[1][i] = 0.05 + 0.1 * i;
    }
    for (const Case& c : cases) {
        CAPTURE(c.freq);
        // A new figure for each case starts from the loaded 0.375, so no value is carried over
        // from the case before.
        TBody b;
        Load(
            b, std::string(kRoot) + "limb(1)= root(0) angabs(0,1) length(1) " + c.freq + " frac(0.375)\n", 2);
        if (c.band != -99)
            b.limbs[1].freqIndex = c.band;
        body::SetDrivingValues(b, l);
        CHECK(b.limbs[1].frac == doctest::Approx(c.expected < 0 ? 0.375 : c.expected));
    }
}

// Both limbs ask for source 2. Limb 1 goes from 0.9 to 0.5, but the root keeps 0.125, compared
// exactly because nothing may write to it.
TEST_CASE("balance is one half for equal channels; the root limb never takes a balance")
{
    TBody b;
    Load(b,
        "limb(0)= root(0) angabs(0,1) length(1) freq(2,0) frac(0.125)\n"
        "limb(1)= root(0) angabs(0,1) length(1) freq(2,3) frac(0.9)\n",
        2);
    body::SetDrivingValues(b, Levels(0.2));
    CHECK(b.limbs[1].frac == doctest::Approx(0.5));
    CHECK(b.limbs[0].frac == 0.125);

    // The root limb does follow a channel level.
    TBody c;
    Load(c, "limb(0)= root(0) angabs(0,1) length(1) freq(1,0) frac(0.125)\n", 1);
    body::SetDrivingValues(c, Levels(0.7));
    CHECK(c.limbs[0].frac == doctest::Approx(0.7));
}

// The length shrinks toward lmin as the level rises: 4 - level * (4 - 1) gives 1, 4 and 2.5 for
// levels 1, 0 and 0.5. The angle stays at the base 0.5 plus the second bracket's 0.25.
TEST_CASE("springs and circles move in length, not in angle")
{
    for (const char* kind : {"spring", "circle"}) {
        CAPTURE(kind);
        TBody b;
        Load(b,
            std::string(kRoot) + "limb(1)= " + kind
                + " root(0) angabs(0.5,2)(0.25) length(4) lmin(1) freq(0,0)\n",
            2);
        const auto& s = b.limbs[1];
        Frame(b, Levels(1));
        CHECK(std::hypot(s.endX, s.endY) == doctest::Approx(1));
        CHECK(s.angle == doctest::Approx(0.75));
        CHECK(s.angleEnd == doctest::Approx(2.5));
        Frame(b, Levels(0));
        CHECK(std::hypot(s.endX, s.endY) == doctest::Approx(4));
        CHECK(s.angle == doctest::Approx(0.75));
        Frame(b, Levels(0.5));
        CHECK(std::hypot(s.endX, s.endY) == doctest::Approx(2.5));
    }
    // In the fixed case a spring keeps its full length whatever its frac.
    TBody f;
    // The driven rule would give 4 - 0.5 * 3 = 2.5 here; source 4 must give the full 4.
    Load(f,
        std::string(kRoot) + "limb(1)= spring root(0) angabs(0,0) length(4) lmin(1) freq(4,0) frac(0.5)\n",
        2);
    Frame(f, Levels(1));
    CHECK(f.limbs[1].endX == doctest::Approx(4));
}

// For source 4 the angle is base + frac, not base + frac * sweep: limb 1 stands at 0.1 + 0.2 =
// 0.3, not 0.1 + 0.2 * 3 = 0.7. Limb 3 is absolute, so its parent's 0.6 is left out and it stands
// at 1 - 0.5.
TEST_CASE("fixed limbs: frac is an angle offset, and nothing accumulates between frames")
{
    TBody b;
    Load(b,
        "limb(0)= root(0) ang(0.5,0) length(1) freq(4,0) frac(0.25)\n"
        "limb(1)= root(0) ang(0.1,3) length(1) freq(4,0) frac(0.2)\n"
        "limb(2)= root(1) ang(0.1,3) length(1) freq(4,0) frac(0.2)\n"
        "limb(3)= arc root(2) angabs(1,3) length(1) freq(4,0) frac(-0.5)\n",
        4);
    for (int frame = 0; frame < 3; ++frame) {
        CAPTURE(frame);
        Frame(b, Levels(frame * 0.3));
        CHECK(b.limbs[0].angle == doctest::Approx(0.75));
        CHECK(b.limbs[1].angle == doctest::Approx(0.3)); // the root's angle is never added
        CHECK(b.limbs[2].angle == doctest::Approx(0.6)); // parent 0.3 + 0.1 + 0.2
        CHECK(b.limbs[2].angleBase == doctest::Approx(0.4));
        CHECK(b.limbs[3].angle == doctest::Approx(0.5));
    }
}

TEST_CASE("a figure without sound-driven limbs keeps its pose in every frame")
{
    TBody b;
    Load(b,
        std::string(kRoot)
            + "limb(1)= root(0) angabs(0.3,2) length(2) freq(3,1) frac(0.4)\n"
              "limb(2)= arc root(1) ang(0.3,2) length(2) freq(4,2) frac(0.6)\n"
              "limb(3)= spring root(2) ang(0.3,2) length(2) freq(4,0) frac(0.6)\n",
        4);
    Frame(b, Levels(0.1));
    std::vector<double> first;
    for (const auto& l : b.limbs)
        first.insert(first.end(), {l.endX, l.endY, l.angle});
    Frame(b, Levels(0.9));
    std::vector<double> second;
    for (const auto& l : b.limbs)
        second.insert(second.end(), {l.endX, l.endY, l.angle});
    // Compared exactly, not approximately: the levels went from 0.1 to 0.9, and sources 3 and 4
    // must not let them in even as a rounding difference.
    CHECK(first == second);
}

// The box runs from -5 to 5 on both axes. Bottom anchors (3) shift y by 5 minus the largest
// anchored y, top ones (1) by -5 minus the smallest; right (2) and left (4) do the same in x. The
// search for the largest y starts at -5, so a bottom end at -7 gives 5 + 5 = 10, not 12.
TEST_CASE("anchors shift the figure so anchored ends touch the box")
{
    struct Case {
        const char* name;
        std::string limbs;
        double offX, offY;
    };
    // Limb ends: limb 1 at (0, 2), limb 2 at (0, -7), limb 3 at (3, 0), limb 4 at (-2, 0).
    auto fig = [](int a1, int a2, int a3, int a4) {
        return std::string(kRoot)
            + "limb(1)= root(0) angabs(1.5707963267948966,0) length(2) freq(4,1) frac(0) anchor("
            + std::to_string(a1) + ")\n"
            + "limb(2)= root(0) angabs(-1.5707963267948966,0) length(7) freq(4,1) frac(0) anchor("
            + std::to_string(a2) + ")\n" + "limb(3)= root(0) angabs(0,0) length(3) freq(4,1) frac(0) anchor("
            + std::to_string(a3) + ")\n"
            + "limb(4)= root(0) angabs(3.141592653589793,0) length(2) freq(4,1) frac(0) anchor("
            + std::to_string(a4) + ")\n";
    };
    const Case cases[] = {
        {"no anchor", fig(0, 0, 0, 0), 0, 0},
        {"bottom at y=2", fig(3, 0, 0, 0), 0, 3},
        {"bottom above the box keeps its start of -5", fig(0, 3, 0, 0), 0, 10},
        {"two bottoms take the lowest", fig(3, 3, 0, 0), 0, 3},
        {"top: smallest y, never above 5", fig(0, 1, 0, 0), 0, 2},
        {"top at y=2", fig(1, 0, 0, 0), 0, -7},
        {"bottom overrides top", fig(3, 1, 0, 0), 0, 3},
        {"right", fig(0, 0, 2, 0), 2, 0},
        {"left", fig(0, 0, 0, 4), -3, 0},
        {"left overrides right", fig(0, 0, 2, 4), -3, 0},
    };
    for (const Case& c : cases) {
        CAPTURE(c.name);
        TBody b;
        Load(b, c.limbs, 5);
        Frame(b, Levels(0.5));
        CHECK(b.offsetX == doctest::Approx(c.offX));
        CHECK(b.offsetY == doctest::Approx(c.offY));
    }

    // The root limb never anchors.
    TBody r;
    // Were the root's anchor honoured, its end at y = 0 would shift the figure by 5.
    Load(r, "limb(0)= root(0) angabs(0,0) length(2) freq(4,1) frac(0) anchor(3)\n", 1);
    Frame(r, Levels(0));
    CHECK(r.offsetY == 0);
}

// Limbs 2 and 3 are each other's parent and limb 4 is its own, so a walk down from the root
// reaches none of them. The 42 is a marker that must survive.
TEST_CASE("limbs that do not lead back to the root are left alone and end the walk")
{
    TBody b;
    Load(b,
        std::string(kRoot)
            + "limb(1)= root(0) angabs(0,0) length(1) freq(4,1) frac(0)\n"
              "limb(2)= root(3) angabs(0,0) length(1) freq(4,1) frac(0)\n"
              "limb(3)= root(2) angabs(0,0) length(1) freq(4,1) frac(0)\n"
              "limb(4)= root(4) angabs(0,0) length(1) freq(4,1) frac(0)\n",
        5);
    for (int i = 2; i <= 4; ++i)
        b.limbs[i].endX = 42;
    Frame(b, Levels(0.5));
    CHECK(b.limbs[1].endX == doctest::Approx(1));
    for (int i = 2; i <= 4; ++i)
        CHECK(b.limbs[i].endX == 42);

    // A damaged children index that lists a limb under itself still ends.
    b.childIndex = {1, 0, 1, 0, 0, 0, 0, 0, 0, 0};
    // Limb 1's child list now starts at entry 2 of childIndex, which holds limb 1 itself. Each
    // visit starts where the last one ended, so its end moves to 1, 2, 3 and 4 before the cap of
    // five visits stops the walk.
    b.limbs[1].firstChild = 2;
    body::ComputePose(b);
    // The walk visits at most as many limbs as the figure has: the root, then limb 1
    // four times, each time one unit further along.
    CHECK(b.limbs[1].endX <= 5);
    CHECK(b.limbs[1].endX == doctest::Approx(4));
}

TEST_CASE("a chain of thousands of limbs is placed without deep recursion")
{
    const int n = 10000; // the reader sees 10,239 lines
    std::string text = kRoot;
    for (int i = 1; i < n; ++i)
        text += "limb(" + std::to_string(i) + ")= root(" + std::to_string(i - 1)
            + ") ang(0,0) length(0.5) freq(4,1) frac(0)\n";
    TBody b;
    Load(b, text, n);
    Frame(b, Levels(0.5));
    CHECK(b.limbs[n - 1].endX == doctest::Approx((n - 1) * 0.5));
    CHECK(b.limbs[n - 1].startX == doctest::Approx((n - 2) * 0.5));
}

namespace {
// Counter takes no arguments, so its position lives here; set it before use to get a known
// sequence.
int gNext = 0;
int Counter()
{
    return gNext++;
}
} // namespace

// Each level is (n % 1000) / 1000, squared. Starting at 995, row 0 takes 995 to 1000 and row 1
// takes 1001 to 1006, so the last band of row 0 is exactly 0.
TEST_CASE("random band levels refill at most every 80 ms, squared, row 0 first")
{
    TBandLevels l = Levels(0);
    std::uint32_t last = 0;
    gNext = 995; // 995..999, then 1000 -> 0, 1001 -> 1 ... exercises the modulo
    CHECK(body::RefillRandomBands(l, last, 5000, Counter));
    CHECK(last == 5000);
    CHECK(l[0][0] == doctest::Approx(0.995 * 0.995));
    CHECK(l[0][4] == doctest::Approx(0.999 * 0.999));
    CHECK(l[0][5] == 0);
    CHECK(l[1][0] == doctest::Approx(0.001 * 0.001));
    CHECK(l[1][5] == doctest::Approx(0.006 * 0.006));

    const TBandLevels kept = l;
    // Exactly 80 ms is still too soon and 81 is enough. A refused call changes neither the levels
    // nor last.
    CHECK_FALSE(body::RefillRandomBands(l, last, 5080, Counter));
    CHECK(l == kept);
    CHECK(last == 5000);
    CHECK(body::RefillRandomBands(l, last, 5081, Counter));
    CHECK(l != kept);

    // Across the wrap of the tick count.
    last = 0xFFFFFFF0u;
    // Unsigned subtraction carries the interval over the wrap: 0x30 - 0xFFFFFFF0 = 0x40. The
    // refusal leaves last alone, so the next interval is also counted from 0xFFFFFFF0.
    CHECK_FALSE(body::RefillRandomBands(l, last, 0x30u, Counter)); // 64 ms later
    CHECK(body::RefillRandomBands(l, last, 0x50u, Counter));       // 96 ms later
    CHECK(last == 0x50u);

    // With the default generator every level is a square of 0..0.999.
    last = 0;
    CHECK(body::RefillRandomBands(l, last, 100000));
    for (const auto& row : l)
        for (double v : row)
            CHECK((v >= 0 && v <= 0.999 * 0.999 + 1e-12));
}
