#pragma once
// The listening chain the figures dance to: what the computer plays when that can be
// heard, otherwise the recording device; both transforms and the two normalisers fed
// crosswise; twelve band levels a tick, random ones while nothing is heard.
//
// Use, all on one thread, the tick's (the one that draws):
//     auto* listening = new TListening(Owner, Settings); // goes with its owner
//     listening->Start();    // once the first frame is shown
//     each tick: listening->Drain(); listening->Fill(Now, Levels);
//     listening->Stop();     // lets the device go (destruction does too)
// Every step traces its "Listening: ..." line.
//
// Threads: devices are opened and closed on a sound thread of the chain's own
// (audio/SoundThread.h), never on the tick's: opening one can take long (a driver
// loading, a sound server that does not answer), a preview shares its input queue with
// the host's window, and the audio engine wants a stream stopped and released on the
// thread that obtained it. A source moves with the work: the sound thread opens it and
// hands it to the tick's thread, which polls it once a tick in Drain and, when it is
// lost or listening stops, hands it back to be closed. Only the owner touches a source
// (see TCaptureSource); the listeners and the transforms run on the tick's thread.
//
// Rules: a source that fails, stalls (nothing recorded for 2.5 s: a wave-in device
// whose server went away just stops) or whose default device changes is lost: the
// levels turn random at once, "Listening: lost: <reason>" is traced once, and the
// chosen source, then the fall-back, is tried again at most every 2 s (at once when
// the system reports a device change), until one records again: "Listening: resumed",
// then the line saying which source runs. While the recording device stands in for
// the chosen playback capture, a device that arrives or a new default output device
// makes the chain try the playback capture again beside it, and change over when it
// opens ("Listening: resumed" and its line once it records). News of devices is
// cleared when an open begins and read only while a source runs, so news that comes
// during an open is not lost. What a job of the sound thread throws is traced, and the
// chain goes lost.

#include "audio/BandLevels.h"
#include "audio/ListeningSystem.h"
#include "audio/LoopbackCapture.h"
#include "audio/Recorder.h"

#include "audio/SoundThread.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// How much a trace line matters: the levels about once a second, the steps of
// listening, and what went wrong.
enum TListeningTrace { ltLevels, ltStep, ltFault };

struct TListeningSettings {
    // Consulted afresh each time; unset means on.
    std::function<bool()> Enabled;
    // What the computer plays rather than the recording device; unset means yes.
    std::function<bool()> HearPlayback;
    // Called just before the playback capture opens, on the sound thread (the
    // environment can point it at the recording device).
    std::function<void(TLoopbackCapture&)> PreparePlayback;
    // The clock, the sources and the device news; unset means the real ones
    // (TSoundSystem with PreparePlayback). Tests give stand-ins.
    std::shared_ptr<TListeningSystem> System;
    // Where the trace lines go; unset drops them.
    std::function<void(TListeningTrace Kind, const std::string& Text)> Trace;
    // The word before the colon of every step's trace line.
    std::string TracePrefix = "Listening";
};

class TListening : public TComponent {
    KV_CLASS(TListening, TComponent)
public:
    enum TPhase {
        lpIdle,
        // The sound thread loads the drivers.
        lpWarming,
        // The sound thread opens a source (the first time, or after a loss).
        lpOpening,
        lpRunning,
        // A source opened again after a loss, or the chosen one back from the
        // fall-back; it counts as running once it records.
        lpTrial,
        lpLost,
    };
    // How long a source may deliver nothing before it counts as lost, and the least
    // time between two tries to open one again.
    // A device that is silent still delivers blocks; some sound servers deliver them
    // in bursts up to 2 s apart while nothing plays.
    static constexpr std::uint32_t kStallMs = 2500;
    static constexpr std::uint32_t kRetryMs = 2000;

    explicit TListening(TComponent* AOwner, TListeningSettings Settings = {});
    // Closes the sources on the sound thread and waits for it.
    ~TListening() override;

    // Begins listening, or traces that it is off: the sound thread loads the drivers
    // and opens the chosen source; Drain takes it a few ticks later.
    void Start();
    // Stops listening: the source closes on the sound thread.
    void Stop();
    // Loads the drivers on the sound thread now, so that a later Start opens at once
    // (a dialog whose listening switch is off). Opens no device.
    void Warm();
    // Hears a source of the caller's own (a song read from a file) instead of the
    // devices, from its next block on; the caller drives it.
    void Hear(TCaptureSource* Source);
    // Takes what the sound thread finished, slides what the source completed since the
    // last call into the transforms, and notices a lost source. Never waits for a device.
    void Drain();
    // The one place per tick where the levels are filled: from what the chain hears
    // when it hears music, otherwise random levels (refilled every few ticks). True
    // when music was heard. Now (ms of the tick counter) is also the normalisers' time,
    // so a caller with ticks of its own (a song rendered faster than it plays) gets
    // the same levels every run.
    bool Fill(std::uint32_t Now, TChannelBands& Levels);
    // The next Fill refills random levels at once (a parade that has just begun).
    void RefillNow() { FLastRefill = 0; }

    bool Hearing() const { return FHearing; }
    // The source that runs; null when none does (not yet, off, or lost).
    TCaptureSource* Source() const { return FSource; }
    // No source could start, or the one that ran was lost: trying to open one again.
    bool Lost() const
    {
        return FPhase == lpLost || (FRetrying && (FPhase == lpOpening || FPhase == lpTrial));
    }
    TPhase Phase() const { return FPhase; }
    // The sound thread has work for the chain, or finished work the next Drain takes
    // (an open, a close, what a job threw).
    bool Busy() const;
    // Called whenever Source changes (a view that draws it follows).
    TNotifyEvent OnSourceChange;
    // The real system's sources (null under a stand-in system). The sound thread owns
    // them while none runs: set them up before Warm or Start.
    TRecorder* Recorder() const { return dynamic_cast<TRecorder*>(&FRecording->Capture()); }
    TLoopbackCapture* Playback() const { return dynamic_cast<TLoopbackCapture*>(&FPlayback->Capture()); }

private:
    struct TOpening;
    using TLines = std::vector<std::pair<TListeningTrace, std::string>>;
    bool Enabled() const;
    void Trace(TListeningTrace Kind, const std::string& Text) const;
    void Emit(const TLines& Lines) const;
    // Asks the sound thread to open the chosen source, then the fall-back.
    void BeginOpen(std::uint32_t Now);
    void FinishOpen(std::uint32_t Now);
    // Asks the sound thread to open the chosen playback capture while the recording
    // device stands in for it.
    void BeginReturn();
    void FinishReturn(std::uint32_t Now);
    // On the sound thread: opens what Opening asks for and hands the source over.
    void OpenSources(TOpening& Opening);
    void HandOver(TOpening& Opening, TListenedSource* Opened);
    // True when the sound thread has finished Opening.
    static bool Finished(const TOpening& Opening);
    // The tick's thread no longer waits for Opening: what it opened goes back.
    void Abandon(std::shared_ptr<TOpening>& Opening);
    // Makes Source the one the tick's thread polls and listens to.
    void Run(TListenedSource* Source, std::uint32_t Now, TPhase Phase);
    // Hands Source back to the sound thread, which closes it.
    void GiveBack(TListenedSource* Source);
    void StopSources();
    // Checks the running source: lost, back after a loss, or time to try the chosen one.
    void Watch(std::uint32_t Now);
    void Lose(std::uint32_t Now, const std::string& Reason);
    // True when the source delivered a block with sound in it since the last call.
    bool TookSound(std::uint32_t Now);
    // Why the running source counts as lost; empty while it is fine.
    std::string Loss(std::uint32_t Now, bool DefaultChanged) const;
    // The recording device runs in place of the chosen playback capture, which the
    // system may still offer.
    bool OnFallBack() const;
    // Makes Source the one whose blocks the transforms take.
    void Listen(TCaptureSource* Source);
    void SourceEvent(TObject* Sender, TSourceNotify Kind);

    TListeningSettings FSettings;
    std::shared_ptr<TListeningSystem> FSystem;
    std::unique_ptr<TListenedSource> FPlayback;
    std::unique_ptr<TListenedSource> FRecording;
    TFFT* FFFTLeft;
    TFFT* FFFTRight;
    TNormalisedFFT* FNormLeft;
    TNormalisedFFT* FNormRight;
    // What the transforms take blocks from: the running source's capture, or the
    // caller's own.
    TCaptureSource* FSource = nullptr;
    TBlockFeed FFeed;
    // Raised by the system's threads, read by the tick's; outlives the sound thread.
    TDeviceNews FNews;
    std::unique_ptr<TSoundThread> FThread;
    // The open under way (lpOpening) and the chosen source's return beside the fall-back.
    std::shared_ptr<TOpening> FOpening;
    std::shared_ptr<TOpening> FReturn;
    // The source the tick's thread owns and polls (lpRunning, lpTrial).
    TListenedSource* FRunning = nullptr;
    TPhase FPhase = lpIdle;
    // The open that began last asked for the playback capture.
    bool FChosePlayback = false;
    // The system refused to capture what it plays: not tried again.
    bool FPlaybackRefused = false;
    // Whether the open under way, or the trial, is a retry after a loss.
    bool FRetrying = false;
    // The lines of a source opened again, traced once it records.
    TLines FResumeLines;
    std::uint32_t FLastAttempt = 0;
    // When the source last delivered a block with sound in it, and the block count then.
    std::uint32_t FLastData = 0;
    std::uint32_t FBlocksSeen = 0;
    // The source was given by the caller (Hear), who drives it.
    bool FOwnSource = false;
    bool FHearing = false;
    std::uint32_t FLastRefill = 0;
    std::uint32_t FLastLevelTrace = 0;
};
