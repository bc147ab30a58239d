#pragma once
// Records what the computer plays: the default output device's stream as the shared
// audio engine mixes it (loopback), so music is heard even where no recording input
// carries it. With Loopback off the same code records the default recording device
// through the engine instead (where loopback is not offered, and in tests).
//
// The source's owner thread (see TCaptureSource) calls everything. The thread that
// opens a stream holds COM while it is open, and must be the one that closes it: the
// engine wants its interfaces stopped and released on the thread that obtained them.
// A source that is not Polled stays on the thread that made it, where a timer on a
// hidden window drains the engine's buffer every few milliseconds. A Polled source may
// be handed between threads (the listening chain opens and closes it on its sound
// thread and reads it on the tick's thread); its owner calls Poll as often as it likes
// (once a tick; the engine keeps 200 ms), and it never touches its window. Each
// completed block goes to the listeners, then to OnSample, as the wave-in recorder
// does. Blocks are 8-bit stereo near 11025 Hz (see TMixBlocks).

#include "audio/CaptureSource.h"
#include "audio/MixBlocks.h"
#include "framework/MessageWindow.h"
#include "framework/SysUtils.h"

#include <mmreg.h>

#include <cstdint>
#include <memory>
#include <vector>

// The packet layout of an engine's format as TMixBlocks reads it: plain PCM, IEEE
// float, or an extensible format of either; any other gets ContainerBits 0 (unreadable).
TMixFormat MixFormatOf(const WAVEFORMATEX& Format);
// An audio engine result by its name where known, and in hex.
String AudioResultText(long Result);

class TLoopbackCapture : public TCaptureSource {
    KV_CLASS(TLoopbackCapture, TCaptureSource)
public:
    explicit TLoopbackCapture(TComponent* AOwner);
    ~TLoopbackCapture() override;

    // On: the default output device's mix. Off: the default recording device. A change
    // takes effect the next time the stream opens.
    bool Loopback() const { return FLoopback; }
    void SetLoopback(bool Value) { FLoopback = Value; }
    // Frames per block. Setting it closes the stream.
    int BufSize() const { return FBufSize; }
    void SetBufSize(int Value);
    // The owner calls Poll; no timer of the source's own wakes the thread.
    bool Polled() const { return FPolled; }
    void SetPolled(bool Value);
    TNotifyEvent OnSample;

    // Opens the endpoint when it is closed, then runs the stream. A stream that cannot
    // open or start raises EInOutError naming the call and its result, and leaves the
    // source closed.
    void Start();
    // Pauses the stream; Start goes on with it.
    void Stop();
    // Ends the stream and lets the endpoint go; the held block is gone. Call it on the
    // thread that opened the stream.
    void Close();
    // True from a successful open until Close, also after the stream ended by itself.
    bool IsOpen() const;
    bool IsRunning() const { return FRunning; }
    // Why the stream last ended by itself (the call and its result: the device went
    // away, the engine stopped); empty while it runs and after Start or Close. An
    // ended stream keeps its interfaces until Close (or the next Start) lets them go.
    String Failure() const { return FFailure; }

    // The engine's format while open (what the packets hold before conversion).
    TMixFormat EngineFormat() const { return FBlocks.Input(); }

    // Reads whatever the engine holds now; the timer calls this on its own. A read that
    // fails ends the stream (see Failure) and tells the listeners it closed.
    void Poll();

    int SampleRate() const override { return FBlocks.OutputRate(); }
    int BlockFrames() const override { return FBufSize; }
    TSampleBlock HeldBlock() const override { return FBlocks.HeldBlock(); }

private:
    struct TStream;
    void Open();
    // The stream ended by itself: no more reads, the listeners hear it closed.
    void End(const String& Why);
    void SetPollTimer(bool On);
    void WndProc(TMessage& Message);
    // Feeds Frames frames (null: silence) to the blocks, telling the listeners of each
    // completed one. False when a listener stopped or closed the source meanwhile.
    bool Feed(const std::uint8_t* Data, int Frames);
    void Deliver();

    bool FLoopback = true;
    bool FPolled = false;
    int FBufSize = 256;
    TMessageWindow FWindow;
    std::unique_ptr<TStream> FStream;
    String FFailure;
    bool FRunning = false;
    bool FEnded = false;
    bool FTimerOn = false;
    bool FPolling = false;
    bool FDestroying = false;
    // Bumped by Close, so a poll notices a close made by a listener.
    unsigned FGeneration = 0;
    DWORD FLastInput = 0;
    TMixBlocks FBlocks;
    std::vector<std::uint8_t> FPacket;
};

// Sets up a playback capture before it starts. With KELVARIN_PLAYBACK_SOURCE=recording
// in the environment it records the default recording device through the same audio
// engine instead, for systems whose engine has no loopback (Wine), so that what the
// saver, the dialog and the figure viewer do with it can be tried there.
void PreparePlaybackCapture(TLoopbackCapture& Capture);

// Loads the sound libraries and starts the system's audio drivers without opening a
// stream: the first open of a sound source in a process pays for that, tens of
// milliseconds or more. Run on a worker thread, it keeps the cost off the thread that
// draws. Failures are left to the open that follows to report.
void WarmAudioDrivers();
