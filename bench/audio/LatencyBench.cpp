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
#include "bench/audio/ClickPlayer.h"
#include "framework/Application.h"
#include "framework/Timer.h"

using namespace clickbench;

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
    TClickRun run(player, clicks);
    // As the saver does: every completed buffer goes into the transforms as it arrives.
    TBlockFeed feed;
    recorder.OnSample = [&](TObject*) {
        feed.Take(recorder, fftLeft, fftRight);
        run.Recorded(recorder.HeldBlock());
    };
    TTimer timer(nullptr);
    timer.SetInterval(30);
    timer.SetOnTimer([&](TObject*) {
        const bool hearing = TransformBandLevels(fftLeft, fftRight, normLeft, normRight, levels);
        run.Seen(levels[0][kClickBand], hearing);
    });
    while (run.Step()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
        Application->ProcessMessages();
    }
    return run.Print("analysis", recorder.BufSize(), recorder.Quality()->Frequency()) ? 0 : 1;
}
