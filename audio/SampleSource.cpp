/*
 * Turns the raw bytes of a PCM block into signed sample values. MixedSample and ChannelSample work
 * out positions from the frame number, and Byte and Word read there, giving 0 outside the block.
 */
#include "audio/SampleSource.h"

#include <cstring>

namespace {

int Byte(const TSampleBlock& b, long long at)
{
    if (at < 0 || at >= b.Bytes || !b.Data)
        return 0;
    return b.Data[at];
}

int Word(const TSampleBlock& b, long long index)
{
    // The index counts 16-bit samples, not bytes; memcpy is used because the address need not be
    // aligned for one.
    const long long at = index * 2;
    if (index < 0 || at + 2 > b.Bytes || !b.Data)
        return 0;
    std::int16_t v;
    std::memcpy(&v, b.Data + at, 2);
    return v;
}

} // namespace

int FramesInBytes(std::uint32_t Bytes, const TSampleFormat& Format)
{
    const long long bitsPerFrame = static_cast<long long>(Format.Channels) * Format.BitsPerSample;
    if (bitsPerFrame <= 0)
        return 0;
    // Widened first, since Bytes * 8 can pass 32 bits. A partial frame is dropped: 1023 bytes of
    // 8-bit stereo give 511.
    const long long frames = static_cast<long long>(Bytes) * 8 / bitsPerFrame;
    return frames > 0x7fffffff ? 0x7fffffff : static_cast<int>(frames);
}

int MixedSample(const TSampleBlock& Block, int i)
{
    const long long n = i;
    const int c = Block.Format.Channels;
    const int bits = Block.Format.BitsPerSample;
    // The range is tested here as well, because Byte's 0 would otherwise come out as -8192 instead
    // of silence.
    if (c == 1 && bits == 8)
        return Block.Data && n >= 0 && n < Block.Bytes ? (Byte(Block, n) - 128) * 64 : 0;
    if (c == 1 && bits == 16)
        return Word(Block, n);
    if (c == 2 && bits == 8)
        return Block.Data && n >= 0 && 2 * n + 1 < Block.Bytes
            ? (Byte(Block, 2 * n) + Byte(Block, 2 * n + 1) - 256) * 128
            : 0;
    if (c == 2 && bits == 16)
        return Block.Data && n >= 0 && 4 * n + 4 <= Block.Bytes
            ? (Word(Block, 2 * n) + Word(Block, 2 * n + 1)) / 2
            : 0;
    return Byte(Block, n);
}

int ChannelSample(const TSampleBlock& Block, int Channel, int i)
{
    const int c = Block.Format.Channels;
    if (c < Channel || Channel < 1)
        return MixedSample(Block, i);
    // Interleaved position: frame 3 of channel 2 in stereo is sample 2 * 3 + 2 - 1 = 7.
    const long long at = static_cast<long long>(c) * i + Channel - 1;
    switch (Block.Format.BitsPerSample) {
        case 8:
            return Block.Data && i >= 0 && at < Block.Bytes ? (Byte(Block, at) - 128) * 64 : 0;
        case 16:
            return i >= 0 ? Word(Block, at) : 0;
        default:
            return MixedSample(Block, i);
    }
}
