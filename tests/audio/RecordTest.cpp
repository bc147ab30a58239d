// Recording from the PulseAudio null sink's monitor while record_tone.sh plays a sine
// of KV_TONE_HZ into the sink: the recorder must deliver every buffer, in order, with
// the tone in it.
#include "audio/FFT.h"
#include "audio/Recorder.h"
#include "framework/Application.h"
#include "tests/audio/LiveAudio.h"
#include "tests/audio/TestSource.h"

#include <doctest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// What a recorder delivered: every buffer's left-channel samples, and whether each
// notification brought a new buffer.
struct TTake {
    std::vector<std::vector<int>> Left;
    int Buffers = 0;
    int Repeats = 0; // notifications that found no completed buffer
    std::vector<int> FrameCounts;
    const std::uint8_t* Last = nullptr;

    void Hook(TRecorder& r)
    {
        r.OnSample = [this, &r](TObject*) {
            ++Buffers;
            if (r.Data() == Last) {
                ++Repeats;
                return;
            }
            Last = r.Data();
            FrameCounts.push_back(r.Frames());
            const TSampleBlock b = r.HeldBlock();
            Left.emplace_back();
            for (int i = 0; i < b.Frames; ++i)
                Left.back().push_back(ChannelSample(b, 1, i));
        };
    }
    void Clear() { *this = TTake{}; }
};

// Waits (up to 10 s: the sink may start late) until the tone is heard.
bool WaitForTone(TRecorder& r)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 10000) {
        Application->ProcessMessages();
        const TSampleBlock b = r.HeldBlock();
        int lo = 0, hi = 0;
        for (int i = 0; i < b.Frames; ++i) {
            lo = std::min(lo, ChannelSample(b, 1, i));
            hi = std::max(hi, ChannelSample(b, 1, i));
        }
        if (hi - lo > 2000)
            return true;
        Sleep(5);
    }
    return false;
}

bool Loud(const std::vector<int>& s)
{
    const auto [lo, hi] = std::minmax_element(s.begin(), s.end());
    return lo != s.end() && *hi - *lo > 4000;
}

// Loud all through: no stretch of near-silence longer than a tone's crossing makes.
bool Clean(const std::vector<int>& s)
{
    int quiet = 0;
    for (int v : s) {
        quiet = std::abs(v) < 500 ? quiet + 1 : 0;
        if (quiet >= 12)
            return false;
    }
    return Loud(s);
}

// Rising zero crossings per second within the buffers that carry sound throughout: a
// busy machine, or a restart, may leave gaps in what is recorded, and a gap is not a
// change of pitch.
double CrossingHz(const std::vector<std::vector<int>>& Buffers, int Rate)
{
    long crossings = 0, intervals = 0;
    for (const auto& s : Buffers) {
        if (!Clean(s))
            continue;
        for (size_t i = 1; i < s.size(); ++i)
            if (s[i - 1] < 0 && s[i] >= 0)
                ++crossings;
        intervals += static_cast<long>(s.size()) - 1;
    }
    return intervals ? crossings * static_cast<double>(Rate) / static_cast<double>(intervals) : 0;
}

int LoudCount(const std::vector<std::vector<int>>& Buffers)
{
    return static_cast<int>(std::count_if(Buffers.begin(), Buffers.end(), Loud));
}

TRecorder* NewStereoRecorder()
{
    auto* r = new TRecorder(nullptr);
    r->Quality()->SetChannels(2);
    r->SetAutoStart(false);
    return r;
}

} // namespace

TEST_CASE("a tone played into the sink is recorded at its pitch, every buffer in order")
{
    std::unique_ptr<TRecorder> r(NewStereoRecorder());
    TFFT fft(nullptr);
    fft.SetChannels(chLeft);
    fft.SetSource(r.get());
    TTake take;
    take.Hook(*r);
    r->Start();
    REQUIRE(r->IsOpen());
    REQUIRE(WaitForTone(*r));

    take.Clear();
    const unsigned pos0 = r->SamplePos();
    Pump(1500);
    const unsigned pos1 = r->SamplePos();
    CHECK(pos1 > pos0 + 11025);
    // 256 frames at 11025 Hz: a buffer every 23 ms, none of them lost or repeated.
    CHECK(take.Buffers >= 1500 / 23 * 8 / 10);
    CHECK(take.Repeats == 0);
    for (int frames : take.FrameCounts)
        REQUIRE(frames == 256);
    CHECK(LoudCount(take.Left) > static_cast<int>(take.Left.size()) / 2);

    const double hz = ToneHz();
    CHECK(CrossingHz(take.Left, 11025) == doctest::Approx(hz).epsilon(0.02));
    // The transform's strongest bin (bin k is k * fs / N hertz of actual frequency).
    int peak = 1;
    for (int k = 1; k < fft.BarCount(); ++k)
        if (fft.Magnitude(k) > fft.Magnitude(peak))
            peak = k;
    CHECK(std::abs(peak - hz * fft.Size() / 11025) <= 1.0);
}

TEST_CASE("stop and start keep the ring in step with the driver's queue")
{
    std::unique_ptr<TRecorder> r(NewStereoRecorder());
    TTake take;
    take.Hook(*r);
    r->Start();
    REQUIRE(WaitForTone(*r));
    for (int round = 0; round < 3; ++round) {
        CAPTURE(round);
        r->Stop();
        Pump(100);
        take.Clear();
        r->Start();
        Pump(700);
        CHECK(take.Buffers >= 700 / 23 * 8 / 10);
        CHECK(take.Repeats == 0);
        CHECK(LoudCount(take.Left) > static_cast<int>(take.Left.size()) / 2);
        CHECK(CrossingHz(take.Left, 11025) == doctest::Approx(ToneHz()).epsilon(0.03));
    }
}

TEST_CASE("a new buffer size closes the device; the next start records buffers of that size")
{
    std::unique_ptr<TRecorder> r(NewStereoRecorder());
    TTake take;
    take.Hook(*r);
    r->Start();
    Pump(300);
    REQUIRE(r->Frames() == 256);
    r->SetBufSize(512);
    CHECK_FALSE(r->IsOpen());
    CHECK(r->Data() == nullptr);
    CHECK(r->Frames() == 0);
    CHECK(r->BytesRecorded() == 0);
    take.Clear();
    r->Start();
    Pump(500);
    REQUIRE(!take.FrameCounts.empty());
    for (int frames : take.FrameCounts)
        REQUIRE(frames == 512);
}

TEST_CASE("after Close no buffer reaches a listener; the listeners hear the close")
{
    std::vector<int> log;
    std::unique_ptr<TRecorder> r(NewStereoRecorder());
    TListenerProbe probe(nullptr, 1, &log);
    r->AddListener(probe.Listener());
    r->Start();
    Pump(300);
    CHECK(std::count(log.begin(), log.end(), 12) == 1); // opened
    CHECK(std::count(log.begin(), log.end(), 10) >= 5);
    r->Close();
    const auto data = std::count(log.begin(), log.end(), 10);
    Pump(300);
    CHECK(std::count(log.begin(), log.end(), 10) == data);
    CHECK(std::count(log.begin(), log.end(), 11) == 1);
}

TEST_CASE("auto-start records once the message loop runs")
{
    std::unique_ptr<TRecorder> r(new TRecorder(nullptr));
    CHECK_FALSE(r->IsOpen());
    // Until its first buffer is in.
    PumpUntil(5000, [&] { return r->Frames() != 0; });
    CHECK(r->IsOpen());
    CHECK(r->Frames() == 256);
    CHECK(r->SampleRate() == 11025);
}

TEST_CASE("a polled recorder hands over every buffer completed since the last poll, in order")
{
    std::vector<int> log;
    std::unique_ptr<TRecorder> r(NewStereoRecorder());
    r->SetPolled(true);
    TListenerProbe probe(nullptr, 1, &log);
    r->AddListener(probe.Listener());
    TTake take;
    take.Hook(*r);
    std::vector<double> completed;
    auto hook = r->OnSample;
    r->OnSample = [&](TObject* Sender) {
        completed.push_back(r->HeldCompletedAt());
        hook(Sender);
    };
    // Polls less often than buffers complete (every 40 ms), as the saver's ticks may.
    auto poll = [&](DWORD Ms) {
        const DWORD start = GetTickCount();
        while (GetTickCount() - start < Ms) {
            Application->ProcessMessages();
            r->Poll();
            Sleep(40);
        }
    };
    r->Start();
    REQUIRE(r->IsOpen());
    // The message loop alone hands nothing over.
    Pump(300);
    CHECK(take.Buffers == 0);
    CHECK(log.empty());
    poll(1000);
    CHECK(std::count(log.begin(), log.end(), 12) == 1); // opened, told at the first poll

    take.Clear();
    completed.clear();
    poll(1500);
    // 256 frames at 11025 Hz: a buffer every 23 ms, none lost or repeated though a poll
    // comes only every 40 ms or later.
    CHECK(take.Buffers >= 1500 / 23 * 8 / 10);
    CHECK(take.Repeats == 0);
    for (int frames : take.FrameCounts)
        REQUIRE(frames == 256);
    CHECK(LoudCount(take.Left) > static_cast<int>(take.Left.size()) / 2);
    CHECK(CrossingHz(take.Left, 11025) == doctest::Approx(ToneHz()).epsilon(0.03));
    // The driver's completion times: known, in order, about a buffer apart on average.
    REQUIRE(completed.size() > 2);
    for (std::size_t i = 1; i < completed.size(); ++i)
        REQUIRE(completed[i] >= completed[i - 1]);
    CHECK(completed.front() > 0);
    const double apart = (completed.back() - completed.front()) / static_cast<double>(completed.size() - 1);
    CHECK(apart == doctest::Approx(256.0 / 11025).epsilon(0.25));

    const auto data = std::count(log.begin(), log.end(), 10);
    r->Close();
    CHECK(std::count(log.begin(), log.end(), 11) == 1); // the close is told
    poll(200);
    CHECK(std::count(log.begin(), log.end(), 10) == data);
}
