#include "audio/MixBlocks.h"
#include "audio/Spectrum.h"

#include <doctest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <vector>

namespace {

// One frame of a packet, each channel's value in -1..1, stored as Format stores it.
void PutFrame(std::vector<std::uint8_t>& Out, const TMixFormat& Format, const std::vector<double>& Values)
{
    for (int c = 0; c < Format.Channels; ++c) {
        const double v = Values[static_cast<size_t>(c) % Values.size()];
        std::uint8_t bytes[8] = {};
        if (Format.Kind == mskFloat && Format.ContainerBits == 32) {
            const float f = static_cast<float>(v);
            std::memcpy(bytes, &f, 4);
        } else if (Format.Kind == mskFloat) {
            std::memcpy(bytes, &v, 8);
        } else if (Format.ContainerBits == 8) {
            bytes[0] = static_cast<std::uint8_t>(std::lround(v * 127) + 128);
        } else {
            // PCM at the top of its container, as the engine stores 24 valid bits in 32.
            const auto s = static_cast<std::int32_t>(std::lround(v * 2147483647.0));
            const auto u = static_cast<std::uint32_t>(s);
            const int n = Format.ContainerBits / 8;
            for (int i = 0; i < n; ++i)
                bytes[i] = static_cast<std::uint8_t>(u >> (32 - 8 * n + 8 * i));
        }
        Out.insert(Out.end(), bytes, bytes + Format.ContainerBits / 8);
    }
}

std::vector<std::uint8_t> Packet(const TMixFormat& Format, int Frames, const std::vector<double>& Values)
{
    std::vector<std::uint8_t> out;
    for (int i = 0; i < Frames; ++i)
        PutFrame(out, Format, Values);
    return out;
}

int Left(const TSampleBlock& b, int i)
{
    return ChannelSample(b, 1, i);
}

int Right(const TSampleBlock& b, int i)
{
    return ChannelSample(b, 2, i);
}

// Appends a whole packet, counting the blocks it completes.
int AppendAll(TMixBlocks& m, const std::uint8_t* Data, int Frames, int FrameBytes)
{
    int blocks = 0;
    while (Frames > 0) {
        bool completed = false;
        const int used = m.Append(Data, Frames, completed);
        REQUIRE(used > 0);
        Frames -= used;
        if (Data)
            Data += static_cast<size_t>(used) * FrameBytes;
        blocks += completed ? 1 : 0;
    }
    return blocks;
}

} // namespace

TEST_CASE("every engine layout it reads becomes 8-bit stereo near 11025 Hz, left and right kept apart")
{
    struct TCase {
        TMixFormat Format;
        int Factor;
        int Rate;
    };
    const TCase cases[] = {
        {{2, 48000, 32, mskFloat}, 4, 12000}, {{2, 44100, 32, mskFloat}, 4, 11025},
        {{2, 96000, 64, mskFloat}, 9, 10666}, {{2, 44100, 16, mskPcm}, 4, 11025},
        {{2, 48000, 24, mskPcm}, 4, 12000}, {{2, 48000, 32, mskPcm}, 4, 12000},
        {{2, 22050, 8, mskPcm}, 2, 11025}, {{2, 8000, 16, mskPcm}, 1, 8000},
        {{6, 48000, 32, mskFloat}, 4, 12000}, // the front pair of a surround mix
    };
    for (const TCase& c : cases) {
        CAPTURE(c.Format.ContainerBits);
        CAPTURE(c.Format.Frequency);
        CAPTURE(c.Format.Channels);
        TMixBlocks m;
        REQUIRE(m.Reset(c.Format, 8));
        CHECK(m.Factor() == c.Factor);
        CHECK(m.OutputRate() == c.Rate);
        const int frameBytes = c.Format.Channels * c.Format.ContainerBits / 8;
        // Left at a half, right at minus a quarter; other channels loud, and never read.
        std::vector<double> values(static_cast<size_t>(c.Format.Channels), 0.9);
        values[0] = 0.5;
        values[1] = -0.25;
        // Eight blocks, so the last one is past the low-pass filter's start.
        const auto p = Packet(c.Format, 64 * c.Factor, values);
        CHECK(AppendAll(m, p.data(), 64 * c.Factor, frameBytes) == 8);
        const TSampleBlock b = m.HeldBlock();
        REQUIRE(b.Frames == 8);
        CHECK(b.Bytes == 16);
        CHECK(b.Format.Channels == 2);
        CHECK(b.Format.BitsPerSample == 8);
        CHECK(b.Format.Frequency == c.Rate);
        // In the recorder's units: a half is 64 steps of 64 above the middle.
        for (int i = 0; i < 8; ++i) {
            CHECK(Left(b, i) == 4096);
            CHECK(Right(b, i) == -2048);
        }
    }
}

TEST_CASE("mono is heard on both sides; faulty samples are clamped or silenced")
{
    const TMixFormat mono{1, 11025, 32, mskFloat};
    TMixBlocks m;
    REQUIRE(m.Reset(mono, 4));
    const float samples[4] = {0.5f, 3.0f, -7.0f, std::nanf("")};
    std::uint8_t bytes[16];
    std::memcpy(bytes, samples, 16);
    REQUIRE(AppendAll(m, bytes, 4, 4) == 1);
    const TSampleBlock b = m.HeldBlock();
    const int expected[4] = {4096, 8128, -8192, 0};
    for (int i = 0; i < 4; ++i) {
        CHECK(Left(b, i) == expected[i]);
        CHECK(Right(b, i) == expected[i]);
    }
}

TEST_CASE("layouts it cannot read are refused and deliver nothing")
{
    const TMixFormat bad[] = {
        {2, 48000, 0, mskPcm},    // a sub-format the capture did not recognise
        {2, 48000, 12, mskPcm},   // not whole bytes
        {2, 48000, 16, mskFloat}, // half floats
        {0, 48000, 16, mskPcm},
        {2, 0, 16, mskPcm},
    };
    for (const TMixFormat& f : bad) {
        TMixBlocks m;
        CHECK_FALSE(m.Reset(f, 256));
        CHECK_FALSE(m.Readable());
        bool completed = true;
        const std::uint8_t data[64] = {};
        CHECK(m.Append(data, 8, completed) == 0);
        CHECK_FALSE(completed);
        CHECK(m.HeldBlock().Data == nullptr);
    }
    TMixBlocks m;
    CHECK_FALSE(m.Reset({2, 48000, 32, mskFloat}, 0));
}

TEST_CASE("packets of any length make the same blocks; the held block stays put until the next completes")
{
    const TMixFormat f{2, 44100, 16, mskPcm};
    const int frames = 4 * 64 * 3 + 10; // three blocks of 64 and a bit
    std::vector<std::uint8_t> p;
    for (int i = 0; i < frames; ++i)
        PutFrame(p, f, {std::sin(i * 0.05), std::cos(i * 0.03)});

    TMixBlocks whole;
    REQUIRE(whole.Reset(f, 64));
    CHECK(AppendAll(whole, p.data(), frames, 4) == 3);
    const TSampleBlock last = whole.HeldBlock();
    const std::vector<std::uint8_t> expected(last.Data, last.Data + last.Bytes);

    TMixBlocks pieces;
    REQUIRE(pieces.Reset(f, 64));
    int blocks = 0, at = 0;
    std::vector<std::uint8_t> held;
    for (int len : {1, 3, 7, 250, 2, 90, 400, 25}) {
        const int n = std::min(len, frames - at);
        if (n <= 0)
            break;
        const int before = blocks;
        blocks += AppendAll(pieces, p.data() + static_cast<size_t>(at) * 4, n, 4);
        at += n;
        const TSampleBlock b = pieces.HeldBlock();
        if (blocks == before && b.Data) // no block completed: the held one is unchanged
            CHECK(std::vector<std::uint8_t>(b.Data, b.Data + b.Bytes) == held);
        if (b.Data)
            held.assign(b.Data, b.Data + b.Bytes);
    }
    REQUIRE(at == frames);
    CHECK(blocks == 3);
    CHECK(held == expected);

    // Silence (no data) fills blocks of zeros once the tone has faded out of the
    // filter; Clear forgets the held block.
    CHECK(AppendAll(pieces, nullptr, 2 * 64 * 4, 4) == 2);
    const TSampleBlock quiet = pieces.HeldBlock();
    for (int i = 0; i < 64; ++i)
        REQUIRE((Left(quiet, i) == 0 && Right(quiet, i) == 0));
    pieces.Clear();
    CHECK(pieces.HeldBlock().Data == nullptr);
    CHECK(pieces.HeldBlock().Frames == 0);
}

TEST_CASE("a tone in a 48 kHz float mix is found at its bin after the rate drops")
{
    const TMixFormat f{2, 48000, 32, mskFloat};
    TMixBlocks m;
    REQUIRE(m.Reset(f, 256));
    TSpectrum s;
    s.SetChannels(chLeft);
    s.SetBufSize(1024);
    s.SetSampleRate(m.OutputRate());
    s.Prepare(256);
    // 1260 Hz, and a 7 kHz tone above the new Nyquist rate of 6 kHz that the averaging
    // must keep from folding down onto a strong false peak.
    std::vector<std::uint8_t> p;
    const int frames = 256 * 4 * 8;
    for (int i = 0; i < frames; ++i) {
        const double t = i / 48000.0;
        const double v = 0.4 * std::sin(2 * std::numbers::pi * 1260 * t)
            + 0.4 * std::sin(2 * std::numbers::pi * 7000 * t);
        PutFrame(p, f, {v, 0.0});
    }
    const std::uint8_t* at = p.data();
    int left = frames;
    while (left > 0) {
        bool completed = false;
        const int used = m.Append(at, left, completed);
        at += static_cast<size_t>(used) * 8;
        left -= used;
        if (completed)
            s.Analyse(m.HeldBlock());
    }
    int peak = 1;
    for (int k = 1; k < s.BarCount(); ++k)
        if (s.Magnitude(k) > s.Magnitude(peak))
            peak = k;
    CHECK(std::abs(peak - 1260.0 * 1024 / 12000) <= 1.0);
    // The folded 7 kHz image (at 5 kHz) is well below the tone.
    const int image = static_cast<int>(std::lround(5000.0 * 1024 / 12000));
    CHECK(s.Magnitude(image) < s.Magnitude(peak) / 4);
}

TEST_CASE("a surround mix's front centre is heard on both sides at -3 dB, found by the channel mask")
{
    struct TCase {
        const char* Name;
        int Channels;
        std::uint32_t Mask;
        std::vector<double> Frame;
        int Left, Right;
    };
    // 0.5 on the centre alone: 0.354 each side, 45 steps of 128, 64 per step.
    const TCase cases[] = {
        {"5.1, centre alone", 6, 0x3F, {0, 0, 0.5, 0, 0, 0}, 45 * 64, 45 * 64},
        {"7.1, centre alone", 8, 0x63F, {0, 0, 0.5, 0, 0, 0, 0, 0}, 45 * 64, 45 * 64},
        {"5.1, fronts and centre", 6, 0x3F, {0.25, -0.25, 0.5, 0.9, 0.9, 0.9}, (32 + 45) * 64,
            (-32 + 45) * 64},
        {"5.1, loud centre clamps", 6, 0x3F, {0.9, 0.9, 0.9, 0, 0, 0}, 127 * 64, 127 * 64},
        // No mask: the first two are the front pair and nothing else is read.
        {"six channels unmasked", 6, 0, {0, 0, 0.5, 0, 0, 0}, 0, 0},
        // A mask without the front pair is no layout to guess at.
        {"centre without fronts", 3, 0x7 & ~0x2u, {0.5, 0.25, 0}, 64 * 64, 32 * 64},
    };
    for (const TCase& c : cases) {
        CAPTURE(c.Name);
        TMixFormat f{c.Channels, 11025, 32, mskFloat};
        f.ChannelMask = c.Mask;
        TMixBlocks m;
        REQUIRE(m.Reset(f, 4));
        const auto packet = Packet(f, 4, c.Frame);
        REQUIRE(AppendAll(m, packet.data(), 4, c.Channels * 4) == 1);
        CHECK(Left(m.HeldBlock(), 3) == c.Left);
        CHECK(Right(m.HeldBlock(), 3) == c.Right);
    }
}

TEST_CASE("a discontinuity clears the decimation filters, so the jump does not ring into what follows")
{
    const TMixFormat f{2, 48000, 32, mskFloat};
    // After a loud stretch of whole blocks, silence: the filters ring on into the next
    // block unless told of the gap.
    auto firstSilentBlock = [&](bool Told) {
        TMixBlocks m;
        REQUIRE(m.Reset(f, 16));
        const int frames = 16 * m.Factor() * 20;
        const auto loud = Packet(f, frames, {1.0, -1.0});
        REQUIRE(AppendAll(m, loud.data(), frames, 8) == 20);
        if (Told)
            m.Discontinuity();
        REQUIRE(AppendAll(m, nullptr, 16 * m.Factor(), 8) == 1);
        int most = 0;
        for (int i = 0; i < 16; ++i)
            most = std::max({most, std::abs(Left(m.HeldBlock(), i)), std::abs(Right(m.HeldBlock(), i))});
        return most;
    };
    CHECK(firstSilentBlock(false) > 0);
    CHECK(firstSilentBlock(true) == 0);
}

TEST_CASE(
    "silence fills a loopback capture's gaps only when nothing came for a while, and at most 500 ms of it")
{
    struct TCase {
        bool Heard, Loopback, Failed;
        std::uint32_t Since, Fill;
    };
    const TCase cases[] = {
        {true, true, false, 400, 0},   // a packet came: no gap
        {false, false, false, 400, 0}, // a recording device is silent only by failing
        {false, true, true, 400, 0},   // a failed stream is the owner's to handle
        {false, true, false, 0, 0},
        {false, true, false, 99, 0}, // under 100 ms: a packet may still be coming
        {false, true, false, 100, 100},
        {false, true, false, 340, 340},
        {false, true, false, 500, 500},
        {false, true, false, 501, 500}, // a long stall fills at most 500 ms at once
        {false, true, false, 60000, 500},
    };
    for (const TCase& c : cases) {
        CAPTURE(c.Heard);
        CAPTURE(c.Loopback);
        CAPTURE(c.Failed);
        CAPTURE(c.Since);
        CHECK(SilenceFillMs(c.Heard, c.Loopback, c.Failed, c.Since) == c.Fill);
    }
}
