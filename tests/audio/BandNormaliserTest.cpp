#include "audio/BandNormaliser.h"
#include "audio/MemorySource.h"

#include <doctest.h>

#include <vector>

namespace {

// A spectrum with magnitudes set by hand, converted like the transform's.
struct TFakeSpectrum final : TBinSpectrum {
    int Rate = 11025;
    int N = 1024;
    bool Prepared = true;
    std::vector<double> Mag = std::vector<double>(1024, 0.0);

    double Magnitude(int k) const override
    {
        return k >= 0 && k < static_cast<int>(Mag.size()) ? Mag[k] : 0.0;
    }
    int MaxFrequency() const override { return Rate / 2; }
    int BinOfFrequency(int f) const override
    {
        return static_cast<int>(static_cast<long long>(f) * N * 2 / Rate);
    }
    bool IsPrepared() const override { return Prepared; }

    // Puts the whole sum of band k into its first bin.
    void SetBand(int k, double sum)
    {
        const auto bins = TBandNormaliser::BandBins(*this, k);
        for (int l = 0; l < bins.Width; ++l)
            Mag[bins.First + l] = 0;
        Mag[bins.First] = sum;
    }
};

constexpr std::uint32_t kStart = 100000;

} // namespace

TEST_CASE("band limits: six bands of 32 bins from 200 Hz to 1250 Hz, or 0.7 of half the rate")
{
    TFakeSpectrum s;
    const int firsts[] = {37, 69, 101, 133, 165, 197};
    for (int k = 0; k < 6; ++k) {
        CAPTURE(k);
        CHECK(TBandNormaliser::BandBins(s, k).First == firsts[k]);
        CHECK(TBandNormaliser::BandBins(s, k).Width == 32);
    }
    s.Rate = 2000; // hi = 700, not clamped: bins 204 to 716
    CHECK(TBandNormaliser::BandBins(s, 0).First == 204);
    CHECK(TBandNormaliser::BandBins(s, 0).Width == (716 - 204) / 6);
    s.Rate = 400; // hi (140 Hz) below 200 Hz: no bins at all, nothing heard
    CHECK(TBandNormaliser::BandBins(s, 0).Width <= 0);
    s.Mag.assign(1024, 5000);
    TBandNormaliser n;
    n.Analyse(&s, nullptr, kStart);
    CHECK_FALSE(n.Active());
    CHECK(n.Level(0) == 0.2);
}

TEST_CASE("worked examples: a sum between floor and ceiling, a sum above the ceiling")
{
    TFakeSpectrum s;
    TBandNormaliser n;
    CHECK(n.Ceiling(0) == 2600);
    CHECK(n.Floor(5) == 100);
    CHECK(n.Ceiling(6) == 2000);
    CHECK(n.Floor(99) == 90);
    CHECK(n.Level(0) == 0);

    s.SetBand(0, 1000);
    n.Analyse(&s, nullptr, kStart);
    CHECK(n.Active());
    CHECK(n.Level(0) == doctest::Approx(0.1204).epsilon(0.001)); // ((1000 - 150) / 2450)^2
    CHECK(n.Level(1) == 0);

    s.SetBand(2, 3000);
    n.Analyse(&s, nullptr, kStart + 10);
    CHECK(n.Ceiling(2) == 3000);
    CHECK(n.Level(2) == 1.0);
    CHECK(n.Level(-1) == 0);
    CHECK(n.Level(100) == 0);
}

TEST_CASE("the secondary widens the shared scale but never becomes a level")
{
    TFakeSpectrum left, right;
    left.SetBand(3, 700);
    right.SetBand(3, 5000);
    TBandNormaliser n;
    n.Analyse(&left, &right, kStart);
    CHECK(n.Ceiling(3) == 5000);
    CHECK(n.Level(3) == doctest::Approx((700.0 - 120) / (5000 - 120) * ((700.0 - 120) / (5000 - 120))));

    // Sound on the other channel alone is heard, and this channel's levels stay low.
    TFakeSpectrum quiet;
    TBandNormaliser m;
    m.Analyse(&quiet, &right, kStart);
    CHECK(m.Active());
    CHECK(m.Level(3) == 0);

    // An unprepared secondary counts as none: the primary is read twice.
    right.Prepared = false;
    TBandNormaliser o;
    o.Analyse(&quiet, &right, kStart);
    CHECK_FALSE(o.Active());
    CHECK(o.Level(3) == 0.2);
}

TEST_CASE("without a primary every level is 0.2 and the hearing state stays")
{
    TFakeSpectrum s;
    s.SetBand(0, 1000);
    TBandNormaliser n;
    n.Analyse(&s, nullptr, kStart);
    REQUIRE(n.Active());
    n.Analyse(nullptr, &s, kStart + 10);
    CHECK(n.Active());
    for (int k = 0; k < 6; ++k)
        CHECK(n.Level(k) == 0.2);
}

TEST_CASE("hearing ends only after more than 5000 ms without a band above 0.01")
{
    struct TCase {
        const char* Name;
        std::uint32_t Heard;
    };
    // The last case is heard just before the tick count wraps: a compared sum would
    // wrap too and end the hearing 16 ms later.
    for (const TCase& c : {TCase{"ordinary", kStart}, TCase{"across the wrap", 0xffffff00u}}) {
        CAPTURE(c.Name);
        TFakeSpectrum loud, silent;
        loud.SetBand(1, 1500);
        TBandNormaliser n;
        n.Analyse(&silent, nullptr, c.Heard - 50);
        CHECK_FALSE(n.Active());
        CHECK(n.Level(1) == 0.2);
        n.Analyse(&loud, nullptr, c.Heard);
        REQUIRE(n.Active());
        n.Analyse(&silent, nullptr, c.Heard + 16);
        CHECK(n.Active());
        CHECK(n.Level(1) == 0);
        n.Analyse(&silent, nullptr, c.Heard + 5000);
        CHECK(n.Active());
        n.Analyse(&silent, nullptr, c.Heard + 5001);
        CHECK_FALSE(n.Active());
        CHECK(n.Level(1) == 0.2);
    }
}

TEST_CASE("decay: at most one step per call, more than 0.1 s apart, only while hearing")
{
    TFakeSpectrum s;
    s.SetBand(0, 1000);
    s.SetBand(1, 10); // below its floor of 140
    TBandNormaliser n;
    n.Analyse(&s, nullptr, kStart); // hearing starts: no decay yet
    CHECK(n.Ceiling(0) == 2600);
    n.Analyse(&s, nullptr, kStart + 100); // exactly 0.1 s: not more
    CHECK(n.Ceiling(0) == 2600);
    n.Analyse(&s, nullptr, kStart + 101);
    CHECK(n.Ceiling(0) == doctest::Approx(2600 * 0.99));
    CHECK(n.Floor(0) == doctest::Approx(150 * 1.02));
    CHECK(n.Floor(1) == doctest::Approx(140 * 1.02 * 0.9)); // a sum below the floor pulls it down
    n.Analyse(&s, nullptr, kStart + 150);
    CHECK(n.Ceiling(0) == doctest::Approx(2600 * 0.99));

    // A floor below 22 is lifted to 22 before it grows.
    TBandNormaliser low;
    TFakeSpectrum tiny;
    tiny.SetBand(0, 5000);
    std::uint32_t t = kStart;
    low.Analyse(&tiny, nullptr, t);
    for (int i = 0; i < 40; ++i)
        low.Analyse(&tiny, nullptr, t += 101); // band 5 (sum 0) keeps pulling its floor down
    const double f = low.Floor(5);
    REQUIRE(f < 22 * 0.95);
    low.Analyse(&tiny, nullptr, t += 101);
    CHECK(low.Floor(5) == doctest::Approx(22 * 1.02 * 0.9));
}

TEST_CASE("end to end: a stereo tone in one band lifts that band above the others")
{
    const TSampleFormat fmt{2, 11025, 8};
    TMemorySource src(fmt, 256);
    TSpectrum left, right;
    left.SetChannels(chLeft);
    right.SetChannels(chRight);
    // A secondary with a far smaller transform is read only within its own bins.
    TMemorySource smallSrc(fmt, 64);
    TSpectrum small;
    small.SetBufSize(16);
    TBandNormaliser normLeft, normRight, normSmall;
    const double hz = 150.0 * 11025 / 1024; // bin 150: band 3 (bins 133 to 164)
    std::uint32_t now = kStart;
    for (int b = 0; b < 8; ++b, now += 23) {
        src.Hold(MakeTone(fmt, 256, hz, 4000, b * 256LL, 2)); // left only
        smallSrc.Hold(MakeTone(fmt, 64, hz, 4000, b * 256LL, 2));
        left.Analyse(src);
        right.Analyse(src);
        small.Analyse(smallSrc);
        if (b < 4)
            continue; // a history still filling leaks into the neighbouring bins
        normLeft.Analyse(&left, &right, now);
        normRight.Analyse(&right, &left, now);
        normSmall.Analyse(&left, &small, now);
    }
    CHECK(small.Size() == 64);
    CHECK(normSmall.Level(3) > 0.5);
    REQUIRE(normLeft.Active());
    CHECK(normRight.Active()); // heard through its secondary
    for (int k = 0; k < 6; ++k) {
        CAPTURE(k);
        if (k != 3)
            CHECK(normLeft.Level(k) < normLeft.Level(3));
        CHECK(normRight.Level(k) == 0); // the silent channel's row stays at 0
    }
    CHECK(normLeft.Level(3) > 0.5);
}
