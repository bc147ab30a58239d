#pragma once
// Reads the sound of a RIFF WAVE file held in memory: PCM of 8, 16, 24 or 32 bits and
// IEEE float of 32 or 64 bits, plain or in the extensible layout, any channel count and
// any common rate. The samples stay where they are; the result says where they lie and
// how TMixBlocks reads them. A file is outside input: every size it states is checked
// against what is there, and a bad one is refused with a message that says why.
// Portable: no <windows.h>.

#include "audio/MixBlocks.h"

#include <cstddef>
#include <cstdint>
#include <string>

struct TWavSound {
    TMixFormat Format;
    // The first byte of the first frame, from the start of the file.
    std::size_t DataOffset = 0;
    // Whole frames; a partial frame at the end of the data is left out.
    std::size_t Frames = 0;
    // Bytes per frame: Channels * ContainerBits / 8.
    int FrameBytes = 0;

    double Seconds() const
    {
        return Format.Frequency > 0 ? static_cast<double>(Frames) / Format.Frequency : 0;
    }
};

// The rates a song may have (what TMixBlocks reads).
inline constexpr int kWavMinRate = 1000;
inline constexpr int kWavMaxRate = 1000000;

// Reads the layout of the WAVE file in Data. False with Error set when it is not one
// this reader plays: not a WAVE file, cut short, a chunk larger than the file, no
// format or no sound data, no channels, a sample layout it cannot read, or no frames.
bool ReadWav(const std::uint8_t* Data, std::size_t Size, TWavSound& Sound, std::string& Error);
