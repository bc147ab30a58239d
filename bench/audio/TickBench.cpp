// Cost of one saver tick's analysis: both transforms (N = 1024) over the held buffer of
// 256 stereo 8-bit frames, then both normalisers, as the saver's timer runs them.
//   tools/wine-run build/windows/bench/audio/bench_audio_tick.exe [ticks]

#include "audio/BandLevels.h"
#include "audio/CaptureSource.h"
#include "audio/MemorySource.h"
#include "bench/BenchClock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Hands out a new block of a two-tone signal on every Next, as a recording would.
class TToneSource : public TCaptureSource {
public:
    TToneSource() : TCaptureSource(nullptr), FMemory({2, 11025, 8}, 256) { }
    void Next()
    {
        FMemory.Hold(MakeTone({2, 11025, 8}, 256, 538.0 + (FStart % 7), 6000, FStart, 0));
        FStart += 256;
    }
    int SampleRate() const override { return FMemory.SampleRate(); }
    int BlockFrames() const override { return FMemory.BlockFrames(); }
    TSampleBlock HeldBlock() const override { return FMemory.HeldBlock(); }

private:
    TMemorySource FMemory;
    long long FStart = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const int ticks = argc > 1 ? std::max(10, std::atoi(argv[1])) : 20000;
    TToneSource source;
    TFFT left(nullptr), right(nullptr);
    left.SetChannels(chLeft);
    right.SetChannels(chRight);
    TNormalisedFFT normLeft(nullptr), normRight(nullptr);
    TChannelBands levels{};

    std::vector<double> perTick;
    perTick.reserve(ticks);
    int heard = 0;
    for (int i = 0; i < ticks; ++i) {
        source.Next();
        const double t0 = Now();
        heard += PullBandLevels(source, left, right, normLeft, normRight, levels) ? 1 : 0;
        perTick.push_back(Now() - t0);
    }
    std::sort(perTick.begin(), perTick.end());
    double sum = 0;
    for (double t : perTick)
        sum += t;
    std::printf("one tick's analysis (2 transforms of N=%d, 2 normalisers), %d ticks, %d heard:\n",
        left.Size(), ticks, heard);
    std::printf("  mean %.1f us, median %.1f us, 99th percentile %.1f us, worst %.1f us per tick\n",
        sum / ticks * 1e6, perTick[ticks / 2] * 1e6, perTick[ticks * 99 / 100] * 1e6, perTick.back() * 1e6);
    std::printf("  %.2f%% of the 30 ms tick\n", sum / ticks / 0.030 * 100);
    return 0;
}
