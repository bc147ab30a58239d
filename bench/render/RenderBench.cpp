// Cost of pose computation and drawing, under the conditions the saver draws in:
// ComputePose per limb, DrawBody per built-in figure at 192 and 768 pixels square,
// and the saver's parade at 1920 x 1080 (or 4K) over a minute of ticks, split into clearing,
// drawing and the copy to the window, against the 30 ms tick.

#include "app/FigureCache.h"
#include "app/OffscreenFrame.h"
#include "app/Parade.h"
#include "app/ParadeDraw.h"
#include "bench/BenchClock.h"
#include "figures/Body.h"
#include "figures/Catalogue.h"
#include "figures/Pose.h"
#include "figures/Render.h"
#include "framework/Handles.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

struct TFigure {
    std::string title;
    std::unique_ptr<body::TBody> body;
};

// Where the saver draws: a bitmap compatible with the screen when there is one (or a
// DIB section when asked, as the smooth drawing needs).
class TOffscreen {
public:
    TOffscreen(int w, int h, bool Dib = false)
    {
        HDC screen = GetDC(nullptr);
        FDC = CreateCompatibleDC(screen);
        FBmp = screen && !Dib ? CreateCompatibleBitmap(screen, w, h) : nullptr;
        if (screen)
            ReleaseDC(nullptr, screen);
        if (!FBmp) {
            BITMAPINFO bi{};
            bi.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            FBmp = CreateDIBSection(FDC, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
            FDib = true;
        }
        FOld = SelectObject(FDC, FBmp);
    }
    ~TOffscreen()
    {
        SelectObject(FDC, FOld);
        DeleteObject(FBmp);
        DeleteDC(FDC);
    }
    HDC DC() const { return FDC; }
    bool Dib() const { return FDib; }

private:
    HDC FDC;
    HBITMAP FBmp;
    HGDIOBJ FOld;
    bool FDib = false;
};

void PoseRandom(body::TBody& b, body::TBandLevels& levels, std::uint32_t& last, std::uint32_t now)
{
    body::RefillRandomBands(levels, last, now);
    body::SetDrivingValues(b, levels);
    body::ComputePose(b);
}

void BenchPose(const std::vector<TFigure>& figs)
{
    std::printf("SetDrivingValues + ComputePose, per limb (random levels prepared beforehand):\n");
    std::vector<body::TBandLevels> sets(64);
    std::uint32_t last = 0;
    for (std::size_t k = 0; k < sets.size(); ++k)
        body::RefillRandomBands(sets[k], last, (k + 1) * 100u);
    for (const TFigure& f : figs) {
        const int iterations = 2000000 / f.body->nlimbs + 1;
        const double t0 = Now();
        for (int i = 0; i < iterations; ++i) {
            body::SetDrivingValues(*f.body, sets[i & 63]);
            body::ComputePose(*f.body);
        }
        const double per = (Now() - t0) / iterations;
        std::printf("  %-32s %4d limbs  %8.2f us per pose  %6.1f ns per limb\n", f.title.c_str(),
            f.body->nlimbs, per * 1e6, per * 1e9 / f.body->nlimbs);
    }
}

void BenchDraw(const std::vector<TFigure>& figs)
{
    // 1080 is a grown dancer's side on a 1920 x 1080 screen, 2160 on a 4K one. Both ways
    // draw into a DIB section (the saver's image), pose by pose in turns.
    for (int side : {192, 768, 1080, 2160}) {
        TOffscreen off(side, side, true);
        std::printf(
            "DrawBody at %d x %d pixels into a DIB section, per figure: the system's plain drawing /\n"
            "smooth (ratio):\n",
            side, side);
        body::TBandLevels levels{};
        std::uint32_t last = 0;
        for (const TFigure& f : figs) {
            const int iterations = side == 192 ? 400 : side == 768 ? 100 : side == 1080 ? 50 : 20;
            double drawing[2] = {0, 0};
            for (int i = 0; i < iterations; ++i) {
                PoseRandom(*f.body, levels, last, i * 100u);
                for (int k = 0; k < 2; ++k) {
                    const int way = (k + i) % 2;
                    const double t0 = Now();
                    if (way == 0)
                        body::DrawBody(off.DC(), RECT{0, 0, side, side}, *f.body);
                    else
                        body::DrawBodySmooth(off.DC(), RECT{0, 0, side, side}, *f.body);
                    GdiFlush();
                    drawing[way] += Now() - t0;
                }
            }
            std::printf("  %-32s %8.3f / %8.3f ms (%4.2f)\n", f.title.c_str(), drawing[0] / iterations * 1e3,
                drawing[1] / iterations * 1e3, drawing[0] > 0 ? drawing[1] / drawing[0] : 0.0);
        }
    }
}

// One hollow ring by radius and pen width at 768 x 768: GDI's Ellipse with a wide pen
// and a hollow brush (the way circle limbs were drawn) against the filled ring the
// renderer draws now, in the same run, with their ratio.
void BenchRings()
{
    TOffscreen off(768, 768);
    std::printf("One ring at 768 x 768, per call: Ellipse with a wide pen / the filled ring (ratio):\n");
    std::printf("  %-8s", "radius");
    const int widths[] = {2, 5, 9};
    for (int w : widths)
        std::printf(" %16d px pen         ", w);
    std::printf("\n");
    HGDIOBJ oldBrush = SelectObject(off.DC(), GetStockObject(NULL_BRUSH));
    const int oldMode = SetGraphicsMode(off.DC(), GM_ADVANCED);
    for (int r : {50, 150, 360}) {
        std::printf("  %-8d", r);
        for (int w : widths) {
            const COLORREF colour = RGB(255, 60, 60);
            HPEN pen = CreatePen(PS_SOLID, w, colour);
            HBRUSH brush = CreateSolidBrush(colour);
            HGDIOBJ oldPen = SelectObject(off.DC(), pen);
            const int iterations = 10;
            double t0 = Now();
            for (int i = 0; i < iterations; ++i)
                Ellipse(off.DC(), 384 - r, 384 - r, 384 + r, 384 + r);
            GdiFlush();
            const double stroked = (Now() - t0) / iterations;
            t0 = Now();
            for (int i = 0; i < iterations; ++i)
                body::FillEllipseRing(off.DC(), 384 - r, 384 - r, 384 + r, 384 + r, w, brush);
            GdiFlush();
            const double filled = (Now() - t0) / iterations;
            std::printf("  %7.3f / %6.3f ms (%5.0fx)", stroked * 1e3, filled * 1e3, stroked / filled);
            SelectObject(off.DC(), oldPen);
            DeleteObject(pen);
            DeleteObject(brush);
        }
        std::printf("\n");
    }
    SetGraphicsMode(off.DC(), oldMode);
    SelectObject(off.DC(), oldBrush);
}

// The dancer's caption as the parade draws it at 1920 x 1080, every title in turn,
// once per tick: the font, the fitting and the text.
void BenchCaption(const std::vector<TFigure>& figs)
{
    const int W = 1920, H = 1080;
    const TParadeBand band = ParadeBand(W, H);
    const double u = band.unit;
    const int height = static_cast<int>(u * 0.5);
    const int side = static_cast<int>(12 * u);
    const int top = (band.top + band.bottom) / 2 - side / 2;
    const RECT rect{0, static_cast<int>(0.9 * (top + side) + 0.1 * top), side, top + side};
    TOffscreen off(side, top + side);
    const int iterations = 200;
    std::printf("DrawCaption at %d pixels into %ld x %ld, per call: fitted afresh each time (five\n"
                "rectangle heights in turn, more than the fits kept) / the same rectangle every tick:\n",
        height, rect.right - rect.left, rect.bottom - rect.top);
    for (const TFigure& f : figs) {
        double t0 = Now();
        for (int i = 0; i < iterations; ++i) {
            RECT r = rect;
            r.bottom += i % 5;
            body::DrawCaption(off.DC(), height, r, f.title);
        }
        GdiFlush();
        const double fresh = (Now() - t0) / iterations;
        t0 = Now();
        for (int i = 0; i < iterations; ++i)
            body::DrawCaption(off.DC(), height, rect, f.title);
        GdiFlush();
        const double same = (Now() - t0) / iterations;
        std::printf("  %-32s %8.3f ms  %8.3f ms\n", f.title.c_str(), fresh * 1e3, same * 1e3);
    }
}

LRESULT CALLBACK PlainWndProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcW(h, m, w, l);
}

double ThreadCpuSeconds()
{
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user))
        return 0;
    auto seconds = [](const FILETIME& t) {
        return static_cast<double>(
                   (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime)
            * 1e-7;
    };
    return seconds(kernel) + seconds(user);
}

// The saver's tick on a W x H screen, step by step as the saver form runs it: the parade
// of the built-in figures moves on, random band levels, every member posed and drawn
// (a dancer with its caption) and copied to the window. Each tick is drawn twice, the
// plain way (the whole image cleared, the whole image copied) and the saver's way
// (cleared and copied only where this frame or the last drew), in turns, so that
// both meet the same parade and the same machine; their costs are printed side by
// side with ratios. Two minutes of parade time on a simulated 30 ms clock: the first
// fills the screen (the first dancer steps out after 10 to 19 members), the second
// is measured.
class TParadeBench {
public:
    static constexpr int kTicksPerMinute = 2000;

    // The window's top left corner is at (Left, 0) of the screen. Smooth: both ways are
    // the saver's (changed parts only), the system's plain drawing against the smooth one.
    TParadeBench(int Width, int Height, int Left = 0, bool Smooth = false)
        : smoothCompare(Smooth),
          W(Width),
          H(Height),
          wnd(CreateWindowExW(0, RegisteredClass(), L"bench", WS_POPUP | WS_VISIBLE, Left, 0, W, H, nullptr,
              nullptr, GetModuleHandleW(nullptr), nullptr)),
          figures(body::LoadFigureSource),
          random(Seed()),
          parade([this](TProcessData& member) { return figures.Pick(member, [this] { return Random31(); }); },
              [this] { return Random31(); }),
          fallback(wnd ? 1 : W, wnd ? 1 : H)
    {
        std::vector<body::TPre> catalogue;
        for (int n = 1; n <= body::BuiltinFigureCount(); ++n) {
            char source[16];
            std::snprintf(source, sizeof source, "*%d", n);
            catalogue.push_back({source, body::BuiltinFigureTitle(n)});
        }
        figures.Assign(catalogue);
        ready = plainFrame.Ensure(W, H) && fastFrame.Ensure(W, H);
        if (!ready)
            std::printf("Parade: no off-screen image of %d x %d\n", W, H);
    }

    bool Ready() const { return ready; }

    // One tick at Now (ms) of tick number Tick (from 0; the second minute is measured).
    void Tick(int Tick, std::uint32_t Now)
    {
        const bool measured = Tick >= kTicksPerMinute;
        if (Tick == kTicksPerMinute)
            wallStart = ::Now();
        const double t0 = ::Now();
        const TParadeBand band = ParadeBand(W, H);
        if (parade.Advance(Now, band.unit))
            lastRefill = 0;
        body::RefillRandomBands(levels, lastRefill, Now);
        parade.Layout(W, H, places);
        const double t1 = ::Now();
        if (measured)
            moving += t1 - t0;
        bool oldestVisible = false;
        auto copyTo = [&](auto&& copy) {
            if (wnd) {
                const TWindowDC wdc(wnd);
                copy(static_cast<HDC>(wdc));
            } else {
                copy(fallback.DC());
            }
        };
        for (int turn = 0; turn < 2; ++turn) {
            const bool plainTurn = (turn == 0) == (Tick % 2 == 0);
            TWay& way = plainTurn ? plain : fast;
            const double cpu0 = ThreadCpuSeconds();
            const double a = ::Now();
            const bool byParts = !plainTurn || smoothCompare;
            TOffscreenFrame& frame = plainTurn ? plainFrame : fastFrame;
            if (!byParts)
                plainFrame.Clear();
            else {
                ParadeFills(places, fills);
                frame.BeginFrame(fills);
            }
            GdiFlush();
            const double b = ::Now();
            std::vector<TPlaceCost>* measure = measured ? (plainTurn ? &costs : &smoothCosts) : nullptr;
            if (!byParts) {
                oldestVisible = DrawParade(plainFrame.DC(), places, levels, nullptr, measure);
            } else {
                const bool visible = DrawParade(frame.DC(), places, levels, &drawn,
                    smoothCompare ? measure : nullptr, smoothCompare && !plainTurn);
                if (plainTurn)
                    oldestVisible = visible;
                frame.EndFrame(drawn);
            }
            GdiFlush();
            const double c = ::Now();
            if (!byParts)
                copyTo([&](HDC dc) { plainFrame.CopyTo(dc); });
            else
                copyTo([&](HDC dc) { frame.CopyChanged(dc); });
            GdiFlush();
            const double d = ::Now();
            const double cpu1 = ThreadCpuSeconds();
            if (measured) {
                way.clear += b - a;
                way.draw += c - b;
                way.copy += d - c;
                way.whole += d - a;
                way.cpu += cpu1 - cpu0;
                way.worst = std::max(way.worst, d - a);
                if (!plainTurn) {
                    double area = 0;
                    for (const RECT& r : fastFrame.LastCopied())
                        area += static_cast<double>(r.right - r.left) * (r.bottom - r.top);
                    copiedShare += area / (static_cast<double>(W) * H);
                }
            }
        }
        if (measured) {
            for (std::size_t i = 0; i < costs.size(); ++i) {
                const TProcessData& m = *places[i].member;
                const char* role = m.state == psDancing                     ? "dancing"
                    : m.state == psSteppingOut || m.state == psSteppingBack ? "stepping"
                                                                            : "walking";
                TSplit& s = split[std::string(role) + "  " + m.title];
                ++s.draws;
                s.pose += costs[i].pose;
                s.body += costs[i].body;
                s.caption += costs[i].caption;
                if (i < smoothCosts.size())
                    s.smooth += smoothCosts[i].body;
            }
        }
        parade.DropOldestIfHidden(oldestVisible);
        if (measured) {
            mostMembers = std::max(mostMembers, parade.Members().size());
            if (!parade.Members().empty() && parade.Members().front().state == psDancing)
                ++dancingTicks;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    // Prints the measured minute; returns the saver's way's whole frame in thread CPU
    // seconds per tick.
    double Report() const
    {
        const double wall = ::Now() - wallStart;
        const double n = kTicksPerMinute, tickMs = 30;
        std::printf("The parade at %d x %d, one minute of ticks (%d) after a minute of warm-up, copy to %s\n"
                    "(screen %d x %d; a window larger than the screen copies only what shows), %.1f s of "
                    "wall clock:\n",
            W, H, kTicksPerMinute, wnd ? "a window" : "a memory bitmap, no display",
            GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), wall);
        std::printf("  members at most %zu, a dancer out front in %d of the ticks; moving + band levels + "
                    "layout %.3f ms\n",
            mostMembers, dancingTicks, moving / n * 1e3);
        if (smoothCompare)
            std::printf("  per tick, drawn both ways in turns:  %-22s %-22s %s\n", "classic (changed parts)",
                "smooth (changed parts)", "smooth / classic");
        else
            std::printf("  per tick, drawn both ways in turns:  %-22s %-22s %s\n", "plain (whole clear+copy)",
                "changed parts only", "new / plain");
        auto row = [&](const char* name, double p, double f) {
            std::printf("    %-32s %8.3f ms %5.1f%%   %8.3f ms %5.1f%%   %6.2f\n", name, p / n * 1e3,
                p / n * 1e3 / tickMs * 100, f / n * 1e3, f / n * 1e3 / tickMs * 100, p > 0 ? f / p : 0.0);
        };
        row("clearing", plain.clear, fast.clear);
        row("posing + drawing", plain.draw, fast.draw);
        row("copy to the window", plain.copy, fast.copy);
        row("whole frame (wall clock)", plain.whole, fast.whole);
        row("whole frame (thread CPU)", plain.cpu, fast.cpu);
        std::printf("    %-32s %8.2f ms          %8.2f ms          %6.2f\n", "worst frame (wall clock)",
            plain.worst * 1e3, fast.worst * 1e3, plain.worst > 0 ? fast.worst / plain.worst : 0.0);
        std::printf("    changed parts copied: %.1f%% of the frame on average\n", copiedShare / n * 100);
        std::printf("  posing + drawing by role and figure: draws, then per draw posing, figure, caption,\n"
                    "  then the share of a tick (all draws over all measured ticks)%s:\n",
            smoothCompare ? ", then the figure drawn smooth" : "");
        for (const auto& [name, s] : split) {
            const double per = 1e3 / s.draws;
            std::printf("    %-42s %5d  %7.4f ms %7.3f ms %7.3f ms  %7.3f ms per tick", name.c_str(), s.draws,
                s.pose * per, s.body * per, s.caption * per, (s.pose + s.body + s.caption) / n * 1e3);
            if (smoothCompare)
                std::printf("  %7.3f ms", s.smooth * per);
            std::printf("\n");
        }
        return fast.cpu / n;
    }
    // The first way's whole frame in thread CPU seconds per tick.
    double PlainCpu() const { return plain.cpu / kTicksPerMinute; }

private:
    static const wchar_t* RegisteredClass()
    {
        static const wchar_t* name = [] {
            WNDCLASSW wc{};
            wc.lpfnWndProc = PlainWndProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"KvParadeBench";
            RegisterClassW(&wc);
            return wc.lpszClassName;
        }();
        return name;
    }
    // KV_BENCH_SEED picks another parade (another dancer, other walkers).
    static unsigned Seed()
    {
        const char* seed = std::getenv("KV_BENCH_SEED");
        return seed ? static_cast<unsigned>(std::strtoul(seed, nullptr, 10)) : 12345u;
    }
    std::uint32_t Random31() { return static_cast<std::uint32_t>(random() >> 1); }

    // Per figure and role: draws, and seconds of posing, figure and caption.
    struct TSplit {
        int draws = 0;
        double pose = 0, body = 0, caption = 0, smooth = 0;
    };
    // Seconds per way: clearing, posing + drawing, copying, the whole, thread CPU.
    struct TWay {
        double clear = 0, draw = 0, copy = 0, whole = 0, cpu = 0, worst = 0;
    };

    bool smoothCompare = false;
    int W, H;
    TWindowHandle wnd;
    TFigureCache figures;
    std::mt19937 random;
    TParade parade;
    TOffscreenFrame plainFrame, fastFrame;
    bool ready = false;
    TOffscreen fallback; // copy target when there is no window
    body::TBandLevels levels{};
    std::uint32_t lastRefill = 0;
    std::vector<TParadePlace> places;
    std::vector<RECT> fills;
    TFrameDrawn drawn;
    std::vector<TPlaceCost> costs, smoothCosts;
    std::map<std::string, TSplit> split;
    TWay plain, fast;
    double moving = 0, copiedShare = 0;
    int dancingTicks = 0;
    std::size_t mostMembers = 0;
    double wallStart = 0;
};

// The parade benchmark at one size; the saver's way's frame in thread CPU seconds per tick.
double BenchParade(int W, int H)
{
    TParadeBench bench(W, H);
    if (!bench.Ready())
        return 0;
    std::uint32_t now = 1000;
    for (int tick = 0; tick < 2 * TParadeBench::kTicksPerMinute; ++tick, now += 30)
        bench.Tick(tick, now);
    return bench.Report();
}

// The parade at 1920 x 1080 and at 3840 x 2160 tick by tick in turns (the order
// swapped every tick), so that the ratio of the two is taken on the same machine at
// the same moments: on a shared machine its speed moves by a third between minutes.
// Their windows lie side by side on a screen that holds both, so both show whole.
void BenchParade4K()
{
    TParadeBench hd(1920, 1080, 3840), uhd(3840, 2160, 0);
    if (!hd.Ready() || !uhd.Ready())
        return;
    std::uint32_t now = 1000;
    for (int tick = 0; tick < 2 * TParadeBench::kTicksPerMinute; ++tick, now += 30) {
        TParadeBench& first = tick % 2 ? uhd : hd;
        TParadeBench& second = tick % 2 ? hd : uhd;
        first.Tick(tick, now);
        second.Tick(tick, now);
    }
    const double a = hd.Report();
    const double b = uhd.Report();
    std::printf("Whole frame, thread CPU per tick, in turns: 1920 x 1080 %.3f ms, 3840 x 2160 %.3f ms, "
                "4K / 1080p %.2f (4 times the pixels)\n",
        a * 1e3, b * 1e3, a > 0 ? b / a : 0.0);
    if (GetSystemMetrics(SM_CXSCREEN) < 3840 + 1920 || GetSystemMetrics(SM_CYSCREEN) < 2160)
        std::printf("(the screen is smaller than 5760 x 2160: a window copies only what shows)\n");
}

// The system's plain drawing against the smooth one, both by changed parts as the saver
// draws, tick by tick in turns, at 1920 x 1080 and then (with Uhd) at 3840 x 2160 too,
// the two sizes in turns as well.
void BenchSmooth(bool Uhd)
{
    TParadeBench hd(1920, 1080, Uhd ? 3840 : 0, true);
    std::unique_ptr<TParadeBench> uhd;
    if (Uhd)
        uhd = std::make_unique<TParadeBench>(3840, 2160, 0, true);
    if (!hd.Ready() || (uhd && !uhd->Ready()))
        return;
    std::uint32_t now = 1000;
    for (int tick = 0; tick < 2 * TParadeBench::kTicksPerMinute; ++tick, now += 30) {
        if (uhd && tick % 2)
            uhd->Tick(tick, now);
        hd.Tick(tick, now);
        if (uhd && !(tick % 2))
            uhd->Tick(tick, now);
    }
    const double a = hd.Report();
    std::printf(
        "Smooth over classic, whole frame, thread CPU per tick at 1920 x 1080: %.3f / %.3f ms = %.2f\n",
        a * 1e3, hd.PlainCpu() * 1e3, hd.PlainCpu() > 0 ? a / hd.PlainCpu() : 0.0);
    if (uhd) {
        const double b = uhd->Report();
        std::printf(
            "Smooth over classic, whole frame, thread CPU per tick at 3840 x 2160: %.3f / %.3f ms = %.2f\n",
            b * 1e3, uhd->PlainCpu() * 1e3, uhd->PlainCpu() > 0 ? b / uhd->PlainCpu() : 0.0);
        std::printf("Smooth over classic at 1920 x 1080 (again, for the summary): %.2f\n",
            hd.PlainCpu() > 0 ? a / hd.PlainCpu() : 0.0);
    }
}

// What making the renderer's GDI objects costs, per object made, selected and
// deleted: whether keeping them from call to call would be worth it.
void BenchObjects()
{
    TOffscreen off(64, 64);
    const int iterations = 2000;
    double t0 = Now();
    for (int i = 0; i < iterations; ++i) {
        HPEN pen = CreatePen(PS_SOLID, 1 + i % 5, RGB(i & 255, 60, 60));
        HGDIOBJ old = SelectObject(off.DC(), pen);
        SelectObject(off.DC(), old);
        DeleteObject(pen);
    }
    const double pen = (Now() - t0) / iterations;
    t0 = Now();
    for (int i = 0; i < iterations; ++i) {
        HBRUSH brush = CreateSolidBrush(RGB(i & 255, 60, 60));
        HGDIOBJ old = SelectObject(off.DC(), brush);
        SelectObject(off.DC(), old);
        DeleteObject(brush);
    }
    const double brush = (Now() - t0) / iterations;
    t0 = Now();
    for (int i = 0; i < iterations / 10; ++i) {
        HFONT font = CreateFontW(60 - i % 2, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, nullptr);
        HGDIOBJ old = SelectObject(off.DC(), font);
        SelectObject(off.DC(), old);
        DeleteObject(font);
    }
    const double font = (Now() - t0) / (iterations / 10);
    std::printf("GDI objects, made + selected + deleted, per object: pen %.4f ms, brush %.4f ms, caption "
                "font %.4f ms\n",
        pen * 1e3, brush * 1e3, font * 1e3);
}

// The off-screen image as a bitmap compatible with the screen and as a DIB section
// (the saver's), at 1920 x 1080: clearing it whole, a 1440 x 1080 dancer's background,
// and copying it whole to the window, per call. Both images take turns call by call
// after a warm-up, so that neither meets a colder window or machine than the other.
void BenchFrameKinds()
{
    const int W = 1920, H = 1080;
    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvFrameBench";
    RegisterClassW(&wc);
    const TWindowHandle wnd(CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, W, H,
        nullptr, nullptr, wc.hInstance, nullptr));
    std::printf(
        "The off-screen image at %d x %d, per call: screen-compatible bitmap / DIB section (ratio):\n", W, H);
    TOffscreenFrame frames[2];
    for (int kind = 0; kind < 2; ++kind) {
        frames[kind].PreferDibSection(kind == 1);
        if (!frames[kind].Ensure(W, H))
            return;
    }
    if (frames[0].IsDibSection())
        std::printf("  (no screen here: both are DIB sections)\n");
    HBRUSH brush = CreateSolidBrush(RGB(20, 30, 40));
    const RECT dancer{240, -180, 1680, 1260};
    double results[2][3] = {};
    const int warmup = 20, iterations = 200;
    for (int i = 0; i < warmup + iterations; ++i) {
        for (int kind = 0; kind < 2; ++kind) {
            TOffscreenFrame& frame = frames[(kind + i) % 2];
            double* r = results[(kind + i) % 2];
            const double t0 = Now();
            frame.Clear();
            GdiFlush();
            const double t1 = Now();
            FillRect(frame.DC(), &dancer, brush);
            GdiFlush();
            const double t2 = Now();
            if (wnd) {
                const TWindowDC wdc(wnd);
                frame.CopyTo(wdc);
                GdiFlush();
            }
            const double t3 = Now();
            if (i >= warmup) {
                r[0] += t1 - t0;
                r[1] += t2 - t1;
                r[2] += t3 - t2;
            }
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    DeleteObject(brush);
    const char* names[] = {"clear the whole image", "fill a dancer's background", "copy the whole image"};
    for (int k = 0; k < 3; ++k)
        std::printf("  %-30s %7.3f / %7.3f ms (%4.2f)\n", names[k], results[0][k] / iterations * 1e3,
            results[1][k] / iterations * 1e3, results[0][k] > 0 ? results[1][k] / results[0][k] : 0.0);
}

// The built-in figures; none when one does not load (told on stderr).
std::vector<TFigure> LoadBuiltins()
{
    std::vector<TFigure> figs;
    for (int n = 1; n <= body::BuiltinFigureCount(); ++n) {
        TFigure f;
        f.title = body::BuiltinFigureTitle(n);
        f.body = std::make_unique<body::TBody>();
        char err[body::kErrLen];
        if (!body::LoadBuiltinFigure(*f.body, n, err)) {
            std::fprintf(stderr, "built-in figure %d does not load: %s\n", n, err);
            return {};
        }
        figs.push_back(std::move(f));
    }
    if (figs.empty())
        std::fprintf(stderr, "no built-in figures\n");
    return figs;
}

} // namespace

// With the argument "parade" only the parade runs, with "smooth" the parade drawn the
// system's plain way and smooth in turns at 1920 x 1080 ("smooth4k": and at 3840 x 2160
// too, on a 5760 x 2160 screen), with "draw" only the figures one by one (both ways), with "frames" only the
// image kinds, with "4k" the parade at 1920 x 1080 and at 3840 x 2160 in turns (run on a 5760 x 2160 screen,
// so that both copy to a window that shows whole).
int main(int argc, char** argv)
{
    const std::string only = argc > 1 ? argv[1] : "";
    const bool paradeOnly = only == "parade";
    if (only == "smooth" || only == "smooth4k") {
        BenchSmooth(only == "smooth4k");
        return 0;
    }
    if (only == "4k") {
        BenchParade4K();
        return 0;
    }
    if (only == "draw") {
        std::vector<TFigure> figs = LoadBuiltins();
        if (figs.empty())
            return 1;
        BenchDraw(figs);
        return 0;
    }
    if (only == "frames") {
        BenchObjects();
        BenchFrameKinds();
        return 0;
    }
    std::vector<TFigure> figs = LoadBuiltins();
    if (figs.empty())
        return 1;
    if (!paradeOnly) {
        BenchPose(figs);
        BenchDraw(figs);
        BenchRings();
        BenchCaption(figs);
        BenchObjects();
        BenchFrameKinds();
    }
    BenchParade(1920, 1080);
    return 0;
}
