/*
 * Tests a figure's data without drawing it: the faults it reports, the state it starts in, the
 * layout of its child lists and what a reset clears. Reports reach the test through a sink that is
 * set apart from the figures, so the first test installs a collector, empties the shared list,
 * provokes the reports and takes the sink out again. The other tests fill a figure by hand or from
 * text and then read its fields directly.
 */
#include "figures/Body.h"

#include "figures/AssertReport.h"

#include <doctest.h>

#include <string>
#include <vector>

using body::TBody;

namespace {
std::vector<std::string> gReports;
void CollectReport(const std::string& text)
{
    gReports.push_back(text);
}
} // namespace

TEST_CASE("a figure's assertion reports are made once each, per figure")
{
    // Three shapes name bitmaps the figure lacks, two of them the same one.
    auto named = [](const char* bitmap) {
        body::TShape s;
        s.points = {{0, false}};
        s.brush = true;
        s.bitmap = bitmap;
        return s;
    };
    auto make = [&](TBody& b) { b.shapes = {named("cat"), named("dog"), named("cat")}; };
    body::SetAssertSink(CollectReport);
    gReports.clear();
    TBody first, second;
    make(first);
    first.MatchBitmaps();
    first.MatchBitmaps(); // matched again: nothing new to report
    make(second);
    second.MatchBitmaps(); // another figure with the same faults reports them too
    // Drawing reports through the same call; a repeated frame reports nothing more.
    for (int frame = 0; frame < 3; ++frame)
        body::AssertReport(first, "Failed", "cond", 581);
    // The sink goes before the checks, so nothing after this test adds to the list.
    body::SetAssertSink(nullptr);
    // Each figure lacks two different names, which makes four reports although the first was
    // matched twice; the three drawn frames add one more, five in all.
    const std::vector<std::string> expected = {"Couldn't find cat 'index!=bmpmap.end()'\r\nutils : 468",
        "Couldn't find dog 'index!=bmpmap.end()'\r\nutils : 468",
        "Couldn't find cat 'index!=bmpmap.end()'\r\nutils : 468",
        "Couldn't find dog 'index!=bmpmap.end()'\r\nutils : 468", "Failed 'cond'\r\nutils : 581"};
    CHECK(gReports == expected);
    CHECK(first.shapes[0].bindex == -1);
    CHECK(second.shapes[2].bindex == -1);
}

TEST_CASE("a new figure is the empty figure")
{
    TBody b;
    CHECK(b.nlimbs == 1);
    REQUIRE(b.limbs.size() == 1);
    CHECK_FALSE(b.limbs[0].visible);
    CHECK(b.limbs[0].freqSource == 4);
    CHECK(b.limbs[0].col.r == 0);
    CHECK(b.limbs[0].thickness == 0);
    REQUIRE(b.shapes.size() == 1);
    CHECK(b.shapes[0].limbs);
    CHECK(b.shapes[0].bindex == -1);
    CHECK(b.category.empty());
    CHECK(b.copyright.empty());
    CHECK(b.version == "3.63");
    CHECK_FALSE(b.newerVersion);
    CHECK(b.childIndex == std::vector<int>{0, 0});
}

TEST_CASE("children index lists children in ascending order, each list terminated")
{
    TBody b;
    // 0 <- 1, 0 <- 3, 1 <- 2, 3 <- 4: lists for 0: {1,3}, 1: {2}, 2: {}, 3: {4}, 4: {}
    b.limbs.resize(5);
    b.nlimbs = 5;
    const int roots[] = {0, 0, 1, 0, 3};
    for (int i = 0; i < 5; ++i)
        b.limbs[i].root = roots[i];
    b.BuildChildIndex();
    // Limb 0 is nobody's child, so 0 can end a list. Reading the lists in limb order gives 1 3 0,
    // 2 0, 0, 4 0 and 0: nine entries, with a spare 0 filling the vector to twice the limb count.
    // firstChild is where a limb's list starts, so limb 3 begins at 6.
    CHECK(b.childIndex == std::vector<int>{1, 3, 0, 2, 0, 0, 4, 0, 0, 0});
    const int first[] = {0, 3, 5, 6, 8};
    for (int i = 0; i < 5; ++i)
        CHECK(b.limbs[i].firstChild == first[i]);

    // Three limbs, 1 and 2 under the root.
    b.limbs.resize(3);
    b.nlimbs = 3;
    // Limb 1 still has root 0 from above, but limb 2 hung from limb 1 and has to be moved.
    b.limbs[2].root = 0;
    b.BuildChildIndex();
    CHECK(b.childIndex == std::vector<int>{1, 2, 0, 0, 0, 0});
    CHECK(b.limbs[0].firstChild == 0);
    CHECK(b.limbs[1].firstChild == 3);
    CHECK(b.limbs[2].firstChild == 4);
}

TEST_CASE("MakeEmpty resets a filled figure")
{
    TBody b;
    char err[body::kErrLen];
    REQUIRE(b.LoadFromText("nlimbs=2\nroot=0\ncategory=x\nlimb(0)=root(0) ang(0,0) length(1) freq(4,0)\n"
                           "limb(1)=root(0) ang(0,0) length(1) freq(0,0)\n",
        err));
    REQUIRE(b.nlimbs == 2);
    // The text brings no bitmap, so one is added for the reset to drop.
    b.bmps.emplace_back();
    b.MakeEmpty();
    CHECK(b.nlimbs == 1);
    CHECK(b.limbs.size() == 1);
    CHECK(b.bmps.empty());
    CHECK(b.category.empty());
    CHECK(b.shapes.size() == 1);
}
