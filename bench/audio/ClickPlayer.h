// Clicks over a quiet background tone, streamed to the default output (the null sink of
// tools/winenv, whose monitor is the recording source), for the sound-to-motion
// benchmarks; and how to find a click in a recorded block.
#pragma once

#include "audio/SampleSource.h"
#include "bench/BenchClock.h"

#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace clickbench {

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
inline int ClickFrame(const TSampleBlock& b)
{
    for (int i = 0; i < b.Frames; ++i)
        if (std::abs(ChannelSample(b, 1, i)) > 3000)
            return i;
    return -1;
}

// Median, worst and best of a list of delays in seconds, printed in milliseconds.
inline void Report(const char* What, std::vector<double> d)
{
    std::sort(d.begin(), d.end());
    std::printf("  from %s: median %.1f ms, worst %.1f ms, best %.1f ms per click\n", What,
        d[d.size() / 2] * 1e3, d.back() * 1e3, d.front() * 1e3);
}

// One run of clicks: schedules a click a random 300 to 600 ms ahead once the last one
// is done, notes when its first sample was recorded, and takes the first frame (or
// tick) whose click-band level rises above kSeenLevel while music is heard as the
// moment it moved. A click that nothing sees within 1.5 s counts as missed.
class TClickRun {
public:
    TClickRun(TPlayer& Player, int Clicks) : FPlayer(Player), FClicks(Clicks), FStart(Now()) { }

    // A block the recorder completed just now.
    void Recorded(const TSampleBlock& b)
    {
        const double now = Now();
        if (FLastBlock > 0)
            FBlockGaps.push_back(now - FLastBlock);
        FLastBlock = now;
        if (FClickAt < 0 || FCaptured > 0 || b.Format.Frequency <= 0)
            return;
        const int f = ClickFrame(b);
        if (f >= 0)
            FCaptured = now - static_cast<double>(b.Frames - f) / b.Format.Frequency;
    }

    // A frame made (or a tick run) just now with this click-band level.
    void Seen(double Level, bool Hearing)
    {
        const double now = Now();
        FHearing = Hearing;
        if (FClickAt >= 0 && FCaptured > 0 && Hearing && Level > kSeenLevel && FPrevious <= kSeenLevel) {
            FFromCapture.push_back(now - FCaptured);
            FFromWriting.push_back(now - FPlayer.ClickWritten());
            FClickAt = -1;
        }
        FPrevious = Level;
    }

    // One turn of the waiting loop; false once every click is seen or missed.
    bool Step()
    {
        if (static_cast<int>(FFromCapture.size()) + FMissed >= FClicks || Now() - FStart > FClicks * 2.0 + 15)
            return false;
        FPlayer.Feed();
        if (FClickAt >= 0 && Now() - FScheduled > 1.5) {
            ++FMissed;
            FUnrecorded += FCaptured == 0 ? 1 : 0;
            FClickAt = -1;
        }
        // The background has to be heard for a while before the first click.
        if (FClickAt < 0 && FHearing && Now() - FStart > 2 && FPrevious <= kSeenLevel) {
            FClickAt = FPlayer.Written() + kRate * (300 + std::rand() % 300) / 1000;
            FPlayer.ClickAt(FClickAt);
            FScheduled = Now();
            FCaptured = 0;
        }
        return true;
    }

    // False when no click was seen.
    bool Print(const char* What, int BufferFrames, int Rate)
    {
        if (FFromCapture.empty()) {
            std::printf("no click was seen (%d missed)\n", FMissed);
            return false;
        }
        std::printf("sound to %s over %zu clicks (%d missed, %d of them not found in the recording; buffers "
                    "of %d frames at %d Hz, a 30 ms tick; goal 45 ms):\n",
            What, FFromCapture.size(), FMissed, FUnrecorded, BufferFrames, Rate);
        Report("capture", FFromCapture);
        Report("writing", FFromWriting);
        // Buffers come every BufferFrames / Rate seconds when the driver hands each one
        // on as it fills; gaps far shorter than that mean it hands them on in bursts.
        std::vector<double> g = FBlockGaps;
        if (!g.empty()) {
            std::sort(g.begin(), g.end());
            const double period = static_cast<double>(BufferFrames) / Rate;
            const auto burst = std::count_if(g.begin(), g.end(), [&](double d) { return d < period / 4; });
            std::printf(
                "  recorded buffers every %.1f ms: gaps median %.1f ms, longest %.1f ms, %.0f%% under "
                "%.1f ms (handed on in bursts)\n",
                period * 1e3, g[g.size() / 2] * 1e3, g.back() * 1e3, 100.0 * burst / g.size(),
                period / 4 * 1e3);
        }
        return true;
    }

private:
    TPlayer& FPlayer;
    int FClicks;
    double FStart;
    long long FClickAt = -1; // sample position of the pending click
    double FCaptured = 0;    // when its first sample was recorded
    double FScheduled = 0;
    double FPrevious = 0;
    bool FHearing = false;
    double FLastBlock = 0;
    std::vector<double> FFromCapture, FFromWriting, FBlockGaps;
    int FMissed = 0, FUnrecorded = 0;
};

} // namespace clickbench
