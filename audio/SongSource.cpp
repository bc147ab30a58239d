/*
 * Feeds a song already in memory through the block maker and notifies the listeners of completed
 * blocks. Open rewinds to the first frame; each PlayTo continues where the last one stopped, so an
 * earlier Frame does nothing.
 */
#include "audio/SongSource.h"

#include <algorithm>

KV_CLASS_IMPL(TSongSource)
{
    return {};
}

TSongSource::TSongSource(TComponent* AOwner) : TCaptureSource(AOwner)
{
}

bool TSongSource::Open(const std::uint8_t* Data, const TWavSound& Sound, int BlockFrames)
{
    FData = Data;
    FSound = Sound;
    FPlayed = 0;
    return FBlocks.Reset(Sound.Format, BlockFrames);
}

void TSongSource::PlayTo(std::size_t Frame)
{
    Frame = std::min(Frame, FSound.Frames);
    while (FPlayed < Frame && FBlocks.Readable()) {
        const std::uint8_t* at
            = FData + FSound.DataOffset + FPlayed * static_cast<std::size_t>(FSound.FrameBytes);
        // Capped so the count fits an int; the loop fetches the rest.
        const int want = static_cast<int>(std::min<std::size_t>(Frame - FPlayed, 1 << 20));
        bool completed = false;
        const int used = FBlocks.Append(at, want, completed);
        // Without progress the loop would never end.
        if (used <= 0)
            break;
        FPlayed += static_cast<std::size_t>(used);
        if (completed) {
            CountBlock();
            NotifyListeners(snData);
        }
    }
}
