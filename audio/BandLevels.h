#pragma once
// One tick of a listening chain, pulled rather than pushed: both transforms read the
// source's held block, then the two normalisers are fed crosswise so that both channels
// share one scale. The saver's timer runs this on every frame.

#include "audio/FFT.h"
#include "audio/NormalisedFFT.h"

#include <array>

// Row 0 the left channel's six bands, row 1 the right channel's; values in 0..1.
using TChannelBands = std::array<std::array<double, 6>, 2>;

// True when the left normaliser hears music; then Levels holds both rows. Otherwise
// Levels is left as it was.
bool PullBandLevels(const TSampleSource& Source, TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft,
    TNormalisedFFT& NormRight, TChannelBands& Levels);
