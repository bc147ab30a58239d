// The parade's arithmetic: the layout of walkers and dancers, the states a member
// passes through, and how the figure cache picks, loads and drops entries.
#include <doctest.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "app/FigureCache.h"
#include "app/Parade.h"

namespace {

// A parade whose members all share one figure, with random numbers from a list.
struct ParadeFixture {
    body::TBody figure;
    std::vector<std::uint32_t> randoms;
    std::size_t next = 0;
    int created = 0;
    bool canCreate = true;
    TParade parade{[this](TProcessData& m) {
                       if (!canCreate)
                           return false;
                       m.figure = &figure;
                       m.title = "member " + std::to_string(++created);
                       return true;
                   },
        [this] { return next < randoms.size() ? randoms[next++] : 0u; }};
};

std::vector<TParadePlace> LayoutOf(const TParade& parade, int w, int h)
{
    std::vector<TParadePlace> places;
    parade.Layout(w, h, places);
    return places;
}

} // namespace

TEST_CASE("a 1024 x 768 screen: unit 64, walkers 192 pixels square and 384 apart")
{
    const TParadeBand band = ParadeBand(1024, 768);
    CHECK(band.unit == 64);
    CHECK(band.top == 288);
    CHECK(band.bottom == 480);

    ParadeFixture f;
    f.randoms = {0}; // the first dancer after ten members
    TParade& parade = f.parade;
    CHECK(parade.Advance(1000, band.unit)); // started
    CHECK(parade.DanceCountdown() == 10);
    // 14 seconds walk one screen width: after 3 s the first member is 3/14 of 1024 in.
    for (std::uint32_t t = 1030; t <= 4000; t += 30)
        CHECK_FALSE(parade.Advance(t, band.unit));
    REQUIRE(parade.Members().size() == 1);
    CHECK(parade.Members()[0].x == doctest::Approx(1024.0 * 3 / 14));
    // Past 6 units (384 pixels) a second member walks in behind it.
    for (std::uint32_t t = 4030; t <= 7000; t += 30)
        parade.Advance(t, band.unit);
    REQUIRE(parade.Members().size() == 2);
    CHECK(parade.Members()[0].state == psLeading);
    CHECK(parade.Members()[1].state == psWalking);

    const auto places = LayoutOf(parade, 1024, 768);
    REQUIRE(places.size() == 2);
    const int p = ParadeTrunc(1024 - parade.Members()[0].x);
    CHECK(places[0].left == p);
    CHECK(places[1].left == p - 384);
    for (const TParadePlace& place : places) {
        CHECK(place.right - place.left == 192);
        CHECK(place.top == 288);
        CHECK(place.bottom == 480);
        CHECK_FALSE(place.caption);
    }
}

TEST_CASE("a dancer grows from the walking square to a 768-pixel square and back")
{
    ParadeFixture f;
    // The eleventh member (the tenth new one) steps out; the next countdown is 5 + 3;
    // the dance lasts 30 + 4 seconds.
    f.randoms = {0, 3, 4};
    TParade& parade = f.parade;
    const double u = 64;
    std::uint32_t t = 0;
    parade.Advance(t, u);
    std::vector<TParadePlace> shown;
    while (parade.Members()[0].state != psSteppingOut) {
        parade.Advance(t += 30, u);
        parade.Layout(1024, 768, shown);
        parade.DropOldestIfHidden(shown.back().right > 0);
    }
    CHECK(f.created == 11);
    CHECK(parade.DanceCountdown() == 8);

    // At blend 0 a dancer sits exactly where a walker would.
    auto places = LayoutOf(parade, 1024, 768);
    const double x = parade.Members()[0].x;
    CHECK(places[0].left == ParadeTrunc(1024 - x));
    CHECK(places[0].right - places[0].left == 192);
    CHECK(places[1].left == places[0].left - 384);

    // The parade stands still while the newest member steps out: 9 seconds.
    std::uint32_t steppedOut = t;
    while (parade.Members()[0].state == psSteppingOut)
        parade.Advance(t += 30, u);
    CHECK((t - steppedOut) / 1000.0 == doctest::Approx(9).epsilon(0.01));
    CHECK(parade.Members()[0].x == x);
    CHECK(parade.Members()[0].state == psDancing);
    CHECK(parade.Members()[0].danceLeft == 34);

    // Fully grown: a 768 square centred on the band, from p - 14U to p - 2U; the next
    // member is laid out from p - 19U; the caption sits in the bottom tenth.
    places = LayoutOf(parade, 1024, 768);
    const int p = ParadeTrunc(1024 - x);
    CHECK(places[0].left == p - 14 * 64);
    CHECK(places[0].right == p - 2 * 64);
    CHECK(places[0].top == 384 - 384);
    CHECK(places[0].bottom == 384 + 384);
    CHECK(places[1].left == p - 19 * 64);
    CHECK(places[0].caption);
    CHECK(places[0].captionHeight == 32);
    CHECK(places[0].captionTop == ParadeTrunc(0.9 * 768));
    CHECK(places[0].captionBottom == 768);
    CHECK(places[0].member->title == "member 11");

    // After its dance it steps back behind a new member and is walking 9 s later.
    std::uint32_t danced = t;
    while (parade.Members()[0].state == psDancing)
        parade.Advance(t += 30, u);
    CHECK((t - danced) / 1000.0 == doctest::Approx(34).epsilon(0.01));
    CHECK(f.created == 12);
    CHECK(parade.Members()[0].state == psLeading);
    CHECK(parade.Members()[0].x == 0);
    CHECK(parade.Members()[1].state == psSteppingBack);
    // Still (almost) full size, second in line behind a walker at p = 1024: A = -4U,
    // so it spans 640 + 4U - 12U to 640 + 4U.
    places = LayoutOf(parade, 1024, 768);
    CHECK(places[1].right == doctest::Approx(1024 - 6 * 64 + 4 * 64).epsilon(0.005));
    CHECK(places[1].left == doctest::Approx(1024 - 6 * 64 + 4 * 64 - 12 * 64).epsilon(0.02));
    // It is walking again 9 s later, wherever newer members have put it in the line.
    const std::string dancer = parade.Members()[1].title;
    auto find = [&] {
        for (std::size_t i = 0; i < parade.Members().size(); ++i)
            if (parade.Members()[i].title == dancer)
                return i;
        return std::size_t(0);
    };
    std::uint32_t back = t;
    while (parade.Members()[find()].state == psSteppingBack)
        parade.Advance(t += 30, u);
    CHECK((t - back) / 1000.0 == doctest::Approx(9).epsilon(0.01));
    places = LayoutOf(parade, 1024, 768);
    const std::size_t i = find();
    REQUIRE(i > 0);
    CHECK(places[i].right - places[i].left == 192);
    CHECK(places[i].left == places[i - 1].left - 384);
}

TEST_CASE("a full-grown dancer fits every shape of monitor, its title on the screen")
{
    ParadeFixture f;
    f.randoms = {0, 3, 4};
    TParade& parade = f.parade;
    std::uint32_t t = 0;
    parade.Advance(t, 64);
    while (parade.Members()[0].state != psDancing)
        parade.Advance(t += 30, 64);
    const double x = parade.Members()[0].x;
    struct TRow {
        int w, h;
        int side; // the grown dancer's square
    };
    // 4:3 and 5:4 keep the 12-unit square; wider screens take their height; a portrait
    // screen keeps 12 units, less than its height.
    const TRow rows[]
        = {{1024, 768, 768}, {1600, 1200, 1200}, {1280, 1024, 960}, {1920, 1080, 1080}, {1920, 1200, 1200},
            {3840, 2160, 2160}, {2560, 1080, 1080}, {3440, 1440, 1440}, {1080, 1920, 810}, {800, 100, 100}};
    for (const TRow& row : rows) {
        CAPTURE(row.w);
        CAPTURE(row.h);
        const auto places = LayoutOf(parade, row.w, row.h);
        REQUIRE(places.size() >= 2);
        const TParadePlace& d = places[0];
        CHECK(GrownDancerSide(row.w, row.h) == doctest::Approx(row.side));
        CHECK(d.right - d.left == doctest::Approx(row.side).epsilon(0.002));
        CHECK(d.bottom - d.top == doctest::Approx(row.side).epsilon(0.002));
        // Centred on the walking band, whose middle is rounded down to a whole pixel.
        CHECK(d.top >= -1);
        CHECK(d.bottom <= row.h);
        // The title's band lies on the screen, beneath the dancer's middle.
        REQUIRE(d.caption);
        CHECK(d.captionTop >= d.top + (d.bottom - d.top) / 2);
        CHECK(d.captionBottom <= row.h);
        CHECK(d.captionBottom > d.captionTop);
        // The spacing follows the size: 2 and 5 units of a 12-unit dancer around it.
        const double u = row.w / 16.0, k = row.side / (12 * u);
        const int p = ParadeTrunc(row.w - x);
        CHECK(std::abs(d.right - (p - 2 * k * u)) <= 1);
        CHECK(std::abs(places[1].left - (p - 19 * k * u)) <= 2);
        // The exact rectangle is the rounded one with its fractions; the rounded ones
        // lose up to a pixel from each member to the next.
        for (std::size_t i = 0; i < places.size(); ++i) {
            const TParadePlace& pl = places[i];
            const double most = 2.0 + static_cast<double>(i);
            CHECK(std::abs(pl.exactLeft - pl.left) <= most);
            CHECK(std::abs(pl.exactRight - pl.right) <= most);
            CHECK(std::abs(pl.exactTop - pl.top) <= 1);
            CHECK(std::abs(pl.exactBottom - pl.bottom) <= 1);
        }
    }
}

TEST_CASE("members leave on the left one per tick, and odd times move nothing far")
{
    ParadeFixture f;
    f.randoms = {5}; // no dancer for 15 members
    TParade& parade = f.parade;
    std::uint32_t t = 0xFFFFF000u; // the tick counter wraps during the run
    parade.Advance(t, 64);
    for (int i = 0; i < 1000; ++i) {
        parade.Advance(t += 30, 64);
        const auto places = LayoutOf(parade, 1024, 768);
        parade.DropOldestIfHidden(places.back().right > 0);
    }
    // 30 s walked: about one screen of members, the first ones gone again.
    CHECK(f.created >= 5);
    CHECK(parade.Members().size() <= 4);
    CHECK(parade.Members().size() < static_cast<std::size_t>(f.created));
    const auto places = LayoutOf(parade, 1024, 768);
    CHECK(places.back().right > 0);

    // A pause of an hour moves the leader at most one second's walk.
    const double before = parade.Members().front().x;
    parade.Advance(t += 3600 * 1000, 64);
    CHECK(parade.Members().front().x - before <= 16 * 64 / 14.0 + 1e-9);

    CHECK(ParadeTrunc(1e300) == 1 << 28);
    CHECK(ParadeTrunc(-1e300) == -(1 << 28));
    CHECK(ParadeTrunc(0.0 / 0.0 * 0) == 0);
    CHECK(ParadeTrunc(-2.7) == -2);
}

TEST_CASE("with no figure to show the parade stays empty and tries again")
{
    ParadeFixture f;
    f.canCreate = false;
    CHECK_FALSE(f.parade.Advance(0, 64));
    CHECK(f.parade.Members().empty());
    CHECK(LayoutOf(f.parade, 1024, 768).empty());
    f.canCreate = true;
    CHECK(f.parade.Advance(30, 64));
    CHECK(f.parade.Members().size() == 1);
}

TEST_CASE("the figure cache: lead figure first, loads once, drops what fails, falls back once")
{
    std::map<std::string, int> loads;
    std::vector<std::string> failing;
    TFigureCache cache([&](std::unique_ptr<body::TBody>& fig, const std::string& source, char* err) {
        ++loads[source];
        for (const std::string& s : failing)
            if (s == source) {
                std::snprintf(err, body::kErrLen, "cannot");
                return false;
            }
        // A package load hands back a new figure in place of the caller's.
        fig = std::make_unique<body::TBody>();
        return true;
    });
    std::vector<std::string> dropped;
    cache.SetOnDropped(
        [&](const std::string& source, const char* err) { dropped.push_back(source + ": " + err); });
    std::uint32_t r = 0;
    auto random = [&] { return r; };

    cache.Assign({{"a", "Alpha"}, {"b", "by Corvel"}, {"c", "Gamma"}, {"d", "also CORVEL too"}});
    CHECK(cache.LeadIndex() == 3); // the later of two
    TProcessData m1, m2, m3;
    r = 3; // the lead first; the next member's entry is chosen, and loaded, at once
    REQUIRE(cache.Pick(m1, random));
    CHECK(m1.title == "also CORVEL too");
    CHECK(cache.LeadIndex() == -1);
    CHECK(cache.NextIndex() == 3);
    REQUIRE(cache.Pick(m2, random)); // the same entry again: no second load, same figure
    CHECK(m2.figure == m1.figure);
    CHECK(m2.title == "also CORVEL too");
    CHECK(loads["d"] == 1);
    CHECK(cache.Entry(3).figure.get() == m1.figure);

    // An entry that fails is dropped and another pick replaces it.
    failing = {"a"};
    r = 0;
    cache.Assign({{"a", "Alpha"}, {"b", "by Corvel"}, {"c", "Gamma"}});
    REQUIRE(cache.Pick(m3, random));
    CHECK(m3.title == "by Corvel");
    // The next member's pick, 0, fell on "a": it failed and was dropped, and 0 of the
    // rest is "b" again.
    CHECK(cache.Count() == 2);
    CHECK(cache.NextIndex() == 0);
    CHECK(loads["a"] == 1);
    CHECK(dropped == std::vector<std::string>{"a: cannot"});

    // Every entry fails: the fallback once, then nothing.
    TFigureCache broken([&](std::unique_ptr<body::TBody>&, const std::string& source, char*) {
        ++loads[source];
        return source.rfind("*", 0) == 0 && source != "*2";
    });
    std::vector<std::string> brokenDropped;
    broken.SetOnDropped(
        [&](const std::string& source, const char* err) { brokenDropped.push_back(source + ": " + err); });
    broken.Assign({{"x.stk", "x"}, {"y.stk", "y"}});
    broken.SetFallback({{"*2", "Two"}, {"*1", "One"}});
    TProcessData m;
    r = 0;
    REQUIRE(broken.Pick(m, random));
    CHECK(m.title == "One");
    CHECK(broken.Count() == 1);
    // A loader that fails without a word still gets a reason in the trace.
    REQUIRE_FALSE(brokenDropped.empty());
    CHECK(brokenDropped[0] == "x.stk: not a readable figure file or package");
    broken.Assign({{"x.stk", "x"}});
    CHECK_FALSE(broken.Pick(m, random)); // the fallback was used up
    CHECK(broken.Count() == 0);
    TFigureCache empty([](std::unique_ptr<body::TBody>&, const std::string&, char*) { return true; });
    CHECK_FALSE(empty.Pick(m, random));
}

namespace {

// A loader on the cache's own thread whose reads the test holds and lets go, and
// whose files the test can take away, as a hung share or a pulled stick would.
struct HeldLoads {
    std::mutex lock;
    std::condition_variable changed;
    std::string held;  // the source whose read waits for the test
    bool gone = false; // every file but the built-in figures has gone
    std::set<std::string> started;
    int returned = 0; // reads that have come back
    TFigureCache::TLoader Loader()
    {
        return [this](std::unique_ptr<body::TBody>& fig, const std::string& source, char* err) {
            std::unique_lock<std::mutex> l(lock);
            started.insert(source);
            changed.notify_all();
            // Bounded, so that a cache that waited for the read fails the checks
            // instead of hanging.
            changed.wait_for(l, std::chrono::seconds(5), [&] { return held != source; });
            ++returned;
            if (gone && source.rfind("*", 0) != 0) {
                std::snprintf(err, body::kErrLen, "Unable to open file %s", source.c_str());
                return false;
            }
            fig = std::make_unique<body::TBody>();
            return true;
        };
    }
    void Vanish()
    {
        std::lock_guard<std::mutex> l(lock);
        gone = true;
    }
    void Hold(const std::string& source)
    {
        std::lock_guard<std::mutex> l(lock);
        held = source;
        changed.notify_all();
    }
    bool AwaitStart(const std::string& source)
    {
        std::unique_lock<std::mutex> l(lock);
        return changed.wait_for(l, std::chrono::seconds(5), [&] { return started.count(source) != 0; });
    }
};

} // namespace

TEST_CASE(
    "figures load beside the caller: a held read never holds up a pick, a gone folder keeps what loaded")
{
    HeldLoads files;
    TFigureCache cache(files.Loader(), true);
    std::uint32_t r = 0;
    auto random = [&] { return r; };
    cache.SetFallback({{"*1", "One"}});

    SUBCASE("the lead's read is held: no member until it is in, and the pick never waits")
    {
        files.Hold("lead.stk");
        cache.Assign({{"lead.stk", "Corvel"}, {"b.stk", "B"}});
        cache.Prepare(random);
        REQUIRE(files.AwaitStart("lead.stk"));
        // A pick that waited for the read would come back with the lead (the held read
        // gives up after five seconds).
        TProcessData m;
        for (int tick = 0; tick < 10; ++tick)
            CHECK_FALSE(cache.Pick(m, random));
        files.Hold("");
        REQUIRE(cache.AwaitLoads(std::chrono::seconds(5)));
        REQUIRE(cache.Pick(m, random));
        CHECK(m.title == "Corvel");
    }

    SUBCASE("a later figure's read is held: loaded ones stand in, and it dances once it is in")
    {
        cache.Assign({{"a.stk", "A"}, {"slow.stk", "Slow"}});
        r = 0;
        cache.Prepare(random);
        REQUIRE(cache.AwaitLoads(std::chrono::seconds(5)));
        files.Hold("slow.stk");
        TProcessData m;
        r = 1; // "a" now, and "slow" chosen for the next member
        REQUIRE(cache.Pick(m, random));
        CHECK(m.title == "A");
        REQUIRE(files.AwaitStart("slow.stk"));
        for (int tick = 0; tick < 3; ++tick) {
            REQUIRE(cache.Pick(m, random));
            CHECK(m.title == "A");
        }
        CHECK(cache.NextIndex() == 1); // still waiting for the next member after all
        files.Hold("");
        REQUIRE(cache.AwaitLoads(std::chrono::seconds(5)));
        REQUIRE(cache.Pick(m, random));
        CHECK(m.title == "Slow");
    }

    SUBCASE("the folder goes: loaded figures dance on, the rest are dropped one by one")
    {
        cache.Assign({{"a.stk", "A"}, {"b.stk", "B"}, {"c.stk", "C"}});
        r = 0;
        cache.Prepare(random);
        REQUIRE(cache.AwaitLoads(std::chrono::seconds(5)));
        files.Vanish();
        TProcessData m;
        std::set<std::string> shown;
        for (int tick = 0; tick < 50; ++tick) {
            r = static_cast<std::uint32_t>(tick);
            cache.Prepare(random);
            cache.AwaitLoads(std::chrono::seconds(5));
            if (cache.Pick(m, random))
                shown.insert(m.title);
        }
        CHECK(shown == std::set<std::string>{"A"});
        REQUIRE(cache.Count() == 1);
        CHECK(cache.Entry(0).title == "A");
    }

    SUBCASE("the folder goes before any figure loaded: the built-in figures")
    {
        files.Vanish();
        cache.Assign({{"a.stk", "A"}, {"b.stk", "B"}});
        TProcessData m;
        bool picked = false;
        for (int tick = 0; tick < 10 && !picked; ++tick) {
            cache.Prepare(random);
            cache.AwaitLoads(std::chrono::seconds(5));
            picked = cache.Pick(m, random);
        }
        REQUIRE(picked);
        CHECK(m.title == "One");
    }
}

TEST_CASE("a cache closed while a read hangs does not wait for it")
{
    // The loader outlives the cache, as the thread left behind still holds it.
    auto files = std::make_shared<HeldLoads>();
    files->Hold("hung.stk");
    {
        TFigureCache cache([files, load = files->Loader()](std::unique_ptr<body::TBody>& fig,
                               const std::string& source, char* err) { return load(fig, source, err); },
            true);
        cache.Assign({{"hung.stk", "Hung"}});
        cache.Prepare([] { return 0u; });
        REQUIRE(files->AwaitStart("hung.stk"));
    }
    // Gone, while the read still hangs (a cache that waited for it would have seen it
    // give up after five seconds).
    {
        std::lock_guard<std::mutex> l(files->lock);
        CHECK(files->returned == 0);
    }
    files->Hold(""); // the read comes back to a cache that has gone
}

TEST_CASE("every parade drawing on one cache starts with the lead figure, once")
{
    TFigureCache cache([](std::unique_ptr<body::TBody>& fig, const std::string&, char*) {
        fig = std::make_unique<body::TBody>();
        return true;
    });
    cache.Assign({{"a", "Alpha"}, {"b", "by Corvel"}, {"c", "Gamma"}});
    auto random = [] { return 0u; };
    bool first = true, second = true;
    TProcessData m;
    for (bool* lead : {&first, &second}) {
        REQUIRE(cache.Pick(m, random, *lead));
        CHECK(m.title == "by Corvel");
        CHECK_FALSE(*lead);
        REQUIRE(cache.Pick(m, random, *lead));
        CHECK(m.title == "Alpha");
    }
}

TEST_CASE("the cache's loading thread draws the figures' random fractions from the run's seed")
{
    // Eight limbs without a fraction: each gets a random one as it is read.
    std::string text = "nlimbs=8\nroot=0\n";
    for (int i = 0; i < 8; ++i)
        text += "limb(" + std::to_string(i) + ")= line root(0) angabs(0,1) length(1) freq(0,0)\n";
    auto fractions = [&](std::uint32_t seed) {
        TFigureCache cache([&](std::unique_ptr<body::TBody>& fig, const std::string&,
                               char* err) { return fig->LoadFromText(text.c_str(), err); },
            true, seed);
        cache.Assign({{"a.stk", "a"}});
        cache.Prepare([] { return 0u; });
        std::vector<double> fracs;
        if (!cache.AwaitLoads(std::chrono::seconds(10)) || !cache.Entry(0).figure)
            return fracs;
        for (const body::TLimb& limb : cache.Entry(0).figure->limbs)
            fracs.push_back(limb.frac);
        return fracs;
    };
    const std::vector<double> first = fractions(1);
    REQUIRE(first.size() == 8);
    CHECK(fractions(1) == first);
    CHECK(fractions(2) != first);
}
