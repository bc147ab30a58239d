#include "figures/Body.h"

#include <doctest.h>

using body::TBody;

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
    CHECK(b.childIndex == std::vector<int>{1, 3, 0, 2, 0, 0, 4, 0, 0, 0});
    const int first[] = {0, 3, 5, 6, 8};
    for (int i = 0; i < 5; ++i)
        CHECK(b.limbs[i].firstChild == first[i]);

    // Three limbs, 1 and 2 under the root.
    b.limbs.resize(3);
    b.nlimbs = 3;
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
    b.bmps.emplace_back();
    b.MakeEmpty();
    CHECK(b.nlimbs == 1);
    CHECK(b.limbs.size() == 1);
    CHECK(b.bmps.empty());
    CHECK(b.category.empty());
    CHECK(b.shapes.size() == 1);
}
