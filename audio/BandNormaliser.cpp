/*
 * Places each band's sum of magnitudes on a scale that adapts over time and squares the result
 * into a level. An Analyse call first decays the scale if a step is due, then lets the sums of
 * both spectra push it back, and only then computes levels, so a loud sum never exceeds its own
 * ceiling. The same normalised values decide whether anything is heard, which in turn switches the
 * decay and the resting level on or off.
 */
#include "audio/BandNormaliser.h"

#include <algorithm>

namespace {

constexpr double kDecayInterval = 0.1; // seconds between decay steps while hearing
constexpr double kHeardLevel = 0.01;
constexpr double kSilentLevel = 0.2;
constexpr int kLowHz = 200;
constexpr double kHighHz = 1250;

double BandSum(const TBinSpectrum& s, int first, int width)
{
    double sum = 0;
    for (int l = 0; l < width; ++l)
        sum += s.Magnitude(first + l);
    return sum;
}

double Normalise(double sum, double ceiling, double floor)
{
    double range = ceiling - floor;
    // The floor can overtake a falling ceiling; the negated test replaces a zero, negative or NaN
    // range alike.
    if (!(range > 0))
        range = 1;
    const double v = std::clamp((sum - floor) / range, 0.0, 1.0);
    // Sum 600 between 100 and 1100 gives v = 0.5 and level 0.25. Because of the square,
    // kHeardLevel is passed once v exceeds 0.1, a tenth of the range.
    return v * v;
}

} // namespace

TBandNormaliser::TBandNormaliser()
{
    FCeiling.fill(2000);
    FFloor.fill(90);
    // The bands in use start with ceilings from 2600 down to 2100 and floors from 150 down to 100;
    // the fills remain for the other entries, which the accessors can still return.
    for (int k = 0; k < kBands; ++k) {
        FCeiling[k] = 2600 - 100 * k;
        FFloor[k] = 150 - 10 * k;
    }
}

TBandNormaliser::TBandBins TBandNormaliser::BandBins(const TBinSpectrum& Spectrum, int k)
{
    double hi = Spectrum.MaxFrequency() * 0.7;
    if (hi > kHighHz)
        hi = kHighHz;
    const int bin0 = Spectrum.BinOfFrequency(kLowHz);
    const int bin1 = Spectrum.BinOfFrequency(static_cast<int>(hi));
    // The division drops the remainder: bins 10 to 57 give width 7, so the last band ends at bin
    // 51. With fewer than six bins between the ends the width is 0 and every sum is 0.
    const int width = (bin1 - bin0) / kBands;
    return {bin0 + k * width, width};
}

void TBandNormaliser::Analyse(const TBinSpectrum* Primary, const TBinSpectrum* Secondary, std::uint32_t Now)
{
    if (!Primary) {
        FLastDecay = 0;
        std::fill(FLevel.begin(), FLevel.begin() + kBands, kSilentLevel);
        return;
    }

    bool decayed = false;
    // A late call still makes a single step, however much time has passed.
    if (FActive && (Now - FLastDecay) * 0.001 > kDecayInterval) {
        for (int k = 0; k < kBands; ++k) {
            FCeiling[k] *= 0.99;
            // The clamp comes before the rise, so a floor of 21 becomes 22 and then 22.44.
            if (FFloor[k] < 22)
                FFloor[k] = 22;
            FFloor[k] *= 1.02;
        }
        decayed = true;
        FLastDecay = Now;
    }

    const TBinSpectrum& other = Secondary && Secondary->IsPrepared() ? *Secondary : *Primary;
    bool heard = false;
    for (int k = 0; k < kBands; ++k) {
        // Both spectra are read at the primary's bins; a bin one of them lacks reads 0.
        const TBandBins bins = BandBins(*Primary, k);
        const double sum = BandSum(*Primary, bins.First, bins.Width);
        const double otherSum = BandSum(other, bins.First, bins.Width);
        if (sum > FCeiling[k])
            FCeiling[k] = sum;
        if (otherSum > FCeiling[k])
            FCeiling[k] = otherSum;
        // The floor yields only in a decaying pass, where 1.02 * 0.9 makes it drop about 8
        // percent.
        if (decayed && (sum < FFloor[k] || otherSum < FFloor[k]))
            FFloor[k] *= 0.9;

        FLevel[k] = Normalise(sum, FCeiling[k], FFloor[k]);
        if (FLevel[k] > kHeardLevel || Normalise(otherSum, FCeiling[k], FFloor[k]) > kHeardLevel)
            heard = true;
    }

    if (heard) {
        FLastHeard = Now;
        if (!FActive) {
            // FLastDecay was held at 0 while inactive; starting it here gives the first decay a
            // full interval.
            FLastDecay = Now;
            FActive = true;
        }
    } else if (FActive && Now - FLastHeard > kSilenceMs) {
        // Compared as a difference, so a tick count that wraps keeps the five seconds.
        FActive = false;
    }

    if (!FActive) {
        FLastDecay = 0;
        std::fill(FLevel.begin(), FLevel.begin() + kBands, kSilentLevel);
    }
}
