#pragma once
// What the listening chain (audio/Listening.h) reaches of the system: its clock, the
// two sources it opens, and the news of devices coming, going and changing. The real
// ones are in audio/SoundSystem.h; tests give stand-ins.
//
// Threads: the chain's sound thread opens and closes a source; while one runs, the
// tick's thread (the one that calls the chain's Drain) owns it and polls it. Each
// method says on which thread it is called.

#include "audio/CaptureSource.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

// A source the chain opens: the capture component the transforms read, and what the
// chain asks of it.
class TListenedSource {
public:
    virtual ~TListenedSource() = default;

    // The component whose blocks the transforms take and whose owner thread moves
    // with the work.
    virtual TCaptureSource& Capture() = 0;
    // Sound thread: opens the device and starts recording. Raises Exception when it
    // cannot (EInOutError naming the failing call), leaving the source closed.
    virtual void Open() = 0;
    // Sound thread: stops and lets the device go, also after it ended by itself.
    virtual void Close() = 0;
    // Tick's thread, once a tick while it runs: hands what was recorded since to the
    // listeners.
    virtual void Poll() = 0;
    // Tick's thread: why the source stopped by itself (the device went away); empty
    // while it runs.
    virtual std::string Ended() const = 0;
    // It hears the default output device (what the computer plays): its default
    // device is the output's, and it delivers silence while nothing plays, so a
    // pause in its blocks is no stall.
    virtual bool HearsOutput() const = 0;
    // Sound thread, after Open failed: the system will never offer this source (it
    // has no capture of what it plays), so it is not tried again.
    virtual bool NeverOffered() const = 0;
};

// News of the devices, raised on any thread (the system's notification threads) and
// read by the tick's thread.
struct TDeviceNews {
    // The default output ([0]) or recording ([1]) device changed: a stream of that
    // flow no longer hears what the user expects.
    std::atomic<bool> DefaultChanged[2] = {false, false};
    // A device came, went or changed state.
    std::atomic<bool> DevicesChanged{false};

    void Clear()
    {
        DefaultChanged[0] = false;
        DefaultChanged[1] = false;
        DevicesChanged = false;
    }
};

class TListeningSystem {
public:
    virtual ~TListeningSystem() = default;
    // Any thread: milliseconds of a counter that wraps (the tick counter).
    virtual std::uint32_t Now() = 0;
    // The tick's thread, while the chain is made: what the computer plays (Playback)
    // or the recording device. The chain owns it.
    virtual std::unique_ptr<TListenedSource> MakeSource(bool Playback) = 0;
    // Sound thread, first thing: loads the drivers and starts raising News.
    virtual void Begin(TDeviceNews& News) = 0;
    // Sound thread, last thing: stops raising News.
    virtual void End() = 0;
};
