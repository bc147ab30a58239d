// Any bytes as a song file: the WAVE reader either refuses them with a message, or
// describes frames that lie inside the bytes in a layout the block maker reads, and
// every one of those frames goes through it into 8-bit blocks without a read outside.
#include "audio/MixBlocks.h"
#include "audio/WavFile.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TWavSound sound;
    std::string error;
    if (!ReadWav(data, size, sound, error)) {
        if (error.empty())
            std::abort();
        return 0;
    }
    if (!error.empty() || sound.Frames == 0 || sound.FrameBytes <= 0
        || sound.FrameBytes != sound.Format.Channels * sound.Format.ContainerBits / 8 || sound.DataOffset < 12
        || sound.DataOffset > size
        || sound.Frames > (size - sound.DataOffset) / static_cast<size_t>(sound.FrameBytes))
        std::abort();
    TMixBlocks blocks;
    if (!blocks.Reset(sound.Format, 128))
        std::abort();
    // A copy of exactly the data, so a read past the last frame is caught.
    const size_t bytes = sound.Frames * static_cast<size_t>(sound.FrameBytes);
    uint8_t* copy = static_cast<uint8_t*>(std::malloc(bytes));
    std::copy(data + sound.DataOffset, data + sound.DataOffset + bytes, copy);
    size_t at = 0;
    while (at < sound.Frames) {
        bool completed = false;
        const int used
            = blocks.Append(copy + at * sound.FrameBytes, static_cast<int>(sound.Frames - at), completed);
        if (used <= 0)
            std::abort();
        at += static_cast<size_t>(used);
        if (completed && blocks.HeldBlock().Frames != 128)
            std::abort();
    }
    std::free(copy);
    return 0;
}
