// Bitmaps of packages under Wine: built from small real .bmp files, read back
// pixel by pixel through GDI.

#include "figures/Package.h"

#include "tests/figures/TestFiles.h"

#include <windows.h>

#include <doctest.h>

#include <cstdint>
#include <vector>

using namespace body;
using figtest::MakeBmp;

namespace {

// The picture as 0xRRGGBB values, top row first.
std::vector<std::uint32_t> Pixels(HBITMAP hbm, int w, int h)
{
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * h);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    HDC dc = CreateCompatibleDC(nullptr);
    const int rows = GetDIBits(dc, hbm, 0, static_cast<UINT>(h), px.data(), &info, DIB_RGB_COLORS);
    DeleteDC(dc);
    REQUIRE(rows == h);
    for (auto& p : px)
        p &= 0xFFFFFF;
    return px;
}

// A 5x4 picture: a frame of the key colour around a pattern of others.
std::uint32_t Pattern(int x, int y)
{
    if (x == 0 || y == 0 || x == 4)
        return 0x00FF00; // key colour, top-left included
    return (x + y) % 2 ? 0xFF0000 : 0x0000FF;
}

// The 32-bit file with its colours given by bit fields: three masks after the
// 40-byte header, or a 124-byte header that holds them.
std::string WithBitFields(std::string file, bool longHeader)
{
    std::string extra(longHeader ? 84 : 12, '\0');
    figtest::Put32(extra, 0, 0xFF0000);
    figtest::Put32(extra, 4, 0x00FF00);
    figtest::Put32(extra, 8, 0x0000FF);
    if (longHeader) {
        figtest::Put32(extra, 12, 0xFF000000); // alpha
        figtest::Put32(extra, 16, 0x73524742); // sRGB colour space
    }
    file.insert(54, extra);
    figtest::Put32(file, 10, static_cast<std::uint32_t>(54 + extra.size()));
    figtest::Put32(file, 14, longHeader ? 124 : 40);
    figtest::Put32(file, 30, 3);
    return file;
}

TBmp Built(const std::string& name, const std::string& file)
{
    TBmp b;
    b.name = name;
    b.bits.assign(file.begin(), file.end());
    b.nbits = b.bits.size();
    REQUIRE(b.BuildBitmaps());
    return b;
}

} // namespace

TEST_CASE("pictures of 8, 24 and 32 bits per pixel, bit fields too, get their mask from the top-left colour")
{
    const std::vector<std::uint32_t> palette = {0x00FF00, 0xFF0000, 0x0000FF};
    auto index = [&](int x, int y) {
        const std::uint32_t c = Pattern(x, y);
        return c == 0x00FF00 ? 0u : c == 0xFF0000 ? 1u : 2u;
    };
    const std::string files[] = {MakeBmp(5, 4, 8, index, palette), MakeBmp(5, 4, 24, Pattern),
        MakeBmp(5, 4, 32, Pattern), WithBitFields(MakeBmp(5, 4, 32, Pattern), false),
        WithBitFields(MakeBmp(5, 4, 32, Pattern), true)};
    for (const auto& file : files) {
        CAPTURE(file.size());
        TBmp b = Built("dancer", file);
        CHECK(b.width == 5);
        CHECK(b.height == 4);
        REQUIRE(b.hbm);
        REQUIRE(b.hmask);
        const auto pic = Pixels(b.hbm, 5, 4);
        const auto mask = Pixels(b.hmask, 5, 4);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 5; ++x) {
                CAPTURE(x);
                CAPTURE(y);
                const bool key = Pattern(x, y) == 0x00FF00;
                CHECK(mask[y * 5 + x] == (key ? 0xFFFFFFu : 0u));
                CHECK(pic[y * 5 + x] == (key ? 0u : Pattern(x, y)));
            }
    }
}

TEST_CASE("a -nt picture has no mask and keeps its colours")
{
    for (const char* name : {"sky-nt", "pics/Sky-NT"}) {
        TBmp b = Built(name, MakeBmp(5, 4, 24, Pattern));
        CHECK(b.hmask == nullptr);
        const auto pic = Pixels(b.hbm, 5, 4);
        CHECK(pic[0] == 0x00FF00);
        CHECK(pic[6] == Pattern(1, 1));
    }
}

TEST_CASE("a top-down file and one with a short row stride read right")
{
    // Width 3 at 24 bits: 9 bytes of pixels padded to 12 per row.
    std::string file = MakeBmp(
        3, 2, 24, [](int x, int y) { return y == 0 ? 0x010203u * (x + 1) : 0xABCDEFu; }, {}, true);
    // The header's image size as the file states it: 0, without the row padding, with extra bytes.
    for (std::uint32_t imageSize : {0u, 18u, 26u}) {
        CAPTURE(imageSize);
        figtest::Put32(file, 34, imageSize);
        TBmp b = Built("odd", file);
        const auto pic = Pixels(b.hbm, 3, 2);
        // top-left colour 0x010203 becomes black; the rest stay
        CHECK(pic[0] == 0);
        CHECK(pic[1] == 0x020406);
        CHECK(pic[2] == 0x030609);
        CHECK(pic[3] == 0xABCDEF);
        CHECK(pic[5] == 0xABCDEF);
    }
}

TEST_CASE("a bitmap's GDI objects go with it")
{
    HBITMAP hbm, hmask;
    {
        TBmp b = Built("gone", MakeBmp(5, 4, 24, Pattern));
        hbm = b.hbm;
        hmask = b.hmask;
        BITMAP bm;
        REQUIRE(GetObjectW(hbm, sizeof bm, &bm) != 0);
        TBmp moved = std::move(b);
        CHECK(b.hbm == nullptr);
        CHECK(moved.hbm == hbm);
    }
    BITMAP bm;
    CHECK(GetObjectW(hbm, sizeof bm, &bm) == 0);
    CHECK(GetObjectW(hmask, sizeof bm, &bm) == 0);
}

TEST_CASE("a package's bitmaps are built and bound")
{
    const std::string text
        = "nlimbs=1\nnshapes=1\nroot=0\nversion=3.63\nlimb(0)=root(0) ang(0,0) length(0) freq(4,0)\n"
          "shape(0)=brush(0,0,0) points(0) bitmap(ssttaarr)\n";
    const auto zip
        = figtest::MakeZip({{"mainstick.txt", text, true}, {"Star.bmp", MakeBmp(5, 4, 32, Pattern), true}});
    auto fig = std::make_unique<TBody>();
    char err[kErrLen];
    REQUIRE(LoadFigureData(fig, zip.bytes.data(), zip.bytes.size(), err));
    REQUIRE(fig->bmps.size() == 1);
    CHECK(fig->shapes[0].bindex == 0);
    CHECK(fig->bmps[0].hbm != nullptr);
    CHECK(fig->bmps[0].hmask != nullptr);
    CHECK(Pixels(fig->bmps[0].hbm, 5, 4)[6] == Pattern(1, 1));
}
