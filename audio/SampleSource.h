#pragma once
// Where the audio chain takes its samples from: a capture source holds one block of
// recorded PCM at a time (the wave-in recorder today, other captures later), and the
// analysis reads that block through this interface only. Portable: no <windows.h>.

#include <cstdint>

// What a source tells its listeners.
enum TSourceNotify { snData, snClosed, snFormat };

// The PCM layout of a block: interleaved frames of Channels samples of BitsPerSample
// bits (8-bit samples unsigned around 128, 16-bit samples signed little-endian).
struct TSampleFormat {
    int Channels = 1;
    int Frequency = 11025;
    int BitsPerSample = 8;
};

// One block of recorded frames, read in place. Data is null and Frames 0 when nothing
// has been recorded yet; readers treat that as an empty block.
struct TSampleBlock {
    const std::uint8_t* Data = nullptr;
    std::uint32_t Bytes = 0;
    int Frames = 0;
    TSampleFormat Format;
};

// The frame count of Bytes bytes of Format; 0 for a format without a frame size.
int FramesInBytes(std::uint32_t Bytes, const TSampleFormat& Format);

// Frame i of a block mixed to one signed value: 16-bit input and 8-bit stereo span
// about +-32768, 8-bit mono +-8192. Layouts other than 1 or 2 channels of 8 or 16
// bits give byte i, unsigned. Reads outside the block give 0.
int MixedSample(const TSampleBlock& Block, int i);

// Frame i of one channel (1 the first, 2 the second): 8-bit samples scaled by 64,
// 16-bit samples as they are. Where the block has fewer channels, or is neither 8 nor
// 16 bits, the mixed value. Reads outside the block give 0.
int ChannelSample(const TSampleBlock& Block, int Channel, int i);

class TSampleSource {
public:
    virtual ~TSampleSource() = default;
    // The rate the samples are recorded at.
    virtual int SampleRate() const = 0;
    // Frames in each block the source delivers (a transform sizes itself to it).
    virtual int BlockFrames() const = 0;
    // The block readers hold until the source delivers the next one.
    virtual TSampleBlock HeldBlock() const = 0;
};
