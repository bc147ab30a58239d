// Delay from sound to motion: clicks are played into the default output (the null sink
// of tools/winenv, whose monitor is the recording source) over a quiet background tone
// that keeps the normalisers hearing, and the saver's chain runs on a 30 ms timer. A
// click is seen at the first tick whose band-4 level (where the click's 1950 Hz lies)
// rises above 0.1. Two delays per click, median and worst:
// - from capture: from the instant the click's first sample was recorded (the
//   completion of the buffer holding it, less the frames recorded after it) to the tick:
//   what the recorder's buffers, the tick and the analysis add;
// - from writing: from handing the output buffer holding the click to the output device
//   to the tick: an upper bound that adds the output queue (up to 60 ms here) and the
//   sound server's playback and capture latency.
// Wine's output position only counts buffers handed back, so it cannot say when a
// sample sounds; the true delay lies between the two figures. A click is missed when
// no tick sees it within 1.5 s.
//   tools/wine-run build/windows/bench/audio/bench_audio_latency.exe [clicks]

#include "audio/BandLevels.h"
#include "audio/Recorder.h"
#include "bench/BenchClock.h"
#include "framework/Application.h"
#include "framework/Timer.h"

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr int kRate = 44100;
constexpr int kBufferFrames = 441; // 10 ms
constexpr int kBuffers = 6;
constexpr double kTwoPi = 6.283185307179586;
constexpr int kClickBand = 4;
constexpr double kClickHz = 1950;
constexpr double kClickSeconds = 0.010;
constexpr double kSeenLevel = 0.1;

// Streams the background tone with clicks mixed in at chosen sample positions.
class TPlayer {
public:
    TPlayer()
    {
        WAVEFORMATEX w{};
        w.wFormatTag = WAVE_FORMAT_PCM;
        w.nChannels = 2;
        w.nSamplesPerSec = kRate;
        w.wBitsPerSample = 16;
        w.nBlockAlign = 4;
        w.nAvgBytesPerSec = kRate * 4;
        if (waveOutOpen(&FOut, WAVE_MAPPER, &w, 0, 0, CALLBACK_NULL) != MMSYSERR_NOERROR)
            FOut = nullptr;
        for (int i = 0; FOut && i < kBuffers; ++i) {
            FData[i].assign(kBufferFrames * 2, 0);
            FHeaders[i] = WAVEHDR{};
            FHeaders[i].lpData = reinterpret_cast<LPSTR>(FData[i].data());
            FHeaders[i].dwBufferLength = kBufferFrames * 4;
            waveOutPrepareHeader(FOut, &FHeaders[i], sizeof(WAVEHDR));
            Queue(i);
        }
    }
    ~TPlayer()
    {
        if (!FOut)
            return;
        waveOutReset(FOut);
        for (WAVEHDR& h : FHeaders)
            waveOutUnprepareHeader(FOut, &h, sizeof h);
        waveOutClose(FOut);
    }
    bool Ok() const { return FOut != nullptr; }
    long long Written() const { return FWritten; }
    void ClickAt(long long Sample) { FClick = Sample; }
    // When the buffer holding the click's first sample was handed to the device.
    double ClickWritten() const { return FClickWritten; }

    // Refills and queues every buffer the device has finished with.
    void Feed()
    {
        for (int i = 0; i < kBuffers; ++i)
            if (FHeaders[i].dwFlags & WHDR_DONE)
                Queue(i);
    }

private:
    void Queue(int i)
    {
        const int clickFrames = static_cast<int>(kClickSeconds * kRate);
        for (int f = 0; f < kBufferFrames; ++f) {
            const long long n = FWritten + f;
            double v = 2500 * std::sin(kTwoPi * 538 * static_cast<double>(n) / kRate);
            if (FClick >= 0 && n >= FClick && n < FClick + clickFrames)
                v += 24000 * std::sin(kTwoPi * kClickHz * static_cast<double>(n - FClick) / kRate);
            const auto s = static_cast<short>(std::clamp(v, -32767.0, 32767.0));
            FData[i][2 * f] = s;
            FData[i][2 * f + 1] = s;
        }
        FHeaders[i].dwFlags &= ~WHDR_DONE;
        waveOutWrite(FOut, &FHeaders[i], sizeof(WAVEHDR));
        if (FClick >= FWritten && FClick < FWritten + kBufferFrames)
            FClickWritten = Now();
        FWritten += kBufferFrames;
    }

    HWAVEOUT FOut = nullptr;
    WAVEHDR FHeaders[kBuffers] = {};
    std::vector<short> FData[kBuffers];
    long long FWritten = 0;
    long long FClick = -1;
    double FClickWritten = 0;
};

// The first frame of a held buffer whose left channel is louder than the background.
int ClickFrame(const TSampleBlock& b)
{
    for (int i = 0; i < b.Frames; ++i)
        if (std::abs(ChannelSample(b, 1, i)) > 3000)
            return i;
    return -1;
}

void Report(const char* What, std::vector<double> d)
{
    std::sort(d.begin(), d.end());
    std::printf("  from %s: median %.1f ms, worst %.1f ms, best %.1f ms per click\n", What,
        d[d.size() / 2] * 1e3, d.back() * 1e3, d.front() * 1e3);
}

} // namespace

int main(int argc, char** argv)
{
    const int clicks = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    Application->Initialize();
    TPlayer player;
    if (!player.Ok()) {
        std::fprintf(stderr, "no output device\n");
        return 1;
    }
    TRecorder recorder(nullptr);
    recorder.Quality()->SetChannels(2);
    recorder.SetAutoStart(false);
    TFFT fftLeft(nullptr), fftRight(nullptr);
    fftLeft.SetChannels(chLeft);
    fftRight.SetChannels(chRight);
    TNormalisedFFT normLeft(nullptr), normRight(nullptr);
    try {
        recorder.Start();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", ToUtf8(e.Message()).c_str());
        return 1;
    }

    TChannelBands levels{};
    bool hearing = false;
    long long clickAt = -1; // sample position of the pending click
    double captured = 0;    // when its first sample was recorded
    double scheduled = 0;
    double previous = 0;
    std::vector<double> fromCapture, fromWriting;
    int missed = 0, unrecorded = 0;

    // As the saver does: every completed buffer goes into the transforms as it arrives.
    TBlockFeed feed;
    recorder.OnSample = [&](TObject*) {
        feed.Take(recorder, fftLeft, fftRight);
        if (clickAt < 0 || captured > 0)
            return;
        const TSampleBlock b = recorder.HeldBlock();
        const int f = ClickFrame(b);
        if (f >= 0)
            captured = Now() - static_cast<double>(b.Frames - f) / b.Format.Frequency;
    };

    TTimer timer(nullptr);
    timer.SetInterval(30);
    timer.SetOnTimer([&](TObject*) {
        hearing = TransformBandLevels(fftLeft, fftRight, normLeft, normRight, levels);
        const double level = levels[0][kClickBand];
        const double now = Now();
        if (clickAt >= 0 && captured > 0 && hearing && level > kSeenLevel && previous <= kSeenLevel) {
            fromCapture.push_back(now - captured);
            fromWriting.push_back(now - player.ClickWritten());
            clickAt = -1;
        }
        previous = level;
    });

    const double start = Now();
    while (static_cast<int>(fromCapture.size()) + missed < clicks && Now() - start < clicks * 2.0 + 15) {
        player.Feed();
        if (clickAt >= 0 && Now() - scheduled > 1.5) {
            ++missed;
            if (captured == 0)
                ++unrecorded;
            clickAt = -1;
        }
        // A new click a random 300 to 600 ms ahead, once the last one is done and the
        // background has been heard for a while.
        if (clickAt < 0 && hearing && Now() - start > 2 && previous <= kSeenLevel) {
            clickAt = player.Written() + kRate * (300 + std::rand() % 300) / 1000;
            player.ClickAt(clickAt);
            scheduled = Now();
            captured = 0;
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        Application->ProcessMessages();
    }

    if (fromCapture.empty()) {
        std::printf("no click was seen (%d missed)\n", missed);
        return 1;
    }
    std::printf("sound to motion over %zu clicks (%d missed, %d of them not found in the recording; buffers "
                "of %d frames at %d Hz, a 30 ms tick; "
                "goal 45 ms):\n",
        fromCapture.size(), missed, unrecorded, recorder.BufSize(), recorder.Quality()->Frequency());
    Report("capture", fromCapture);
    Report("writing", fromWriting);
    return 0;
}
