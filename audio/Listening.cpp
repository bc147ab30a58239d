#include "audio/Listening.h"

#include "audio/SoundSystem.h"
#include "figures/Pose.h"
#include "framework/ScopeGuard.h"

#include <cstdio>
#include <mutex>
#include <thread>

KV_CLASS_IMPL(TListening)
{
    return {};
}

namespace {

// Levels go to the trace about once a second, so that a run can be checked by ear.
constexpr std::uint32_t kLevelTraceMs = 1000;

std::string LevelsText(const TChannelBands& levels)
{
    std::string text = "Band levels:";
    for (int row = 0; row < 2; ++row) {
        text += row == 0 ? " L" : " R";
        for (double v : levels[row]) {
            char number[16];
            std::snprintf(number, sizeof number, " %.2f", v);
            text += number;
        }
    }
    return text;
}

} // namespace

// An open on the sound thread: what it is asked to open, and what it found (the
// source that runs, handed to the tick's thread, and the trace lines it made, traced
// by the tick's thread).
struct TListening::TOpening {
    // Try the playback capture first; then the recording device, if FallBack.
    bool Playback = false;
    bool FallBack = true;
    // Where an opened source goes.
    std::thread::id Tick;

    mutable std::mutex Lock;
    // Under Lock: the sound thread has finished; the tick's thread no longer waits.
    bool Done = false;
    bool Abandoned = false;
    // Set once Done, owned by the tick's thread then; null when nothing opened.
    TListenedSource* Source = nullptr;
    // The system refused the playback capture for good.
    bool Refused = false;
    TLines Lines;
    // The lines that say which source runs (traced again on a resume).
    TLines Started;
};

TListening::TListening(TComponent* AOwner, TListeningSettings Settings)
    : TComponent(AOwner),
      FSettings(std::move(Settings)),
      FSystem(FSettings.System ? FSettings.System : std::make_shared<TSoundSystem>(FSettings.PreparePlayback))
{
    FPlayback = FSystem->MakeSource(true);
    FRecording = FSystem->MakeSource(false);
    FFFTLeft = new TFFT(this);
    FFFTLeft->SetChannels(chLeft);
    FFFTLeft->SetBufSize(1024);
    FFFTRight = new TFFT(this);
    FFFTRight->SetChannels(chRight);
    FFFTRight->SetBufSize(1024);
    FNormLeft = new TNormalisedFFT(this);
    FNormRight = new TNormalisedFFT(this);
}

TListening::~TListening()
{
    Listen(nullptr);
    if (!FThread)
        return;
    // An open that finishes while the thread ends (a dialog closed at once) is still
    // told, so the trace says what ran.
    const std::shared_ptr<TOpening> opening = FPhase == lpOpening && !FRetrying ? FOpening : nullptr;
    StopSources();
    // The sources go with this object, on this thread.
    const std::thread::id self = std::this_thread::get_id();
    FThread->Post([this, self] {
        FPlayback->Capture().HandTo(self);
        FRecording->Capture().HandTo(self);
    });
    FThread.reset();
    if (opening && Finished(*opening))
        Emit(opening->Lines);
}

bool TListening::Enabled() const
{
    return !FSettings.Enabled || FSettings.Enabled();
}

void TListening::Trace(TListeningTrace Kind, const std::string& Text) const
{
    if (FSettings.Trace)
        FSettings.Trace(Kind, Text);
}

void TListening::Emit(const TLines& Lines) const
{
    for (const auto& line : Lines)
        Trace(line.first, line.second);
}

void TListening::Start()
{
    if (FPhase != lpIdle)
        return;
    if (!Enabled()) {
        Trace(ltStep, FSettings.TracePrefix + ": off");
        return;
    }
    Warm();
    FPhase = lpWarming;
    FRetrying = false;
}

void TListening::Warm()
{
    if (FThread)
        return;
    FThread = std::make_unique<TSoundThread>(*FSystem, FNews);
    // The hand-over reaches the thread with the first job it takes.
    FPlayback->Capture().HandTo(FThread->Id());
    FRecording->Capture().HandTo(FThread->Id());
}

void TListening::Stop()
{
    Listen(nullptr);
    FOwnSource = false;
    StopSources();
    FPhase = lpIdle;
    FResumeLines.clear();
}

void TListening::StopSources()
{
    Abandon(FOpening);
    Abandon(FReturn);
    if (FRunning)
        GiveBack(std::exchange(FRunning, nullptr));
}

void TListening::BeginOpen(std::uint32_t Now)
{
    Listen(nullptr);
    FChosePlayback = !FSettings.HearPlayback || FSettings.HearPlayback();
    // News that comes from here on may not be in what this open finds.
    FNews.Clear();
    // Only at the most detailed level: a machine without a device would say it every
    // two seconds all night.
    if (FRetrying)
        Trace(ltLevels, FSettings.TracePrefix + ": trying again");
    auto opening = std::make_shared<TOpening>();
    opening->Playback = FChosePlayback && !FPlaybackRefused;
    opening->Tick = std::this_thread::get_id();
    FOpening = opening;
    FLastAttempt = Now;
    FPhase = lpOpening;
    FThread->Post([this, opening] { OpenSources(*opening); });
}

void TListening::BeginReturn()
{
    FNews.DefaultChanged[0] = false;
    FNews.DevicesChanged = false;
    Trace(ltLevels, FSettings.TracePrefix + ": trying the playback capture again");
    auto opening = std::make_shared<TOpening>();
    opening->Playback = true;
    opening->FallBack = false;
    opening->Tick = std::this_thread::get_id();
    FReturn = opening;
    FThread->Post([this, opening] { OpenSources(*opening); });
}

void TListening::OpenSources(TOpening& Opening)
{
    TListenedSource* opened = nullptr;
    // Whatever happens here, the tick's thread hears that the open is over.
    TScopeGuard handOver([&] { HandOver(Opening, opened); });
    const std::string& prefix = FSettings.TracePrefix;
    // What a failed job left half open goes first; a return leaves alone the
    // recording device that runs meanwhile.
    if (Opening.FallBack)
        FRecording->Close();
    if (Opening.Playback) {
        FPlayback->Close();
        try {
            FPlayback->Open();
            Opening.Started.push_back({ltStep, prefix + ": playback capture started"});
            Opening.Lines = Opening.Started;
            opened = FPlayback.get();
            return;
        } catch (const Exception& E) {
            // Not offered (an older system, or no output device): the recording device
            // is the next best thing.
            Opening.Refused = FPlayback->NeverOffered();
            Opening.Lines.push_back({ltStep,
                prefix + ": playback capture cannot start, the recording device instead: "
                    + ToUtf8(E.Message())});
        }
    }
    if (!Opening.FallBack)
        return;
    try {
        FRecording->Open();
        Opening.Started.push_back({ltStep, prefix + ": recording started"});
        Opening.Lines.push_back(Opening.Started.back());
        opened = FRecording.get();
    } catch (const Exception& E) {
        // No device, a busy one, a refused format: the figures dance on random levels.
        Opening.Lines.push_back({ltFault, prefix + ": the recorder cannot start: " + ToUtf8(E.Message())});
    }
}

void TListening::HandOver(TOpening& Opening, TListenedSource* Opened)
{
    bool close = false;
    {
        std::lock_guard<std::mutex> lock(Opening.Lock);
        close = Opened && Opening.Abandoned;
        if (Opened && !close) {
            Opened->Capture().HandTo(Opening.Tick);
            Opening.Source = Opened;
        }
        Opening.Done = true;
    }
    // Nobody waits for it any more: it stays here, closed.
    if (close)
        Opened->Close();
}

bool TListening::Finished(const TOpening& Opening)
{
    std::lock_guard<std::mutex> lock(Opening.Lock);
    return Opening.Done;
}

void TListening::Abandon(std::shared_ptr<TOpening>& Opening)
{
    if (!Opening)
        return;
    const std::shared_ptr<TOpening> opening = std::move(Opening);
    TListenedSource* handed = nullptr;
    {
        std::lock_guard<std::mutex> lock(opening->Lock);
        if (opening->Done)
            handed = opening->Source;
        else
            opening->Abandoned = true;
    }
    if (handed)
        GiveBack(handed);
}

void TListening::GiveBack(TListenedSource* Source)
{
    if (FSource == &Source->Capture())
        Listen(nullptr);
    Source->Capture().HandTo(FThread->Id());
    FThread->Post([Source] { Source->Close(); });
}

void TListening::Run(TListenedSource* Source, std::uint32_t Now, TPhase Phase)
{
    FRunning = Source;
    Listen(&Source->Capture());
    FLastData = Now;
    FBlocksSeen = Source->Capture().BlocksDelivered();
    FPhase = Phase;
}

void TListening::FinishOpen(std::uint32_t Now)
{
    const std::shared_ptr<TOpening> opening = std::move(FOpening);
    FPlaybackRefused = FPlaybackRefused || opening->Refused;
    // A retry says nothing until a source records again: no device at all is traced
    // once, not every two seconds.
    if (!FRetrying)
        Emit(opening->Lines);
    if (!opening->Source) {
        FPhase = lpLost;
        FRetrying = true;
        return;
    }
    Run(opening->Source, Now, FRetrying ? lpTrial : lpRunning);
    FResumeLines = opening->Started;
}

void TListening::FinishReturn(std::uint32_t Now)
{
    const std::shared_ptr<TOpening> opening = std::move(FReturn);
    FPlaybackRefused = FPlaybackRefused || opening->Refused;
    // Not there yet: the recording device goes on, and the next news tries again.
    if (!opening->Source)
        return;
    GiveBack(std::exchange(FRunning, nullptr));
    FRetrying = false;
    Run(opening->Source, Now, lpTrial);
    FResumeLines = opening->Started;
}

void TListening::Lose(std::uint32_t Now, const std::string& Reason)
{
    // A return that never recorded took the place of a source that ran.
    const bool wasRunning = FPhase == lpRunning || (FPhase == lpTrial && !FRetrying);
    if (wasRunning)
        Trace(ltFault, FSettings.TracePrefix + ": lost: " + Reason);
    Abandon(FReturn);
    if (FRunning)
        GiveBack(std::exchange(FRunning, nullptr));
    FResumeLines.clear();
    FPhase = lpLost;
    FRetrying = true;
    // A stream that ended while running is tried again at once (a new default device
    // is there already); a retry that never recorded waits for its next turn.
    if (wasRunning)
        FLastAttempt = Now - kRetryMs;
}

bool TListening::TookSound(std::uint32_t Now)
{
    const std::uint32_t delivered = FSource->BlocksDelivered();
    if (delivered == FBlocksSeen)
        return false;
    FBlocksSeen = delivered;
    if (FSource->HeldBlock().Frames <= 0)
        return false;
    FLastData = Now;
    return true;
}

std::string TListening::Loss(std::uint32_t Now, bool DefaultChanged) const
{
    if (std::string ended = FRunning->Ended(); !ended.empty())
        return ended;
    if (DefaultChanged)
        return "the default device changed";
    // What the computer plays delivers silence while nothing plays; anything else
    // that delivers nothing for a while has stopped without saying so.
    if (!FRunning->HearsOutput() && Now - FLastData > kStallMs)
        return "nothing recorded for " + std::to_string(Now - FLastData) + " ms";
    return {};
}

bool TListening::OnFallBack() const
{
    return FRunning == FRecording.get() && FChosePlayback && !FPlaybackRefused;
}

void TListening::Watch(std::uint32_t Now)
{
    const bool sound = TookSound(Now);
    const bool output = FRunning->HearsOutput();
    const bool defaultChanged = FNews.DefaultChanged[output ? 0 : 1].exchange(false);
    bool tryChosen = false;
    if (OnFallBack()) {
        // News that comes while the playback capture opens is read once that is over.
        if (!FReturn)
            tryChosen = FNews.DevicesChanged.exchange(false) | FNews.DefaultChanged[0].exchange(false);
    } else {
        // News of the other flow, or of devices coming and going, means nothing to a
        // source that runs.
        FNews.DefaultChanged[output ? 1 : 0] = false;
        FNews.DevicesChanged = false;
    }
    if (const std::string loss = Loss(Now, defaultChanged); !loss.empty()) {
        Lose(Now, loss);
    } else if (FPhase == lpTrial && sound) {
        Trace(ltStep, FSettings.TracePrefix + ": resumed");
        Emit(FResumeLines);
        FPhase = lpRunning;
        FRetrying = false;
    } else if (tryChosen) {
        BeginReturn();
    }
}

bool TListening::Busy() const
{
    return FThread && (!FThread->Idle() || FPhase == lpWarming || FPhase == lpOpening || FReturn);
}

void TListening::Drain()
{
    if (!FThread || FPhase == lpIdle)
        return;
    const std::uint32_t now = FSystem->Now();
    if (const std::string fault = FThread->TakeFault(); !fault.empty()) {
        Trace(ltFault, FSettings.TracePrefix + ": the sound thread failed: " + fault);
        if (FPhase == lpRunning || FPhase == lpTrial)
            Lose(now, "the sound thread failed");
    }
    if (FPhase == lpWarming && FThread->Warm())
        BeginOpen(now);
    if (FPhase == lpOpening && Finished(*FOpening))
        FinishOpen(now);
    if (FReturn && Finished(*FReturn))
        FinishReturn(now);
    if (FRunning)
        FRunning->Poll();
    if (FPhase == lpRunning || FPhase == lpTrial)
        Watch(now);
    if (FPhase == lpLost && (FNews.DevicesChanged.exchange(false) || now - FLastAttempt >= kRetryMs))
        BeginOpen(now);
}

void TListening::Listen(TCaptureSource* Source)
{
    if (Source == FSource)
        return;
    if (FSource)
        FSource->RemoveListener(TSourceListener(this, &TListening::SourceEvent));
    FSource = Source;
    if (FSource)
        FSource->AddListener(TSourceListener(this, &TListening::SourceEvent));
    if (OnSourceChange)
        OnSourceChange(this);
}

void TListening::SourceEvent(TObject* Sender, TSourceNotify Kind)
{
    (void)Sender;
    if (Kind == snData && FSource)
        FFeed.Take(*FSource, *FFFTLeft, *FFFTRight);
}

void TListening::Hear(TCaptureSource* Source)
{
    Stop();
    Listen(Source);
    FOwnSource = Source != nullptr;
}

bool TListening::Fill(std::uint32_t Now, TChannelBands& Levels)
{
    // A source opened again counts once it records: until then the transforms hold
    // only what the lost one left.
    const bool hearing = Enabled() && FSource && (FPhase == lpRunning || FOwnSource)
        && TransformBandLevels(*FFFTLeft, *FFFTRight, *FNormLeft, *FNormRight, Levels, Now);
    if (hearing != FHearing) {
        FHearing = hearing;
        Trace(ltStep, FSettings.TracePrefix + (hearing ? ": music heard" : ": nothing heard, random levels"));
    }
    if (!hearing)
        body::RefillRandomBands(Levels, FLastRefill, Now);
    else if (Now - FLastLevelTrace >= kLevelTraceMs) {
        FLastLevelTrace = Now;
        Trace(ltLevels, LevelsText(Levels));
    }
    return hearing;
}
