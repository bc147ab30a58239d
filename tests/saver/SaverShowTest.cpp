// The saver's show without a window or settings: every dependency a fake (monitors,
// figure loading, the folder scan, the clock, the sound), driven tick by tick.
#include <doctest.h>

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "app/SaverShow.h"
#include "figures/Catalogue.h"

namespace {

struct FakeWorld {
    std::uint32_t now = 1000;
    std::vector<TSaverMonitor> monitors = {{L"P", {0, 0, 640, 480}, true}, {L"R", {640, 0, 960, 240}, false}};
    std::vector<std::string> loaded;
    std::string scanned;
    int fills = 0, refills = 0;
    body::TBandLevels levels{};

    TSaverShowDeps Deps(const std::string& Folder)
    {
        TSaverShowDeps deps;
        deps.Folder = Folder;
        deps.Monitors = [this] { return monitors; };
        deps.Clock = [this] { return now; };
        deps.Seed = 7;
        // Every source of the folder is built-in figure 2, whatever its name.
        deps.LoadFigure = [this](std::unique_ptr<body::TBody>& Figure, const std::string& Source, char* Err) {
            loaded.push_back(Source);
            return body::LoadFigureSource(Figure, "*2", Err);
        };
        deps.ScanCatalogue = [this](const std::string& Folder, const std::atomic<bool>&) {
            scanned = Folder;
            return std::vector<body::TPre>{{"C:\\f\\a.stk", "f\\a"}, {"C:\\f\\b.stk", "f\\b"}};
        };
        deps.Sound.RefillNow = [this] { ++refills; };
        deps.Sound.Fill = [this](std::uint32_t, body::TBandLevels& Levels) {
            ++fills;
            for (auto& row : Levels)
                for (double& level : row)
                    level = 0.5;
        };
        return deps;
    }
};

} // namespace

TEST_CASE("the show runs on its dependencies alone: monitors, figures, folder, clock and sound")
{
    FakeWorld world;
    TSaverShow show(world.Deps("C:\\f"), world.levels);
    show.AwaitCatalogue();
    CHECK(world.scanned == "C:\\f");
    REQUIRE(show.Figures().Count() == 2);

    // A window of 960 x 480 over both fake monitors, no window to copy to.
    TShowTick first = show.Tick(world.now, POINT{0, 0}, 960, 480, nullptr);
    CHECK(first.Drawn);
    CHECK(first.Moved);
    REQUIRE(show.Stages().size() == 2);
    CHECK(show.Stages()[0]->Frame().Width() == 640);
    CHECK(show.Stages()[1]->Frame().Width() == 320);
    CHECK(show.Stages()[1]->Frame().Height() == 240);
    // The sound filled the levels the figures are posed with; the first frame refilled at once.
    CHECK(world.fills == 1);
    CHECK(world.refills == 1);
    CHECK(world.levels[1][5] == 0.5);

    for (int tick = 0; tick < 200; ++tick)
        CHECK_FALSE(show.Tick(world.now += 120, POINT{0, 0}, 960, 480, nullptr).Moved);
    CHECK(world.fills == 201);
    CHECK(show.Parade().Members().size() > 2);
    // Only the scanned sources were read, through the fake loader.
    REQUIRE_FALSE(world.loaded.empty());
    for (const std::string& source : world.loaded)
        CHECK((source == "C:\\f\\a.stk" || source == "C:\\f\\b.stk"));

    // The second monitor goes: asked again only after a display change.
    world.monitors.pop_back();
    CHECK_FALSE(show.Tick(world.now += 120, POINT{0, 0}, 960, 480, nullptr).Moved);
    CHECK(show.Stages().size() == 2);
    show.MonitorsChanged();
    CHECK(show.Tick(world.now += 120, POINT{0, 0}, 960, 480, nullptr).Moved);
    CHECK(show.Stages().size() == 1);
}

TEST_CASE("an empty folder text is the built-in figures, listed without a scan")
{
    FakeWorld world;
    TSaverShow show(world.Deps(""), world.levels);
    CHECK(show.CatalogueReady());
    CHECK(world.scanned.empty());
    CHECK(static_cast<int>(show.Figures().Count()) == body::BuiltinFigureCount());
    // Nothing to draw into: the parade waits and nothing is drawn.
    CHECK_FALSE(show.Tick(world.now, POINT{0, 0}, 0, 0, nullptr).Drawn);
    CHECK(show.Parade().Members().empty());
}
