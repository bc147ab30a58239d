/*
 * Loads figures built in memory or written to a temporary directory, as plain text, zip packages
 * and files, and checks the figure, the error text and the reports that come out. StickText,
 * MakeBmp and MakeZip compose the input, and TResult runs LoadFigureData on it, remembering which
 * figure the caller passed in. A plain text fills that figure, a good package puts a new one in
 * its place, and a failed package must leave the pointer as it was. Tests that expect or rule out
 * reports share gReports, filled by Capture while it is installed as the assert sink.
 */
#include "figures/Package.h"

#include "figures/AssertReport.h"
#include "tests/figures/TestFiles.h"

#include <doctest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

using namespace body;
using figtest::MakeBmp;
using figtest::MakeZip;

namespace {

// Two limbs and a filled shape whose bitmap is named by its encoded form.
std::string StickText(const std::string& encodedBitmap, const std::string& version = "3.63")
{
    // Shape 0 is the bare marker and shape 1 carries the bitmap, so binding results are read from
    // shapes[1]. The name goes in encoded, each letter doubled: "ccaatt" stands for cat.
    return "nlimbs=2\r\nnshapes=2\r\nroot=0\r\nversion=" + version
        + "\r\nlimb(0)=root(0) ang(0,0) length(0) freq(4,0)\r\n"
          "limb(1)=root(0) ang(0,1) length(2) freq(0,0)\r\n"
          "shape(0)=limbs\r\nshape(1)=brush(1,2,3) points(0,1) bitmap("
        + encodedBitmap + ")\r\n";
}

// The top left pixel differs from the other five. At 24 bits a row of three pixels takes 9 bytes,
// which the BMP format pads to 12.
std::string SmallBmp()
{
    return MakeBmp(3, 2, 24, [](int x, int y) { return x == 0 && y == 0 ? 0x00FF00u : 0x123456u; });
}

// Global because the sink is a plain function and has nowhere else to put its text. It outlives a
// test case, so each test that reads it clears it first.
std::vector<std::string> gReports;
void Capture(const std::string& text)
{
    gReports.push_back(text);
}

// One load and all it leaves behind. The member order matters: fig is built before the pointer in
// before is taken from it. That pointer is only good for comparison, since a package load may
// replace the figure it points to.
struct TResult {
    std::unique_ptr<TBody> fig;
    TBody* before;
    bool ok;
    char err[kErrLen];
    explicit TResult(const std::string& data) : fig(std::make_unique<TBody>()), before(fig.get())
    {
        // A known text goes in first, so an empty err afterwards shows that the loader cleared it
        // and did not merely leave it alone.
        std::strcpy(err, "untouched");
        // The figure's owner is passed, not the figure, which lets the loader swap in another one.
        ok = LoadFigureData(fig, data.data(), data.size(), err);
    }
};

} // namespace

TEST_CASE("plain texts and what tells them from packages")
{
    const std::string limbs = "root=0\nlimb(0)=root(0) ang(0,0) length(0) freq(4,0)\n";
    SUBCASE("short and unknown data fails with no message")
    {
        // Five bytes, one short of the word nlimbs, so there is too little data to recognise.
        CHECK_FALSE(TResult("nlimb").ok);
        CHECK(std::string(TResult("nlimb").err).empty());
        CHECK_FALSE(TResult("hello, not a figure\n").ok);
    }
    SUBCASE("a plain text loads into the caller's figure")
    {
        TResult r("nlimbs=1\n" + limbs);
        CHECK(r.ok);
        CHECK(r.fig.get() == r.before);
        CHECK(std::string(r.err) == "success!");
    }
    SUBCASE("the version line decides; only the first 1000 bytes are looked at")
    {
        CHECK(TResult("nlimbs=1\nversion=3.5\n" + limbs).ok);
        // Blanks between the equals sign and the number are skipped, and 3.6 is still within what
        // the program reads.
        CHECK(TResult("nlimbs=1\nversion=  3.6\n" + limbs).ok);
        TResult newer("nlimbs=1\nversion=3.7\n" + limbs);
        CHECK_FALSE(newer.ok);
        CHECK(std::string(newer.err) == "The stick file needs a newer program (version 3.7)");
        CHECK(newer.fig.get() == newer.before);
        CHECK(newer.fig->nlimbs == 1);
        // The nlimbs line takes 9 bytes, the filler 1000 and its line break one, so the version
        // line starts at offset 1010, beyond the part that is searched.
        const std::string late = "nlimbs=1\n" + std::string(1000, '#') + "\nversion=3.7\n" + limbs;
        TResult r(late);
        CHECK(r.ok);
        CHECK(r.fig->newerVersion); // the reader itself sees 3.7
    }
    SUBCASE("data without a NUL is read only within its length")
    {
        const std::string text = "nlimbs=1\n" + limbs;
        // A std::string keeps a NUL behind its last character, which would hide a read past the
        // end. The vector holds the text's bytes and nothing after them.
        std::vector<char> exact(text.begin(), text.end());
        auto fig = std::make_unique<TBody>();
        char err[kErrLen];
        CHECK(LoadFigureData(fig, exact.data(), exact.size(), err));
    }
}

TEST_CASE("a package binds shapes to its bitmaps by name, ignoring case")
{
    gReports.clear();
    SetAssertSink(&Capture);
    // The name decodes to "dancer" while the entry is "Dancer.BMP", so both the name and the
    // extension need a match that ignores case. The parts are deliberately out of order and mix
    // packed and stored entries.
    const auto zip = MakeZip({{"styles.txt", "whatever", false}, {"Dancer.BMP", SmallBmp(), true},
        {"mainstick.txt", StickText("ddaanncceerr"), true}, {"art/Back-NT.bmp", SmallBmp(), false}});
    TResult r(zip.bytes);
    // Taken out before the first REQUIRE, because a failing REQUIRE leaves the test by an
    // exception and Capture would stay installed for the tests after it.
    SetAssertSink(nullptr);
    REQUIRE(r.ok);
    CHECK(std::string(r.err) == "success!");
    CHECK(r.fig.get() != r.before); // a fresh figure replaced the caller's
    CHECK(r.fig->nlimbs == 2);
    REQUIRE(r.fig->bmps.size() == 2);
    CHECK(r.fig->bmps[0].name == "Dancer"); // sorted byte-wise: 'D' before 'a'
    CHECK(r.fig->bmps[1].name == "art/Back-NT");
    CHECK(r.fig->bmps[0].width == 3);
    CHECK(r.fig->bmps[0].height == 2);
    // After the load the bitmap has its name and size, but no bits are held in the figure.
    CHECK(r.fig->bmps[0].nbits == 0);
    CHECK(r.fig->bmps[0].bits.empty());
    REQUIRE(r.fig->shapes.size() == 2);
    // The limbs marker names no bitmap and keeps -1. The brush shape holds an index into the
    // sorted bmps, here 0 for Dancer.
    CHECK(r.fig->shapes[0].bindex == -1);
    CHECK(r.fig->shapes[1].bindex == 0);
    CHECK(gReports.empty());
}

TEST_CASE("entry names match in any case")
{
    for (const char* mainName : {"mainstick.txt", "MAINSTICK.TXT", "MainStick.Txt"}) {
        CAPTURE(mainName);
        const auto zip = MakeZip({{"Styles.TXT", "x", false}, {mainName, StickText("ddaanncceerr"), true},
            {"DANCER.Bmp", SmallBmp(), false}});
        TResult r(zip.bytes);
        REQUIRE(r.ok);
        CHECK(r.fig->nlimbs == 2);
        REQUIRE(r.fig->bmps.size() == 1);
        CHECK(r.fig->bmps[0].name == "DANCER");
        CHECK(r.fig->shapes[1].bindex == 0);
    }
}

TEST_CASE("of two bitmaps whose names differ only in case, the first in byte order is used")
{
    gReports.clear();
    SetAssertSink(&Capture);
    // Five pixels wide against three for SmallBmp, so the width tells which of the two entries
    // ended up where.
    const std::string wide = MakeBmp(5, 2, 24, [](int, int) { return 0u; });
    const auto zip = MakeZip({{"cat.bmp", SmallBmp(), false}, {"mainstick.txt", StickText("ccaatt"), false},
        {"Cat.bmp", wide, false}});
    TResult r(zip.bytes);
    SetAssertSink(nullptr);
    REQUIRE(r.ok);
    REQUIRE(r.fig->bmps.size() == 2); // both are kept
    // Capital C (0x43) sorts before small c (0x63), although "cat.bmp" comes first in the zip. The
    // shape therefore binds to index 0, the wide one, even though the other name matches its case
    // exactly.
    CHECK(r.fig->bmps[0].name == "Cat");
    CHECK(r.fig->bmps[0].width == 5);
    CHECK(r.fig->bmps[1].name == "cat");
    CHECK(r.fig->shapes[1].bindex == 0);
    CHECK(gReports.empty());
}

TEST_CASE("a missing bitmap is reported and left unbound")
{
    gReports.clear();
    SetAssertSink(&Capture);
    // The zip is a temporary that lives until the end of this statement. That is enough, since
    // TResult does the whole load in its constructor.
    TResult r(MakeZip({{"mainstick.txt", StickText("ccaatt"), false}}).bytes);
    SetAssertSink(nullptr);
    REQUIRE(r.ok);
    // An unbound shape does not fail the load: the figure is usable, and the single report carries
    // the decoded name.
    CHECK(r.fig->shapes[1].bindex == -1);
    REQUIRE(gReports.size() == 1);
    CHECK(gReports[0] == "Couldn't find cat 'index!=bmpmap.end()'\r\nutils : 468");
}

TEST_CASE("a package without a stick text loads as the empty figure")
{
    TResult r(MakeZip({{"a.bmp", SmallBmp(), false}}).bytes);
    REQUIRE(r.ok);
    // The empty figure has one limb and one shape, and the package's bitmap is still added to it.
    CHECK(r.fig->nlimbs == 1);
    CHECK(r.fig->shapes.size() == 1);
    CHECK(r.fig->bmps.size() == 1);
}

TEST_CASE("failed packages leave the caller's figure alone")
{
    std::string truncatedBmp = SmallBmp();
    // One byte short of its pixel data, which is enough to make the bitmap incomplete.
    truncatedBmp.resize(truncatedBmp.size() - 1);
    std::string rle = SmallBmp();
    rle[30] = 1; // run-length compression
    std::string coreHeader = SmallBmp();
    // Offset 14 holds the size of the BMP info header, and 12 is that of the old core header,
    // which has a different layout from the one the loader takes.
    coreHeader[14] = 12;
    std::string bigTable = MakeBmp(2, 2, 8, [](int, int) { return 0u; }, {0, 0xFFFFFF});
    // Offset 46 is the count of palette colours in the BMP header; 8 bits can index 256, so 259 is
    // too many.
    figtest::Put16(bigTable, 46, 259); // more colours than 8 bits can index
    std::string stick = StickText("ccaatt");
    // The match starts at the p, and nine characters on stands the second index, so the text
    // becomes points(0,7) in a figure whose limbs are 0 and 1.
    stick[stick.find("points(0,1)") + 9] = '7'; // a point outside the figure

    // A package's parts and the exact message it must fail with. Names are refused with their
    // folder: mainstick.txt counts only at the top level.
    struct TCase {
        std::vector<figtest::TZipPart> parts;
        std::string message;
    };
    const TCase cases[] = {
        {{{"mainstick.txt", stick, false}},
            "shape has unrecognised points:\r\nbrush(1,2,3) points(0,7) bitmap(ccaatt)\r\n"},
        {{{"readme.txt", "hi", false}}, "Unrecognised part readme.txt in the stick file"},
        {{{"pics/", "", false}}, "Unrecognised part pics/ in the stick file"},
        {{{"sub/mainstick.txt", stick, false}}, "Unrecognised part sub/mainstick.txt in the stick file"},
        {{{"cat.bmp", truncatedBmp, true}},
            "Part cat.bmp of the stick file is not a whole uncompressed bitmap"},
        {{{"cat.bmp", rle, false}}, "Part cat.bmp of the stick file is not a whole uncompressed bitmap"},
        {{{"cat.bmp", coreHeader, false}},
            "Part cat.bmp of the stick file is not a whole uncompressed bitmap"},
        {{{"cat.bmp", bigTable, false}}, "Part cat.bmp of the stick file is not a whole uncompressed bitmap"},
        {{{"cat.bmp", "BM", false}}, "Part cat.bmp of the stick file is not a whole uncompressed bitmap"},
        // over the 64 MiB a part may hold: refused before it is read
        {{{"huge.bmp", std::string(64 * 1024 * 1024 + 1, '\0'), true}},
            "Part huge.bmp of the stick file is too large"},
    };
    for (const auto& c : cases) {
        CAPTURE(c.message);
        auto zip = MakeZip(c.parts);
        TResult r(zip.bytes);
        CHECK_FALSE(r.ok);
        CHECK(std::string(r.err) == c.message);
        // The same object must still be there, not merely an equal one.
        CHECK(r.fig.get() == r.before);
        CHECK(r.fig->nlimbs == 1);
    }

    SUBCASE("a damaged entry names the zip error")
    {
        auto zip = MakeZip({{"mainstick.txt", StickText("ccaatt"), false}});
        // Zip headers keep the CRC-32 at offset 16 of the central entry and offset 14 of the local
        // one. Both get the same wrong value, so the headers agree with each other and only the
        // data contradicts them.
        figtest::Put32(zip.bytes, zip.central[0] + 16, 7);
        figtest::Put32(zip.bytes, zip.local[0] + 14, 7);
        TResult r(zip.bytes);
        CHECK_FALSE(r.ok);
        CHECK(std::string(r.err) == "Part mainstick.txt of the stick file is damaged (zip error 0x700)");
        CHECK(r.fig.get() == r.before);
    }
    SUBCASE("no end record")
    {
        auto zip = MakeZip({{"mainstick.txt", StickText("ccaatt"), false}});
        // The end of central directory record closes the archive. Without its last two bytes it is
        // incomplete, so the package fails as a whole and the message names no part.
        zip.bytes.resize(zip.bytes.size() - 2);
        TResult r(zip.bytes);
        CHECK_FALSE(r.ok);
        CHECK(std::string(r.err) == "The stick file is not a readable package (zip error 0x700)");
    }
}

TEST_CASE("figure files")
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("kv_figfile_" + std::to_string(std::rand()));
    fs::create_directories(dir);
    auto write = [&](const std::string& name, const std::string& data) {
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is handed on. Binary mode keeps the zip bytes and the CR LF pairs as
        // they are.
        std::ofstream(dir / name, std::ios::binary) << data;
        return (dir / name).string();
    };
    auto fig = std::make_unique<TBody>();
    char err[kErrLen];

    const std::string missing = (dir / "none.stk").string();
    CHECK_FALSE(LoadFigureFile(fig, missing, err));
    CHECK(std::string(err) == "Unable to open file " + missing);

    const std::string empty = write("empty.stk", "");
    CHECK_FALSE(LoadFigureFile(fig, empty, err));
    CHECK(std::string(err) == "File is empty " + empty);

    // Something has to be in err beforehand, or the empty text expected below would prove nothing.
    std::strcpy(err, "x");
    CHECK_FALSE(LoadFigureFile(fig, write("five.stk", "nlimb"), err));
    CHECK(std::string(err).empty());

    // The same fig and err serve every load in this test, so a success here also shows that the
    // failures before it left them usable.
    CHECK(LoadFigureFile(fig, write("plain.stk", StickText("", "3.5")), err));
    CHECK(fig->nlimbs == 2);
    CHECK(
        LoadFigureFile(fig, write("pack.stk", MakeZip({{"mainstick.txt", StickText(""), true}}).bytes), err));
    CHECK(fig->nlimbs == 2);
    fs::remove_all(dir);
}
