/*
 * Runs TSpectrum and the sample-reading functions on made-up blocks, so the expected numbers can
 * be worked out by hand. A TMemorySource holds one block at a time, and Analyse takes that block,
 * slides it into the history and transforms the whole history. Each block must therefore be held
 * and analysed before the next one replaces it. The tone tests feed four blocks of 256 frames to
 * fill the 1024-sample history, since a partly filled one would not give the exact-bin magnitudes.
 */
#include "audio/MemorySource.h"
#include "audio/Spectrum.h"

#include <doctest.h>

#include <cmath>
#include <vector>

namespace {

const TSampleFormat kMono16{1, 11025, 16};
// An 8-bit sample is centred on byte 128, and one step counts as 64, so byte 255 reads as 127 * 64
// = 8128.
const TSampleFormat kStereo8{2, 11025, 8};

// Feeds Blocks consecutive blocks of a tone through the spectrum.
void FeedTone(
    TSpectrum& s, TMemorySource& src, int Blocks, double Hz, double Amplitude, int SilentChannel = 0)
{
    const int frames = src.BlockFrames();
    for (int b = 0; b < Blocks; ++b) {
        // Each block starts at sample b * frames, so the blocks join into one unbroken sine.
        // Restarting the phase at each block would spread energy over other bins. SilentChannel 0
        // silences no channel.
        src.Hold(
            MakeTone(src.Format(), frames, Hz, Amplitude, static_cast<long long>(b) * frames, SilentChannel));
        s.Analyse(src);
    }
}

// The frequency with an exact period of N / k samples.
double BinHz(int k, int n, int rate)
{
    // The cast comes first so that the division keeps its fraction: bin 40 of 1024 at 11025 Hz is
    // 430.66 Hz. A truncated frequency would fall between bins and leak into its neighbours.
    return static_cast<double>(k) * rate / n;
}

int PeakBin(const TSpectrum& s)
{
    // The search starts at bin 1 to leave out the constant component, and the strict comparison
    // keeps the lowest bin when two are equal.
    int best = 1;
    for (int k = 1; k < s.BarCount(); ++k)
        if (s.Magnitude(k) > s.Magnitude(best))
            best = k;
    return best;
}

} // namespace

TEST_CASE("samples are read from a held block by format, and never outside it")
{
    struct TCase {
        TSampleFormat Format;
        std::vector<std::uint8_t> Bytes;
        int Frame;
        int Mixed;
        int Left;
        int Right;
    };
    // Columns are format, bytes, frame, then the expected mix, first and second channel. A mono
    // block gives its one channel for either channel number, and a sample that is not wholly
    // inside the block reads 0.
    const TCase cases[] = {
        {{2, 11025, 8}, {128, 128}, 0, 0, 0, 0},                   // stereo 8-bit silence
        {{1, 11025, 8}, {255}, 0, 8128, 8128, 8128},               // mono 8-bit full scale
        {{2, 11025, 8}, {255, 0}, 0, -128, 8128, -8192},           // mixed is the sum, scaled by 128
        {{1, 11025, 16}, {0x00, 0x80}, 0, -32768, -32768, -32768}, // mono 16-bit
        {{2, 11025, 16}, {0xfd, 0xff, 0x00, 0x00}, 0, -1, -3, 0},  // (-3 + 0) / 2 truncates toward zero
        {{3, 11025, 8}, {10, 20, 30, 40, 50, 60}, 1, 20, (40 - 128) * 64, (50 - 128) * 64}, // mix: byte i
        {{2, 11025, 8}, {1, 2, 3}, 1, 0, (3 - 128) * 64, 0}, // frame 1 cut short: only its left byte is there
        {{1, 11025, 16}, {1, 2, 3}, 1, 0, 0, 0},             // half a sample
        {{1, 11025, 8}, {200}, -1, 0, 0, 0},                 // negative index
    };
    for (const TCase& c : cases) {
        CAPTURE(c.Format.Channels);
        CAPTURE(c.Format.BitsPerSample);
        CAPTURE(c.Frame);
        TMemorySource src(c.Format);
        src.Hold(c.Bytes);
        const TSampleBlock b = src.HeldBlock();
        CHECK(MixedSample(b, c.Frame) == c.Mixed);
        CHECK(ChannelSample(b, 1, c.Frame) == c.Left);
        CHECK(ChannelSample(b, 2, c.Frame) == c.Right);
    }

    TMemorySource empty(kStereo8);
    const TSampleBlock none = empty.HeldBlock();
    CHECK(none.Data == nullptr);
    CHECK(none.Frames == 0);
    CHECK(MixedSample(none, 0) == 0);
    // Zero channels would make a frame zero bytes long; the count is then 0 instead of a division
    // by zero.
    CHECK(FramesInBytes(1000, {0, 11025, 8}) == 0);
    CHECK(FramesInBytes(1000, {2, 11025, 8}) == 500);
    CHECK(FramesInBytes(1000, {2, 11025, 16}) == 250);
}

TEST_CASE("the transform size is the next power of two of both block sizes")
{
    struct TCase {
        int BufSize;
        int Block;
        int N;
    };
    // The larger of the two sizes is rounded up to a power of two: 1000 and 256 give 1024, -5 and
    // 3 give 4. Two zeros still give 1, which leaves no bars as 1 / 2 is 0, and a huge request
    // stops at kMaxSize.
    for (const TCase& c : {TCase{1000, 256, 1024}, TCase{1024, 2048, 2048}, TCase{1024, 256, 1024},
             TCase{0, 0, 1}, TCase{-5, 3, 4}, TCase{0x7fffffff, 256, TSpectrum::kMaxSize}}) {
        CAPTURE(c.BufSize);
        CAPTURE(c.Block);
        TSpectrum s;
        s.SetBufSize(c.BufSize);
        s.Prepare(c.Block);
        CHECK(s.Size() == c.N);
        CHECK(s.BarCount() == c.N / 2);
        CHECK(s.History().size() == static_cast<std::size_t>(c.N));
    }
}

TEST_CASE("bins convert to frequencies as k * fs / 2N")
{
    TSpectrum s;
    TMemorySource src(kStereo8);
    CHECK_FALSE(s.IsPrepared());
    CHECK(s.BinOfFrequency(200) == 0); // no rate yet: no division by zero
    // The source holds no block yet, but analysing it still sets the size and brings in the sample
    // rate that the conversions need.
    s.Analyse(src);
    CHECK(s.IsPrepared());
    CHECK(s.Size() == 1024);
    CHECK(s.BarCount() == 512);
    CHECK(s.MaxFrequency() == 5512);
    // 200 * 2048 / 11025 is 37.15, truncated to 37; back again, 37 * 11025 / 2048 is 199.18, so a
    // round trip may lose a hertz.
    CHECK(s.BinOfFrequency(200) == 37);
    CHECK(s.BinOfFrequency(1250) == 232);
    CHECK(s.FrequencyOfBin(37) == 199);
    CHECK(s.FrequencyOfBin(512) == 2756);
    CHECK(s.BarFrequency(40) == 215.0);
    CHECK(s.BarFrequency(511) == 2750.0);
}

TEST_CASE("an exact-bin tone has magnitude A * sqrt(N) / 2 at its bin and little elsewhere")
{
    for (int k : {5, 40, 200}) {
        CAPTURE(k);
        TSpectrum s;
        TMemorySource src(kMono16, 256);
        const double a = 8000;
        FeedTone(s, src, 4, BinHz(k, 1024, 11025), a);
        CHECK(PeakBin(s) == k);
        // The root of 1024 is 32, so the bin holds 8000 * 32 / 2 = 128000; Level is that over
        // 1024, which is 125.
        CHECK(s.Magnitude(k) == doctest::Approx(a * 32 / 2).epsilon(0.001));
        CHECK(s.Level(k) == doctest::Approx(a * 32 / 2048).epsilon(0.001));
        CHECK(s.Magnitude(1024 - k) == doctest::Approx(a * 32 / 2).epsilon(0.001)); // the mirrored half
        for (int j = 0; j < s.BarCount(); ++j)
            if (j != k)
                REQUIRE(s.Magnitude(j) < a * 32 / 2 * 0.001);
    }
}

TEST_CASE("silence and empty blocks give zero bars; outside bins read 0")
{
    TSpectrum s;
    TMemorySource src(kStereo8);
    s.Analyse(src); // nothing recorded yet
    for (int k = 0; k < s.BarCount(); ++k)
        REQUIRE(s.Magnitude(k) == 0);
    // 512 bytes of 128 are 256 silent stereo frames; the centre value must be subtracted exactly,
    // or bin 0 would not be 0.
    src.Hold(std::vector<std::uint8_t>(512, 128));
    s.Analyse(src);
    for (int k = 0; k < s.BarCount(); ++k)
        REQUIRE(s.Magnitude(k) == 0);
    CHECK(s.Magnitude(-1) == 0);
    // Valid bins run to N - 1 = 1023, mirrored half included, so 1024 is the first one outside.
    CHECK(s.Magnitude(1024) == 0);
    CHECK(s.Level(5000) == 0);
}

TEST_CASE("blocks slide into the history, oldest first; a block longer than N is ignored")
{
    TSpectrum s;
    s.SetBufSize(8);
    TMemorySource src(kMono16, 4);
    auto block = [](std::initializer_list<std::int16_t> v) {
        std::vector<std::uint8_t> b;
        for (std::int16_t x : v) {
            // Samples are stored low byte first, as the 16-bit reader expects.
            b.push_back(static_cast<std::uint8_t>(x & 0xff));
            b.push_back(static_cast<std::uint8_t>((x >> 8) & 0xff));
        }
        return b;
    };
    // Three samples are fewer than the source's nominal four; only those held slide in, giving
    // five zeros and then 1, 2, 3.
    src.Hold(block({1, 2, 3}));
    s.Analyse(src);
    src.Hold(block({4, 5, 6, 7}));
    s.Analyse(src);
    CHECK(s.History() == std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7});
    // Nine samples exceed N = 8, so the history and the transform of it both stay as they were.
    src.Hold(block({9, 9, 9, 9, 9, 9, 9, 9, 9}));
    s.Analyse(src);
    CHECK(s.History() == std::vector<double>{0, 1, 2, 3, 4, 5, 6, 7});
    // DC: the sum of the history over sqrt(N).
    CHECK(s.Magnitude(0) == doctest::Approx(28 / std::sqrt(8.0)));
}

TEST_CASE("channel selection: one channel of a stereo block, the mix of a mono one")
{
    const int k = 60;
    const double hz = BinHz(k, 1024, 11025);
    TMemorySource stereo(kStereo8, 256);
    TSpectrum left, right, both;
    left.SetChannels(chLeft);
    right.SetChannels(chRight);
    for (int b = 0; b < 4; ++b) {
        stereo.Hold(MakeTone(kStereo8, 256, hz, 6400, b * 256LL, 2)); // right channel silent
        left.Analyse(stereo);
        right.Analyse(stereo);
        both.Analyse(stereo);
    }
    // 6400 * 32 / 2 is 6400 * 16. The tolerance is wider than for 16-bit tones because 8-bit
    // samples are rounded to steps of 64.
    CHECK(left.Magnitude(k) == doctest::Approx(6400 * 16).epsilon(0.02));
    CHECK(right.Magnitude(k) == 0);
    CHECK(both.Magnitude(k) == doctest::Approx(6400 * 16 * 2).epsilon(0.02)); // mixed: (l + r - 256) * 128

    TMemorySource mono(TSampleFormat{1, 11025, 8}, 256);
    TSpectrum monoRight;
    monoRight.SetChannels(chRight);
    FeedTone(monoRight, mono, 4, hz, 6400);
    CHECK(monoRight.Magnitude(k) == doctest::Approx(6400 * 16).epsilon(0.02));
}

TEST_CASE("a new size rebuilds the tables from scratch")
{
    TSpectrum s;
    TMemorySource src(kMono16, 256);
    FeedTone(s, src, 4, BinHz(10, 1024, 11025), 1000);
    CHECK(s.Magnitude(10) > 1000);
    s.SetBufSize(2048);
    CHECK_FALSE(s.HasTables());
    // One silent block fills only 256 of the 2048 places, so any sample kept from the old history
    // would show up here.
    FeedTone(s, src, 1, BinHz(10, 1024, 11025), 0);
    CHECK(s.Size() == 2048);
    for (double v : s.History())
        REQUIRE(v == 0);
    CHECK(s.Magnitude(10) == 0);
}
