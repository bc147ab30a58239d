#pragma once
// Six band levels in 0..1 from a spectrum, whatever the recording volume: each band's
// sum of magnitudes is placed between a slowly falling ceiling and a slowly rising floor
// that the band keeps pushing back. A second spectrum (the other channel) only widens
// the scale, so two normalisers fed crosswise share one scale. While nothing is heard
// every level sits at 0.2. Portable: no <windows.h>; the caller supplies the clock.

#include "audio/Spectrum.h"

#include <array>
#include <cstdint>

class TBandNormaliser {
public:
    static constexpr int kMaxBands = 100;
    static constexpr int kBands = 6;
    // Nothing above this level for this long, and music is no longer heard.
    static constexpr std::uint32_t kSilenceMs = 5000;

    TBandNormaliser();

    // One analysis at time Now (milliseconds, wrapping like GetTickCount). Primary may be
    // null (every level 0.2); Secondary is used only when given and prepared.
    void Analyse(const TBinSpectrum* Primary, const TBinSpectrum* Secondary, std::uint32_t Now);

    double Level(int i) const { return i >= 0 && i < kMaxBands ? FLevel[i] : 0.0; }
    double Ceiling(int i) const { return i >= 0 && i < kMaxBands ? FCeiling[i] : 0.0; }
    double Floor(int i) const { return i >= 0 && i < kMaxBands ? FFloor[i] : 0.0; }
    bool Active() const { return FActive; }

    // The bins of band k for a spectrum: first bin and width.
    struct TBandBins {
        int First;
        int Width;
    };
    static TBandBins BandBins(const TBinSpectrum& Spectrum, int k);

private:
    std::array<double, kMaxBands> FLevel{};
    std::array<double, kMaxBands> FCeiling{};
    std::array<double, kMaxBands> FFloor{};
    bool FActive = false;
    std::uint32_t FLastDecay = 0;
    std::uint32_t FLastHeard = 0;
};
