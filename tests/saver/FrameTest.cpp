// The parade drawn by difference (cleared and copied only where this frame or the
// last one drew) against the plain way (the whole image cleared, drawn, copied whole),
// tick after tick on a simulated clock, pixel for pixel: the images, and the copies
// they leave in a stand-in for the window. The walk covers members entering, moving
// and leaving, a dancer stepping out, dancing and stepping back, a figure whose limbs
// reach far outside its rectangle over a coloured background, and a window that lost
// what it showed.
#include <doctest.h>

#include <windows.h>

#include <cstdio>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/FigureCache.h"
#include "app/OffscreenFrame.h"
#include "app/Parade.h"
#include "app/ParadeDraw.h"
#include "figures/Catalogue.h"
#include "figures/Pose.h"
#include "figures/Render.h"

namespace {

constexpr int kW = 480, kH = 270;

// A 32-bit top-down DIB section in a memory context, its pixels readable.
class TPixels {
public:
    TPixels()
    {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), kW, -kH, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        FDC = CreateCompatibleDC(nullptr);
        FBmp = CreateDIBSection(FDC, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&FBits), nullptr, 0);
        REQUIRE(FBmp);
        FOld = SelectObject(FDC, FBmp);
    }
    ~TPixels()
    {
        SelectObject(FDC, FOld);
        DeleteObject(FBmp);
        DeleteDC(FDC);
    }
    HDC DC() const { return FDC; }
    void Fill(COLORREF c)
    {
        HBRUSH b = CreateSolidBrush(c);
        const RECT all{0, 0, kW, kH};
        FillRect(FDC, &all, b);
        DeleteObject(b);
    }
    // Pixels that differ from the other's.
    int Differences(const TPixels& other) const
    {
        GdiFlush();
        int n = 0;
        for (int i = 0; i < kW * kH; ++i)
            n += FBits[i] != other.FBits[i];
        return n;
    }

private:
    HDC FDC;
    HBITMAP FBmp;
    HGDIOBJ FOld;
    DWORD* FBits = nullptr;
};

// On a blue background, limbs reaching far beyond the figure's rectangle: a long
// line, a ring and an arc, all moving with the levels. The lead figure, so it walks first.
const char* kReach
    = "nlimbs=4\nroot=0\nversion=3.63\n"
      "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,1) col(40,80,160)\n"
      "limb(1)= line root(0) angabs(0.7,2.5) length(9) freq(0,0) col(255,255,0) thickness(6)\n"
      "limb(2)= circle root(0) angabs(0,0) length(4) lmin(7) freq(1,0) col(255,60,60) thickness(3)\n"
      "limb(3)= arc root(1) angabs(1,2) length(6) freq(2,1) frac(0.5) col(60,255,60) thickness(2)\n";

bool Load(std::unique_ptr<body::TBody>& figure, const std::string& source, char* err)
{
    if (source != "reach")
        return body::LoadFigureSource(figure, source, err);
    figure = std::make_unique<body::TBody>();
    return figure->LoadFromText(kReach, err);
}

bool Inside(const RECT& inner, const RECT& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right
        && inner.bottom <= outer.bottom;
}

} // namespace

namespace {

void DrawnByDifference(bool Smooth)
{
    std::vector<body::TPre> catalogue{{"reach", "Corvel Long Reach"}};
    for (int n = 1; n <= body::BuiltinFigureCount(); ++n) {
        char source[16];
        std::snprintf(source, sizeof source, "*%d", n);
        catalogue.push_back({source, body::BuiltinFigureTitle(n)});
    }
    TFigureCache figures(Load);
    figures.Assign(catalogue);
    std::mt19937 random(7);
    auto random31 = [&] { return static_cast<std::uint32_t>(random() >> 1); };
    TParade parade([&](TProcessData& member) { return figures.Pick(member, random31); }, random31);

    // The fast frame takes turns in its image with a wider neighbour (another monitor's
    // stage), which draws a box there each tick that reaches into the fast frame's part.
    TOffscreenFrame plain, fast, neighbour;
    const auto shared = std::make_shared<TOffscreenImage>();
    fast.ShareImage(shared);
    neighbour.ShareImage(shared);
    REQUIRE(plain.Ensure(kW, kH));
    REQUIRE(neighbour.Ensure(kW + 40, kH));
    REQUIRE(fast.Ensure(kW, kH));
    REQUIRE(fast.DC() == neighbour.DC());
    // The smooth way draws straight into the image's pixels.
    body::TPixelBuffer pixels;
    CHECK(body::SmoothPixels(fast.DC(), pixels) == true);
    CHECK(pixels.Width == kW + 40);
    TFrameDrawn neighbourDrawn;
    TPixels plainWindow, fastWindow, plainImage, fastImage;
    // Whatever the window held before the saver drew.
    plainWindow.Fill(RGB(255, 0, 255));
    fastWindow.Fill(RGB(255, 0, 255));

    body::TBandLevels levels{};
    std::uint32_t lastRefill = 0;
    std::vector<TParadePlace> places;
    std::vector<RECT> fills;
    TFrameDrawn drawn;
    std::set<int> states;
    bool left = false, inkOutside = false, exposed = false;
    int partialCopies = 0, ticks = 0, backAgain = 0;
    std::uint32_t now = 1000;
    // Until a dancer has stepped back and walked on for a while.
    for (; ticks < 4000 && backAgain < 20; ++ticks, now += 250) {
        const TParadeBand band = ParadeBand(kW, kH);
        if (parade.Advance(now, band.unit))
            lastRefill = 0;
        body::RefillRandomBands(levels, lastRefill, now);
        parade.Layout(kW, kH, places);
        for (const TProcessData& m : parade.Members())
            states.insert(m.state);
        if (states.count(psSteppingBack) && parade.Members().size() > 1
            && parade.Members()[1].state == psWalking)
            ++backAgain;

        plain.Clear();
        const bool oldestVisible = DrawParade(plain.DC(), places, levels, nullptr, nullptr, Smooth);
        plain.CopyTo(plainWindow.DC());

        neighbour.BeginFrame({});
        const int x = static_cast<int>(ticks * 37 % (kW + 40)), y = static_cast<int>(ticks * 53 % kH);
        const RECT box{x, y, x + 30, y + 20};
        FillRect(neighbour.DC(), &box, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        neighbourDrawn.inks.assign(1, box);
        neighbour.EndFrame(neighbourDrawn);
        REQUIRE((GetPixel(fast.DC(), x + 1, y + 1) & 0xFFFFFF) == 0xFFFFFF);

        ParadeFills(places, fills);
        fast.BeginFrame(fills);
        const bool fastVisible = DrawParade(fast.DC(), places, levels, &drawn, nullptr, Smooth);
        for (const RECT& ink : drawn.inks) {
            bool held = false;
            for (const TFrameDrawn::TFill& f : drawn.fills)
                held = held || Inside(ink, f.rect);
            inkOutside = inkOutside || !held;
        }
        fast.EndFrame(drawn);
        if (ticks == 150) {
            // The window lost what it showed (another window was over it): all again.
            fastWindow.Fill(RGB(255, 0, 255));
            fast.ShowAll();
            exposed = true;
        }
        fast.CopyChanged(fastWindow.DC());
        CHECK(fastVisible == oldestVisible);
        const std::vector<RECT>& copied = fast.LastCopied();
        if (!(copied.size() == 1 && copied[0].left == 0 && copied[0].top == 0 && copied[0].right == kW
                && copied[0].bottom == kH))
            ++partialCopies;

        plain.CopyTo(plainImage.DC());
        fast.CopyTo(fastImage.DC());
        CAPTURE(ticks);
        REQUIRE(fastImage.Differences(plainImage) == 0);
        REQUIRE(fastWindow.Differences(plainWindow) == 0);

        const std::size_t before = parade.Members().size();
        parade.DropOldestIfHidden(oldestVisible);
        left = left || parade.Members().size() < before;
    }
    // The walk met what it is meant to meet.
    CHECK(backAgain >= 20);
    CHECK(states.count(psSteppingOut) == 1);
    CHECK(states.count(psDancing) == 1);
    CHECK(left);
    CHECK(inkOutside);
    CHECK(exposed);
    // And most copies were of the changed parts only.
    CHECK(partialCopies > ticks / 2);
}

} // namespace

TEST_CASE("a parade drawn by difference matches one drawn whole, pixel for pixel, tick after tick")
{
    SUBCASE("the system's plain drawing")
    {
        DrawnByDifference(false);
    }
    SUBCASE("smooth, its blended fringe inside the ink boxes")
    {
        DrawnByDifference(true);
    }
}

TEST_CASE("a new bitmap: a DIB section over a fresh section starts black, a screen bitmap is cleared; a "
          "window of unknown content "
          "is made whole from the drawn boxes")
{
    TPixels black;
    black.Fill(RGB(0, 0, 0));
    const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    const HBRUSH white = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    const std::vector<RECT> noFills;
    for (const bool dib : {true, false}) {
        CAPTURE(dib);
        TOffscreenFrame frame;
        frame.PreferDibSection(dib);
        REQUIRE(frame.Ensure(kW, kH));
        REQUIRE(frame.IsDibSection() == dib);
        TPixels image;
        if (dib) {
            // Its pixels live in a section of the paging file, documented to start
            // zeroed: taken as black, never cleared.
            DIBSECTION section{};
            REQUIRE(GetObjectW(GetCurrentObject(frame.DC(), OBJ_BITMAP), sizeof section, &section)
                == sizeof section);
            CHECK(section.dshSection != nullptr);
            frame.CopyTo(image.DC());
            CHECK(image.Differences(black) == 0);
        } else {
            // A screen bitmap's content is not defined: the first frame clears it.
            const RECT all{0, 0, kW, kH};
            FillRect(frame.DC(), &all, red);
        }
        // One box drawn, on a window that shows something else entirely.
        TPixels window;
        window.Fill(RGB(255, 0, 255));
        frame.BeginFrame(noFills);
        const RECT box{30, 40, 70, 60};
        FillRect(frame.DC(), &box, white);
        TFrameDrawn drawn;
        drawn.inks.assign(1, box);
        frame.EndFrame(drawn);
        frame.CopyChanged(window.DC());
        TPixels expected;
        expected.Fill(RGB(0, 0, 0));
        FillRect(expected.DC(), &box, white);
        CHECK(window.Differences(expected) == 0);
        frame.CopyTo(image.DC());
        CHECK(image.Differences(expected) == 0);
        // Only the drawn box was read from the image; the rest of the window was filled.
        REQUIRE(frame.LastCopied().size() == 1);
        CHECK(frame.LastCopied()[0].left == box.left);
        CHECK(frame.LastCopied()[0].bottom == box.bottom);
        // An empty frame next copies the box back to black, and one more copies nothing.
        for (const std::size_t copies : {1u, 0u}) {
            TFrameDrawn none; // EndFrame hands back the last frame's boxes
            frame.BeginFrame(noFills);
            frame.EndFrame(none);
            frame.CopyChanged(window.DC());
            CHECK(frame.LastCopied().size() == copies);
            CHECK(window.Differences(black) == 0);
        }
        // A new size starts over with a new bitmap; only the frame's part of the window
        // is made anew.
        REQUIRE(frame.Ensure(kW - 10, kH - 10));
        if (!dib) {
            const RECT smaller{0, 0, kW - 10, kH - 10};
            FillRect(frame.DC(), &smaller, red);
        }
        window.Fill(RGB(255, 0, 255));
        TFrameDrawn none;
        frame.BeginFrame(noFills);
        frame.EndFrame(none);
        frame.CopyChanged(window.DC());
        CHECK(frame.LastCopied().empty());
        expected.Fill(RGB(255, 0, 255));
        const RECT smaller{0, 0, kW - 10, kH - 10};
        FillRect(expected.DC(), &smaller, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        CHECK(window.Differences(expected) == 0);
    }
    DeleteObject(red);
}

TEST_CASE("a figure on black covers what an earlier figure drew into its rectangle, as drawn whole")
{
    // The first figure's long limb reaches across the second's rectangle; drawn whole,
    // the second's black background then hides that part of it, and the frame drawn by
    // difference must fill it too rather than take the rectangle for black already.
    const char* reaching
        = "nlimbs=2\nroot=0\nversion=3.63\n"
          "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,1) col(0,0,0)\n"
          "limb(1)= line root(0) angabs(0,0.3) length(9) freq(0,0) col(255,255,0) thickness(8)\n";
    const char* small = "nlimbs=2\nroot=0\nversion=3.63\n"
                        "limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,1) col(0,0,0)\n"
                        "limb(1)= line root(0) angabs(1.5,0) length(2) freq(1,0) col(255,0,0) thickness(4)\n";
    body::TBody first, second;
    char err[body::kErrLen];
    REQUIRE(first.LoadFromText(reaching, err));
    REQUIRE(second.LoadFromText(small, err));
    TProcessData a, b;
    a.figure = &first;
    b.figure = &second;
    std::vector<TParadePlace> places(2);
    places[0] = {&a, 40, 80, 160, 200, 40, 80, 160, 200};
    places[1] = {&b, 150, 80, 270, 200, 150.4, 80, 270.4, 200};

    TOffscreenFrame plain, fast;
    REQUIRE(plain.Ensure(kW, kH));
    REQUIRE(fast.Ensure(kW, kH));
    TPixels plainImage, fastImage;
    TFrameDrawn drawn;
    body::TBandLevels levels{};
    for (int frame = 0; frame < 6; ++frame) {
        const bool smooth = frame >= 3;
        CAPTURE(frame);
        for (auto& row : levels)
            for (double& v : row)
                v = frame % 3 * 0.4;
        plain.Clear();
        DrawParade(plain.DC(), places, levels, nullptr, nullptr, smooth);
        fast.BeginFrame({});
        DrawParade(fast.DC(), places, levels, &drawn, nullptr, smooth);
        fast.EndFrame(drawn);
        plain.CopyTo(plainImage.DC());
        fast.CopyTo(fastImage.DC());
        CHECK(fastImage.Differences(plainImage) == 0);
        // The fixture does what it is meant to: the limb reaches into the second
        // rectangle, and drawn alone it would show there.
        TPixels alone;
        alone.Fill(RGB(0, 0, 0));
        body::DrawBody(alone.DC(), RECT{40, 80, 160, 200}, first);
        auto yellowInSecond = [](const TPixels& p) {
            int n = 0;
            for (int y = 80; y < 200; ++y)
                for (int x = 150; x < 270; ++x)
                    n += (GetPixel(p.DC(), x, y) & 0xFFFFFF) == RGB(255, 255, 0);
            return n;
        };
        CHECK(yellowInSecond(alone) > 100);
        CHECK(yellowInSecond(plainImage) == 0);
    }
}
