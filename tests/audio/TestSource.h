// A capture source fed by the test: blocks are handed over by Deliver, which tells the
// listeners as the recorder does when the driver hands back a buffer.
#pragma once

#include "audio/CaptureSource.h"
#include "audio/MemorySource.h"

#include <vector>

class TTestSource : public TCaptureSource {
public:
    TTestSource(TComponent* AOwner, TSampleFormat Format, int BlockFrames)
        : TCaptureSource(AOwner), FMemory(Format, BlockFrames)
    {
    }
    void Deliver(std::vector<std::uint8_t> Bytes)
    {
        FMemory.Hold(std::move(Bytes));
        CountBlock();
        NotifyListeners(snData);
    }
    void Tell(TSourceNotify Kind) { NotifyListeners(Kind); }
    // Holds a block without telling anyone (for sources that are polled).
    void Hold(std::vector<std::uint8_t> Bytes) { FMemory.Hold(std::move(Bytes)); }

    int SampleRate() const override { return FMemory.SampleRate(); }
    int BlockFrames() const override { return FMemory.BlockFrames(); }
    TSampleBlock HeldBlock() const override { return FMemory.HeldBlock(); }

private:
    TMemorySource FMemory;
};

// Records every notification it hears, with its own tag.
class TListenerProbe : public TComponent {
public:
    TListenerProbe(TComponent* AOwner, int ATag, std::vector<int>* ALog)
        : TComponent(AOwner), FTag(ATag), FLog(ALog)
    {
    }
    void Heard(TObject*, TSourceNotify Kind) { FLog->push_back(FTag * 10 + static_cast<int>(Kind)); }
    TSourceListener Listener() { return TSourceListener(this, &TListenerProbe::Heard); }

private:
    int FTag;
    std::vector<int>* FLog;
};
