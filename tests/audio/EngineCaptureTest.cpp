// The shared-engine capture while record_tone.sh plays a sine of KV_TONE_HZ into the
// PulseAudio null sink. Its recording mode reads the sink's monitor (the default
// recording device here): the blocks carry the tone, and a transform driven by the
// source's notifications finds it at its bin. Its loopback mode is not offered by
// every engine: where Start refuses it, the source must be left closed and silent.
#include "audio/BandLevels.h"
#include "audio/FFT.h"
#include "audio/LoopbackCapture.h"
#include "framework/Application.h"
#include "framework/ComScope.h"
#include "tests/audio/LiveAudio.h"
#include "tests/audio/TestSource.h"

#include <doctest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The test's thread holds COM, as the program's threads do.
struct TCom {
    TComScope Scope{COINIT_APARTMENTTHREADED};
    TCom() { REQUIRE(Scope.Held()); }
};

int Span(const TSampleBlock& b, int Channel)
{
    int lo = 0, hi = 0;
    for (int i = 0; i < b.Frames; ++i) {
        lo = std::min(lo, ChannelSample(b, Channel, i));
        hi = std::max(hi, ChannelSample(b, Channel, i));
    }
    return hi - lo;
}

// Waits (up to 10 s: the sink may start late) until the held block carries the tone.
bool WaitForTone(TLoopbackCapture& c)
{
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 10000) {
        Application->ProcessMessages();
        if (Span(c.HeldBlock(), 1) > 4000)
            return true;
        Sleep(5);
    }
    return false;
}

int PeakBin(const TFFT& fft)
{
    int peak = 1;
    for (int k = 1; k < fft.BarCount(); ++k)
        if (fft.Magnitude(k) > fft.Magnitude(peak))
            peak = k;
    return peak;
}

} // namespace

TEST_CASE("recording mode: the tone reaches the listeners block after block, at its bin")
{
    TCom com;
    TLoopbackCapture c(nullptr);
    c.SetLoopback(false);
    TFFT fft(nullptr);
    fft.SetChannels(chLeft);
    fft.SetBufSize(1024);
    fft.SetSource(&c);
    std::vector<int> log;
    TListenerProbe probe(nullptr, 1, &log);
    c.AddListener(probe.Listener());
    int samples = 0;
    std::vector<const std::uint8_t*> held;
    c.OnSample = [&](TObject*) {
        ++samples;
        held.push_back(c.HeldBlock().Data);
    };

    c.Start();
    REQUIRE(c.IsOpen());
    REQUIRE(c.IsRunning());
    CHECK(std::count(log.begin(), log.end(), 12) == 1); // the format, once
    const TMixFormat engine = c.EngineFormat();
    const std::string described = "engine format: " + std::to_string(engine.Channels) + " channels, "
        + std::to_string(engine.Frequency) + " Hz, " + std::to_string(engine.ContainerBits)
        + (engine.Kind == mskFloat ? "-bit float" : "-bit PCM");
    MESSAGE(described);
    REQUIRE(WaitForTone(c));

    const int rate = c.SampleRate();
    CHECK(rate >= 10000);
    CHECK(rate <= 12500);
    samples = 0;
    held.clear();
    log.clear();
    Pump(1500);
    // Blocks of 256 frames: every one of them, and each a fresh block.
    const int expected = 1500 * rate / 1000 / 256;
    CHECK(samples >= expected * 8 / 10);
    CHECK(samples <= expected * 12 / 10 + 2);
    CHECK(std::count(log.begin(), log.end(), 10) == samples);
    for (size_t i = 1; i < held.size(); ++i)
        REQUIRE(held[i] != held[i - 1]);

    const TSampleBlock b = c.HeldBlock();
    CHECK(b.Frames == 256);
    CHECK(b.Format.Channels == 2);
    CHECK(b.Format.BitsPerSample == 8);
    CHECK(b.Format.Frequency == rate);
    CHECK(Span(b, 1) > 4000);
    CHECK(Span(b, 2) > 4000);

    // The transform ran on the source's own notifications (bin k is k * fs / N hertz).
    REQUIRE(fft.Size() == 1024);
    CHECK(std::abs(PeakBin(fft) - ToneHz() * fft.Size() / rate) <= 1.0);

    // The saver's pulled chain hears music in these blocks too.
    TFFT left(nullptr), right(nullptr);
    left.SetChannels(chLeft);
    right.SetChannels(chRight);
    left.SetBufSize(1024);
    right.SetBufSize(1024);
    TNormalisedFFT normLeft(nullptr), normRight(nullptr);
    TChannelBands levels{};
    bool heard = false;
    for (int tick = 0; tick < 60; ++tick) {
        Pump(30);
        heard = PullBandLevels(c, left, right, normLeft, normRight, levels) || heard;
    }
    CHECK(heard);
}

TEST_CASE("polled: nothing comes by itself; each poll hands over every block completed since")
{
    TCom com;
    TLoopbackCapture c(nullptr);
    c.SetLoopback(false);
    c.SetPolled(true);
    int samples = 0;
    std::vector<const std::uint8_t*> held;
    c.OnSample = [&](TObject*) {
        ++samples;
        held.push_back(c.HeldBlock().Data);
    };
    c.Start();
    REQUIRE(c.IsRunning());
    Pump(300);
    CHECK(samples == 0); // no timer of its own drained the engine
    c.Poll();
    // The engine kept what came meanwhile: about 300 ms of blocks of 256 frames.
    CHECK(samples >= 300 * c.SampleRate() / 1000 / 256 * 6 / 10);
    // Polled as the saver's ticks poll, for 1.5 s: every block, each a fresh one.
    samples = 0;
    held.clear();
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 1500) {
        Pump(30);
        c.Poll();
    }
    const int expected = 1500 * c.SampleRate() / 1000 / 256;
    CHECK(samples >= expected * 8 / 10);
    CHECK(samples <= expected * 12 / 10 + 2);
    for (size_t i = 1; i < held.size(); ++i)
        REQUIRE(held[i] != held[i - 1]);
    // Back to its own timer while it runs.
    c.SetPolled(false);
    samples = 0;
    Pump(500);
    CHECK(samples >= 500 * c.SampleRate() / 1000 / 256 * 6 / 10);
}

TEST_CASE("stop pauses, start goes on; close tells the listeners and empties the held block")
{
    TCom com;
    TLoopbackCapture c(nullptr);
    c.SetLoopback(false);
    std::vector<int> log;
    TListenerProbe probe(nullptr, 1, &log);
    c.AddListener(probe.Listener());
    c.Start();
    REQUIRE(WaitForTone(c));

    c.Stop();
    CHECK(c.IsOpen());
    CHECK_FALSE(c.IsRunning());
    Pump(100);
    log.clear();
    Pump(300);
    CHECK(log.empty());
    c.Start();
    Pump(500);
    CHECK(std::count(log.begin(), log.end(), 10) >= 10);
    CHECK(std::count(log.begin(), log.end(), 12) == 0); // the same stream, not a new one
    CHECK(Span(c.HeldBlock(), 1) > 4000);

    c.Close();
    CHECK_FALSE(c.IsOpen());
    CHECK(c.HeldBlock().Data == nullptr);
    CHECK(c.HeldBlock().Frames == 0);
    CHECK(std::count(log.begin(), log.end(), 11) == 1);
    const auto data = std::count(log.begin(), log.end(), 10);
    Pump(300);
    CHECK(std::count(log.begin(), log.end(), 10) == data);

    // A fresh start after a close opens a new stream with new blocks.
    c.SetBufSize(512);
    c.Start();
    REQUIRE(WaitForTone(c));
    CHECK(c.HeldBlock().Frames == 512);
    CHECK(std::count(log.begin(), log.end(), 12) == 1);
}

TEST_CASE("a listener may stop or close the source while it is told of a block; no block follows")
{
    TCom com;
    for (const bool close : {false, true}) {
        CAPTURE(close);
        TLoopbackCapture c(nullptr);
        c.SetLoopback(false);
        int told = 0;
        c.OnSample = [&](TObject*) {
            ++told;
            if (close)
                c.Close();
            else
                c.Stop();
        };
        c.Start();
        Pump(1000);
        CHECK(told == 1);
        CHECK(c.IsOpen() == !close);
        CHECK_FALSE(c.IsRunning());
    }
}

TEST_CASE("loopback: where the engine refuses it, the source stays closed and silent")
{
    TCom com;
    TLoopbackCapture c(nullptr);
    REQUIRE(c.Loopback());
    std::vector<int> log;
    TListenerProbe probe(nullptr, 1, &log);
    c.AddListener(probe.Listener());
    try {
        c.Start();
    } catch (const EInOutError& E) {
        const std::string refused = "loopback refused: " + ToUtf8(E.Message());
        MESSAGE(refused);
        CHECK(E.ErrorCode != 0);
        CHECK_FALSE(E.Message().empty());
        CHECK_FALSE(c.IsOpen());
        CHECK_FALSE(c.IsRunning());
        Pump(300);
        CHECK(std::count(log.begin(), log.end(), 10) == 0);
        CHECK(c.HeldBlock().Data == nullptr);
        return;
    }
    // An engine that offers loopback delivers blocks, silent ones while nothing plays.
    Pump(1000);
    CHECK(std::count(log.begin(), log.end(), 10) >= 20);
    CHECK(c.HeldBlock().Frames == 256);
}

TEST_CASE("on a thread without COM the source holds COM while it is open, and lets it go")
{
    TLoopbackCapture c(nullptr);
    c.SetLoopback(false);
    c.Start();
    CHECK(c.IsOpen());
    // Already initialised: a scope only adds a reference, taken back at its end.
    CHECK(TComScope().Result() == S_FALSE);
    c.Close();
    CHECK(TComScope().Result() == S_OK);
}

TEST_CASE("engine formats: plain, float and extensible layouts are read, others refused")
{
    const auto plain = [](WORD Tag, int Channels, int Bits, int Align) {
        WAVEFORMATEXTENSIBLE x{};
        x.Format.wFormatTag = Tag;
        x.Format.nChannels = static_cast<WORD>(Channels);
        x.Format.nSamplesPerSec = 48000;
        x.Format.wBitsPerSample = static_cast<WORD>(Bits);
        x.Format.nBlockAlign = static_cast<WORD>(Align);
        return x;
    };
    const auto extensible = [&](WORD SubTag, int Channels, int Bits, int Valid) {
        WAVEFORMATEXTENSIBLE x = plain(WAVE_FORMAT_EXTENSIBLE, Channels, Bits, Channels * Bits / 8);
        x.Format.cbSize = 22;
        x.Samples.wValidBitsPerSample = static_cast<WORD>(Valid);
        x.SubFormat = {SubTag, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
        x.dwChannelMask = Channels == 6 ? 0x3F : 0x3; // 5.1 or the front pair
        return x;
    };
    struct TCase {
        const char* What;
        WAVEFORMATEXTENSIBLE Format;
        int ContainerBits; // 0: refused
        TMixSampleKind Kind;
    };
    const TCase cases[] = {
        {"16-bit PCM", plain(WAVE_FORMAT_PCM, 2, 16, 4), 16, mskPcm},
        {"float", plain(WAVE_FORMAT_IEEE_FLOAT, 2, 32, 8), 32, mskFloat},
        {"extensible float, 6 channels", extensible(WAVE_FORMAT_IEEE_FLOAT, 6, 32, 32), 32, mskFloat},
        {"extensible PCM, 24 bits in 32", extensible(WAVE_FORMAT_PCM, 2, 32, 24), 32, mskPcm},
        {"extensible PCM, packed 24 bits", extensible(WAVE_FORMAT_PCM, 2, 24, 24), 24, mskPcm},
        {"extensible of another kind", extensible(0x0092, 2, 16, 16), 0, mskPcm},
        {"a compressed tag", plain(0x0055, 2, 0, 1), 0, mskPcm},
        {"block alignment that disagrees", plain(WAVE_FORMAT_PCM, 2, 16, 3), 0, mskPcm},
    };
    for (const TCase& c : cases) {
        CAPTURE(c.What);
        const TMixFormat f = MixFormatOf(c.Format.Format);
        CHECK(f.ContainerBits == c.ContainerBits);
        TMixBlocks blocks;
        CHECK(blocks.Reset(f, 256) == (c.ContainerBits != 0));
        if (c.ContainerBits == 0)
            continue;
        CHECK(f.Kind == c.Kind);
        CHECK(f.Channels == c.Format.Format.nChannels);
        CHECK(f.Frequency == 48000);
        // The speakers of an extensible layout come along, so a surround mix's centre is found.
        CHECK(f.ChannelMask
            == (c.Format.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE ? c.Format.dwChannelMask : 0));
    }
}
