#include "audio/Listening.h"

#include <chrono>
#include <cstdio>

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

} // namespace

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
    if (FAudioWarm.valid())
        FAudioWarm.wait();
    Listen(nullptr);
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

void TListening::Start()
{
    if (Enabled())
        FAudioWarm = std::async(std::launch::async, WarmAudioDrivers);
    else
        Open();
}

void TListening::Stop()
{
    Listen(nullptr);
    FPlayback->Close();
    FRecorder->Close();
}

void TListening::Open()
{
    Listen(nullptr);
    if (!Enabled()) {
        Trace(ltStep, "Listening: off");
        return;
    }
    if (!FSettings.HearPlayback || FSettings.HearPlayback()) {
        Listen(FPlayback);
        try {
            if (FSettings.PreparePlayback)
                FSettings.PreparePlayback(*FPlayback);
            FPlayback->Start();
            Trace(ltStep, "Listening: playback capture started");
            return;
        } catch (const Exception& E) {
            // Not offered (an older system, or no output device): the recording device
            // is the next best thing.
            FPlayback->Close();
            Listen(nullptr);
            Trace(ltStep,
                "Listening: playback capture cannot start, the recording device instead: "
                    + ToUtf8(E.Message()));
        }
    }
    Listen(FRecorder);
    try {
        FRecorder->Start();
        Trace(ltStep, "Listening: recording started");
    } catch (const Exception& E) {
        // No device, a busy one, a refused format: the figures dance on random levels.
        FRecorder->Close();
        Listen(nullptr);
        Trace(ltFault, "Listening: the recorder cannot start: " + ToUtf8(E.Message()));
    }
}

void TListening::Listen(TCaptureSource* Source)
{
    if (FSource)
        FSource->RemoveListener(TSourceListener(this, &TListening::SourceEvent));
    FSource = Source;
    if (FSource)
        FSource->AddListener(TSourceListener(this, &TListening::SourceEvent));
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
}

void TListening::Drain()
{
    if (FAudioWarm.valid() && FAudioWarm.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
        FAudioWarm.get();
        Open();
    }
    if (FSource == FRecorder)
        FRecorder->Poll();
    else if (FSource == FPlayback)
        FPlayback->Poll();
}

bool TListening::Fill(std::uint32_t Now, TChannelBands& Levels)
{
    const bool hearing = Enabled() && FSource
        && TransformBandLevels(*FFFTLeft, *FFFTRight, *FNormLeft, *FNormRight, Levels, Now);
    if (hearing != FHearing) {
        FHearing = hearing;
        Trace(ltStep, hearing ? "Listening: music heard" : "Listening: nothing heard, random levels");
    }
    if (!hearing)
        body::RefillRandomBands(Levels, FLastRefill, Now);
    else if (Now - FLastLevelTrace >= kLevelTraceMs) {
        FLastLevelTrace = Now;
        Trace(ltLevels, LevelsText(Levels));
    }
    return hearing;
}
