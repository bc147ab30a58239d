// The audio views' drawing into memory bitmaps, read back pixel by pixel, and the
// views' own bookkeeping: sources, skipped frames, the clamped band count.
#include "audio/FingerprintView.h"
#include "audio/SpectralView.h"
#include "audio/WaveView.h"
#include "framework/Application.h"
#include "framework/Form.h"
#include "tests/audio/TestSource.h"

#include <doctest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// A W x H 32-bit bitmap in a memory context, its pixels readable as COLORREF.
class TPixels {
public:
    // A negative height makes the bitmap top-down, so row 0 comes first in memory, and 32-bit
    // pixels need no padding at the end of a row. At relies on both when it indexes y * FW + x.
    TPixels(int W, int H) : FW(W), FH(H), FDC(nullptr)
    {
        BITMAPINFO bi{};
        bi.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        FBitmap.Reset(
            CreateDIBSection(FDC, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&FBits), nullptr, 0));
        FOld = SelectObject(FDC, FBitmap);
        Fill(RGB(1, 2, 3)); // neither background nor any line colour
    }
    // The old bitmap goes back into the context before the members are destroyed, because GDI does
    // not delete a bitmap that is still selected.
    ~TPixels() { SelectObject(FDC, FOld); }
    HDC DC() const { return FDC; }
    COLORREF At(int x, int y) const
    {
        // GDI may batch its drawing, so it is flushed before the memory is read directly;
        // otherwise a pixel could still show its earlier colour.
        GdiFlush();
        const std::uint32_t p = FBits[y * FW + x];
        // The bitmap keeps red in bits 16 to 23, while a COLORREF keeps it in the lowest byte, so
        // the channels are taken apart and put together again.
        return RGB((p >> 16) & 0xff, (p >> 8) & 0xff, p & 0xff);
    }
    void Fill(COLORREF c)
    {
        TBrushHandle b(CreateSolidBrush(c));
        RECT r{0, 0, FW, FH};
        FillRect(FDC, &r, b);
    }
    // Rows of column x holding colour c.
    std::vector<int> RowsOf(int x, COLORREF c) const
    {
        // Rows are gathered from the top down, so front() is the topmost match and back() the
        // lowest.
        std::vector<int> rows;
        for (int y = 0; y < FH; ++y)
            if (At(x, y) == c)
                rows.push_back(y);
        return rows;
    }
    int Count(COLORREF c) const
    {
        int n = 0;
        for (int y = 0; y < FH; ++y)
            for (int x = 0; x < FW; ++x)
                n += At(x, y) == c ? 1 : 0;
        return n;
    }

private:
    int FW, FH;
    TMemoryDC FDC;
    TBitmapHandle FBitmap;
    HGDIOBJ FOld = nullptr;
    // Points into the bitmap's own memory, so it is valid only as long as FBitmap exists and is
    // not freed separately.
    std::uint32_t* FBits = nullptr;
};

const COLORREF kLime = RGB(0, 255, 0), kRed = RGB(255, 0, 0), kBlack = RGB(0, 0, 0), kGreen = RGB(0, 128, 0);

// Wraps the bytes without copying them: the vector must outlive the block and must not be resized
// while the block is in use.
TSampleBlock Block(const std::vector<std::uint8_t>& bytes, TSampleFormat f)
{
    TSampleBlock b;
    b.Data = bytes.data();
    b.Bytes = static_cast<std::uint32_t>(bytes.size());
    b.Format = f;
    b.Frames = FramesInBytes(b.Bytes, f);
    return b;
}

// Bars with fixed levels.
class TFixedBars : public TBarAnalysis {
public:
    explicit TFixedBars(std::vector<double> Levels) : TBarAnalysis(nullptr), FLevels(std::move(Levels)) { }
    int BarCount() const override { return static_cast<int>(FLevels.size()); }
    // An index outside the list reads 0 instead of touching the vector.
    double Level(int i) const override { return i >= 0 && i < BarCount() ? FLevels[i] : 0; }
    double BarFrequency(int i) const override { return i; }

private:
    std::vector<double> FLevels;
};

// A wave view that counts what it is asked to draw.
class TCountingWaveView : public TWaveView {
public:
    using TWaveView::TWaveView;
    // Replaces the drawing and does not call the base, so the count shows when a view decides to
    // draw without needing a window.
    void DrawWave(const TSampleSource*) override { ++Drawn; }
    int Drawn = 0;
};

} // namespace

TEST_CASE("a wave: points spread over the width, values below and above the middle")
{
    // Mono 8-bit: byte 128 + 64 is +4096 (a quarter of the height below the middle).
    std::vector<std::uint8_t> bytes(256, 128);
    // A sample moves the line by value * height / 16384 from the middle: 192 is +4096, or 25 rows
    // down to 75, and 64 is -4096, or 25 rows up to 25.
    bytes[0] = 192;
    bytes[255] = 64;
    TPixels pic(337, 100);
    std::vector<POINT> points;
    PaintWave(pic.DC(), 337, 100, Block(bytes, {1, 11025, 8}), clBlack, clLime, clNone, clNone, points);
    // The array has room for three curves of 256 points, even when two have the colour clNone. The
    // mix is the third, hence the offset 2 * 256 below.
    CHECK(points.size() == 3 * 256);
    CHECK(points[2 * 256 + 1].x == 337 * 1 / 256);
    CHECK(points[2 * 256 + 200].x == 337 * 200 / 256);
    CHECK(points[2 * 256 + 0].y == 75);
    CHECK(points[2 * 256 + 255].y == 25);
    CHECK(points[2 * 256 + 100].y == 50);
    CHECK(pic.At(0, 75) == kLime);
    CHECK(pic.At(200, 50) == kLime);
    CHECK(pic.At(200, 10) == kBlack); // cleared with the background
    CHECK(pic.Count(kRed) == 0);

    // Full scale is clamped to the edges.
    std::vector<std::uint8_t> loud(4, 255);
    // Two 16-bit frames, -32768 and 32767, which would land at about -150 and 249 without the
    // clamp. With two frames the mix starts at index 2 * 2.
    std::vector<std::uint8_t> loud16{0x00, 0x80, 0xff, 0x7f};
    PaintWave(pic.DC(), 337, 100, Block(loud16, {1, 11025, 16}), clBlack, clLime, clNone, clNone, points);
    CHECK(points[2 * 2 + 0].y == 0);
    CHECK(points[2 * 2 + 1].y == 99);
}

TEST_CASE("a wave wider than the view collapses onto the middle of the right edge")
{
    std::vector<std::uint8_t> bytes(256, 250);
    TPixels pic(100, 60);
    std::vector<POINT> points;
    PaintWave(pic.DC(), 100, 60, Block(bytes, {1, 11025, 8}), clBlack, clLime, clNone, clNone, points);
    // With 256 frames on 100 columns each frame takes one column until they run out; frames from
    // 100 on share the single point (99, 29).
    for (int i = 100; i < 256; ++i) {
        REQUIRE(points[2 * 256 + i].x == 99);
        REQUIRE(points[2 * 256 + i].y == 29);
    }
    CHECK(points[2 * 256 + 99].x == 99);
    // Byte 250 is 7808, which puts frame 99 at row 30 + 28 = 58, so the line to row 29 passes
    // through row 40.
    CHECK(pic.At(99, 40) == kLime); // the drop from frame 99 to the edge's middle
}

TEST_CASE("stereo: the first channel, the second and the mix each in their own colour")
{
    // Left loud and positive (low on the view), right loud and negative (high).
    std::vector<std::uint8_t> bytes;
    // Bytes 228 and 28 are +6400 and -6400, so their mix is 0. With clNone as its colour, no line
    // is drawn for it at row 50.
    for (int i = 0; i < 64; ++i) {
        bytes.push_back(128 + 100);
        bytes.push_back(128 - 100);
    }
    TPixels pic(64, 100);
    std::vector<POINT> points;
    PaintWave(pic.DC(), 64, 100, Block(bytes, {2, 11025, 8}), clBlack, clNone, clLime, clRed, points);
    CHECK(pic.RowsOf(30, kLime) == std::vector<int>{89}); // 50 + 6400 * 100 / 16384
    CHECK(pic.RowsOf(30, kRed) == std::vector<int>{11});  // 50 - 39
    CHECK(pic.Count(kGreen) == 0);

    // Mono with both channel colours set draws the same curve three times: the mix last.
    std::vector<std::uint8_t> mono(64, 160);
    // Byte 160 is 2048, or 12 rows below the middle after truncation, hence row 62. The lime mix
    // covers both red curves completely, so no red pixel is left.
    PaintWave(pic.DC(), 64, 100, Block(mono, {1, 11025, 8}), clBlack, clLime, clRed, clRed, points);
    CHECK(points[5].y == points[64 + 5].y);
    CHECK(points[5].y == points[128 + 5].y);
    CHECK(pic.RowsOf(30, kLime) == std::vector<int>{62});
    CHECK(pic.Count(kRed) == 0);
}

TEST_CASE("a wave into no area, or of no frames, draws nothing and divides by nothing")
{
    std::vector<std::uint8_t> bytes(256, 200);
    TPixels pic(8, 8);
    std::vector<POINT> points;
    PaintWave(pic.DC(), 0, 8, Block(bytes, {1, 11025, 8}), clBlack, clLime, clNone, clNone, points);
    PaintWave(pic.DC(), 8, 0, Block(bytes, {1, 11025, 8}), clBlack, clLime, clNone, clNone, points);
    // No black at all means that the call returned before clearing; the fill from the constructor
    // is untouched.
    CHECK(pic.Count(kBlack) == 0);
    PaintWave(pic.DC(), 8, 8, TSampleBlock{}, clBlack, clLime, clNone, clNone, points);
    // An empty block in a real area still clears the view, so all 8 * 8 pixels are black and an
    // old wave does not linger.
    CHECK(pic.Count(kBlack) == 64);
}

TEST_CASE("bars: each band's level as a fraction of the height, groups of bars averaged")
{
    // Six bands on 60 pixels are 10 wide, so columns 5, 15, 25 and so on lie in the middle of a
    // band. A level of 0.5 fills rows 50 to 99.
    TFixedBars bars({0, 0.5, 1, 0.25, 2, 0});
    TPixels pic(60, 100);
    PaintBars(pic.DC(), 60, 100, bars, 6, clGreen, clBlack);
    CHECK(pic.RowsOf(5, kGreen).empty());
    CHECK(pic.RowsOf(15, kGreen).front() == 50);
    CHECK(pic.RowsOf(15, kBlack).back() == 49);
    CHECK(pic.RowsOf(25, kGreen).size() == 100);
    CHECK(pic.RowsOf(35, kGreen).front() == 75);
    CHECK(pic.RowsOf(45, kGreen).size() == 100); // above 1: at most the height

    // Three bands of two bars each: the mean of each pair.
    pic.Fill(RGB(1, 2, 3));
    PaintBars(pic.DC(), 60, 100, bars, 3, clGreen, clBlack);
    // The mean of 0 and 0.5 is 0.25, so the bar is 25 rows high and starts at row 75.
    CHECK(pic.RowsOf(10, kGreen).front() == 75);
    CHECK(pic.RowsOf(30, kGreen).front() == 37); // 100 - 62.5, truncated

    // More bands than bars: nothing to average, and no division by zero.
    pic.Fill(RGB(1, 2, 3));
    PaintBars(pic.DC(), 60, 100, bars, 12, clGreen, clBlack);
    CHECK(pic.Count(kGreen) == 0);
    // The bands are still painted with the background, so the earlier fill is gone from the whole
    // picture.
    CHECK(pic.Count(kBlack) == 60 * 100);
}

TEST_CASE("a spectrogram column: bins from the bottom, coloured by magnitude; the cursor wraps")
{
    // These values sit on the edges of the colour steps: 8 gives no colour, leaving the background
    // visible, while 9 is already dark blue.
    CHECK(FingerprintColor(8) == clNone);
    CHECK(FingerprintColor(9) == RGB(0, 0, 128));
    CHECK(FingerprintColor(40) == RGB(0, 255, 0));
    CHECK(FingerprintColor(255) == RGB(255, 128, 0));
    CHECK(FingerprintColor(256) == RGB(255, 0, 0));

    TComponent owner(nullptr);
    auto* src = new TTestSource(&owner, {1, 11025, 16}, 256);
    TFFT fft(&owner);
    fft.SetBufSize(256);
    const int k = 20;
    // One block of 256 fills the history and the tone sits exactly on bin 20, so the magnitude is
    // about 3000 * 16 / 2 = 24000. Over 256 that is 93.75, well inside the yellow step checked
    // below.
    src->Hold(MakeTone({1, 11025, 16}, 256, k * 11025.0 / 256, 3000));
    fft.Analyse(src);
    REQUIRE(fft.Magnitude(k) / 256 > 64);
    REQUIRE(fft.Magnitude(k) / 256 < 128);

    TPixels pic(5, 100);
    // A column is two pixels wide, and the return value is where the next one begins. Bin k is
    // drawn at row height - 1 - k, here 79, and the cursor line stands at the returned position.
    int x = PaintColumn(pic.DC(), 0, 5, 100, fft, clBlack, clWhite);
    CHECK(x == 2);
    CHECK(pic.At(0, 100 - k - 1) == RGB(255, 255, 0));
    CHECK(pic.At(1, 100 - k - 1) == RGB(255, 255, 0));
    CHECK(pic.At(0, 100 - k - 10) == kBlack);
    CHECK(pic.RowsOf(2, RGB(255, 255, 255)).size() == 100); // the cursor
    x = PaintColumn(pic.DC(), x, 5, 100, fft, clBlack, clWhite);
    CHECK(x == 4);
    // An odd width: 4 + 2 passes 5 without meeting it, and still wraps.
    x = PaintColumn(pic.DC(), x, 5, 100, fft, clBlack, clWhite);
    CHECK(x == 0);
}

TEST_CASE("views: one draw in SkipFrames + 1 buffers, at least one band, sources that go away")
{
    TComponent owner(nullptr);
    auto* src = new TTestSource(&owner, {2, 11025, 8}, 256);
    auto* view = new TCountingWaveView(&owner);
    CHECK(view->Width() == 200);
    CHECK(view->Height() == 100);
    CHECK(view->Color() == clBlack);
    CHECK(view->Line() == clLime);
    CHECK(view->LineLeft() == clNone);
    view->SetSource(src);
    CHECK(src->ListenerCount() == 1);

    struct TCase {
        int Skip;
        int Buffers;
        int Drawn;
    };
    // With two skipped, the draw comes on the third buffer of each group: 9 buffers give 3 draws
    // and 8 give 2. Drawing on the first of each group would give 3 for 8 buffers as well.
    for (const TCase& c : {TCase{0, 5, 5}, TCase{2, 9, 3}, TCase{2, 8, 2}}) {
        CAPTURE(c.Skip);
        CAPTURE(c.Buffers);
        auto* v = new TCountingWaveView(&owner);
        v->SetSkipFrames(c.Skip);
        v->SetSource(src);
        for (int i = 0; i < c.Buffers; ++i)
            src->Tell(snData);
        CHECK(v->Drawn == c.Drawn);
        // A format notice is not a buffer, so it must not cause a draw.
        src->Tell(snFormat);
        CHECK(v->Drawn == c.Drawn);
        delete v;
    }
    // Each deleted view has to take itself off the source's list; a leftover entry would be called
    // on the next notification.
    CHECK(src->ListenerCount() == 1);
    delete src;
    // Deleting the source clears the view's pointer to it, so the view is not left holding a
    // dangling one.
    CHECK(view->Source() == nullptr);

    TSpectralView bars(&owner);
    bars.SetBands(0);
    CHECK(bars.Bands() == 1);
    bars.SetBands(-3);
    CHECK(bars.Bands() == 1);
    TFixedBars fixed({0.5});
    bars.SetSource(&fixed);
    bars.DrawBars(&fixed); // not on a window: nothing to draw on, no fault
    // The bars are detached by hand and the count confirms it; fixed is declared after the view,
    // so it is destroyed first.
    bars.SetSource(nullptr);
    CHECK(fixed.ListenerCount() == 0);
}

TEST_CASE("a wave view on a form copies its picture in one piece")
{
    std::unique_ptr<TForm> form(new TForm(nullptr, 0));
    form->SetBounds(0, 0, 300, 200);
    TComponent owner(nullptr);
    auto* src = new TTestSource(&owner, {1, 11025, 8}, 256);
    auto* view = new TWaveView(form.get());
    view->SetParent(form.get());
    view->SetBounds(10, 10, 200, 100);
    view->SetSource(src);
    form->Show();
    // Showing the form and handling its pending messages comes before the block is delivered, so
    // that the first painting is over by then.
    Application->ProcessMessages();
    std::vector<std::uint8_t> bytes(256, 128);
    // Delivery notifies the view directly, and no messages are handled before the pixels are read,
    // so the picture must reach the window during this call.
    src->Deliver(bytes); // a flat line through the middle
    HDC dc = GetDC(form->Handle());
    // The view sits at (10, 10) on the form, so this is its own point (100, 50), on the line, and
    // the next one is (100, 20), above it.
    const COLORREF middle = GetPixel(dc, 10 + 100, 10 + 50);
    const COLORREF above = GetPixel(dc, 10 + 100, 10 + 20);
    ReleaseDC(form->Handle(), dc);
    CHECK(middle == kLime);
    CHECK(above == kBlack);
}
