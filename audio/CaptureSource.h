#pragma once
// The component side of a sample source: what the transforms and views connect to.
// The wave-in recorder is one; another capture (of what the computer plays, say)
// derives from this class and the analysis works with it unchanged.

#include "audio/SampleSource.h"
#include "audio/SourceListener.h"
#include "framework/Component.h"

class TCaptureSource : public TComponent, public TSampleSource {
    KV_CLASS(TCaptureSource, TComponent)
public:
    static constexpr int kListenerSlots = 6;

    explicit TCaptureSource(TComponent* AOwner);

    // The highest empty slot of six; a full table ignores the call. The listener's
    // component is dropped from the table when it is destroyed.
    virtual void AddListener(const TSourceListener& Listener);
    virtual void RemoveListener(const TSourceListener& Listener);
    int ListenerCount() const { return FListeners.Count(); }
    // How many blocks the source has delivered so far: a reader that polls tells a new
    // held block from one it has seen.
    std::uint32_t BlocksDelivered() const { return FBlocksDelivered; }

protected:
    // Called by the source each time it holds a newly recorded block.
    void CountBlock() { ++FBlocksDelivered; }
    void NotifyListeners(TSourceNotify Kind) { FListeners.Notify(this, Kind); }
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TListenerTable<kListenerSlots> FListeners;
    std::uint32_t FBlocksDelivered = 0;
};
