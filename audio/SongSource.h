#pragma once
// A song read from a file as a capture source: the listening chain hears it block by
// block as it would hear a device, at whatever pace the caller plays it (a render goes
// faster than the song). Blocks are made as the playback capture makes them: 8-bit
// stereo near 11025 Hz (see TMixBlocks).

#include "audio/CaptureSource.h"
#include "audio/MixBlocks.h"
#include "audio/WavFile.h"

#include <cstddef>
#include <cstdint>

class TSongSource : public TCaptureSource {
    KV_CLASS(TSongSource, TCaptureSource)
public:
    explicit TSongSource(TComponent* AOwner);

    // The song's frames lie at Data + Sound.DataOffset; Data must outlive the source.
    // Starts from the first frame; false for a layout the blocks cannot be made of.
    bool Open(const std::uint8_t* Data, const TWavSound& Sound, int BlockFrames);
    // Plays the song up to frame Frame (at most its end): each block completed on the
    // way is held and goes to the listeners.
    void PlayTo(std::size_t Frame);
    std::size_t Played() const { return FPlayed; }
    const TWavSound& Sound() const { return FSound; }

    int SampleRate() const override { return FBlocks.OutputRate(); }
    int BlockFrames() const override { return FBlocks.BlockFrames(); }
    TSampleBlock HeldBlock() const override { return FBlocks.HeldBlock(); }

private:
    const std::uint8_t* FData = nullptr;
    TWavSound FSound;
    TMixBlocks FBlocks;
    std::size_t FPlayed = 0;
};
