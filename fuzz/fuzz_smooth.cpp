// The smooth drawing over anything: a stick text that loads is posed and drawn whole
// at several sizes and places; any other input is read as a list of primitives with
// arbitrary numbers (infinities, NaNs, far-off and huge shapes). Nothing may be written
// outside the buffer, every pixel drawn must lie in the ink boxes the figure reports,
// and each primitive's work stays bounded (libFuzzer's time-out catches a slow one).
#include "figures/AssertReport.h"
#include "figures/Pose.h"
#include "figures/SmoothBody.h"
#include "figures/SmoothRaster.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kGuard = 16;
constexpr std::uint32_t kFence = 0x5A5A5A5Au;

// A W x H buffer inside a fence of guard pixels.
struct TGuarded {
    int W, H;
    std::vector<std::uint32_t> Store;
    TGuarded(int w, int h)
        : W(w), H(h), Store(static_cast<std::size_t>((w + 2 * kGuard) * (h + 2 * kGuard)), kFence)
    {
        for (int y = 0; y < h; ++y)
            std::fill_n(&At(0, y), w, 0u);
    }
    std::uint32_t& At(int x, int y)
    {
        return Store[static_cast<std::size_t>((y + kGuard) * (W + 2 * kGuard) + x + kGuard)];
    }
    body::TPixelBuffer Px() { return {&At(0, 0), W, H, W + 2 * kGuard}; }
    void CheckFence() const
    {
        for (int y = 0; y < H + 2 * kGuard; ++y)
            for (int x = 0; x < W + 2 * kGuard; ++x) {
                const bool inside = x >= kGuard && x < W + kGuard && y >= kGuard && y < H + kGuard;
                if (!inside && Store[static_cast<std::size_t>(y * (W + 2 * kGuard) + x)] != kFence)
                    std::abort();
            }
    }
};

class TReader {
public:
    TReader(const std::uint8_t* d, std::size_t n) : FD(d), FN(n) { }
    bool More() const { return FAt < FN; }
    std::uint8_t Byte() { return FAt < FN ? FD[FAt++] : 0; }
    // Mostly small numbers around the buffer, sometimes any bit pattern at all.
    double Num()
    {
        const std::uint8_t kind = Byte();
        if (kind < 200)
            return (static_cast<int>(Byte()) - 64) + Byte() / 256.0;
        double v = 0;
        std::uint8_t b[8];
        for (auto& x : b)
            x = Byte();
        std::memcpy(&v, b, sizeof v);
        return v;
    }

private:
    const std::uint8_t* FD;
    std::size_t FN, FAt = 0;
};

void Primitives(const std::uint8_t* data, std::size_t size)
{
    TReader in(data, size);
    TGuarded g(96, 64);
    const body::TPixelBuffer px = g.Px();
    body::TRaster r;
    std::vector<body::TFPt> pts;
    std::vector<std::uint32_t> pic;
    for (int op = 0; op < 64 && in.More(); ++op) {
        const std::uint8_t kind = in.Byte() % 8;
        const std::uint32_t col = in.Byte() * 0x010203u;
        switch (kind) {
            case 0:
                body::StrokeLine(r, px, in.Num(), in.Num(), in.Num(), in.Num(), in.Num(), col);
                break;
            case 1:
            case 2: {
                pts.clear();
                const int n = in.Byte() % 40;
                for (int i = 0; i < n; ++i)
                    pts.push_back({in.Num(), in.Num()});
                if (kind == 1)
                    body::StrokePolyline(r, px, pts.data(), n, in.Num(), col);
                else
                    body::FillPolygon(r, px, pts.data(), n,
                        in.Byte() & 1 ? body::TFillRule::EvenOdd : body::TFillRule::NonZero, col);
                break;
            }
            case 3:
                body::StrokeArc(r, px, in.Num(), in.Num(), in.Num(), in.Num(), in.Num(), in.Num(), col);
                break;
            case 4:
                body::StrokeCircle(r, px, in.Num(), in.Num(), in.Num(), in.Num(), col);
                break;
            case 5:
                body::FillCircle(r, px, in.Num(), in.Num(), in.Num(), col);
                break;
            case 6: {
                const int w = 1 + in.Byte() % 12, h = 1 + in.Byte() % 12;
                pic.assign(static_cast<std::size_t>(w * h), 0);
                for (auto& p : pic) {
                    const std::uint32_t a = in.Byte();
                    // Premultiplied: no channel above the alpha.
                    p = (a << 24) | ((in.Byte() % (a + 1)) << 16) | ((in.Byte() % (a + 1)) << 8)
                        | (in.Byte() % (a + 1));
                }
                body::DrawImage(px, {pic.data(), w, h}, in.Num(), in.Num(), in.Num(), in.Num(), in.Num());
                break;
            }
            default:
                body::FillPixelRect(px, static_cast<int>(in.Byte()) - 64, static_cast<int>(in.Byte()),
                    static_cast<int>(in.Byte()), static_cast<int>(in.Byte()), col);
                break;
        }
        if (r.EdgeCount() != 0)
            std::abort(); // every primitive fills what it traced
    }
    g.CheckFence();
}

void Figure(body::TBody& fig)
{
    // Circle shapes that name a bitmap get a small picture to draw.
    body::TBmp bmp;
    bmp.width = 3;
    bmp.height = 2;
    bmp.argb = {0, 0xFFFF0000u, 0xFF00FF00u, 0x800000FFu, 0xFFFFFFFFu, 0};
    fig.bmps.push_back(std::move(bmp));
    for (auto& s : fig.shapes)
        if (!s.bitmap.empty())
            s.bindex = 0;
    body::TBandLevels levels{};
    std::uint32_t last = 0;
    body::RefillRandomBands(levels, last, 1000);
    body::SetDrivingValues(fig, levels);
    body::ComputePose(fig);
    body::TRaster r;
    std::vector<body::TInkRect> inks;
    const body::TFRect places[] = {{10.3, 5.7, 70.9, 58.2}, {-30, -40, 150, 140}, {40.5, 30.5, 41, 31}};
    for (const body::TFRect& place : places) {
        TGuarded g(96, 64);
        const body::TInkRect whole{static_cast<std::int32_t>(place.Left),
            static_cast<std::int32_t>(place.Top), static_cast<std::int32_t>(place.Right),
            static_cast<std::int32_t>(place.Bottom)};
        body::DrawBodySmooth(g.Px(), whole, place, fig, r, &inks, false);
        g.CheckFence();
        for (int y = 0; y < g.H; ++y)
            for (int x = 0; x < g.W; ++x)
                if (g.At(x, y) != 0 && std::none_of(inks.begin(), inks.end(), [&](const body::TInkRect& b) {
                        return x >= b.left && x < b.right && y >= b.top && y < b.bottom;
                    }))
                    std::abort(); // drawn outside every ink box
    }
}

void QuietAsserts(const std::string&)
{
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    body::SetAssertSink(QuietAsserts);
    const std::string text(reinterpret_cast<const char*>(data), size);
    body::TBody fig;
    char err[body::kErrLen];
    if (fig.LoadFromText(text.c_str(), err))
        Figure(fig);
    else
        Primitives(data, size);
    return 0;
}
