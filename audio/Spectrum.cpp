/*
 * Turns sample blocks into bin magnitudes: Prepare builds the tables for one size, Slide appends a
 * block to the history, and Transform works on a reordered copy of it, so several slides may
 * precede one transform. An empty history means there are no tables; SetBufSize causes that state,
 * and only Analyse on a source leaves it without an explicit Prepare.
 */
#include "audio/Spectrum.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwoPi = 6.283185307179586;

int SaturateToInt(long long v)
{
    return static_cast<int>(
        std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

} // namespace

void TSpectrum::SetBufSize(int Value)
{
    FBufSize = Value;
    Release();
}

void TSpectrum::RoundSize(int SourceBlockFrames)
{
    // A BufSize of 1000 with blocks of 1200 gives 2048. The cap is itself a power of two, so
    // doubling stops there at the latest.
    const int want = std::min(std::max(FBufSize, SourceBlockFrames), kMaxSize);
    int n = 1;
    while (n < want)
        n *= 2;
    FN = n;
}

void TSpectrum::Release()
{
    FHistory = {};
    FBitReverse = {};
    FWork = {};
    FTwiddles = {};
    FStages = 0;
}

void TSpectrum::Prepare(int SourceBlockFrames)
{
    Release();
    RoundSize(SourceBlockFrames);
    const int n = FN;
    FHistory.assign(n, 0.0);
    FScale = std::sqrt(static_cast<double>(n));
    FStages = 0;
    for (unsigned v = static_cast<unsigned>(n - 1); v != 0; v >>= 1)
        ++FStages;

    FBitReverse.assign(n, 0);
    int j = 0;
    // Counts j upwards with its bits mirrored: the carry runs from the top bit down. For n = 8 the
    // entries are 0, 4, 2, 6, 1, 5, 3, and the last, 7, is set after the loop.
    for (int k = 0; k < n - 1; ++k) {
        FBitReverse[k] = j;
        int m = n / 2;
        while (j >= m && m > 0) {
            j -= m;
            m /= 2;
        }
        j += m;
    }
    FBitReverse[n - 1] = n - 1;

    FWork.assign(n, TComplex{0, 0});
    FTwiddles.clear();
    FTwiddles.reserve(n > 1 ? n - 1 : 0);
    for (int s = 1; s <= FStages; ++s) {
        const double span = static_cast<double>(1u << s);
        for (int m = 0; m < (1 << (s - 1)); ++m)
            FTwiddles.push_back({std::cos(kTwoPi * m / span), -std::sin(kTwoPi * m / span)});
    }
}

void TSpectrum::Analyse(const TSampleSource& Source)
{
    FRate = Source.SampleRate();
    // N is fitted to the block size only when the tables are built; Slide drops a longer block
    // that comes later.
    if (!HasTables())
        Prepare(Source.BlockFrames());
    Analyse(Source.HeldBlock());
}

void TSpectrum::Analyse(const TSampleBlock& Block)
{
    if (!HasTables())
        return;
    Slide(Block);
    Transform();
}

void TSpectrum::Slide(const TSampleBlock& Block)
{
    const int n = FN;
    const int a = Block.Frames;
    if (!HasTables() || a <= 0 || a > n)
        return;
    // With N 1024 and a block of 441, the newest 583 samples move to the front and the block fills
    // 583 to 1023.
    std::copy(FHistory.begin() + a, FHistory.end(), FHistory.begin());
    // The enum value doubles as the channel number for ChannelSample, so chLeft must stay 1 and
    // chRight 2.
    const int ch = static_cast<int>(FChannels);
    double* dest = FHistory.data() + (n - a);
    if (ch == chBoth) {
        for (int p = 0; p < a; ++p)
            dest[p] = MixedSample(Block, p);
    } else {
        for (int p = 0; p < a; ++p)
            dest[p] = ChannelSample(Block, ch, p);
    }
}

void TSpectrum::Transform()
{
    if (!HasTables())
        return;
    const int n = FN;
    for (int j = 0; j < n; ++j)
        FWork[FBitReverse[j]] = {FHistory[j], 0.0};
    TComplex* work = FWork.data();
    const TComplex* stage = FTwiddles.data();
    int half = 1;
    for (int s = 1; s <= FStages; ++s) {
        for (int j = 0; j < half; ++j) {
            const TComplex w = stage[j];
            for (int k = j; k < n; k += 2 * half) {
                const TComplex b = work[k + half];
                const TComplex t{w.Re * b.Re - w.Im * b.Im, w.Re * b.Im + w.Im * b.Re};
                // The upper half is written first because both results need the old work[k].
                work[k + half] = {work[k].Re - t.Re, work[k].Im - t.Im};
                work[k] = {work[k].Re + t.Re, work[k].Im + t.Im};
            }
        }
        stage += half;
        half *= 2;
    }
}

double TSpectrum::Magnitude(int k) const
{
    // This also guards the division: FScale is 0 until Prepare, and FWork is empty then.
    if (k < 0 || k >= static_cast<int>(FWork.size()))
        return 0;
    return std::sqrt(FWork[k].Re * FWork[k].Re + FWork[k].Im * FWork[k].Im) / FScale;
}

double TSpectrum::Level(int k) const
{
    return Magnitude(k) / 1024;
}

double TSpectrum::BarFrequency(int k) const
{
    const std::uint32_t product = static_cast<std::uint32_t>(k) * static_cast<std::uint32_t>(FRate);
    return static_cast<double>((product / 2) / static_cast<std::uint32_t>(FN));
}

int TSpectrum::FrequencyOfBin(int k) const
{
    return SaturateToInt(static_cast<long long>(k) * FRate / 2 / FN);
}

int TSpectrum::BinOfFrequency(int f) const
{
    if (FRate == 0)
        return 0;
    // Both conversions round towards zero, so a round trip can lose a bin: at 44100 Hz and N 1024,
    // bin 3 gives 64 Hz, and 64 Hz gives bin 2.
    return SaturateToInt(static_cast<long long>(f) * FN * 2 / FRate);
}
