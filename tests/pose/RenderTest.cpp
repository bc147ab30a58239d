#include "figures/Render.h"

#include "figures/AssertReport.h"
#include "figures/Catalogue.h"
#include "figures/Pose.h"

#include <doctest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using body::TBody;

namespace {

constexpr COLORREF kMagenta = RGB(255, 0, 255);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// A 32-bit top-down DIB section selected into a memory context; pixels read back directly.
class TTestCanvas {
public:
    TTestCanvas(int w, int h, COLORREF fill) : FW(w), FH(h)
    {
        BITMAPINFO bi{};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = w;
        bi.bmiHeader.biHeight = -h;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        FDC = CreateCompatibleDC(nullptr);
        FBmp = CreateDIBSection(FDC, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&FBits), nullptr, 0);
        REQUIRE(FBmp);
        FOld = SelectObject(FDC, FBmp);
        const DWORD v = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
        for (int i = 0; i < w * h; ++i)
            FBits[i] = v;
    }
    ~TTestCanvas()
    {
        SelectObject(FDC, FOld);
        DeleteObject(FBmp);
        DeleteDC(FDC);
    }
    HDC DC() const { return FDC; }
    COLORREF At(int x, int y) const
    {
        GdiFlush();
        const DWORD v = FBits[y * FW + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // Counts pixels of a colour inside (or, with inside false, outside) a rectangle.
    int Count(COLORREF c, const RECT& r, bool inside) const
    {
        int n = 0;
        for (int y = 0; y < FH; ++y)
            for (int x = 0; x < FW; ++x) {
                const bool in = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
                if (in == inside && At(x, y) == c)
                    ++n;
            }
        return n;
    }
    void Fill(COLORREF fill)
    {
        GdiFlush();
        const DWORD v = (GetRValue(fill) << 16) | (GetGValue(fill) << 8) | GetBValue(fill);
        std::fill(FBits, FBits + static_cast<std::size_t>(FW) * FH, v);
    }
    // The pixels as the DIB holds them (0x00RRGGBB), once drawing is flushed.
    const DWORD* Bits() const
    {
        GdiFlush();
        return FBits;
    }
    int CountNot(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < FH; ++y)
            for (int x = 0; x < FW; ++x)
                n += At(x, y) != c;
        return n;
    }

private:
    int FW, FH;
    HDC FDC;
    HBITMAP FBmp;
    HGDIOBJ FOld;
    DWORD* FBits = nullptr;
};

void Load(TBody& b, int nlimbs, const std::string& rest)
{
    const std::string text = "nlimbs=" + std::to_string(nlimbs) + "\nroot=0\nversion=3.63\n" + rest;
    char err[body::kErrLen];
    REQUIRE_MESSAGE(b.LoadFromText(text.c_str(), err), err);
}

void Pose(TBody& b, double level)
{
    body::TBandLevels l;
    for (auto& row : l)
        row.fill(level);
    body::SetDrivingValues(b, l);
    body::ComputePose(b);
}

const char* kBlackRoot = "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,1) col(0,0,255)\n";

// A bitmap made by hand the way packages make them: the picture, and optionally a
// mask that is white where the picture is transparent (and the picture black there).
body::TBmp MakeBmp(int w, int h, const std::vector<COLORREF>& px, const std::vector<bool>& transparent)
{
    body::TBmp b;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    DWORD* bits = nullptr;
    b.hbm = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits), nullptr, 0);
    REQUIRE(b.hbm);
    for (int i = 0; i < w * h; ++i) {
        const COLORREF c = transparent.empty() || !transparent[i] ? px[i] : kBlack;
        bits[i] = (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
    }
    if (!transparent.empty()) {
        // Rows of a one-bit bitmap are padded to 16 bits for CreateBitmap.
        const int stride = ((w + 15) / 16) * 2;
        std::vector<unsigned char> mask(stride * h, 0);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (transparent[y * w + x])
                    mask[y * stride + x / 8] |= 0x80 >> (x % 8);
        b.hmask = CreateBitmap(w, h, 1, 1, mask.data());
        REQUIRE(b.hmask);
    }
    b.width = w;
    b.height = h;
    b.name = "cat";
    return b;
}

// How many more GDI objects the process can create: Wine reports no GDI object
// count, but its handle table is finite, so a leak shows as lost headroom.
int GdiHeadroom()
{
    std::vector<HPEN> pens;
    while (pens.size() < 200000) {
        HPEN p = CreatePen(PS_SOLID, 1, RGB(pens.size() & 255, 0, 0));
        if (!p)
            break;
        pens.push_back(p);
    }
    for (HPEN p : pens)
        DeleteObject(p);
    return static_cast<int>(pens.size());
}

std::vector<std::string> gReports;
void CollectReport(const std::string& text)
{
    gReports.push_back(text);
}

// A circle limb of radius 4 at the centre whose shape names the bitmap "cat".
void LoadCircleShape(TBody& b, double angle)
{
    Load(b, 2,
        std::string(kBlackRoot) + "limb(1)= circle root(0) angabs(" + std::to_string(angle)
            + ",0) length(4) freq(4,1) frac(0) col(255,255,0)\n"
              "nshapes=1\nshape(0)= points(1,1) arcroots(0) brush(1,2,3) bitmap(ccaatt)\n");
}

} // namespace

TEST_CASE("the background fills the target rectangle only, and the context is left as found")
{
    TTestCanvas c(300, 200, kMagenta);
    TBody b;
    Load(b, 1, "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,1) col(10,20,30)\n");
    Pose(b, 0.5);
    const HGDIOBJ pen = GetCurrentObject(c.DC(), OBJ_PEN);
    const HGDIOBJ brush = GetCurrentObject(c.DC(), OBJ_BRUSH);
    const RECT r{20, 10, 220, 160};
    body::DrawBody(c.DC(), r, b);
    CHECK(c.Count(RGB(10, 20, 30), r, true) == 200 * 150);
    CHECK(c.Count(kMagenta, r, false) == 300 * 200 - 200 * 150);
    CHECK(GetCurrentObject(c.DC(), OBJ_PEN) == pen);
    CHECK(GetCurrentObject(c.DC(), OBJ_BRUSH) == brush);
    CHECK(GetGraphicsMode(c.DC()) == GM_ADVANCED);
    CHECK(GetStretchBltMode(c.DC()) == COLORONCOLOR);
    CHECK(body::RenderGdiObjectsAlive() == 0);
}

TEST_CASE("a line limb runs from its start to its end pixel in its colour")
{
    TTestCanvas c(200, 200, kMagenta);
    TBody b;
    Load(b, 3,
        std::string(kBlackRoot)
            + "limb(1)= line root(0) angabs(0,0) length(4) freq(4,1) col(255,0,0) thickness(10)\n"
              "limb(2)= line root(0) angabs(1.5707963267948966,0) length(3) freq(4,1) col(-1,0,0)\n");
    Pose(b, 0.5);
    body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b); // s = 20, origin at (100, 100)
    CHECK(c.At(102, 100) == kRed);
    CHECK(c.At(179, 100) == kRed);
    CHECK(c.At(140, 102) == kRed); // the pen is 6 pixels wide
    CHECK(c.At(140, 106) == kBlue);
    CHECK(c.At(190, 100) == kBlue);
    CHECK(c.At(100, 150) == RGB(255, 255, 255)); // -1 in a colour means white
    CHECK(c.At(101, 150) == kBlue);              // thickness 1 at s = 20: one pixel
    CHECK(c.At(100, 170) == kBlue);
}

TEST_CASE("circle and spring limbs take the length their level gives")
{
    // Length 4 at level 0, lmin 2 at level 1: 80, 60 and 40 pixels at s = 20.
    const struct {
        double level;
        int pixels;
    } cases[] = {{0, 80}, {0.5, 60}, {1, 40}};
    for (const auto& k : cases) {
        CAPTURE(k.level);
        const int r = k.pixels;
        { // a circle limb is an unfilled ring round its start
            TTestCanvas c(200, 200, kMagenta);
            TBody b;
            Load(b, 2,
                std::string(kBlackRoot)
                    + "limb(1)= circle root(0) angabs(0.3,0)(0) length(4) lmin(2) freq(0,0) col(255,0,0) "
                      "thickness(10)\n");
            Pose(b, k.level);
            body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
            for (const POINT p : {POINT{100 + r - 2, 100}, POINT{100 - r + 2, 100}, POINT{100, 100 + r - 2},
                     POINT{100, 100 - r + 2}})
                CHECK(c.At(p.x, p.y) == kRed);
            CHECK(c.At(100, 100) == kBlue);
            CHECK(c.At(100 + r - 8, 100) == kBlue);
            CHECK(c.At(std::min(199, 100 + r + 6), 100) == kBlue);
        }
        { // a spring limb is a straight line to its end
            TTestCanvas c(200, 200, kMagenta);
            TBody b;
            Load(b, 2,
                std::string(kBlackRoot)
                    + "limb(1)= spring root(0) angabs(0,1)(0) length(4) lmin(2) freq(0,0) col(0,255,0) "
                      "thickness(10)\n");
            Pose(b, k.level);
            body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
            CHECK(c.At(102, 100) == kGreen);
            CHECK(c.At(100 + r - 2, 100) == kGreen);
            CHECK(c.At(100 + r / 2, 102) == kGreen); // the pen is 6 pixels wide
            CHECK(c.At(100 + r / 2, 106) == kBlue);
            CHECK(c.At(std::min(199, 100 + r + 6), 100) == kBlue);
        }
    }
}

TEST_CASE("filled polygons: inside, outside, and the fill mode")
{
    // Five limb ends on a circle of radius 4, joined in star order.
    std::string limbs = kBlackRoot;
    for (int i = 1; i <= 5; ++i)
        limbs += "limb(" + std::to_string(i) + ")= invisible root(0) angabs("
            + std::to_string(-1.5707963267948966 + (i - 1) * 2 * 3.141592653589793 / 5)
            + ",0) length(4) freq(4,1)\n";
    struct Case {
        const char* extra;
        COLORREF centre;
    };
    const Case cases[] = {{"", kGreen}, {" alternate", kBlue}};
    for (const Case& k : cases) {
        CAPTURE(k.extra);
        TTestCanvas c(200, 200, kMagenta);
        TBody b;
        Load(b, 6,
            limbs + "nshapes=2\nshape(0)= points(1,3,5,2,4) brush(0,255,0) line(10,255,0,0)" + k.extra
                + "\nshape(1)= limbs\n");
        Pose(b, 0.5);
        body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
        CHECK(c.At(100, 100) == k.centre); // the star's middle: wound twice
        CHECK(c.At(100, 35) == kGreen);    // inside the top point
        CHECK(c.At(100, 20) == kRed);      // the outline at the top end
        CHECK(c.At(100, 185) == kBlue);    // between the two lower points
        CHECK(c.At(5, 5) == kBlue);
    }
}

TEST_CASE("arcs follow their sweep, as limbs and as outlines")
{
    TTestCanvas c(200, 200, kMagenta);
    TBody b;
    // Limb 1 sweeps from 0 to pi/2 as its level goes from 0 to 1; the shape fills its pie.
    Load(b, 2,
        std::string(kBlackRoot)
            + "limb(1)= arc root(0) angabs(0,1.5707963267948966) length(4) freq(0,0) col(255,0,0) "
              "thickness(10)\n"
              "nshapes=2\nshape(0)= points(1,1,0) arcroots(0) brush(0,255,0)\nshape(1)= limbs\n");
    auto polar = [](double a, double r) {
        return POINT{100 + static_cast<LONG>(std::cos(a) * r), 100 + static_cast<LONG>(std::sin(a) * r)};
    };
    auto at = [&](double a, double r) {
        const POINT p = polar(a, r);
        return c.At(p.x, p.y);
    };
    Pose(b, 1);
    body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
    CHECK(at(0.785, 80) == kRed); // on the arc, radius 80 pixels
    CHECK(at(0.2, 80) == kRed);
    CHECK(at(1.4, 80) == kRed);
    CHECK(at(3.14, 80) == kBlue);
    CHECK(at(-0.785, 80) == kBlue);
    CHECK(at(0.785, 40) == kGreen); // inside the pie
    CHECK(at(2.356, 40) == kBlue);
    CHECK(at(-0.785, 40) == kBlue);

    Pose(b, 0.5); // now 0 to pi/4
    body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
    CHECK(at(0.39, 80) == kRed);
    CHECK(at(1.18, 80) == kBlue);
    CHECK(at(0.39, 50) == kGreen);
    CHECK(at(1.18, 50) == kBlue);
}

TEST_CASE("circle shapes draw their bitmap through its mask, turned with the limb")
{
    body::SetAssertSink(CollectReport);
    gReports.clear();
    // 4 x 4: the top row transparent, then red on the left half and green on the right.
    std::vector<COLORREF> px(16);
    std::vector<bool> clear(16, false);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            px[y * 4 + x] = x < 2 ? kRed : kGreen;
            clear[y * 4 + x] = y == 0;
        }
    SUBCASE("upright, after a caption left the text colour white")
    {
        TTestCanvas c(200, 200, kMagenta);
        TBody b;
        LoadCircleShape(b, 0);
        b.bmps.push_back(MakeBmp(4, 4, px, clear));
        b.shapes[0].bindex = 0;
        Pose(b, 0.5);
        SetTextColor(c.DC(), RGB(255, 255, 255));
        SetBkColor(c.DC(), kBlack);
        body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b); // box 20..180: 40 pixels per bitmap pixel
        CHECK(c.At(60, 40) == kBlue);                    // transparent: the background shows through
        CHECK(c.At(140, 40) == kBlue);
        CHECK(c.At(60, 120) == kRed);
        CHECK(c.At(140, 120) == kGreen);
        CHECK(c.At(5, 5) == kBlue);
        CHECK(GetTextColor(c.DC()) == RGB(255, 255, 255));
    }
    SUBCASE("turned half a turn")
    {
        TTestCanvas c(200, 200, kMagenta);
        TBody b;
        LoadCircleShape(b, 3.141592653589793);
        b.bmps.push_back(MakeBmp(4, 4, px, clear));
        b.shapes[0].bindex = 0;
        Pose(b, 0.5);
        body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
        CHECK(c.At(100, 160) == kBlue);
        CHECK(c.At(140, 80) == kRed);
        CHECK(c.At(60, 80) == kGreen);
        // The transform is reset: the next figure is drawn upright.
        XFORM xf{};
        GetWorldTransform(c.DC(), &xf);
        CHECK(xf.eM11 == 1.0f);
        CHECK(xf.eM12 == 0.0f);
    }
    SUBCASE("a wide bitmap keeps the full width and a centred, reduced height")
    {
        TTestCanvas c(200, 200, kMagenta);
        TBody b;
        LoadCircleShape(b, 0);
        b.bmps.push_back(MakeBmp(4, 2, std::vector<COLORREF>(8, kRed), {}));
        b.shapes[0].bindex = 0;
        Pose(b, 0.5);
        body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
        CHECK(c.At(22, 100) == kRed);
        CHECK(c.At(178, 100) == kRed);
        CHECK(c.At(100, 62) == kRed);
        CHECK(c.At(100, 137) == kRed);
        CHECK(c.At(100, 50) == kBlue);
        CHECK(c.At(100, 150) == kBlue);
    }
    SUBCASE("an index outside the bitmaps is reported and never used")
    {
        TTestCanvas c(200, 200, kMagenta);
        TBody b;
        LoadCircleShape(b, 0);
        b.shapes[0].bindex = 3;
        Pose(b, 0.5);
        body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
        REQUIRE(gReports.size() == 1);
        CHECK(
            gReports[0] == "Failed 'shape.bindex>=0 && shape.bindex<(int)body->bmps.size()'\r\nutils : 586");
        CHECK(c.At(100, 100) == RGB(1, 2, 3)); // drawn as a plain filled circle
    }
    SUBCASE("a bitmap name without an index is reported, and drawing goes on")
    {
        TTestCanvas c(200, 200, kMagenta);
        TBody b;
        LoadCircleShape(b, 0);
        Pose(b, 0.5);
        body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
        REQUIRE(gReports.size() == 1);
        CHECK(gReports[0] == "Failed '(shape.bindex==-1)==(shape.bitmap==\"\")'\r\nutils : 581");
        CHECK(c.At(100, 100) == RGB(1, 2, 3));
    }
    body::SetAssertSink(nullptr);
}

namespace {

// How a stroke drawn with a wide pen and its stand-in filled with a brush compare,
// in red on two 200 x 200 canvases: the red pixels of each, and the red pixels of
// either with no red pixel of the other within two pixels.
struct TStrokeMatch {
    int stroked = 0, filled = 0, strays = 0;
};

// Two 200 x 200 black canvases in advanced graphics mode: Wine strokes on one with a
// red pen Width pixels wide (and no brush), our fill draws on the other with a red brush.
struct TStrokePair {
    TTestCanvas stroked{200, 200, kBlack}, filled{200, 200, kBlack};

    template <class TStroke, class TFill> TStrokePair(int Width, TStroke Stroke, TFill Fill)
    {
        SetGraphicsMode(stroked.DC(), GM_ADVANCED);
        SetGraphicsMode(filled.DC(), GM_ADVANCED);
        HPEN pen = CreatePen(PS_SOLID, Width, kRed);
        HGDIOBJ oldPen = SelectObject(stroked.DC(), pen);
        HGDIOBJ oldBrush = SelectObject(stroked.DC(), GetStockObject(NULL_BRUSH));
        Stroke(stroked.DC());
        SelectObject(stroked.DC(), oldBrush);
        SelectObject(stroked.DC(), oldPen);
        DeleteObject(pen);
        HBRUSH brush = CreateSolidBrush(kRed);
        Fill(filled.DC(), brush);
        DeleteObject(brush);
    }
};

TStrokeMatch MatchRed(const TTestCanvas& stroked, const TTestCanvas& filled)
{
    auto redNear = [](const TTestCanvas& c, int x, int y) {
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (c.At(x + dx, y + dy) == kRed)
                    return true;
        return false;
    };
    TStrokeMatch m;
    for (int y = 2; y < 198; ++y)
        for (int x = 2; x < 198; ++x) {
            const bool s = stroked.At(x, y) == kRed, f = filled.At(x, y) == kRed;
            m.stroked += s;
            m.filled += f;
            m.strays += (s && !redNear(filled, x, y)) + (f && !redNear(stroked, x, y));
        }
    return m;
}

} // namespace

TEST_CASE("a wide ellipse outline is filled as a ring on the wide pen's, give or take its facets")
{
    // Boxes of odd and even sides, pens from the thinnest wide one to wider than the hole.
    struct TRing {
        RECT box;
        int width;
    };
    const TRing rings[] = {{{60, 60, 140, 140}, 2}, {{61, 50, 140, 151}, 3}, {{20, 40, 180, 160}, 5},
        {{10, 10, 190, 190}, 9}, {{80, 80, 120, 120}, 20}, {{95, 95, 105, 105}, 4}};
    for (const TRing& ring : rings) {
        CAPTURE(ring.width);
        CAPTURE(ring.box.left);
        const RECT& r = ring.box;
        const TStrokePair pair(
            ring.width, [&](HDC dc) { Ellipse(dc, r.left, r.top, r.right, r.bottom); },
            [&](HDC dc, HBRUSH brush) {
                body::FillEllipseRing(dc, r.left, r.top, r.right, r.bottom, ring.width, brush);
            });
        const TTestCanvas &stroked = pair.stroked, &filled = pair.filled;

        // Wine's wide strokes have facets of a pixel or so; the ring is smooth.
        const TStrokeMatch m = MatchRed(stroked, filled);
        CHECK(m.strays == 0);
        CHECK(m.filled > m.stroked * 3 / 4);
        CHECK(m.filled < m.stroked * 5 / 4);
        // Hollow where the pen leaves the middle empty.
        const int cx = (ring.box.left + ring.box.right) / 2, cy = (ring.box.top + ring.box.bottom) / 2;
        CHECK((filled.At(cx, cy) == kRed) == (stroked.At(cx, cy) == kRed));
        // Nothing else in the context changes: the pen and brush stay as they were.
        CHECK(GetCurrentObject(filled.DC(), OBJ_BRUSH) == GetStockObject(WHITE_BRUSH));
        CHECK(GetPolyFillMode(filled.DC()) == ALTERNATE);
    }
}

TEST_CASE("a wide arc is filled as a band with round ends on the wide pen's, give or take its facets")
{
    // Sweeps short, past a half and whole; both directions of start and end; an ellipse.
    struct TBand {
        RECT box;
        POINT start, end;
        int width;
    };
    const TBand bands[] = {{{40, 40, 160, 160}, {160, 100}, {100, 40}, 9},
        {{40, 40, 160, 160}, {100, 40}, {160, 100}, 9}, {{20, 20, 180, 180}, {100, 180}, {20, 100}, 30},
        {{60, 60, 140, 140}, {140, 90}, {140, 110}, 5}, {{30, 30, 170, 170}, {170, 100}, {170, 100}, 12},
        {{20, 60, 180, 140}, {180, 60}, {20, 140}, 7}, {{70, 70, 131, 131}, {100, 60}, {60, 110}, 20}};
    for (const TBand& band : bands) {
        CAPTURE(band.width);
        CAPTURE(band.start.x);
        CAPTURE(band.start.y);
        const RECT& r = band.box;
        bool banded = false;
        const TStrokePair pair(
            band.width,
            [&](HDC dc) {
                Arc(dc, r.left, r.top, r.right, r.bottom, band.start.x, band.start.y, band.end.x, band.end.y);
            },
            [&](HDC dc, HBRUSH brush) {
                banded = body::FillArcBand(
                    dc, r.left, r.top, r.right, r.bottom, band.start, band.end, band.width, brush);
            });
        CHECK(banded);
        const TTestCanvas &stroked = pair.stroked, &filled = pair.filled;

        const TStrokeMatch m = MatchRed(stroked, filled);
        CHECK(m.strays == 0);
        CHECK(m.filled > m.stroked * 9 / 10);
        CHECK(m.filled < m.stroked * 11 / 10);
        CHECK(GetCurrentObject(filled.DC(), OBJ_BRUSH) == GetStockObject(WHITE_BRUSH));
        CHECK(GetCurrentObject(filled.DC(), OBJ_PEN) == GetStockObject(BLACK_PEN));
        CHECK(GetPolyFillMode(filled.DC()) == ALTERNATE);
    }
    SUBCASE("a band whose hole would close is left to the pen")
    {
        TTestCanvas c(50, 50, kBlack);
        HBRUSH brush = CreateSolidBrush(kRed);
        CHECK_FALSE(body::FillArcBand(c.DC(), 10, 10, 30, 30, {30, 20}, {20, 10}, 19, brush));
        DeleteObject(brush);
        CHECK(c.At(20, 10) == kBlack);
    }
}

TEST_CASE("every pixel a built-in figure draws lies inside the ink boxes it reports")
{
    // Posed at random, at a walker's, a dancer's and a 4K dancer's size, drawn over a
    // colour no figure uses: every pixel that changed must be in a box, or clearing and
    // copying only the boxes would leave a trail.
    REQUIRE(body::BuiltinFigureCount() == 11);
    for (int n = 1; n <= body::BuiltinFigureCount(); ++n) {
        CAPTURE(n);
        TBody b;
        char err[body::kErrLen];
        REQUIRE(body::LoadBuiltinFigure(b, n, err));
        body::TBandLevels levels{};
        std::uint32_t last = 0;
        for (int side : {120, 700, 1400}) {
            CAPTURE(side);
            TTestCanvas c(side + 200, side + 200, kMagenta);
            for (int pose = 0; pose < 4; ++pose) {
                CAPTURE(pose);
                body::RefillRandomBands(levels, last, (pose + 1) * 1000u);
                body::SetDrivingValues(b, levels);
                body::ComputePose(b);
                c.Fill(kMagenta);
                body::TDrawnBody drawn;
                body::DrawBody(c.DC(), RECT{100, 100, 100 + side, 100 + side}, b, &drawn, false);
                const int w = side + 200;
                std::vector<char> inked(static_cast<std::size_t>(w) * w);
                for (const RECT& r : drawn.inks)
                    for (int y = std::max<int>(r.top, 0); y < std::min<int>(r.bottom, w); ++y)
                        for (int x = std::max<int>(r.left, 0); x < std::min<int>(r.right, w); ++x)
                            inked[static_cast<std::size_t>(y) * w + x] = 1;
                const DWORD* bits = c.Bits();
                int changed = 0, outside = 0;
                for (std::size_t i = 0; i < inked.size(); ++i)
                    if (bits[i] != 0xFF00FF) {
                        ++changed;
                        outside += !inked[i];
                    }
                CHECK(changed > 0);
                CHECK(outside == 0);
            }
        }
    }
}

TEST_CASE("curves far larger than any screen are left out instead of reaching GDI")
{
    body::SetAssertSink(CollectReport);
    gReports.clear();
    // Radii of two million pixels at s = 20: beyond what Wine's GDI survives. The
    // ordinary red line must still be drawn, and nothing may be left behind.
    TBody b;
    Load(b, 6,
        std::string(kBlackRoot)
            + "limb(1)= circle root(0) angabs(0.3,0) length(1e5) lmin(1e5) freq(4,1) col(0,255,0)\n"
              "limb(2)= arc root(0) angabs(0,6) length(1e5) freq(4,1) frac(0.99) col(0,255,0)\n"
              "limb(3)= circle invisible root(0) angabs(0,0) length(1e5) lmin(1e5) freq(4,1)\n"
              "limb(4)= line root(0) angabs(0,0) length(4) freq(4,1) col(255,0,0)\n"
              "limb(5)= circle invisible root(0) angabs(0,0) length(1e5) lmin(1e5) freq(4,1)\n"
              "nshapes=3\nshape(0)= points(3,3) arcroots(0) brush(0,255,0) line(1,0,255,0)\n"
              "shape(1)= points(5,5) arcroots(0) brush(0,255,0) bitmap(cat)\nshape(2)= limbs\n");
    b.bmps.push_back(MakeBmp(2, 2, std::vector<COLORREF>(4, kGreen), {}));
    b.shapes[1].bindex = 0;
    Pose(b, 0.5);
    TTestCanvas c(200, 200, kMagenta);
    body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
    CHECK(c.At(150, 100) == kRed);
    CHECK(c.At(50, 50) == kBlue);
    CHECK(body::RenderGdiObjectsAlive() == 0);
    CHECK(gReports.empty());
    body::SetAssertSink(nullptr);
}

TEST_CASE("a limb far longer and thicker than any screen is drawn without stalling")
{
    TBody b;
    Load(b, 2,
        std::string(kBlackRoot)
            + "limb(1)= line root(0) angabs(0.7,0) length(1e9) freq(4,1) col(255,255,0) thickness(1e9)\n");
    Pose(b, 0.5);
    TTestCanvas c(200, 200, kMagenta);
    body::DrawBody(c.DC(), RECT{0, 0, 200, 200}, b);
    CHECK(c.At(5, 5) == RGB(255, 255, 0));
    CHECK(c.At(195, 195) == RGB(255, 255, 0));
    CHECK(body::RenderGdiObjectsAlive() == 0);
}

TEST_CASE("captions shrink until they fit, and are not drawn when they cannot")
{
    const std::wstring title = L"Walk like an Egyptian\r\n(Someone Long-Named)";
    SUBCASE("fits as asked")
    {
        TTestCanvas c(400, 200, kBlack);
        const RECT r{0, 0, 400, 200};
        CHECK(body::DrawCaption(c.DC(), 20, r, title) == 20);
        CHECK(c.CountNot(kBlack) > 50);
    }
    SUBCASE("shrinks into a narrow rectangle, centred in it")
    {
        TTestCanvas c(400, 200, kBlack);
        const RECT r{150, 60, 250, 140};
        const int h = body::DrawCaption(c.DC(), 60, r, title);
        CHECK(h < 60);
        CHECK(h > 6);
        const int drawn = c.CountNot(kBlack);
        CHECK(drawn > 20);
        CHECK(c.Count(kBlack, r, true) < 100 * 80);
        // Nothing outside the rectangle.
        CHECK(c.Count(kBlack, r, false) == 400 * 200 - 100 * 80);
    }
    SUBCASE("too small to draw at all")
    {
        TTestCanvas c(400, 200, kBlack);
        CHECK(body::DrawCaption(c.DC(), 40, RECT{10, 10, 390, 15}, title) == 0);
        CHECK(c.CountNot(kBlack) == 0);
    }
    CHECK(body::RenderGdiObjectsAlive() == 0);
}

TEST_CASE("a caption drawn again from its remembered fit matches a fresh fit pixel for pixel")
{
    struct TCase {
        int height;
        RECT rect;
    };
    // Fits as asked, shrinks, cannot be drawn.
    const TCase cases[] = {{20, {0, 0, 400, 200}}, {60, {150, 60, 250, 140}}, {40, {10, 10, 390, 15}}};
    int n = 0;
    for (const TCase& k : cases) {
        // A text of its own, so the first drawing has to fit it afresh.
        const std::wstring text = L"Sound Echoes " + std::to_wstring(n++) + L"\r\n(by a long name)";
        TTestCanvas fresh(400, 200, kBlack), again(400, 200, kBlack);
        const int h1 = body::DrawCaption(fresh.DC(), k.height, k.rect, text);
        const int h2 = body::DrawCaption(again.DC(), k.height, k.rect, text);
        CHECK(h1 == h2);
        int differ = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                differ += fresh.At(x, y) != again.At(x, y);
        CHECK(differ == 0);
    }
    // The narrow rectangle after the wide one: its own, smaller fit, drawn as a fresh one is.
    const std::wstring text = L"Walk like an Egyptian\r\n(cache)";
    TTestCanvas wide(400, 200, kBlack), narrowFresh(400, 200, kBlack), narrowAfter(400, 200, kBlack);
    const RECT small{150, 60, 250, 140};
    const int hFresh = body::DrawCaption(narrowFresh.DC(), 50, small, text);
    const int hWide = body::DrawCaption(wide.DC(), 50, RECT{0, 0, 400, 200}, text);
    const int hAfter = body::DrawCaption(narrowAfter.DC(), 50, small, text);
    CHECK(hFresh < hWide);
    CHECK(hAfter == hFresh);
    int differ = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 400; ++x)
            differ += narrowFresh.At(x, y) != narrowAfter.At(x, y);
    CHECK(differ == 0);
    CHECK(body::RenderGdiObjectsAlive() == 0);
}

TEST_CASE("drawing many times leaves no GDI object behind")
{
    body::SetAssertSink(CollectReport);
    TBody b;
    // Every path: limbs of each kind in several colours and widths, a filled and
    // outlined polygon along an arc, a plain circle shape and one with a masked bitmap.
    Load(b, 6,
        "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,1) col(0,0,0)\n"
        "limb(1)= arc root(0) angabs(0,3) length(3) freq(0,0) col(255,0,0) thickness(3)\n"
        "limb(2)= circle root(0) angabs(1,0) length(2) freq(0,1) col(0,255,0)\n"
        "limb(3)= spring root(1) ang(1,1) length(2) freq(1,2) col(0,0,255) thickness(9)\n"
        "limb(4)= circle root(3) angabs(2,1) length(1.5) freq(1,3) col(9,9,9)\n"
        "limb(5)= line root(4) ang(0,2) length(2) freq(2,4)\n"
        "nshapes=4\n"
        "shape(0)= points(1,1,3) arcroots(1) brush(200,0,0) line(2,0,0,255)\n"
        "shape(1)= points(2,2) arcroots(1) brush(0,0,200) line(1,255,255,0)\n"
        "shape(2)= points(4,4) arcroots(0) brush(5,5,5) bitmap(ccaatt)\n"
        "shape(3)= limbs\n");
    std::vector<COLORREF> px(16, kRed);
    std::vector<bool> clear(16, false);
    clear[0] = true;
    b.bmps.push_back(MakeBmp(4, 4, px, clear));
    b.shapes[2].bindex = 0;
    gReports.clear();

    TTestCanvas c(192, 192, kBlack);
    body::TBandLevels levels{};
    std::uint32_t last = 0;
    body::DrawCaption(c.DC(), 30, RECT{0, 150, 192, 192}, L"Lamp"); // font caches settle first
    const int headroom = GdiHeadroom();
    for (int i = 0; i < 2000; ++i) {
        body::RefillRandomBands(levels, last, last + 81);
        body::SetDrivingValues(b, levels);
        body::ComputePose(b);
        body::DrawBody(c.DC(), RECT{0, 0, 192, 192}, b);
        if (i % 10 == 0)
            body::DrawCaption(c.DC(), 30, RECT{0, 150, 192, 192}, L"Lamp");
    }
    CHECK(body::RenderGdiObjectsAlive() == 0);
    // A leak of one object per call would lose 2000; allow the system a few of its own.
    CHECK(GdiHeadroom() >= headroom - 20);
    CHECK(gReports.empty());
    body::SetAssertSink(nullptr);
}
