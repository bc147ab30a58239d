#pragma once
// The listening chain the figures dance to: what the computer plays when that can be
// heard, otherwise the recording device; both transforms and the two normalisers fed
// crosswise; twelve band levels a tick, random ones while nothing is heard.
//
// Use, all on the thread that draws:
//     auto* listening = new TListening(Owner, Settings); // goes with its owner
//     listening->Start();    // once the first frame is shown
//     each tick: listening->Drain(); listening->Fill(Now, Levels);
//     listening->Stop();     // lets the device go (destruction does too)
// Every step traces its "Listening: ..." line.
//
// Devices are opened and closed on a sound thread of the chain's own, never on the
// caller's: opening one can take long (a driver loading, a sound server that does not
// answer), and a preview shares its input queue with the host's window. Drain takes
// what that thread finished. A source that fails, stalls (nothing recorded for
// 2.5 s: a wave-in device whose server went away just stops) or whose default device
// changes is lost: the levels turn random at once, "Listening: lost: <reason>" is
// traced once, and the chosen source, then the fall-back, is tried again at most every
// 2 s (at once when the system reports a device change), until one records again:
// "Listening: resumed", then the line saying which source runs.

#include "audio/BandLevels.h"
#include "audio/LoopbackCapture.h"
#include "audio/Recorder.h"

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
    // Called just before the playback capture opens (tests point it elsewhere).
    std::function<void(TLoopbackCapture&)> PreparePlayback;
    // Where the trace lines go; unset drops them.
    std::function<void(TListeningTrace Kind, const std::string& Text)> Trace;
    // The word before the colon of every step's trace line.
    std::string TracePrefix = "Listening";
};

class TListening : public TComponent {
    KV_CLASS(TListening, TComponent)
public:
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
    bool Lost() const { return FRetrying && FPhase != lpRunning && FPhase != lpIdle; }
    // Called whenever Source changes (a view that draws it follows).
    TNotifyEvent OnSourceChange;
    TRecorder* Recorder() const { return FRecorder; }
    TLoopbackCapture* Playback() const { return FPlayback; }

private:
    class TSoundThread;
    struct TOpening;
    using TLines = std::vector<std::pair<TListeningTrace, std::string>>;
    enum TPhase {
        lpIdle,
        // The sound thread loads the drivers.
        lpWarming,
        // The sound thread opens a source (the first time, or after a loss).
        lpOpening,
        lpRunning,
        // A source opened again after a loss; it counts as back once it records.
        lpTrial,
        lpLost,
    };

    bool Enabled() const;
    void Trace(TListeningTrace Kind, const std::string& Text) const;
    void Emit(const TLines& Lines) const;
    // Asks the sound thread to close both sources and open the chosen one, then the
    // fall-back.
    void BeginOpen(std::uint32_t Now);
    void FinishOpen(std::uint32_t Now);
    // On the sound thread.
    void OpenSources(TOpening& Result, bool Playback);
    void CloseSources();
    void Lose(std::uint32_t Now, const std::string& Reason);
    // True when the source delivered a block with sound in it since the last call.
    bool TookSound(std::uint32_t Now);
    // Why the running source counts as lost; empty while it is fine.
    std::string Loss(std::uint32_t Now, bool DefaultChanged) const;
    // Makes Source the one whose blocks the transforms take.
    void Listen(TCaptureSource* Source);
    void SourceEvent(TObject* Sender, TSourceNotify Kind);

    TListeningSettings FSettings;
    TLoopbackCapture* FPlayback;
    TRecorder* FRecorder;
    TFFT* FFFTLeft;
    TFFT* FFFTRight;
    TNormalisedFFT* FNormLeft;
    TNormalisedFFT* FNormRight;
    TCaptureSource* FSource = nullptr;
    TBlockFeed FFeed;
    std::unique_ptr<TSoundThread> FThread;
    std::shared_ptr<TOpening> FOpening;
    TPhase FPhase = lpIdle;
    // The system refused to capture what it plays (written by the sound thread, read
    // there only).
    bool FPlaybackRefused = false;
    // Whether the open under way is a retry after a loss.
    bool FRetrying = false;
    // The lines of a retry that opened, traced once the source records.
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
