#pragma once
// Turns the packets of a shared audio engine (its mix format: often 32-bit float at
// 44.1 or 48 kHz, any number of channels) into the blocks the wave-in recorder makes:
// 8-bit stereo near 11025 Hz. So the transforms see about the same frequencies per bin,
// and the views and the band normaliser the same scale, whichever source runs. Before
// the rate drops, a fourth-order low-pass just below the new Nyquist rate, then each
// output frame averages Factor input frames, so that cymbals above it do not fold down
// into the upper bands. A surround mix's front centre (dialogue, vocals) is heard on both
// sides. Portable: no <windows.h>.

#include "audio/SampleSource.h"

#include <cstdint>
#include <vector>

// How one sample of a packet is stored.
enum TMixSampleKind { mskPcm, mskFloat };

struct TMixFormat {
    int Channels = 2;
    int Frequency = 48000;
    // The bits each sample occupies (8, 16, 24 or 32 for PCM; 32 or 64 for float).
    int ContainerBits = 32;
    TMixSampleKind Kind = mskFloat;
    // Which speaker each channel feeds, in the order of the system's speaker bits
    // (front left 0x1, front right 0x2, front centre 0x4, ...); 0 when not told.
    std::uint32_t ChannelMask = 0;
};

// With loopback the engine delivers nothing while nothing plays, so a poll that got
// no packet for a while feeds silence, so that the listeners hear the music stop.
inline constexpr std::uint32_t kSilenceAfterMs = 100;
// At most this much silence at once, so a long stall does not flood the listeners.
inline constexpr std::uint32_t kMaxSilenceMs = 500;

// How many milliseconds of silence a poll feeds: none when it got a packet (Heard),
// when it records a device that is never silent by omission (not Loopback), or when the
// stream Failed; otherwise SinceInputMs (since the last input or fill) once it reaches
// kSilenceAfterMs, at most kMaxSilenceMs. The caller's clock restarts whenever the
// result is not 0, and whenever Heard or not Loopback.
std::uint32_t SilenceFillMs(bool Heard, bool Loopback, bool Failed, std::uint32_t SinceInputMs);

class TMixBlocks {
public:
    // The rate the output aims at; the factor is the whole number nearest to
    // Frequency / kTargetRate, at least 1.
    static constexpr int kTargetRate = 11025;

    // Starts afresh for packets of In, cut into blocks of BlockFrames output frames.
    // False (and nothing to deliver) for a layout it cannot read.
    bool Reset(const TMixFormat& In, int BlockFrames);
    bool Readable() const { return FFactor > 0; }
    int Factor() const { return FFactor; }
    // The rate of the output frames: In.Frequency / Factor.
    int OutputRate() const;
    const TMixFormat& Input() const { return FIn; }

    // Reads input frames from Data (null: that many frames of silence) until a block
    // is complete or the input is used up; returns the input frames consumed. Completed
    // is set when the call completed a block, which is then the held block.
    int Append(const std::uint8_t* Data, int Frames, bool& Completed);

    // The last completed block; empty before the first one. It stays unchanged until
    // the next block completes.
    TSampleBlock HeldBlock() const;
    int BlockFrames() const { return FBlockFrames; }
    // Forgets the held block and anything half filled.
    void Clear();
    // The next packet does not follow on from the last (the engine lost some): the
    // filters and the running sums start afresh, so the jump does not ring through them.
    void Discontinuity();

private:
    // One second-order low-pass section (direct form II transposed).
    struct TBiquad {
        double B0 = 1, B1 = 0, B2 = 0, A1 = 0, A2 = 0;
        double Z1 = 0, Z2 = 0;
        double Step(double X)
        {
            const double y = B0 * X + Z1;
            Z1 = B1 * X - A1 * y + Z2;
            Z2 = B2 * X - A2 * y;
            return y;
        }
    };
    double Filter(int Channel, double X);
    double Read(const std::uint8_t* Frame, int Channel) const;
    // Frame's value for one side: its front channel, with the front centre at -3 dB.
    double Side(const std::uint8_t* Frame, int Side) const;

    TMixFormat FIn;
    int FFactor = 0;
    int FBlockFrames = 0;
    int FFrameBytes = 0;
    // The channels read for each side, and the centre (-1: none).
    int FSideChannel[2] = {0, 0};
    int FCentre = -1;
    // Two blocks: one held for readers, one filling.
    std::vector<std::uint8_t> FBlocks[2];
    int FHeld = -1;
    int FFilling = 0;
    int FFilled = 0; // output frames in the filling block
    int FSummed = 0; // input frames in the running sums
    double FSum[2] = {0, 0};
    // Two sections per channel; none when the rate stays.
    TBiquad FLowPass[2][2];
};
