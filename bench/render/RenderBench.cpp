// Cost of pose computation and drawing, under the conditions the saver draws in:
// ComputePose per limb, DrawBody per built-in figure at 192 and 768 pixels square,
// and a whole 1920 x 1080 frame (black fill, eight walking figures, one dancer with
// its caption, one copy to a window) against the 30 ms tick.

#include "bench/BenchClock.h"
#include "figures/Body.h"
#include "figures/Catalogue.h"
#include "figures/Pose.h"
#include "figures/Render.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TFigure {
    std::string title;
    std::unique_ptr<body::TBody> body;
};

// Where the saver draws: a bitmap compatible with the screen when there is one.
class TOffscreen {
public:
    TOffscreen(int w, int h)
    {
        HDC screen = GetDC(nullptr);
        FDC = CreateCompatibleDC(screen);
        FBmp = screen ? CreateCompatibleBitmap(screen, w, h) : nullptr;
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
    for (int side : {192, 768}) {
        TOffscreen off(side, side);
        std::printf("DrawBody at %d x %d pixels (%s), per figure:\n", side, side,
            off.Dib() ? "DIB section" : "screen-compatible bitmap");
        body::TBandLevels levels{};
        std::uint32_t last = 0;
        for (const TFigure& f : figs) {
            const int iterations = side == 192 ? 400 : 100;
            double drawing = 0;
            for (int i = 0; i < iterations; ++i) {
                PoseRandom(*f.body, levels, last, i * 100u);
                const double t0 = Now();
                body::DrawBody(off.DC(), RECT{0, 0, side, side}, *f.body);
                GdiFlush();
                drawing += Now() - t0;
            }
            std::printf("  %-32s %8.3f ms\n", f.title.c_str(), drawing / iterations * 1e3);
        }
    }
}

LRESULT CALLBACK PlainWndProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return DefWindowProcW(h, m, w, l);
}

void BenchFrame(const std::vector<TFigure>& figs)
{
    const int W = 1920, H = 1080;
    const double U = W / 16.0;
    const int top = H * 3 / 8, bottom = H * 5 / 8;

    WNDCLASSW wc{};
    wc.lpfnWndProc = PlainWndProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KvRenderBench";
    RegisterClassW(&wc);
    HWND wnd = CreateWindowExW(0, wc.lpszClassName, L"bench", WS_POPUP | WS_VISIBLE, 0, 0, W, H, nullptr,
        nullptr, wc.hInstance, nullptr);
    TOffscreen off(W, H);
    TOffscreen fallback(wnd ? 1 : W, wnd ? 1 : H); // copy target when there is no window

    body::TBandLevels levels{};
    std::uint32_t last = 0;
    const int warmup = 5, frames = 300;
    double total = 0, worst = 0;
    for (int frame = -warmup; frame < frames; ++frame) {
        const double t0 = Now();
        // Levels change every 80 ms as without music; frames are 30 ms apart.
        body::RefillRandomBands(levels, last, 1000u + frame * 30u);
        RECT all{0, 0, W, H};
        FillRect(off.DC(), &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        // Eight walkers 2U apart (a closer parade than the saver's 6U, so all are on screen).
        for (int k = 0; k < 8; ++k) {
            body::TBody& b = *figs[k % figs.size()].body;
            body::SetDrivingValues(b, levels);
            body::ComputePose(b);
            const int p = static_cast<int>(W - U - k * 2 * U);
            body::DrawBody(off.DC(), RECT{p, top, static_cast<int>(p + 3 * U), bottom}, b);
        }
        // One full-size dancer: a 12U square centred on the walking band, its title beneath.
        const TFigure& d = figs[4 % figs.size()];
        body::SetDrivingValues(*d.body, levels);
        body::ComputePose(*d.body);
        const int m = (top + bottom) / 2, c = static_cast<int>(12 * U);
        const RECT dr{static_cast<int>(W / 2 - c / 2), m - c / 2, static_cast<int>(W / 2 + c / 2), m + c / 2};
        body::DrawBody(off.DC(), dr, *d.body);
        body::DrawCaption(off.DC(), static_cast<int>(U * 0.5),
            RECT{dr.left, static_cast<int>(0.9 * dr.bottom + 0.1 * dr.top), dr.right, dr.bottom}, d.title);
        if (wnd) {
            HDC wdc = GetDC(wnd);
            BitBlt(wdc, 0, 0, W, H, off.DC(), 0, 0, SRCCOPY);
            ReleaseDC(wnd, wdc);
        } else {
            BitBlt(fallback.DC(), 0, 0, W, H, off.DC(), 0, 0, SRCCOPY);
        }
        GdiFlush();
        const double t = Now() - t0;
        if (frame >= 0) {
            total += t;
            if (t > worst)
                worst = t;
        }
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }
    std::printf("Whole frame at %d x %d (black fill, 8 walkers, 1 dancer with caption, copy to %s),\n"
                "%d frames after %d warm-up frames:\n",
        W, H, wnd ? "a window" : "a memory bitmap, no display", frames, warmup);
    std::printf("  mean %.2f ms, worst %.2f ms per frame; %.0f%% of the 30 ms tick\n", total / frames * 1e3,
        worst * 1e3, total / frames * 1e3 / 30 * 100);
    if (wnd)
        DestroyWindow(wnd);
}

} // namespace

int main()
{
    std::vector<TFigure> figs;
    for (int n = 1; n <= body::BuiltinFigureCount(); ++n) {
        TFigure f;
        f.title = body::BuiltinFigureTitle(n);
        f.body = std::make_unique<body::TBody>();
        char err[body::kErrLen];
        if (!body::LoadBuiltinFigure(*f.body, n, err)) {
            std::fprintf(stderr, "built-in figure %d does not load: %s\n", n, err);
            return 1;
        }
        figs.push_back(std::move(f));
    }
    if (figs.empty()) {
        std::fprintf(stderr, "no built-in figures\n");
        return 1;
    }
    BenchPose(figs);
    BenchDraw(figs);
    BenchFrame(figs);
    return 0;
}
