#pragma once
// The component side of a sample source: what the transforms and views connect to.
// The wave-in recorder is one; another capture (of what the computer plays, say)
// derives from this class and the analysis works with it unchanged.
//
// A source belongs to one thread at a time: the one that made it, until that thread
// hands it to another (the listening chain opens a source on its sound thread, hands
// it to the thread that reads it, and takes it back to close it). Only the owner calls
// its entry points (start, stop, close, poll), changes its listener table and reads
// its held block; its listeners run on the owner's thread.

#include "audio/SampleSource.h"
#include "audio/SourceListener.h"
#include "framework/Component.h"

#include <atomic>
#include <thread>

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

    // The thread that owns the source now.
    std::thread::id OwnerThread() const { return FOwnerThread.load(); }
    // Called by the owner: from now on Thread owns the source. The hand-over itself
    // must reach Thread through something that orders memory (a queue's lock, an
    // atomic flag), as every hand-over between threads must.
    void HandTo(std::thread::id Thread);

    // Told of every entry point called on a thread that does not own the source.
    // Debug builds stop the program there by default; release builds make the same
    // comparison but only a handler a test installs hears of it. Returns the old one.
    using TWrongThreadHandler = void (*)(const TCaptureSource& Source, const char* EntryPoint);
    static TWrongThreadHandler SetWrongThreadHandler(TWrongThreadHandler Handler);

protected:
    // Called by the source each time it holds a newly recorded block.
    void CountBlock() { ++FBlocksDelivered; }
    void NotifyListeners(TSourceNotify Kind) { FListeners.Notify(this, Kind); }
    void Notification(TComponent* AComponent, TOperation Operation) override;
    // First thing in every entry point: the caller must be the owner.
    void CheckOwner(const char* EntryPoint) const
    {
        if (std::this_thread::get_id() != FOwnerThread.load(std::memory_order_relaxed))
            WrongThread(EntryPoint);
    }

private:
    void WrongThread(const char* EntryPoint) const;

    TListenerTable<kListenerSlots> FListeners;
    std::uint32_t FBlocksDelivered = 0;
    std::atomic<std::thread::id> FOwnerThread;
};
