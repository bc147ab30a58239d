/*
 * Hands out bytes held in memory as a sample block, and generates sine-wave PCM of the kind such a
 * block can hold.
 */
#include "audio/MemorySource.h"

#include <algorithm>
#include <cmath>

TSampleBlock TMemorySource::HeldBlock() const
{
    TSampleBlock b;
    if (FBytes.empty())
        return b;
    // The block points into FBytes rather than copying it, so it is good only until the next Hold
    // or Clear.
    b.Data = FBytes.data();
    b.Bytes = static_cast<std::uint32_t>(std::min<std::size_t>(FBytes.size(), 0xffffffffu));
    b.Format = FFormat;
    b.Frames = FramesInBytes(b.Bytes, FFormat);
    return b;
}

std::vector<std::uint8_t> MakeTone(
    const TSampleFormat& Format, int Frames, double Hz, double Amplitude, long long Start, int SilentChannel)
{
    const int bytesPerSample = Format.BitsPerSample / 8;
    std::vector<std::uint8_t> out;
    if (Frames <= 0 || Format.Channels <= 0 || (bytesPerSample != 1 && bytesPerSample != 2))
        return out;
    out.reserve(static_cast<std::size_t>(Frames) * Format.Channels * bytesPerSample);
    constexpr double kTwoPi = 6.283185307179586;
    for (int i = 0; i < Frames; ++i) {
        const double v
            = Amplitude * std::sin(kTwoPi * Hz * static_cast<double>(Start + i) / Format.Frequency);
        for (int c = 1; c <= Format.Channels; ++c) {
            const double s = c == SilentChannel ? 0.0 : v;
            if (bytesPerSample == 1) {
                // 8-bit PCM is unsigned around 128: 6400 gives 100 + 128 = 228, while 8192 gives
                // 256, which the clamp holds at 255.
                const long q = std::lround(s / 64) + 128;
                out.push_back(static_cast<std::uint8_t>(std::clamp<long>(q, 0, 255)));
            } else {
                const long q = std::clamp<long>(std::lround(s), -32768, 32767);
                // Low byte first, taken from the unsigned pattern so that negatives split cleanly:
                // -2 becomes 0xfffe, stored as fe then ff.
                const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(q));
                out.push_back(static_cast<std::uint8_t>(u & 0xff));
                out.push_back(static_cast<std::uint8_t>(u >> 8));
            }
        }
    }
    return out;
}
