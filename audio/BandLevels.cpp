#include "audio/BandLevels.h"

bool PullBandLevels(const TSampleSource& Source, TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft,
    TNormalisedFFT& NormRight, TChannelBands& Levels)
{
    FFTLeft.Analyse(&Source);
    FFTRight.Analyse(&Source);
    NormLeft.Analyse(&FFTLeft, &FFTRight);
    NormRight.Analyse(&FFTRight, &FFTLeft);
    // Only the left normaliser decides; it hears the right channel through its secondary.
    if (!NormLeft.Active())
        return false;
    for (int k = 0; k < 6; ++k) {
        Levels[0][k] = NormLeft.Level(k);
        Levels[1][k] = NormRight.Level(k);
    }
    return true;
}
