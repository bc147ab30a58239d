#pragma once
// A sample source over blocks held in memory: recorded files, generated tones, and the
// tests and fuzz targets of the analysis. Portable: no <windows.h>.

#include "audio/SampleSource.h"

#include <cstdint>
#include <vector>

class TMemorySource final : public TSampleSource {
public:
    explicit TMemorySource(TSampleFormat Format = {}, int BlockFrames = 256)
        : FFormat(Format), FBlockFrames(BlockFrames)
    {
    }

    // Makes Bytes the held block (copied).
    void Hold(std::vector<std::uint8_t> Bytes) { FBytes = std::move(Bytes); }
    void Hold(const std::uint8_t* Bytes, std::size_t Count) { FBytes.assign(Bytes, Bytes + Count); }
    void Clear() { FBytes.clear(); }

    const TSampleFormat& Format() const { return FFormat; }
    void SetFormat(const TSampleFormat& Format) { FFormat = Format; }
    void SetBlockFrames(int Frames) { FBlockFrames = Frames; }

    int SampleRate() const override { return FFormat.Frequency; }
    int BlockFrames() const override { return FBlockFrames; }
    TSampleBlock HeldBlock() const override;

private:
    TSampleFormat FFormat;
    int FBlockFrames;
    std::vector<std::uint8_t> FBytes;
};

// Frames of a sine wave as 8-bit or 16-bit PCM, every channel alike but SilentChannel
// (1 or 2; 0 for none), which stays at the zero level. Amplitude is in the units of
// ChannelSample (8-bit samples are stored divided by 64, rounded). The phase continues
// from frame Start, so consecutive blocks join without a seam.
std::vector<std::uint8_t> MakeTone(const TSampleFormat& Format, int Frames, double Hz, double Amplitude,
    long long Start = 0, int SilentChannel = 0);
