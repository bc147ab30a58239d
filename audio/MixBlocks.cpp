#include "audio/MixBlocks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>

namespace {

// A bound on blocks: far beyond what a capture needs, well inside memory.
constexpr int kMaxBlockFrames = 1 << 20;

bool ReadableLayout(const TMixFormat& f)
{
    if (f.Channels < 1 || f.Channels > 64 || f.Frequency < 1000 || f.Frequency > 1000000)
        return false;
    if (f.Kind == mskFloat)
        return f.ContainerBits == 32 || f.ContainerBits == 64;
    return f.ContainerBits == 8 || f.ContainerBits == 16 || f.ContainerBits == 24 || f.ContainerBits == 32;
}

// The system's speaker bits for the front three.
constexpr std::uint32_t kFrontLeft = 0x1, kFrontRight = 0x2, kFrontCentre = 0x4;

// The index of Speaker's channel in a mix of Mask, or -1 when the mask has none.
int ChannelOf(std::uint32_t Mask, std::uint32_t Speaker, int Channels)
{
    if (!(Mask & Speaker))
        return -1;
    const int index = std::popcount(Mask & (Speaker - 1));
    return index < Channels ? index : -1;
}

} // namespace

std::uint32_t SilenceFillMs(bool Heard, bool Loopback, bool Failed, std::uint32_t SinceInputMs)
{
    if (Heard || !Loopback || Failed || SinceInputMs < kSilenceAfterMs)
        return 0;
    return std::min(SinceInputMs, kMaxSilenceMs);
}

double TMixBlocks::Filter(int Channel, double X)
{
    if (FFactor <= 1)
        return X;
    return FLowPass[Channel][1].Step(FLowPass[Channel][0].Step(X));
}

bool TMixBlocks::Reset(const TMixFormat& In, int BlockFrames)
{
    FIn = In;
    FFactor = 0;
    FBlockFrames = 0;
    FFrameBytes = 0;
    for (auto& b : FBlocks)
        b.clear();
    Clear();
    if (!ReadableLayout(In) || BlockFrames < 1 || BlockFrames > kMaxBlockFrames)
        return false;
    FFactor = std::max(1, static_cast<int>(std::lround(static_cast<double>(In.Frequency) / kTargetRate)));
    FBlockFrames = BlockFrames;
    FFrameBytes = In.Channels * In.ContainerBits / 8;
    // Mono is heard on both sides; without a mask the first two channels are the front
    // pair, as the system orders them.
    FSideChannel[0] = 0;
    FSideChannel[1] = In.Channels > 1 ? 1 : 0;
    FCentre = -1;
    const int left = ChannelOf(In.ChannelMask, kFrontLeft, In.Channels);
    const int right = ChannelOf(In.ChannelMask, kFrontRight, In.Channels);
    if (left >= 0 && right >= 0) {
        FSideChannel[0] = left;
        FSideChannel[1] = right;
        FCentre = ChannelOf(In.ChannelMask, kFrontCentre, In.Channels);
    }
    for (auto& b : FBlocks)
        b.assign(static_cast<size_t>(BlockFrames) * 2, 128);
    // A Butterworth pair of sections, cut off at 45% of the output rate.
    const double cutoff = 0.45 * OutputRate();
    const double w = 2 * std::numbers::pi * cutoff / In.Frequency;
    const double qs[2] = {0.54119610, 1.30656296};
    for (int k = 0; k < 2; ++k) {
        const double alpha = std::sin(w) / (2 * qs[k]);
        const double a0 = 1 + alpha;
        TBiquad q;
        q.B0 = (1 - std::cos(w)) / 2 / a0;
        q.B1 = (1 - std::cos(w)) / a0;
        q.B2 = q.B0;
        q.A1 = -2 * std::cos(w) / a0;
        q.A2 = (1 - alpha) / a0;
        FLowPass[0][k] = q;
        FLowPass[1][k] = q;
    }
    return true;
}

int TMixBlocks::OutputRate() const
{
    return FFactor > 0 ? FIn.Frequency / FFactor : kTargetRate;
}

void TMixBlocks::Clear()
{
    FHeld = -1;
    FFilling = 0;
    FFilled = 0;
    Discontinuity();
}

void TMixBlocks::Discontinuity()
{
    FSummed = 0;
    FSum[0] = FSum[1] = 0;
    for (auto& channel : FLowPass)
        for (TBiquad& q : channel)
            q.Z1 = q.Z2 = 0;
}

double TMixBlocks::Read(const std::uint8_t* Frame, int Channel) const
{
    const std::uint8_t* p = Frame + static_cast<size_t>(Channel) * (FIn.ContainerBits / 8);
    if (FIn.Kind == mskFloat) {
        double v;
        if (FIn.ContainerBits == 32) {
            float f;
            std::memcpy(&f, p, 4);
            v = f;
        } else {
            std::memcpy(&v, p, 8);
        }
        // A NaN from a faulty driver would poison the sums; treat it as silence.
        return std::isfinite(v) ? std::clamp(v, -1.0, 1.0) : 0.0;
    }
    switch (FIn.ContainerBits) {
        case 8:
            return (p[0] - 128) / 128.0;
        case 16: {
            std::int16_t s;
            std::memcpy(&s, p, 2);
            return s / 32768.0;
        }
        case 24: {
            const std::int32_t s = static_cast<std::int32_t>(static_cast<std::uint32_t>(p[0]) << 8
                | static_cast<std::uint32_t>(p[1]) << 16 | static_cast<std::uint32_t>(p[2]) << 24);
            return s / 2147483648.0;
        }
        default: {
            // 32-bit containers hold their valid bits at the top, so the full word reads right.
            std::int32_t s;
            std::memcpy(&s, p, 4);
            return s / 2147483648.0;
        }
    }
}

double TMixBlocks::Side(const std::uint8_t* Frame, int Side) const
{
    const double v = Read(Frame, FSideChannel[Side]);
    // -3 dB on each side keeps the centre's power where the speaker had it.
    return FCentre < 0 ? v : std::clamp(v + std::numbers::sqrt2 / 2 * Read(Frame, FCentre), -1.0, 1.0);
}

int TMixBlocks::Append(const std::uint8_t* Data, int Frames, bool& Completed)
{
    Completed = false;
    if (FFactor <= 0 || Frames <= 0)
        return 0;
    int used = 0;
    while (used < Frames) {
        // Silence runs through the filters too, so a tone fades out rather than stopping.
        const std::uint8_t* frame = Data ? Data + static_cast<size_t>(used) * FFrameBytes : nullptr;
        FSum[0] += Filter(0, frame ? Side(frame, 0) : 0.0);
        FSum[1] += Filter(1, frame ? Side(frame, 1) : 0.0);
        ++used;
        if (++FSummed < FFactor)
            continue;
        std::uint8_t* out = FBlocks[FFilling].data() + static_cast<size_t>(FFilled) * 2;
        for (int c = 0; c < 2; ++c) {
            // Unsigned around 128, as wave-in records 8-bit samples.
            const double v = std::clamp(std::round(FSum[c] / FFactor * 128.0) + 128.0, 0.0, 255.0);
            out[c] = static_cast<std::uint8_t>(v);
        }
        FSummed = 0;
        FSum[0] = FSum[1] = 0;
        if (++FFilled == FBlockFrames) {
            FHeld = FFilling;
            FFilling = 1 - FFilling;
            FFilled = 0;
            Completed = true;
            break;
        }
    }
    return used;
}

TSampleBlock TMixBlocks::HeldBlock() const
{
    TSampleBlock b;
    b.Format = {2, OutputRate(), 8};
    if (FHeld < 0)
        return b;
    b.Data = FBlocks[FHeld].data();
    b.Bytes = static_cast<std::uint32_t>(FBlocks[FHeld].size());
    b.Frames = FBlockFrames;
    return b;
}
