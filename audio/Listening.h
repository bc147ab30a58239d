#pragma once
// The listening chain the figures dance to: what the computer plays when that can be
// heard, otherwise the recording device; both transforms and the two normalisers fed
// crosswise; twelve band levels a tick, random ones while nothing is heard.
//
// Use, all on the thread that draws:
//     auto* listening = new TListening(Owner, Settings); // goes with its owner
//     listening->Start();    // once the first frame is shown: the drivers load on a
//                            // thread of their own, the source opens a few ticks later
//     each tick: listening->Drain(); listening->Fill(Now, Levels);
//     listening->Stop();     // lets the device go (destruction does too)
// Every step traces its "Listening: ..." line, as the saver always has.

#include "audio/BandLevels.h"
#include "audio/LoopbackCapture.h"
#include "audio/Recorder.h"

#include <cstdint>
#include <functional>
#include <future>
#include <string>

// How much a trace line matters: the levels about once a second, the steps of
// listening, and what went wrong.
enum TListeningTrace { ltLevels, ltStep, ltFault };

struct TListeningSettings {
    // Consulted afresh each time; unset means on.
    std::function<bool()> Enabled;
    // What the computer plays rather than the recording device; unset means yes.
    std::function<bool()> HearPlayback;
    // Called just before the playback capture starts (tests point it elsewhere).
    std::function<void(TLoopbackCapture&)> PreparePlayback;
    // Where the trace lines go; unset drops them.
    std::function<void(TListeningTrace Kind, const std::string& Text)> Trace;
};

class TListening : public TComponent {
    KV_CLASS(TListening, TComponent)
public:
    explicit TListening(TComponent* AOwner, TListeningSettings Settings = {});
    ~TListening() override;

    // Begins listening (or traces that it is off). Opening the sound devices takes
    // longer than a frame: the drivers load on a worker thread and Drain opens the
    // source once they have.
    void Start();
    // Closes whichever source runs.
    void Stop();
    // Hears a source of the caller's own (a song read from a file) instead of the
    // devices, from its next block on; the caller drives it.
    void Hear(TCaptureSource* Source);
    // What the source completed since the last call slides into the transforms.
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
    // The source that runs; null when none does.
    TCaptureSource* Source() const { return FSource; }
    TRecorder* Recorder() const { return FRecorder; }
    TLoopbackCapture* Playback() const { return FPlayback; }

private:
    bool Enabled() const;
    void Trace(TListeningTrace Kind, const std::string& Text) const;
    void Open();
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
    std::future<void> FAudioWarm;
    bool FHearing = false;
    std::uint32_t FLastRefill = 0;
    std::uint32_t FLastLevelTrace = 0;
};
