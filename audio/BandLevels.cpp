/*
 * Turns captured sound into two rows of six band levels. Blocks reach the two transforms either by
 * a direct pull or through the block feed, which a later transform call follows. Both routes end
 * in one shared normalising step, which alone writes the levels.
 */
#include "audio/BandLevels.h"

namespace {

// Both normalisers run before the activity test, so the right one is fed on ticks that return
// false too.
bool Normalise(TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft, TNormalisedFFT& NormRight,
    TChannelBands& Levels, const std::uint32_t* Now)
{
    if (Now) {
        NormLeft.Analyse(&FFTLeft, &FFTRight, *Now);
        NormRight.Analyse(&FFTRight, &FFTLeft, *Now);
    } else {
        NormLeft.Analyse(&FFTLeft, &FFTRight);
        NormRight.Analyse(&FFTRight, &FFTLeft);
    }
    // Only the left normaliser decides; it hears the right channel through its secondary.
    if (!NormLeft.Active())
        return false;
    for (int k = 0; k < 6; ++k) {
        Levels[0][k] = NormLeft.Level(k);
        Levels[1][k] = NormRight.Level(k);
    }
    return true;
}

} // namespace

bool PullBandLevels(const TSampleSource& Source, TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft,
    TNormalisedFFT& NormRight, TChannelBands& Levels)
{
    FFTLeft.Analyse(&Source);
    FFTRight.Analyse(&Source);
    return Normalise(FFTLeft, FFTRight, NormLeft, NormRight, Levels, nullptr);
}

void TBlockFeed::Take(const TCaptureSource& Source, TFFT& FFTLeft, TFFT& FFTRight)
{
    const std::uint32_t delivered = Source.BlocksDelivered();
    // FTaken starts at 0, so nothing is fed until the source counts a block; testing for
    // inequality keeps this working if the counter wraps.
    if (delivered == FTaken)
        return;
    FTaken = delivered;
    FFTLeft.Feed(&Source);
    FFTRight.Feed(&Source);
}

bool TransformBandLevels(
    TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft, TNormalisedFFT& NormRight, TChannelBands& Levels)
{
    FFTLeft.Transform();
    FFTRight.Transform();
    return Normalise(FFTLeft, FFTRight, NormLeft, NormRight, Levels, nullptr);
}

bool TransformBandLevels(TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft, TNormalisedFFT& NormRight,
    TChannelBands& Levels, std::uint32_t Now)
{
    FFTLeft.Transform();
    FFTRight.Transform();
    // The non-null pointer picks the timed Analyse calls, giving both normalisers the same
    // instant.
    return Normalise(FFTLeft, FFTRight, NormLeft, NormRight, Levels, &Now);
}
