// The listening chain's rules with stand-ins for the system: a clock the test moves,
// two sources the test opens, fails, stalls and feeds, and device news the test raises.
// The chain's own sound thread runs for real, so each source's owner thread is checked
// on every call, and opens really are under way while news arrives.
#include "audio/Listening.h"
#include "audio/MemorySource.h"

#include <windows.h>

#include <doctest.h>

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

std::atomic<int> gWrongThreadCalls{0};

void CountWrongThread(const TCaptureSource&, const char*)
{
    ++gWrongThreadCalls;
}

// Waits for a condition another thread makes true, at most five seconds.
template <class F> bool Eventually(F Condition)
{
    const DWORD start = GetTickCount();
    while (!Condition()) {
        if (GetTickCount() - start > 5000)
            return false;
        Sleep(1);
    }
    return true;
}

class TFakeCapture : public TCaptureSource {
public:
    TFakeCapture() : TCaptureSource(nullptr), FMemory({2, 11025, 8}, 128) { }
    void Touch(const char* EntryPoint) const { CheckOwner(EntryPoint); }
    // A block with a tone in it, told to the listeners.
    void Deliver()
    {
        std::vector<std::uint8_t> bytes(256);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = i % 8 < 4 ? 200 : 56;
        FMemory.Hold(std::move(bytes));
        CountBlock();
        NotifyListeners(snData);
    }
    int SampleRate() const override { return FMemory.SampleRate(); }
    int BlockFrames() const override { return FMemory.BlockFrames(); }
    TSampleBlock HeldBlock() const override { return FMemory.HeldBlock(); }

private:
    TMemorySource FMemory;
};

// A device the test controls. Open and Close run on the chain's sound thread, the rest
// on the test's; the capture checks each call's thread.
class TFakeSource : public TListenedSource {
public:
    explicit TFakeSource(bool Output) : FOutput(Output) { }
    ~TFakeSource() override { Device.Touch("destroyed"); }

    TCaptureSource& Capture() override { return Device; }
    void Open() override
    {
        Device.Touch("Open");
        InOpen = true;
        while (Held)
            Sleep(1);
        InOpen = false;
        ++Opens;
        if (Throws)
            throw std::runtime_error("boom");
        if (!Offered)
            throw EInOutError(L"no device");
        IsOpen = true;
        FEnded.clear();
    }
    void Close() override
    {
        Device.Touch("Close");
        IsOpen = false;
    }
    void Poll() override
    {
        Device.Touch("Poll");
        for (; Pending > 0; --Pending)
            Device.Deliver();
    }
    std::string Ended() const override
    {
        Device.Touch("Ended");
        return FEnded;
    }
    bool HearsOutput() const override { return FOutput; }
    bool NeverOffered() const override { return Refuses; }
    // The device goes away under a running stream (read on the test's thread).
    void Fail(const std::string& Why) { FEnded = Why; }

    TFakeCapture Device;
    std::atomic<bool> Offered{true};
    std::atomic<bool> Refuses{false};
    std::atomic<bool> Throws{false};
    // Open waits while Held (an open that takes long).
    std::atomic<bool> Held{false};
    std::atomic<bool> InOpen{false};
    std::atomic<bool> IsOpen{false};
    std::atomic<int> Opens{0};
    // Blocks the next Poll delivers.
    int Pending = 0;

private:
    const bool FOutput;
    std::string FEnded;
};

class TFakeSystem : public TListeningSystem {
public:
    std::uint32_t Now() override { return Clock; }
    std::unique_ptr<TListenedSource> MakeSource(bool Playback) override
    {
        auto source = std::make_unique<TFakeSource>(Playback);
        (Playback ? Playback_ : Recording) = source.get();
        return source;
    }
    void Begin(TDeviceNews& DeviceNews) override { News = &DeviceNews; }
    void End() override { News = nullptr; }

    std::atomic<std::uint32_t> Clock{100000};
    std::atomic<TDeviceNews*> News{nullptr};
    TFakeSource* Playback_ = nullptr;
    TFakeSource* Recording = nullptr;
};

enum TEvent {
    evStart,
    evStop,
    // The running source delivers a block with sound in it.
    evSound,
    // 3 s without a block.
    evStall,
    // The retry interval passes.
    evRetryTime,
    evPlaybackGone, // it ends under its stream and cannot open
    evPlaybackBack,
    evPlaybackFails, // it cannot open (no output device)
    evRecordingGone,
    evRecordingBack,
    evRecordingThrows, // its next open throws something that is not an Exception
    // News of the system, as its notifications raise them.
    evDeviceArrives,
    evDefaultOutput,
    evDefaultRecording,
    // The retry's open of the playback capture is under way when the default output
    // device changes.
    evDefaultDuringOpen,
};

struct TStep {
    TEvent Event;
    TListening::TPhase Phase;
    // 'P' the playback capture, 'R' the recording device, '-' none.
    char Source;
    std::vector<std::string> Lines;
};

struct TScenario {
    const char* Name;
    bool ChoosePlayback;
    bool PlaybackOffered;
    bool PlaybackRefused;
    std::vector<TStep> Steps;
};

class TRig {
public:
    TRig(const TScenario& Scenario) : FSystem(std::make_shared<TFakeSystem>())
    {
        TListeningSettings settings;
        settings.HearPlayback = [choose = Scenario.ChoosePlayback] { return choose; };
        settings.System = FSystem;
        settings.Trace = [this](TListeningTrace Kind, const std::string& Text) {
            if (Kind != ltLevels)
                Lines.push_back(Text);
        };
        Chain = std::make_unique<TListening>(nullptr, settings);
        P().Offered = Scenario.PlaybackOffered;
        P().Refuses = Scenario.PlaybackRefused;
    }
    TFakeSource& P() { return *FSystem->Playback_; }
    TFakeSource& R() { return *FSystem->Recording; }
    TDeviceNews& News()
    {
        REQUIRE(Eventually([&] { return FSystem->News.load() != nullptr; }));
        return *FSystem->News.load();
    }
    // Ticks until the sound thread has nothing more for the chain.
    void Settle()
    {
        const bool settled = Eventually([&] {
            Chain->Drain();
            return !Chain->Busy();
        });
        REQUIRE(settled);
    }
    void Advance(std::uint32_t Ms) { FSystem->Clock += Ms; }
    char Running()
    {
        const TCaptureSource* s = Chain->Source();
        return s == &P().Device ? 'P' : s == &R().Device ? 'R' : s ? '?' : '-';
    }
    TFakeSource& RunningSource() { return Running() == 'P' ? P() : R(); }

    void Apply(TEvent Event)
    {
        switch (Event) {
            case evStart:
                Chain->Start();
                break;
            case evStop:
                Chain->Stop();
                break;
            case evSound:
                RunningSource().Pending = 1;
                break;
            case evStall:
                Advance(3000);
                break;
            case evRetryTime:
                Advance(TListening::kRetryMs);
                break;
            case evPlaybackGone:
                P().Offered = false;
                P().Fail("the output device went away");
                break;
            case evPlaybackBack:
                P().Offered = true;
                break;
            case evPlaybackFails:
                P().Offered = false;
                break;
            case evRecordingGone:
                R().Offered = false;
                R().Fail("the recording device closed");
                break;
            case evRecordingBack:
                R().Offered = true;
                break;
            case evRecordingThrows:
                R().Throws = true;
                break;
            case evDeviceArrives:
                News().DevicesChanged = true;
                break;
            case evDefaultOutput:
                News().DefaultChanged[0] = true;
                News().DevicesChanged = true;
                break;
            case evDefaultRecording:
                News().DefaultChanged[1] = true;
                News().DevicesChanged = true;
                break;
            case evDefaultDuringOpen: {
                P().Offered = true;
                P().Held = true;
                Advance(TListening::kRetryMs);
                Chain->Drain();
                REQUIRE(Eventually([&] { return P().InOpen.load(); }));
                News().DefaultChanged[0] = true;
                // Ticks go on while the open takes long.
                for (int i = 0; i < 3; ++i)
                    Chain->Drain();
                P().Held = false;
                break;
            }
        }
        Settle();
    }

    std::unique_ptr<TListening> Chain;
    std::vector<std::string> Lines;

private:
    std::shared_ptr<TFakeSystem> FSystem;
};

using L = TListening;

const TScenario kScenarios[] = {
    {"the chosen source runs, loses its device, and comes back", true, true, false,
        {
            {evStart, L::lpRunning, 'P', {"Listening: playback capture started"}},
            {evSound, L::lpRunning, 'P', {}},
            // What the computer plays is silence while nothing plays: no stall.
            {evStall, L::lpRunning, 'P', {}},
            {evPlaybackGone, L::lpTrial, 'R', {"Listening: lost: the output device went away"}},
            {evSound, L::lpRunning, 'R', {"Listening: resumed", "Listening: recording started"}},
        }},
    {"the recording device stalls, fails, and records again", false, true, false,
        {
            {evStart, L::lpRunning, 'R', {"Listening: recording started"}},
            {evStall, L::lpTrial, 'R', {"Listening: lost: nothing recorded for 3000 ms"}},
            // Retries say nothing until one records.
            {evRecordingGone, L::lpLost, '-', {}},
            {evRetryTime, L::lpLost, '-', {}},
            {evRecordingBack, L::lpLost, '-', {}},
            {evRetryTime, L::lpTrial, 'R', {}},
            {evSound, L::lpRunning, 'R', {"Listening: resumed", "Listening: recording started"}},
            {evDefaultRecording, L::lpTrial, 'R', {"Listening: lost: the default device changed"}},
        }},
    {"no device at all is said once; a device arriving is tried at once", false, true, false,
        {
            {evRecordingGone, L::lpIdle, '-', {}},
            {evStart, L::lpLost, '-', {"Listening: the recorder cannot start: no device"}},
            {evRetryTime, L::lpLost, '-', {}},
            {evRecordingBack, L::lpLost, '-', {}},
            {evDeviceArrives, L::lpTrial, 'R', {}},
            {evSound, L::lpRunning, 'R', {"Listening: resumed", "Listening: recording started"}},
        }},
    {"on the fall-back, an arrival or a new default output brings the chosen source back", true, false, false,
        {
            {evStart, L::lpRunning, 'R',
                {"Listening: playback capture cannot start, the recording device instead: no device",
                    "Listening: recording started"}},
            {evSound, L::lpRunning, 'R', {}},
            // Tried beside the running fall-back, which goes on when it still fails.
            {evDeviceArrives, L::lpRunning, 'R', {}},
            {evPlaybackBack, L::lpRunning, 'R', {}},
            {evDefaultOutput, L::lpTrial, 'P', {}},
            {evSound, L::lpRunning, 'P', {"Listening: resumed", "Listening: playback capture started"}},
        }},
    {"after a loss the fall-back runs, then the chosen source returns", true, true, false,
        {
            {evStart, L::lpRunning, 'P', {"Listening: playback capture started"}},
            {evPlaybackGone, L::lpTrial, 'R', {"Listening: lost: the output device went away"}},
            {evSound, L::lpRunning, 'R', {"Listening: resumed", "Listening: recording started"}},
            {evPlaybackBack, L::lpRunning, 'R', {}},
            {evDeviceArrives, L::lpTrial, 'P', {}},
            {evSound, L::lpRunning, 'P', {"Listening: resumed", "Listening: playback capture started"}},
        }},
    {"a system that never captures what it plays is not asked again", true, false, true,
        {
            {evStart, L::lpRunning, 'R',
                {"Listening: playback capture cannot start, the recording device instead: no device",
                    "Listening: recording started"}},
            {evPlaybackBack, L::lpRunning, 'R', {}},
            {evDefaultOutput, L::lpRunning, 'R', {}},
            {evRecordingGone, L::lpLost, '-', {"Listening: lost: the recording device closed"}},
        }},
    {"a default change during an open is not lost", true, true, false,
        {
            {evStart, L::lpRunning, 'P', {"Listening: playback capture started"}},
            {evPlaybackGone, L::lpTrial, 'R', {"Listening: lost: the output device went away"}},
            {evSound, L::lpRunning, 'R', {"Listening: resumed", "Listening: recording started"}},
            {evRecordingGone, L::lpLost, '-', {"Listening: lost: the recording device closed"}},
            // The open began before the change: what it opened may be the old default.
            {evDefaultDuringOpen, L::lpLost, '-', {}},
            {evRetryTime, L::lpTrial, 'P', {}},
            {evSound, L::lpRunning, 'P', {"Listening: resumed", "Listening: playback capture started"}},
        }},
    {"what a job of the sound thread throws is traced and the chain goes lost", false, true, false,
        {
            {evRecordingThrows, L::lpIdle, '-', {}},
            {evStart, L::lpLost, '-', {"Listening: the sound thread failed: boom"}},
            {evRetryTime, L::lpLost, '-', {"Listening: the sound thread failed: boom"}},
        }},
    {"a stop lets the source go; a new start opens it again", true, true, false,
        {
            {evStart, L::lpRunning, 'P', {"Listening: playback capture started"}},
            {evStop, L::lpIdle, '-', {}},
            {evStart, L::lpRunning, 'P', {"Listening: playback capture started"}},
        }},
};

} // namespace

TEST_CASE("the listening chain: events against phase, source and trace lines")
{
    const auto previous = TCaptureSource::SetWrongThreadHandler(CountWrongThread);
    for (const TScenario& scenario : kScenarios) {
        const std::string name = scenario.Name;
        CAPTURE(name);
        gWrongThreadCalls = 0;
        {
            TRig rig(scenario);
            int row = 0;
            for (const TStep& step : scenario.Steps) {
                CAPTURE(row);
                rig.Lines.clear();
                rig.Apply(step.Event);
                CHECK(rig.Chain->Phase() == step.Phase);
                CHECK(rig.Running() == step.Source);
                CHECK(rig.Lines == step.Lines);
                // The source that does not run is closed, on the sound thread.
                for (TFakeSource* s : {&rig.P(), &rig.R()})
                    if (&s->Device != rig.Chain->Source())
                        CHECK(Eventually([&] { return !s->IsOpen; }));
                ++row;
            }
        }
        // Every call came from the thread that owned the source at the time, the
        // destruction included.
        CHECK(gWrongThreadCalls == 0);
    }
    TCaptureSource::SetWrongThreadHandler(previous);
}

TEST_CASE("a stop while an open is under way: the opened source is closed where it was opened")
{
    const auto previous = TCaptureSource::SetWrongThreadHandler(CountWrongThread);
    gWrongThreadCalls = 0;
    {
        TRig rig(kScenarios[0]);
        rig.P().Held = true;
        rig.Chain->Start();
        REQUIRE(Eventually([&] {
            rig.Chain->Drain();
            return rig.P().InOpen.load();
        }));
        rig.Chain->Stop();
        rig.P().Held = false;
        rig.Settle();
        CHECK(rig.Chain->Phase() == L::lpIdle);
        CHECK(rig.Chain->Source() == nullptr);
        CHECK(rig.P().Opens == 1);
        CHECK(Eventually([&] { return !rig.P().IsOpen; }));
    }
    CHECK(gWrongThreadCalls == 0);
    TCaptureSource::SetWrongThreadHandler(previous);
}

TEST_CASE("a capture source reports entry points called on a thread that does not own it")
{
    const auto previous = TCaptureSource::SetWrongThreadHandler(CountWrongThread);
    gWrongThreadCalls = 0;
    TLoopbackCapture capture(nullptr);
    TRecorder recorder(nullptr);
    capture.Close();
    recorder.Close();
    CHECK(gWrongThreadCalls == 0);
    std::thread([&] {
        capture.Close();
        recorder.Close();
        recorder.Poll();
    }).join();
    CHECK(gWrongThreadCalls == 3);
    // Handed over, the other thread may call and this one no longer may; handed back,
    // the other way round.
    gWrongThreadCalls = 0;
    const std::thread::id self = std::this_thread::get_id();
    std::atomic<bool> handed{false};
    std::atomic<bool> polled{false};
    int wrongThere = -1;
    std::thread other([&] {
        while (!handed)
            Sleep(1);
        capture.Poll();
        wrongThere = gWrongThreadCalls;
        polled = true;
        while (polled)
            Sleep(1);
        capture.HandTo(self);
    });
    capture.HandTo(other.get_id());
    handed = true;
    REQUIRE(Eventually([&] { return polled.load(); }));
    CHECK(wrongThere == 0);
    capture.Poll();
    CHECK(gWrongThreadCalls == 1);
    polled = false;
    other.join();
    capture.Close();
    CHECK(gWrongThreadCalls == 1);
    TCaptureSource::SetWrongThreadHandler(previous);
}
