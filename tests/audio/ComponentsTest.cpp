// The audio components without a sound device: the recorder's settings and failures,
// listener tables, and the transform and normaliser driven through their sources.
#include "audio/BandLevels.h"
#include "audio/NormalisedFFT.h"
#include "audio/Recorder.h"
#include "tests/audio/TestSource.h"

#include <doctest.h>

#include <cmath>
#include <memory>

namespace {

const TSampleFormat kStereo8{2, 11025, 8};

std::string Narrow(const String& s)
{
    return ToUtf8(s);
}

bool StartsWith(const String& s, const String& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

// Starts the recorder and returns the message of the EInOutError it raises ("" if none).
String StartError(TRecorder& r)
{
    try {
        r.Start();
    } catch (const EInOutError& e) {
        return e.Message();
    }
    return L"";
}

} // namespace

TEST_CASE("a new recorder: default settings, nothing held, device closed")
{
    TRecorder r(nullptr);
    CHECK(r.Device()->id() == -1);
    CHECK(r.Quality()->Channels() == 1);
    CHECK(r.Quality()->Frequency() == 11025);
    CHECK(r.Quality()->BitsPerSample() == 8);
    CHECK(r.BufSize() == 256);
    CHECK(r.AutoStart());
    CHECK_FALSE(r.IsOpen());
    CHECK(r.Data() == nullptr);
    CHECK(r.Frames() == 0);
    CHECK(r.BytesRecorded() == 0);
    CHECK(r.TakeBuffer() == 0);
    CHECK(r.Sample(0) == 0);
    CHECK(r.SampleRate() == 11025);
    CHECK(r.HeldBlock().Frames == 0);

    // Settings objects: a change is reported once, Assign copies through the setters.
    int changes = 0;
    r.Quality()->OnChange = [&](TObject*) { ++changes; };
    r.Quality()->SetChannels(2);
    r.Quality()->SetChannels(2);
    CHECK(changes == 1);
    TAudioLineParameters other;
    other.SetFrequency(44100);
    other.SetBitsPerSample(16);
    r.Quality()->Assign(&other);
    CHECK(r.Quality()->Channels() == 1);
    CHECK(r.Quality()->Frequency() == 44100);
    CHECK(changes == 4);
    auto* device = new TWaveInDeviceID;
    device->Setid(3);
    r.SetDevice(device); // owned from now on
    CHECK(r.Device()->id() == 3);
}

TEST_CASE("wave-in error texts")
{
    CHECK(TRecorder::ErrorText(9999) == L"MMERR_???");
    const String badFormat = TRecorder::ErrorText(WAVERR_BADFORMAT);
    CHECK_FALSE(badFormat.empty());
    CHECK(badFormat != L"MMERR_???");
}

TEST_CASE("a device that cannot open raises once and is not tried again until Stop, Reset or Close")
{
    struct TCase {
        std::string Name;
        int Device;
        int Frequency;
        int BufSize;
        const wchar_t* Prefix;
    };
    const TCase cases[] = {
        {"missing device", 77, 11025, 256, L"waveInOpenQuery: "},
        {"refused format", -1, 0, 256, L"waveInOpenQuery: "},
        {"empty buffers", -1, 11025, 0, L"waveInOpen: "},
    };
    for (const TCase& c : cases) {
        CAPTURE(c.Name);
        TRecorder r(nullptr);
        r.Device()->Setid(c.Device);
        r.Quality()->SetFrequency(c.Frequency);
        r.SetBufSize(c.BufSize);
        const String first = StartError(r);
        CHECK_MESSAGE(StartsWith(first, c.Prefix), Narrow(first));
        CHECK(first.size() > wcslen(c.Prefix));
        CHECK_FALSE(r.IsOpen());
        // Blocked: no second attempt, no exception, nothing held.
        CHECK(StartError(r) == L"");
        CHECK(r.WaveInHandle() == nullptr);
        CHECK(r.SamplePos() == 0);
        CHECK(r.Frames() == 0);
        r.Stop();
        CHECK(StartError(r) == first);
        r.Reset();
        CHECK_THROWS_AS(r.WaveInHandle(), EInOutError);
        r.Close();
        CHECK_THROWS_AS(r.Open(), EInOutError);
    }
}

TEST_CASE(
    "listener tables: six slots for a source, the highest empty slot first, dropped with their component")
{
    std::vector<int> log;
    TComponent owner(nullptr);
    auto* src = new TTestSource(&owner, kStereo8, 256);
    std::vector<TListenerProbe*> probes;
    for (int i = 1; i <= 7; ++i) {
        probes.push_back(new TListenerProbe(&owner, i, &log));
        src->AddListener(probes.back()->Listener());
    }
    CHECK(src->ListenerCount() == 6); // the seventh found no slot
    src->Tell(snFormat);
    // Added one after another, they are called in reverse order.
    CHECK(log == std::vector<int>{62, 52, 42, 32, 22, 12});

    log.clear();
    src->RemoveListener(probes[1]->Listener());
    delete probes[3]; // its slot empties with it
    src->Tell(snData);
    CHECK(log == std::vector<int>{60, 50, 30, 10});

    // Bars: four slots.
    TFFT fft(&owner);
    for (int i = 0; i < 6; ++i)
        fft.AddListener(probes[i == 3 ? 0 : i]->Listener());
    CHECK(fft.ListenerCount() == 4);
}

TEST_CASE("a transform on a source: sized against its blocks, analysed on each block, cut loose when it goes")
{
    std::vector<int> log;
    TComponent owner(nullptr);
    auto* src = new TTestSource(&owner, kStereo8, 2048);
    auto* fft = new TFFT(&owner);
    TListenerProbe probe(&owner, 1, &log);
    fft->AddListener(probe.Listener());
    fft->SetBufSize(1024);
    fft->SetSource(src);
    CHECK(src->ListenerCount() == 1);
    CHECK(fft->Size() == 2048);
    CHECK_FALSE(fft->IsPrepared());

    src->Tell(snFormat); // tables built for the source, listeners told
    CHECK(fft->Spectrum().HasTables());
    CHECK(log == std::vector<int>{12});
    const int k = 100;
    src->Deliver(MakeTone(kStereo8, 2048, k * 11025.0 / 2048, 4000));
    CHECK(log == std::vector<int>{12, 10});
    CHECK(fft->IsPrepared());
    CHECK(fft->MaxFrequency() == 5512);
    CHECK(fft->BarCount() == 1024);
    // The mix of two equal 8-bit channels is four times either channel's value.
    CHECK(fft->Magnitude(k) == doctest::Approx(4000 * 4 * std::sqrt(2048.0) / 2).epsilon(0.02));
    CHECK(fft->Level(k) == doctest::Approx(fft->Magnitude(k) / 1024));

    // A new size with tables in place rebuilds them at once.
    log.clear();
    fft->SetBufSize(4096);
    CHECK(fft->Size() == 4096);
    CHECK(fft->Spectrum().HasTables());
    CHECK(log == std::vector<int>{12});

    delete src;
    CHECK(fft->Source() == nullptr);
    CHECK_FALSE(fft->Spectrum().HasTables());
    fft->Analyse(nullptr); // no source, no tables: nothing to read, no fault
}

TEST_CASE("every block reaches the transforms once, however many arrive between two frames")
{
    TComponent owner(nullptr);
    auto* src = new TTestSource(&owner, kStereo8, 256);
    TFFT left(nullptr), right(nullptr);
    left.SetChannels(chLeft);
    right.SetChannels(chRight);
    TNormalisedFFT normLeft(nullptr), normRight(nullptr);
    TBlockFeed feed;
    TChannelBands levels{};

    // A tone in band 4 on the left, then a silent block, both before the next frame; a
    // notification that brings no new block (the recorder sends one when its buffer was
    // not done) must not slide the held block in a second time.
    const double hz = 180 * 11025.0 / 1024;
    const std::vector<std::uint8_t> tone = MakeTone(kStereo8, 256, hz, 6000, 0, 2);
    src->Deliver(tone);
    feed.Take(*src, left, right);
    src->Deliver(std::vector<std::uint8_t>(512, 128));
    feed.Take(*src, left, right);
    src->Tell(snData);
    feed.Take(*src, left, right);
    CHECK(src->BlocksDelivered() == 2);
    const bool heard = TransformBandLevels(left, right, normLeft, normRight, levels);

    TMemorySource held(kStereo8, 256);
    held.Hold(tone);
    const std::vector<double>& history = left.Spectrum().History();
    REQUIRE(history.size() == 1024);
    for (int i = 0; i < 256; ++i) {
        REQUIRE(history[512 + i] == ChannelSample(held.HeldBlock(), 1, i));
        REQUIRE(history[768 + i] == 0);
    }
    CHECK(history[0] == 0); // nothing else went in
    // So the frame hears the tone although the block held now is silent.
    CHECK(heard);
    CHECK(levels[0][4] > 0.5);
    CHECK(levels[1][4] < 0.01);
}

TEST_CASE("a transform polled with a recorder that recorded nothing gives zero bars")
{
    TRecorder r(nullptr);
    r.Quality()->SetChannels(2);
    TFFT fft(nullptr);
    fft.SetChannels(chLeft);
    fft.Analyse(&r);
    CHECK(fft.IsPrepared());
    CHECK(fft.Size() == 1024);
    for (int k = 0; k < fft.BarCount(); ++k)
        REQUIRE(fft.Magnitude(k) == 0);
}

TEST_CASE("a normaliser chained to a transform follows each block; its bar settings are clamped")
{
    std::vector<int> log;
    TComponent owner(nullptr);
    auto* src = new TTestSource(&owner, kStereo8, 256);
    auto* left = new TFFT(&owner);
    auto* right = new TFFT(&owner);
    left->SetChannels(chLeft);
    right->SetChannels(chRight);
    auto* norm = new TNormalisedFFT(&owner);
    right->SetSource(src);
    left->SetSource(src); // called before right: the higher slot
    norm->SetSource(left);
    norm->SetSourceSecondary(right);
    TListenerProbe probe(&owner, 1, &log);
    norm->AddListener(probe.Listener());

    CHECK_FALSE(norm->Active());
    const double hz = 70 * 11025.0 / 1024; // bin 70: band 1
    for (int b = 0; b < 6; ++b)
        src->Deliver(MakeTone(kStereo8, 256, hz, 5000, b * 256LL, 1)); // right channel only
    CHECK(norm->Active());                                             // heard through the secondary
    CHECK(norm->Level(1) == 0);
    // The first block built the transform's tables: a format notice went through first.
    CHECK(log == std::vector<int>{12, 10, 10, 10, 10, 10, 10});

    CHECK(norm->BarCount() == 6);
    CHECK(norm->BarFrequency(0) == doctest::Approx(200 + 1050 * 0.5 / 6));
    log.clear();
    norm->SetBands(500);
    CHECK(norm->Bands() == 100);
    norm->SetFreqMin(-4);
    CHECK(norm->FreqMin() == 0);
    norm->SetFreqMax(-4);
    norm->SetBands(100);
    CHECK(log == std::vector<int>{12, 12, 12});
    left->Prepare(src);
    CHECK(log == std::vector<int>{12, 12, 12, 12}); // passed on from its source

    delete right;
    CHECK(norm->SourceSecondary() == nullptr);
    delete left;
    CHECK(norm->Source() == nullptr);
    norm->Analyse(nullptr, nullptr);
    CHECK(norm->Level(0) == 0.2);
}
