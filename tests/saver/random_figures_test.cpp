// Random figures that load (tests/saver/RandomFigures.h), each read as the saver reads
// a figure file, posed at random band levels and drawn by the saver's renderer at
// several sizes: every one loads, its drawing leaves no GDI object behind, its
// assertion reports come once each, and no window of the process ever opens.
// KV_RANDOM_FIGURES and KV_RANDOM_SEED choose how many and which (300 and 1 by
// default); KV_RANDOM_HUGE=1 adds sizes far beyond any screen (see RandomFigures.h),
// KV_RANDOM_SLOW=1 lists figures that took over 300 ms and KV_RANDOM_DUMP=N writes
// figure N to random_figure.stk. bench/saver/random_figures.sh runs thousands.
#include <doctest.h>

#include <float.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "figures/AssertReport.h"
#include "figures/Package.h"
#include "figures/Pose.h"
#include "figures/Render.h"
#include "tests/saver/RandomFigures.h"

namespace {

std::vector<std::string> gReports;
void CollectReport(const std::string& Text)
{
    gReports.push_back(Text);
}

unsigned long EnvNumber(const char* Name, unsigned long Default)
{
    const char* v = std::getenv(Name);
    return v && *v ? std::strtoul(v, nullptr, 10) : Default;
}

// The visible top-level windows of this process.
int OwnWindows()
{
    struct TCount {
        DWORD process;
        int windows;
    } count{GetCurrentProcessId(), 0};
    EnumWindows(
        [](HWND Window, LPARAM Param) -> BOOL {
            auto* c = reinterpret_cast<TCount*>(Param);
            DWORD process = 0;
            GetWindowThreadProcessId(Window, &process);
            if (process == c->process && IsWindowVisible(Window))
                ++c->windows;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count.windows;
}

// A 32-bit image to draw into, as the saver's off-screen image is.
class TImage {
public:
    explicit TImage(int Side)
    {
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), Side, -Side, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        FDC = CreateCompatibleDC(nullptr);
        void* bits = nullptr;
        FBitmap = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        FOld = SelectObject(FDC, FBitmap);
    }
    ~TImage()
    {
        SelectObject(FDC, FOld);
        DeleteObject(FBitmap);
        DeleteDC(FDC);
    }
    TImage(const TImage&) = delete;
    TImage& operator=(const TImage&) = delete;
    HDC DC() const { return FDC; }
    bool Ok() const { return FBitmap != nullptr; }

private:
    HDC FDC = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOld = nullptr;
};

} // namespace

TEST_CASE("random figures that load are drawn by the saver's renderer: no window, no leak, no crash")
{
    const unsigned long count = EnvNumber("KV_RANDOM_FIGURES", 300);
    const auto seed = static_cast<std::uint32_t>(EnvNumber("KV_RANDOM_SEED", 1));
    const bool huge = EnvNumber("KV_RANDOM_HUGE", 0) != 0;
    // Odd figures give infinities or NaNs, never a floating-point fault (as in the saver).
    _controlfp(_MCW_EM, _MCW_EM);
    body::SetAssertSink(CollectReport);
    randomfigures::TGenerator generator(seed, huge);
    std::mt19937 random(seed);
    TImage image(640);
    REQUIRE(image.Ok());
    const RECT all{0, 0, 640, 640};

    unsigned long packages = 0, limbs = 0, reported = 0;
    double worstMs = 0, totalMs = 0;
    unsigned long worstFigure = 0;
    for (unsigned long n = 0; n < count; ++n) {
        const randomfigures::TFigureFile file = generator.Next();
        CAPTURE(n);
        if (const char* dump = std::getenv("KV_RANDOM_DUMP"); dump && std::strtoul(dump, nullptr, 10) == n)
            if (std::FILE* f = std::fopen("random_figure.stk", "wb")) {
                std::fwrite(file.bytes.data(), 1, file.bytes.size(), f);
                std::fclose(f);
            }
        gReports.clear();
        const auto started = std::chrono::steady_clock::now();
        std::unique_ptr<body::TBody> fig;
        char err[body::kErrLen] = "";
        const bool loaded = body::LoadFigureData(fig, file.bytes.data(), file.bytes.size(), err) && fig;
        if (!loaded) {
            // Kept for a look: the generator should make figures that load.
            std::FILE* f = std::fopen("random_figure_failed.stk", "wb");
            if (f) {
                std::fwrite(file.bytes.data(), 1, file.bytes.size(), f);
                std::fclose(f);
            }
        }
        REQUIRE_MESSAGE(loaded, err);
        packages += file.package ? 1 : 0;
        limbs += static_cast<unsigned long>(fig->nlimbs);
        // Four poses, drawn at sizes the saver uses (a walker, a dancer, a large dancer,
        // that one twice: a report is not made again).
        for (int pose = 0; pose < 4; ++pose) {
            body::TBandLevels levels;
            for (auto& row : levels)
                for (double& level : row)
                    level = std::uniform_real_distribution<double>(0, 1)(random);
            body::SetDrivingValues(*fig, levels);
            body::ComputePose(*fig);
            static const int kSides[] = {96, 384, 640, 640};
            const int side = kSides[pose];
            FillRect(image.DC(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
            body::TDrawnBody drawn;
            body::DrawBody(image.DC(), RECT{0, 0, side, side}, *fig, &drawn);
            REQUIRE(body::RenderGdiObjectsAlive() == 0);
        }
        const double ms
            = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        totalMs += ms;
        if (std::getenv("KV_RANDOM_SLOW") && ms > 300) {
            double thick = 0, len = 0;
            int kinds[4] = {};
            for (const auto& l : fig->limbs) {
                thick = std::max(thick, l.thickness);
                len = std::max(len, l.length);
                if (l.type >= 0 && l.type < 4)
                    ++kinds[l.type];
            }
            std::printf("slow %lu: %.0f ms, %d limbs, %zu shapes, thick %g, len %g, kinds %d %d %d %d\n", n,
                ms, fig->nlimbs, fig->shapes.size(), thick, len, kinds[0], kinds[1], kinds[2], kinds[3]);
        }
        if (ms > worstMs) {
            worstMs = ms;
            worstFigure = n;
        }
        // Each report about this figure came once.
        std::vector<std::string> sorted = gReports;
        std::sort(sorted.begin(), sorted.end());
        CHECK(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
        reported += gReports.empty() ? 0 : 1;
        if (n % 50 == 49)
            REQUIRE(OwnWindows() == 0);
    }
    CHECK(OwnWindows() == 0);
    body::SetAssertSink(nullptr);
    // The generator reaches what it is meant to: packages, and figures reported on.
    if (count >= 100) {
        CHECK(packages > count / 5);
        CHECK(reported > count / 10);
    }
    std::printf("random figures: %lu (seed %u%s), %lu packages, %lu limbs in all, %lu reported on; "
                "%.2f ms per figure (load, four poses drawn), worst %.1f ms (figure %lu)\n",
        count, seed, huge ? ", huge sizes" : "", packages, limbs, reported, count ? totalMs / count : 0.0,
        worstMs, worstFigure);
}
