#pragma once
// One tick of a listening chain: both transforms read the source's block, then the two
// normalisers are fed crosswise so that both channels share one scale.

#include "audio/CaptureSource.h"
#include "audio/FFT.h"
#include "audio/NormalisedFFT.h"
#include "figures/Pose.h"

#include <cstdint>

// Row 0 the left channel's six bands, row 1 the right channel's; values in 0..1: the
// levels the figures dance to, one type for both.
using TChannelBands = body::TBandLevels;

// True when the left normaliser hears music; then Levels holds both rows. Otherwise
// Levels is left as it was.
bool PullBandLevels(const TSampleSource& Source, TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft,
    TNormalisedFFT& NormRight, TChannelBands& Levels);

// The chain as the saver runs it. A source completes a block about every 23 ms and a
// frame comes every 30 ms, so a frame that read only the block held at that moment
// would miss the one before it whenever two completed in between (a short click then
// never moves anything), and read the same block twice when none did. Instead each
// block goes into both transforms' histories when the source delivers it (Take, from
// the source's data notification), and a frame only transforms and normalises what
// arrived (TransformBandLevels).
class TBlockFeed {
public:
    // Slides the source's held block into both transforms, unless it went in already.
    void Take(const TCaptureSource& Source, TFFT& FFTLeft, TFFT& FFTRight);

private:
    std::uint32_t FTaken = 0;
};

// As PullBandLevels, on the histories as they stand.
bool TransformBandLevels(TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft, TNormalisedFFT& NormRight,
    TChannelBands& Levels);
// The same with the normalisers at time Now (ms of the tick counter), for a caller
// whose ticks are its own (a song rendered faster than it plays).
bool TransformBandLevels(TFFT& FFTLeft, TFFT& FFTRight, TNormalisedFFT& NormLeft, TNormalisedFFT& NormRight,
    TChannelBands& Levels, std::uint32_t Now);
