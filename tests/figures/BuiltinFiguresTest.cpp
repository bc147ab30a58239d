// The eleven built-in figures as the saver uses them: each loads from the program's
// resources with its title and limb count, stays whole and inside its cell at any
// levels, and moves with every band of both channels.

#include "figures/Catalogue.h"
#include "figures/Pose.h"

#include <doctest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>

using namespace body;

namespace {

struct TBuiltin {
    const char* title;
    int limbs;
};

const TBuiltin kBuiltins[] = {
    {"Belly Dancer", 21},
    {"Breakdancing Lobster", 91},
    {"Disco Strut (Ansel Corvelle)", 26},
    {"Demented Tweety-Pie", 17},
    {"Ribbon Swirl (Mira Talven)", 125},
    {"Jumping Numbers", 60},
    {"Lamp", 22},
    {"Clog Stepper (Odrin Vasque)", 56},
    {"Sound Echoes", 15},
    {"Walk like an Egyptian", 24},
    {"Windows", 68},
};

// The cell a figure is drawn into spans -5..5; a limb may reach a little past it
// (a pen's width, a ribbon's tip), but no further than this.
constexpr double kBox = 6.0;

std::unique_ptr<TBody> Load(int n)
{
    auto fig = std::make_unique<TBody>();
    char err[kErrLen] = "";
    INFO(err);
    REQUIRE(LoadBuiltinFigure(*fig, n, err));
    return fig;
}

TBandLevels Levels(double v)
{
    TBandLevels l;
    for (auto& row : l)
        row.fill(v);
    return l;
}

void Pose(TBody& fig, const TBandLevels& levels)
{
    SetDrivingValues(fig, levels);
    ComputePose(fig);
}

// Every posed limb is finite and lies inside the box once the figure is placed;
// a circle with the whole of its ring.
void CheckInside(const TBody& fig, const char* what)
{
    CAPTURE(what);
    for (int i = 1; i < fig.nlimbs; ++i) {
        const TLimb& l = fig.limbs[i];
        CAPTURE(i);
        for (double v : {l.startX, l.startY, l.endX, l.endY, l.angle})
            REQUIRE(std::isfinite(v));
        const double r = l.type == 3 ? std::hypot(l.endX - l.startX, l.endY - l.startY) : 0;
        const double xs[] = {l.startX - r, l.startX + r, l.endX};
        const double ys[] = {l.startY - r, l.startY + r, l.endY};
        for (double x : xs)
            CHECK(std::abs(x + fig.offsetX) <= kBox);
        for (double y : ys)
            CHECK(std::abs(y + fig.offsetY) <= kBox);
    }
}

// How far the farthest visible limb end moves between two poses, in figure units.
double Movement(TBody& fig, const TBandLevels& a, const TBandLevels& b)
{
    Pose(fig, a);
    std::vector<std::pair<double, double>> before;
    for (int i = 0; i < fig.nlimbs; ++i)
        before.emplace_back(fig.limbs[i].endX + fig.offsetX, fig.limbs[i].endY + fig.offsetY);
    Pose(fig, b);
    double most = 0;
    for (int i = 1; i < fig.nlimbs; ++i) {
        if (!fig.limbs[i].visible)
            continue;
        const double dx = fig.limbs[i].endX + fig.offsetX - before[i].first;
        const double dy = fig.limbs[i].endY + fig.offsetY - before[i].second;
        most = std::max(most, std::hypot(dx, dy));
    }
    return most;
}

} // namespace

TEST_CASE("the built-in figures load with their titles and limb counts")
{
    REQUIRE(BuiltinFigureCount() == 11);
    for (int n = 1; n <= 11; ++n) {
        CAPTURE(n);
        CHECK(BuiltinFigureTitle(n) == kBuiltins[n - 1].title);
        const auto fig = Load(n);
        CHECK(fig->nlimbs == kBuiltins[n - 1].limbs);
    }
}

TEST_CASE("silent, loud and random levels leave every built-in figure whole inside its cell")
{
    for (int n = 1; n <= 11; ++n) {
        CAPTURE(n);
        const auto fig = Load(n);
        Pose(*fig, Levels(0));
        CheckInside(*fig, "silent");
        Pose(*fig, Levels(1));
        CheckInside(*fig, "loud");
        // Each band alone at its extreme, the others silent: the poses a sweep passes.
        for (int ch = 0; ch < 2; ++ch)
            for (int b = 0; b < 6; ++b) {
                TBandLevels l = Levels(0);
                l[ch][b] = 1;
                Pose(*fig, l);
                CheckInside(*fig, "one band loud");
            }
        std::srand(static_cast<unsigned>(n));
        for (int k = 0; k < 200; ++k) {
            TBandLevels l{};
            std::uint32_t last = 0;
            REQUIRE(RefillRandomBands(l, last, kRandomRefillMs + 1));
            Pose(*fig, l);
            CheckInside(*fig, "random");
        }
    }
}

TEST_CASE("every band of each channel moves some part of every built-in figure")
{
    for (int n = 1; n <= 11; ++n) {
        CAPTURE(n);
        const auto fig = Load(n);
        for (int ch = 0; ch < 2; ++ch)
            for (int b = 0; b < 6; ++b) {
                CAPTURE(ch);
                CAPTURE(b);
                TBandLevels quiet = Levels(0.5), loud = Levels(0.5);
                quiet[ch][b] = 0;
                loud[ch][b] = 1;
                // A fifth of a unit is a few pixels even on a small parade figure.
                CHECK(Movement(*fig, quiet, loud) > 0.2);
            }
        // And the whole figure moves between silence and full volume.
        CHECK(Movement(*fig, Levels(0), Levels(1)) > 0.5);
    }
}
