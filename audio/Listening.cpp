#include "audio/Listening.h"

#include <windows.h>

#include <audioclient.h>
#include <mmdeviceapi.h>
#include <objbase.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "figures/Pose.h"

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

// Hears the system's device notifications (on threads of the system's own) and only
// raises flags for the chain to read on its next Drain.
class TDeviceWatch : public IMMNotificationClient {
public:
    // The default output or recording device changed: a stream of that flow no longer
    // hears what the user expects.
    std::atomic<bool> DefaultChanged[2] = {false, false};
    // A device came, went or changed state: worth trying again at once when lost.
    std::atomic<bool> DevicesChanged{false};

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID Iid, void** Object) override
    {
        if (!Object)
            return E_POINTER;
        if (IsEqualIID(Iid, IID_IUnknown) || IsEqualIID(Iid, __uuidof(IMMNotificationClient))) {
            *Object = static_cast<IMMNotificationClient*>(this);
            AddRef();
            return S_OK;
        }
        *Object = nullptr;
        return E_NOINTERFACE;
    }
    // Owned by the sound thread, which unregisters it before it goes.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD) override { return Changed(); }
    HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override { return Changed(); }
    HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return Changed(); }
    HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow Flow, ERole Role, LPCWSTR) override
    {
        // Each change comes once per role; the console role is the one we open.
        if (Role == eConsole && (Flow == eRender || Flow == eCapture)) {
            DefaultChanged[Flow == eRender ? 0 : 1] = true;
            DevicesChanged = true;
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override { return S_OK; }

private:
    HRESULT Changed()
    {
        DevicesChanged = true;
        return S_OK;
    }
};

} // namespace

// One thread that loads the drivers, then opens and closes the sources, one job after
// another. It stays in COM's multithreaded apartment for its whole life, so the audio
// engine's streams it opens stay valid whichever thread reads them.
class TListening::TSoundThread {
public:
    TSoundThread() : FThread([this] { Run(); }) { }
    ~TSoundThread()
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FStop = true;
        }
        FWake.notify_one();
        FThread.join();
    }
    TSoundThread(const TSoundThread&) = delete;
    TSoundThread& operator=(const TSoundThread&) = delete;

    void Post(std::function<void()> Job)
    {
        {
            std::lock_guard<std::mutex> lock(FMutex);
            FJobs.push_back(std::move(Job));
        }
        FWake.notify_one();
    }
    bool Warm() const { return FWarm; }
    TDeviceWatch Watch;

private:
    void Run()
    {
        const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        WarmAudioDrivers();
        IMMDeviceEnumerator* devices = nullptr;
        if (com
            && FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&devices))))
            devices = nullptr;
        // Without notifications (older systems, some drivers) the timed retries remain.
        const bool watching = devices && SUCCEEDED(devices->RegisterEndpointNotificationCallback(&Watch));
        FWarm = true;
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock<std::mutex> lock(FMutex);
                FWake.wait(lock, [this] { return FStop || !FJobs.empty(); });
                if (FJobs.empty())
                    break;
                job = std::move(FJobs.front());
                FJobs.pop_front();
            }
            job();
        }
        if (watching)
            devices->UnregisterEndpointNotificationCallback(&Watch);
        if (devices)
            devices->Release();
        if (com)
            CoUninitialize();
    }

    std::mutex FMutex;
    std::condition_variable FWake;
    std::deque<std::function<void()>> FJobs;
    bool FStop = false;
    std::atomic<bool> FWarm{false};
    std::thread FThread;
};

// What an open on the sound thread found: the source that runs (null: none) and the
// trace lines it made, traced by the caller's thread.
struct TListening::TOpening {
    std::atomic<bool> Done{false};
    TCaptureSource* Source = nullptr;
    TLines Lines;
    // The lines that say which source runs (traced again on a resume).
    TLines Started;
};

TListening::TListening(TComponent* AOwner, TListeningSettings Settings)
    : TComponent(AOwner), FSettings(std::move(Settings))
{
    // Both sources are drained once a tick rather than waking the thread on their own.
    FPlayback = new TLoopbackCapture(this);
    FPlayback->SetPolled(true);
    // 8-bit stereo at 11025 Hz in buffers of 128 frames (11.6 ms), so that a sound
    // waits less for its buffer to fill.
    FRecorder = new TRecorder(this);
    FRecorder->Quality()->SetChannels(2);
    FRecorder->SetAutoStart(false);
    FRecorder->SetPolled(true);
    FRecorder->SetBufSize(128);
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
    FThread->Post([this] { CloseSources(); });
    FThread.reset();
    // An open that finished after the last Drain (a dialog closed at once) is still
    // told, so the trace says what ran.
    if (FPhase == lpOpening && FOpening->Done && !FRetrying)
        Emit(FOpening->Lines);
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
    if (!FThread)
        FThread = std::make_unique<TSoundThread>();
}

void TListening::Stop()
{
    Listen(nullptr);
    FOwnSource = false;
    FPhase = lpIdle;
    FResumeLines.clear();
    if (FThread)
        FThread->Post([this] { CloseSources(); });
}

void TListening::BeginOpen(std::uint32_t Now)
{
    Listen(nullptr);
    const bool playback = !FSettings.HearPlayback || FSettings.HearPlayback();
    // Set here, while the sound thread holds no job on the capture.
    if (playback && FSettings.PreparePlayback)
        FSettings.PreparePlayback(*FPlayback);
    // Only at the most detailed level: a machine without a device would say it every
    // two seconds all night.
    if (FRetrying)
        Trace(ltLevels, FSettings.TracePrefix + ": trying again");
    auto opening = std::make_shared<TOpening>();
    FOpening = opening;
    FLastAttempt = Now;
    FPhase = lpOpening;
    FThread->Post([this, opening, playback] {
        CloseSources();
        OpenSources(*opening, playback);
        opening->Done = true;
    });
}

void TListening::CloseSources()
{
    FPlayback->Close();
    FRecorder->Close();
}

void TListening::OpenSources(TOpening& Result, bool Playback)
{
    const std::string& prefix = FSettings.TracePrefix;
    if (Playback && !FPlaybackRefused) {
        try {
            FPlayback->Start();
            Result.Started.push_back({ltStep, prefix + ": playback capture started"});
            Result.Lines = Result.Started;
            Result.Source = FPlayback;
            return;
        } catch (const Exception& E) {
            // Not offered (an older system, or no output device): the recording device
            // is the next best thing. A system that does not capture what it plays
            // never will: tries after a loss go straight to the recording device.
            if (const auto* io = dynamic_cast<const EInOutError*>(&E);
                io && io->ErrorCode == static_cast<int>(AUDCLNT_E_WRONG_ENDPOINT_TYPE))
                FPlaybackRefused = true;
            FPlayback->Close();
            Result.Lines.push_back({ltStep,
                prefix + ": playback capture cannot start, the recording device instead: "
                    + ToUtf8(E.Message())});
        }
    }
    try {
        FRecorder->Start();
        Result.Started.push_back({ltStep, prefix + ": recording started"});
        Result.Lines.push_back(Result.Started.back());
        Result.Source = FRecorder;
    } catch (const Exception& E) {
        // No device, a busy one, a refused format: the figures dance on random levels.
        FRecorder->Close();
        Result.Lines.push_back({ltFault, prefix + ": the recorder cannot start: " + ToUtf8(E.Message())});
    }
}

void TListening::FinishOpen(std::uint32_t Now)
{
    const std::shared_ptr<TOpening> opening = std::move(FOpening);
    // A retry says nothing until a source records again: no device at all is traced
    // once, not every two seconds.
    if (!FRetrying)
        Emit(opening->Lines);
    if (!opening->Source) {
        FPhase = lpLost;
        FRetrying = true;
        return;
    }
    Listen(opening->Source);
    FLastData = Now;
    FBlocksSeen = opening->Source->BlocksDelivered();
    FPhase = FRetrying ? lpTrial : lpRunning;
    FResumeLines = opening->Started;
}

void TListening::Lose(std::uint32_t Now, const std::string& Reason)
{
    const bool wasRunning = FPhase == lpRunning;
    if (wasRunning)
        Trace(ltFault, FSettings.TracePrefix + ": lost: " + Reason);
    Listen(nullptr);
    FResumeLines.clear();
    FThread->Post([this] { CloseSources(); });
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
    if (FSource == FPlayback && !FPlayback->IsRunning()) {
        const String failure = FPlayback->Failure();
        return failure.empty() ? std::string("the playback capture ended") : ToUtf8(failure);
    }
    if (FSource == FRecorder && !FRecorder->IsOpen())
        return "the recording device closed";
    if (DefaultChanged)
        return "the default device changed";
    // Loopback delivers silence while nothing plays; anything else that delivers
    // nothing for a while has stopped without saying so.
    if ((FSource != FPlayback || !FPlayback->Loopback()) && Now - FLastData > kStallMs)
        return "nothing recorded for " + std::to_string(Now - FLastData) + " ms";
    return {};
}

void TListening::Drain()
{
    if (!FThread || FPhase == lpIdle)
        return;
    const std::uint32_t now = GetTickCount();
    // What the computer plays is the output device's; everything else records.
    const bool output = FSource == FPlayback && FPlayback->Loopback();
    const bool defaultChanged = FThread->Watch.DefaultChanged[output ? 0 : 1].exchange(false);
    FThread->Watch.DefaultChanged[output ? 1 : 0] = false;
    const bool devicesChanged = FThread->Watch.DevicesChanged.exchange(false);
    if (FPhase == lpWarming && FThread->Warm())
        BeginOpen(now);
    if (FPhase == lpOpening && FOpening->Done)
        FinishOpen(now);
    if (FSource == FRecorder)
        FRecorder->Poll();
    else if (FSource == FPlayback)
        FPlayback->Poll();
    if (FPhase == lpRunning || FPhase == lpTrial) {
        const bool sound = TookSound(now);
        if (const std::string loss = Loss(now, defaultChanged); !loss.empty()) {
            Lose(now, loss);
        } else if (FPhase == lpTrial && sound) {
            Trace(ltStep, FSettings.TracePrefix + ": resumed");
            Emit(FResumeLines);
            FPhase = lpRunning;
        }
    }
    if (FPhase == lpLost && (devicesChanged || now - FLastAttempt >= kRetryMs))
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
