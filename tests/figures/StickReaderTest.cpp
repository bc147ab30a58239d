/*
 * Feeds short stick texts to TBody::LoadFromText and checks the limbs, shapes and texts that
 * result, or the exact message when a load is refused. WithLimb1 and WithShape wrap one limb or
 * shape in an otherwise valid figure, so that a test varies a single line, and TLoad runs the load
 * and keeps the figure, message and result. The tests cover defaults, attributes, the rules that
 * depend on the version line, the search for key lines, and size limits. A failed load must keep
 * the old limbs and shapes, though texts read before the failure may already be replaced.
 */
#include "figures/Body.h"

#include <doctest.h>

#include <string>

using body::TBody;

namespace {

// Loads in its constructor, into a figure that starts out empty. The members are set first, so err
// still reads "untouched" if the load never writes to it.
struct TLoad {
    TBody b;
    char err[body::kErrLen] = "untouched";
    bool ok = false;
    explicit TLoad(const std::string& text) { ok = b.LoadFromText(text.c_str(), err); }
};

// Ends in CR LF, and it fills the limb 0 line in most of the texts below.
const std::string kLimb0 = "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,0)\r\n";

// A two-limb figure whose limb 1 is given.
std::string WithLimb1(const std::string& limb1, const std::string& extra = "")
{
    // extra goes in front of the limbs and has to bring its own line break; the tests use it for
    // the version line.
    return "nlimbs=2\r\nroot=0\r\n" + extra + kLimb0 + "limb(1)=" + limb1 + "\r\n";
}

// A figure with two line limbs and one shape.
std::string WithShape(const std::string& shape, const std::string& version = "")
{
    // The shape line ends in a bare LF, unlike the limb lines of WithLimb1. Messages quote the
    // line with its break, so shape errors below end in \n and limb errors in \r\n.
    return "nlimbs=2\nnshapes=1\nroot=0\n" + version + kLimb0
        + "limb(1)= root(0) ang(1,2) length(2) freq(0,1)\nshape(0)=" + shape + "\n";
}

} // namespace

TEST_CASE("a limb line loads with its defaults")
{
    TLoad t("nlimbs=4\nroot=0\nlimb(0)=root(0) ang(0,0) length(1) freq(4,0)\n"
            "limb(1)=root(0) ang(0,0) length(1) freq(4,0)\nlimb(2)=root(1) ang(0,0) length(1) freq(4,0)\n"
            "limb(3)=line root(1) ang(1,2) length(2) freq(0,1)\n");
    REQUIRE(t.ok);
    CHECK(std::string(t.err) == "success!");
    // Limb 3 is the one under test; the others are there to give limb 1 two children for the child
    // list at the end.
    const auto& l = t.b.limbs[3];
    CHECK(l.type == 0);
    CHECK(l.root == 1);
    CHECK(l.relative);
    CHECK(l.baseAngle == 1);
    CHECK(l.sweepAngle == 2);
    CHECK(l.fixedAngle == 0);
    CHECK(l.length == 2);
    // No lmin is given, so it follows from the length: 1.8 is nine tenths of 2.
    CHECK(l.lmin == doctest::Approx(1.8));
    CHECK(l.freqSource == 0);
    CHECK(l.freqIndex == 1);
    CHECK(l.col.r == 255);
    CHECK(l.col.g == 255);
    CHECK(l.col.b == 255);
    CHECK(l.thickness == 1.0);
    CHECK(l.visible);
    CHECK_FALSE(l.negative);
    CHECK(l.anchor == 0);
    // The random default: 0.25 + 0.005 k for k in 0..99.
    CHECK(l.frac >= 0.25);
    CHECK(l.frac <= 0.745 + 1e-9);
    // Version 3.4 by default: the root limb turns black; no shapes gives the marker.
    CHECK(t.b.limbs[0].col.r == 0);
    REQUIRE(t.b.shapes.size() == 1);
    CHECK(t.b.shapes[0].limbs);
    // The child lists lie one after the other, each ended by 0: the root has 1, then limb 1 has 2
    // and 3, and the rest are empty. Zero can serve as the end because limb 0 is the root; it
    // names itself as its root, yet is not listed as its own child.
    CHECK(t.b.childIndex == std::vector<int>{1, 0, 2, 3, 0, 0, 0, 0});
}

TEST_CASE("limb attributes")
{
    SUBCASE("every attribute")
    {
        // Several values differ from their defaults in sign or fraction, so a field that was
        // skipped or read as a whole number would show.
        TLoad t(WithLimb1("spring invisible negative root(0) angabs(1.5,-2)(0.5) length(3) lmin(1) "
                          "freq(1,5) col(1,2,3) thickness(2.5) anchor(3) frac(0.125) "
                          "linestyle(aabbcc) freqstyle(xyz)",
            "version=3.6\r\n"));
        REQUIRE(t.ok);
        const auto& l = t.b.limbs[1];
        // Type 2 is the spring; a plain line is 0, an arc 1 and a circle 3.
        CHECK(l.type == 2);
        CHECK_FALSE(l.visible);
        CHECK(l.negative);
        CHECK_FALSE(l.relative);
        CHECK(l.baseAngle == 1.5);
        CHECK(l.sweepAngle == -2);
        // The fixed angle stands in a second pair of brackets, straight after the base and sweep
        // angles.
        CHECK(l.fixedAngle == 0.5);
        CHECK(l.lmin == 1);
        CHECK(l.freqSource == 1);
        CHECK(l.freqIndex == 5);
        CHECK(l.col.r == 1);
        CHECK(l.col.g == 2);
        CHECK(l.col.b == 3);
        CHECK(l.thickness == 2.5);
        CHECK(l.anchor == 3);
        CHECK(l.frac == 0.125);
        // Names are stored with every character doubled, and reading takes the first of each pair.
        // "aabbcc" gives "abc"; "xyz" gives "x", as the z has no partner and is dropped.
        CHECK(l.linestyle == "abc");
        CHECK(l.freqstyle == "x");
        CHECK(t.b.limbs[0].col.r == 255); // version 3.6: the root keeps its colour
    }
    SUBCASE("kind words: the last of arc, spring, circle present wins")
    {
        // The order that counts is the reader's and not the text's: "circle arc" is a circle
        // although arc stands last.
        CHECK(TLoad(WithLimb1("arc root(0) ang(0,1) length(1) freq(0,0)")).b.limbs[1].type == 1);
        CHECK(TLoad(WithLimb1("circle arc root(0) ang(0,1) length(1) freq(0,0)")).b.limbs[1].type == 3);
        // A style name holding "arc" makes the limb an arc.
        CHECK(TLoad(WithLimb1("root(0) ang(0,1) length(1) freq(0,0) linestyle(march)")).b.limbs[1].type == 1);
    }
    SUBCASE("angle forms: angabs is looked for first, a third value is the fixed angle")
    {
        struct TCase {
            const char* angles;
            bool relative;
            double base, fixed;
        };
        // In the last row ang comes first in the text, but angabs supplies the angles. The (9)
        // belongs to ang and is not taken over, so the fixed angle stays 0.
        const TCase cases[] = {
            {"ang(1,2)(0.5)", true, 1, 0.5},
            {"angabs(1,2)", false, 1, 0},
            {"ang(3,4)(9) angabs(1,2)", false, 1, 0},
        };
        for (const auto& c : cases) {
            CAPTURE(c.angles);
            TLoad t(WithLimb1(std::string("root(0) ") + c.angles + " length(1) freq(0,0)"));
            REQUIRE(t.ok);
            CHECK(t.b.limbs[1].relative == c.relative);
            CHECK(t.b.limbs[1].baseAngle == c.base);
            CHECK(t.b.limbs[1].fixedAngle == c.fixed);
        }
    }
    SUBCASE("col with a -1 component is white")
    {
        // The -1 turns the whole colour white: green is given as 0 and still comes out as 255.
        TLoad t(WithLimb1("root(0) ang(0,1) length(1) freq(0,0) col(-1,0,0)"));
        REQUIRE(t.ok);
        CHECK(t.b.limbs[1].col.r == 255);
        CHECK(t.b.limbs[1].col.g == 255);
    }
    SUBCASE("an unreadable frac keeps the random default")
    {
        TLoad t(WithLimb1("root(0) ang(0,1) length(1) freq(0,0) frac(x)"));
        REQUIRE(t.ok);
        CHECK(t.b.limbs[1].frac >= 0.25);
    }
    SUBCASE("integers as %i reads them: hexadecimal and octal")
    {
        // Position 7 is the digit after "nlimbs=", changed from 2 to 3 so that the limb line added
        // behind is read as well.
        TLoad t(WithLimb1("root(0x1) ang(0,1) length(1) freq(0,05)").replace(7, 1, "3")
            + "limb(2)=root(0x1) ang(0,1) length(1) freq(0,05)\r\n");
        REQUIRE(t.ok);
        // 0x1 is 1 in hexadecimal and 05 is 5 in octal. Read as plain decimal, 0x1 would stop at
        // its 0.
        CHECK(t.b.limbs[2].root == 1);
        CHECK(t.b.limbs[2].freqIndex == 5);
        CHECK_FALSE(TLoad(WithLimb1("root(0) ang(0,1) length(1) freq(0,010)")).ok); // band 8
    }
}

TEST_CASE("version rules")
{
    // version is a whole line with its break, or empty, in which case the figure counts as version
    // 3.4. freqIndex and frac are the values after conversion, not those in the text.
    struct TCase {
        const char* version;
        const char* limb;
        int freqIndex;
        double frac;
    };
    // In the first row frac 1 times the sweep of -6.10579315 becomes the new frac, and the index
    // changes from 1 to 0. In the second the base angle 0.5 is taken off 2, leaving 1.5. A spring
    // is left out of that rule and keeps 2.
    const TCase cases[] = {
        // before 3.46 freq(4,1) turns a fraction of the sweep into an angle
        {"", "arc root(0) ang(0,-6.10579315) length(0.513455848) freq(4,1) frac(1)", 0, -6.10579315},
        // before 3.46 a fixed line or arc is stored relative to its base angle
        {"", "root(0) ang(0.5,1) length(1) freq(4,0) frac(2)", 0, 1.5},
        {"", "spring root(0) ang(0.5,1) length(1) freq(4,0) frac(2)", 0, 2},
        // the comparison is strict: 3.46 gets neither rule
        {"version=3.46\r\n", "root(0) ang(0,-2) length(1) freq(4,1) frac(1)", 1, 1},
        {"version=3.46\r\n", "root(0) ang(0.5,1) length(1) freq(4,0) frac(2)", 0, 2},
    };
    for (const auto& c : cases) {
        CAPTURE(c.limb);
        TLoad t(WithLimb1(c.limb, c.version));
        REQUIRE(t.ok);
        CHECK(t.b.limbs[1].freqIndex == c.freqIndex);
        CHECK(t.b.limbs[1].frac == doctest::Approx(c.frac));
    }

    SUBCASE("root colour before 3.44")
    {
        // The colour 9,9,9 is neither black nor the default white, so a 9 shows that the file's
        // own colour survived. 3.44 itself already keeps it.
        const std::string limb0 = "limb(0)=root(0) ang(0,0) length(0) freq(4,0) col(9,9,9)\n";
        CHECK(TLoad("nlimbs=1\nroot=0\nversion=3.43\n" + limb0).b.limbs[0].col.r == 0);
        CHECK(TLoad("nlimbs=1\nroot=0\nversion=3.44\n" + limb0).b.limbs[0].col.r == 9);
    }
    SUBCASE("bitmap shapes get a brush before 3.625, every shape alternate before 3.48")
    {
        // The three versions sit on either side of both limits: 3.47 gets both changes, 3.48 only
        // the brush, and 3.625 no brush, since each limit is itself outside its rule.
        TLoad old(WithShape("bitmap(ccaatt) points(0,1)", "version=3.47\n"));
        REQUIRE(old.ok);
        CHECK(old.b.shapes[0].brush);
        CHECK(old.b.shapes[0].alternate);
        TLoad mid(WithShape("bitmap(ccaatt) points(0,1)", "version=3.48\n"));
        CHECK(mid.b.shapes[0].brush);
        CHECK_FALSE(mid.b.shapes[0].alternate);
        TLoad cur(WithShape("bitmap(ccaatt) points(0,1)", "version=3.625\n"));
        CHECK_FALSE(cur.b.shapes[0].brush);
    }
    SUBCASE("a version above 3.63 marks the figure newer")
    {
        TLoad t(WithLimb1("root(0) ang(0,1) length(1) freq(0,0)", "version=3.7\r\n"));
        REQUIRE(t.ok);
        CHECK(t.b.newerVersion);
        // The figure records the newest version the reader knows, not the 3.7 of the text;
        // newerVersion is what remains of that.
        CHECK(t.b.version == "3.63");
    }
}

TEST_CASE("shape attributes")
{
    // Every attribute at once, with style names of even and odd length to show how a last unpaired
    // letter is treated.
    TLoad t(WithShape("line(2.5,1,2,3) brush(4,5,6) points(1,0,1) arcroots(0,2) alternate "
                      "bitmap(ddooggx) fillstyle(ffii) linestyle(l)",
        "version=3.63\n"));
    REQUIRE(t.ok);
    REQUIRE(t.b.shapes.size() == 1);
    const auto& s = t.b.shapes[0];
    CHECK_FALSE(s.limbs);
    CHECK(s.line);
    // With four numbers in line(), the thickness comes first and the colour after it.
    CHECK(s.thickness == 2.5);
    CHECK(s.linecol.b == 3);
    CHECK(s.brush);
    CHECK(s.brushcol.r == 4);
    CHECK(s.brushcol.b == 6);
    REQUIRE(s.points.size() == 3);
    // points lists limb numbers, whereas arcroots counts positions in that list: 0 and 2 mark the
    // first and third entry, both of which are limb 1. The middle entry is limb 0 and stays
    // unmarked.
    CHECK(s.points[0].limb == 1);
    CHECK(s.points[0].arc);
    CHECK_FALSE(s.points[1].arc);
    CHECK(s.points[2].arc);
    CHECK(s.alternate);
    CHECK(s.bitmap == "dog");
    CHECK(s.fillstyle == "fi");
    // A single letter makes no pair, so nothing is left of the name.
    CHECK(s.linestyle.empty());
    // Reading the text only stores the bitmap's name; no bitmap is bound to the shape at this
    // stage.
    CHECK(s.bindex == -1);

    SUBCASE("bitmap name decoding")
    {
        CHECK(TLoad(WithShape("bitmap(ccaatt) points(0)")).b.shapes[0].bitmap == "cat");
        // "ca" gives c and the t is left without a partner, so a name that was not encoded comes
        // out shortened.
        CHECK(TLoad(WithShape("bitmap(cat) points(0)")).b.shapes[0].bitmap == "c");
        CHECK(TLoad(WithShape("bitmap() points(0)")).b.shapes[0].bitmap.empty());
    }
    SUBCASE("a marker reads nothing else")
    {
        // The word limbs makes the shape a marker, which only holds the place in the drawing
        // order, so the brush beside it is ignored.
        TLoad m(WithShape("limbs brush(1,2,3)"));
        REQUIRE(m.ok);
        CHECK(m.b.shapes[0].limbs);
        CHECK_FALSE(m.b.shapes[0].brush);
        // a marker needs no points and may carry an unreadable brush
        CHECK(TLoad(WithShape("limbs brush(x)")).ok);
    }
}

TEST_CASE("key lines")
{
    const std::string limbs = kLimb0 + "limb(1)=root(0) ang(0,1) length(1) freq(0,0)\n";
    SUBCASE("spaces before = are allowed, a leading space is not")
    {
        CHECK(TLoad("nlimbs  = 2\nroot=0\n" + limbs).ok);
        // A key counts only at the very start of its line, so with one blank in front the count is
        // not found at all.
        TLoad lead(" nlimbs=2\nroot=0\n" + limbs);
        CHECK_FALSE(lead.ok);
        CHECK(std::string(lead.err) == "File is not a stick file. Has no nlimbs=");
    }
    SUBCASE("keyed lines in any order, comments and CR/LF runs ignored")
    {
        // The limb count comes last and limb 1 before limb 0, so each key must be searched for
        // through the entire text. Blanks and the tab around "dancers" are not part of the
        // category.
        TLoad t("# a comment\r\n\r\nlimb(1)=root(0) ang(0,1) length(1) freq(0,3)\n\n\nroot=0\n" + kLimb0
            + "category=  \tdancers \r\ncopyright=me\nnlimbs=2\n");
        REQUIRE(t.ok);
        CHECK(t.b.limbs[1].freqIndex == 3);
        CHECK(t.b.category == "dancers");
        CHECK(t.b.copyright == "me");
    }
    SUBCASE("limb(1) is not limb(10)")
    {
        // The key has to match up to its closing bracket; otherwise limb(10) would be taken for
        // the missing limb 1.
        TLoad t("nlimbs=2\nroot=0\n" + kLimb0 + "limb(10)=root(0) ang(0,1) length(1) freq(0,0)\n");
        CHECK(std::string(t.err) == "Unable to find limb(1)");
    }
    SUBCASE("the text ends at the first NUL")
    {
        // The NUL is added as a string of length one, since a NUL within a literal would end the
        // literal when it is appended. LoadFromText gets no length, so limb 1 behind it is out of
        // reach.
        const std::string text = "nlimbs=2\nroot=0\n" + kLimb0 + std::string(1, '\0')
            + "limb(1)=root(0) ang(0,1) length(1) freq(0,0)\n";
        TBody b;
        char err[body::kErrLen];
        CHECK_FALSE(b.LoadFromText(text.c_str(), err));
        CHECK(std::string(err) == "Unable to find limb(1)");
    }
    SUBCASE("of two lines with the same key the first from the cursor wins")
    {
        // The duplicates differ only in their band, 1 and 2, which shows the one that was used.
        TLoad t("nlimbs=2\nroot=0\n" + kLimb0 + "limb(1)=root(0) ang(0,1) length(1) freq(0,1)\n"
            + "limb(1)=root(0) ang(0,1) length(1) freq(0,2)\n");
        REQUIRE(t.ok);
        CHECK(t.b.limbs[1].freqIndex == 1);
    }
}

TEST_CASE("values past the working buffer")
{
    SUBCASE("category and copyright have no length limit")
    {
        const std::string category(1500, 'c'), copyright = std::string(1024, 'r') + " (c)";
        TLoad t(WithShape("limbs", "category= " + category + "\ncopyright=" + copyright + "\n"));
        REQUIRE(t.ok);
        CHECK(t.b.category == category);
        CHECK(t.b.copyright == copyright);
    }
    SUBCASE("a version too long for the buffer reads as 3.4")
    {
        // 3.5 would keep the root's colour and fill shapes by winding; 3.4 blacks
        // the root and makes every shape alternate.
        const std::string longer = "3.5" + std::string(1030, '0');
        TLoad read(WithShape("points(0,1)", "version=3.5\n"));
        TLoad tooLong(WithShape("points(0,1)", "version=" + longer + "\n"));
        REQUIRE(read.ok);
        REQUIRE(tooLong.ok);
        CHECK(read.b.shapes[0].alternate == false);
        CHECK(tooLong.b.shapes[0].alternate == true);
        CHECK(tooLong.b.limbs[0].col.r == 0);
        // Read in full this would be 3.7 and mark the figure as newer; falling back to 3.4 means
        // it does not.
        CHECK(
            TLoad(WithShape("limbs", "version=3.7" + std::string(1030, '0') + "\n")).b.newerVersion == false);
    }
}

TEST_CASE("failures give their message and leave limbs and shapes alone")
{
    // The smallest valid limb line; cases append one faulty attribute to it.
    const std::string ok1 = "root(0) ang(0,1) length(1) freq(0,0)";
    struct TCase {
        std::string text;
        std::string message;
    };
    // Limb and shape messages quote the line from behind its equals sign, break included. Some
    // rows depend on plain word searches: freqstyle(x) placed before freq(0,1) is found first and
    // fails as a bad freq, and a bare lmin without brackets counts as present but unreadable. A
    // line that is too long, or a last line without a break, is reported as not found, not as
    // faulty.
    const TCase cases[] = {
        {"", "File is not a stick file. Has no nlimbs="},
        {"nlimbs=2", "File is not a stick file. Has no nlimbs="}, // last line without a break
        {"nlimbs=x\n", "File has an invalid nlimbs="},
        {"nlimbs=0\n", "File has an invalid nlimbs="},
        {"nlimbs=10241\n", "File has an invalid nlimbs="},
        {"nlimbs=-1\n", "File has an invalid nlimbs="},
        {"nlimbs=" + std::string(1100, '1') + "\n", "File has an invalid nlimbs="},
        {"nlimbs=2\nnshapes=-1\n", "Unable to find shape(-1)"},
        {"nlimbs=2\nroot=0,x\n", "shape has unrecognised roots:\r\n0,x\n"},
        {"nlimbs=2\nroot=0\n" + kLimb0, "Unable to find limb(1)"},
        {"nlimbs=2\nroot=0\n" + kLimb0 + "limb(1)=" + ok1, "Unable to find limb(1)"}, // no break after it
        {WithLimb1("ang(0,1) length(1) freq(0,0)"), "limb has no root:\r\nang(0,1) length(1) freq(0,0)\r\n"},
        {WithLimb1("root(x) ang(0,1) length(1) freq(0,0)"),
            "limb has invalid root:\r\nroot(x) ang(0,1) length(1) freq(0,0)\r\n"},
        {WithLimb1("root(2) ang(0,1) length(1) freq(0,0)"),
            "limb has invalid root:\r\nroot(2) ang(0,1) length(1) freq(0,0)\r\n"},
        {WithLimb1("root(-1) ang(0,1) length(1) freq(0,0)"),
            "limb has invalid root:\r\nroot(-1) ang(0,1) length(1) freq(0,0)\r\n"},
        {WithLimb1("root(0) length(1) freq(0,0)"), "limb has no angle:\r\nroot(0) length(1) freq(0,0)\r\n"},
        {WithLimb1("root(0) ang(1) length(1) freq(0,0)"),
            "limb has invalid angles:\r\nroot(0) ang(1) length(1) freq(0,0)\r\n"},
        {WithLimb1("root(0) ang(0,1) freq(0,0)"), "limb has no length:\r\nroot(0) ang(0,1) freq(0,0)\r\n"},
        {WithLimb1("root(0) ang(0,1) length() freq(0,0)"),
            "limb has invalid length:\r\nroot(0) ang(0,1) length() freq(0,0)\r\n"},
        {WithLimb1("root(0) ang(0,1) length(1) lmin freq(0,0)"),
            "limb has invalid lmin:\r\nroot(0) ang(0,1) length(1) lmin freq(0,0)\r\n"},
        {WithLimb1("root(0) ang(0,1) length(1)"), "limb has no freq:\r\nroot(0) ang(0,1) length(1)\r\n"},
        {WithLimb1("root(0) ang(0,1) length(1) freq(0)"),
            "limb has invalid freq:\r\nroot(0) ang(0,1) length(1) freq(0)\r\n"},
        {WithLimb1("root(0) ang(0,1) length(1) freqstyle(x) freq(0,1)"),
            "limb has invalid freq:\r\nroot(0) ang(0,1) length(1) freqstyle(x) freq(0,1)\r\n"},
        {WithLimb1("root(0) ang(0,1) length(1) freq(2,6)"),
            "limb has invalid freq:\r\nroot(0) ang(0,1) length(1) freq(2,6)\r\n"},
        {WithLimb1("root(0) ang(0,1) length(1) freq(0,-1)"),
            "limb has invalid freq:\r\nroot(0) ang(0,1) length(1) freq(0,-1)\r\n"},
        {WithLimb1(ok1 + " col(1,2)"), "limb has invalid color:\r\n" + ok1 + " col(1,2)\r\n"},
        {WithLimb1(ok1 + " thickness(a)"), "limb has invalid thickness\r\n" + ok1 + " thickness(a)\r\n"},
        {WithLimb1(ok1 + " anchor()"), "limb has invalid anchor:\r\n" + ok1 + " anchor()\r\n"},
        {WithLimb1(ok1 + std::string(1100, ' ')), "Unable to find limb(1)"},
        {"nlimbs=2\nnshapes=2\nroot=0\n" + kLimb0 + "limb(1)=" + ok1 + "\nshape(0)=limbs\n",
            "Unable to find shape(1)"},
        {WithShape("brush(1,2) points(0)"), "shape has invalid brush:\r\nbrush(1,2) points(0)\n"},
        {WithShape("line(1,2,3) points(0)"), "shape has invalid line:\r\nline(1,2,3) points(0)\n"},
        {WithShape("brush(1,2,3)"), "shape has no points:\r\nbrush(1,2,3)\n"},
        {WithShape("points(0,y)"), "shape has unrecognised points:\r\npoints(0,y)\n"},
        {WithShape("points()"), "shape has unrecognised points:\r\npoints()\n"},
        {WithShape("points(0,2)"), "shape has unrecognised points:\r\npoints(0,2)\n"},
        {WithShape("points(0,1) arcroots(z)"),
            "shape has unrecognised arcroots:\r\npoints(0,1) arcroots(z)\n"},
        {WithShape("points(0,1) arcroots(2)"),
            "shape has unrecognised arcroots:\r\npoints(0,1) arcroots(2)\n"},
        {WithShape("points(0,1) arcroots(-1)"),
            "shape has unrecognised arcroots:\r\npoints(0,1) arcroots(-1)\n"},
        {WithShape("points(0,1)" + std::string(1100, ' ')), "Unable to find shape(0)"},
        // no entry on the root line: the figure has no root limb
        {"nlimbs=1\nroot=\n" + kLimb0, "shape has unrecognised roots:\r\n\n"},
        {"nlimbs=1\n" + kLimb0, "shape has unrecognised roots:\r\n"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.text);
        // A fresh figure for each case, so the counts below are those of the empty figure and not
        // left over from the case before.
        TBody b;
        char err[body::kErrLen];
        CHECK_FALSE(b.LoadFromText(c.text.c_str(), err));
        CHECK(std::string(err) == c.message);
        // the empty figure's limb and marker are still there
        CHECK(b.nlimbs == 1);
        CHECK(b.limbs.size() == 1);
        CHECK(b.shapes.size() == 1);
        CHECK(b.shapes[0].limbs);
    }
}

TEST_CASE("a failure after the texts keeps the new texts")
{
    TBody b;
    char err[body::kErrLen];
    // Has everything but its limb lines, so the load gets through version and category and then
    // fails. The limb count stays 1: it is taken over only with the limbs, while the texts are set
    // as they are read.
    CHECK_FALSE(b.LoadFromText("nlimbs=2\nroot=0\nversion=4\ncategory=c\n", err));
    CHECK(b.category == "c");
    CHECK(b.newerVersion);
    CHECK(b.nlimbs == 1);
}

TEST_CASE("a root cycle loads and stays out of the tree")
{
    // Limbs 1 and 2 name each other as root. Both numbers are in range, so the lines are valid and
    // the load succeeds.
    TLoad t("nlimbs=3\nroot=0\n" + kLimb0 + "limb(1)=root(2) ang(0,1) length(1) freq(0,0)\n"
        + "limb(2)=root(1) ang(0,1) length(1) freq(0,0)\n");
    REQUIRE(t.ok);
    // the root's list is empty: neither cycle member is reachable from limb 0
    CHECK(t.b.childIndex[t.b.limbs[0].firstChild] == 0);
}

TEST_CASE("the largest figure the line table holds")
{
    // nlimbs, root and 10,237 limb lines fill the 10,239 lines that are read.
    std::string text = "nlimbs=10237\nroot=0\n" + kLimb0;
    // Starts at 1 because kLimb0 supplies limb 0. Each limb hangs on the one before, which makes
    // one chain of 10,237 limbs and so the deepest tree this size allows.
    for (int i = 1; i < 10237; ++i)
        text += "limb(" + std::to_string(i) + ")=root(" + std::to_string(i - 1)
            + ") ang(0,1) length(1) freq(0,0)\n";
    TLoad t(text);
    REQUIRE(t.ok);
    CHECK(t.b.nlimbs == 10237);
    // The last limb is read from the last line of the table, so its root shows that the final
    // entry was not lost.
    CHECK(t.b.limbs[10236].root == 10235);
    // one more limb needs a line past the table
    text.replace(7, 5, "10238");
    // Makes 10,240 lines in all, one more than are read, so the count of 10238 is accepted and
    // only the last limb is missing.
    text += "limb(10237)=root(0) ang(0,1) length(1) freq(0,0)\n";
    TLoad over(text);
    CHECK(std::string(over.err) == "Unable to find limb(10237)");
}
