// Any sample buffer, in any layout a source may report, goes through the transform and
// the band normaliser without a read outside the block or the spectrum, and the levels
// stay in 0..1.
#include "audio/BandNormaliser.h"
#include "audio/MemorySource.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 6)
        return 0;
    // Header: channels, bits, rate, transform size, block size, block count.
    static const int kBits[] = {8, 16, 8, 16, 0, 4, 24, 12};
    static const int kRates[] = {11025, 44100, 2000, 400, 8000, 1, 0, 96000};
    TSampleFormat fmt;
    fmt.Channels = data[0] % 4;
    fmt.BitsPerSample = kBits[data[1] % 8];
    fmt.Frequency = kRates[data[2] % 8];
    const int bufSize = 1 << (data[3] % 12);
    const int blockFrames = data[4] % 2 ? 256 : (data[4] >> 1);
    const int blocks = 1 + data[5] % 8;
    data += 6;
    size -= 6;

    TMemorySource src(fmt, blockFrames);
    TSpectrum spectra[3];
    for (int c = 0; c < 3; ++c) {
        spectra[c].SetChannels(static_cast<TFFTChannel>(c));
        spectra[c].SetBufSize(bufSize);
    }
    TBandNormaliser left, right;
    std::uint32_t now = 0xfffff000u; // cross the tick count's wrap on the way
    const size_t chunk = size / blocks + 1;
    for (int b = 0; b < blocks; ++b, now += 23) {
        const size_t at = static_cast<size_t>(b) * chunk;
        if (at < size)
            src.Hold(data + at, std::min(chunk, size - at));
        else
            src.Clear();
        for (TSpectrum& s : spectra)
            s.Analyse(src);
        left.Analyse(&spectra[1], &spectra[2], now);
        right.Analyse(&spectra[2], b % 2 ? &spectra[1] : nullptr, now);
        for (int k = 0; k < TBandNormaliser::kBands; ++k)
            if (!(left.Level(k) >= 0 && left.Level(k) <= 1) || !(right.Level(k) >= 0 && right.Level(k) <= 1))
                std::abort();
        for (int k = 0; k < spectra[0].BarCount(); ++k)
            if (!std::isfinite(spectra[0].Magnitude(k)))
                std::abort();
    }
    return 0;
}
