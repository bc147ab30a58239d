#pragma once
// The spectrum of the most recent N samples of one channel: a radix-2 transform over a
// sliding history, without a window function. Bin k stands for k * fs / (2N) hertz in
// every conversion; the band limits of the normaliser are converted with the same rule.
// Portable: no <windows.h>.

#include "audio/SampleSource.h"

#include <cstdint>
#include <vector>

enum TFFTChannel { chBoth, chLeft, chRight };

// What the band normaliser reads of a spectrum.
class TBinSpectrum {
public:
    virtual ~TBinSpectrum() = default;
    // |X(k)| / sqrt(N); 0 for a bin outside the transform or before any analysis.
    virtual double Magnitude(int k) const = 0;
    virtual int MaxFrequency() const = 0;
    virtual int BinOfFrequency(int f) const = 0;
    virtual bool IsPrepared() const = 0;
};

class TSpectrum final : public TBinSpectrum {
public:
    // Larger requests are cut to this many samples (about 95 s at 11025 Hz): a transform
    // size from a damaged setting must not exhaust memory.
    static constexpr int kMaxSize = 1 << 20;

    int BufSize() const { return FBufSize; }
    // Stores the requested size and releases the tables; the caller prepares again.
    void SetBufSize(int Value);
    TFFTChannel Channels() const { return FChannels; }
    void SetChannels(TFFTChannel Value) { FChannels = Value; }

    // N: the smallest power of two not below BufSize and the source's block size.
    int Size() const { return FN; }
    void RoundSize(int SourceBlockFrames);
    // Builds the tables for N rounded against the source's block size.
    void Prepare(int SourceBlockFrames);
    void Release();
    bool HasTables() const { return !FHistory.empty(); }

    // Takes the sample rate and the held block of Source, slides the block into the
    // history and transforms it. Prepares first when there are no tables yet.
    void Analyse(const TSampleSource& Source);
    // Slides Block into the history (a block longer than N is left out) and transforms
    // the history. Does nothing without tables.
    void Analyse(const TSampleBlock& Block);
    // The two halves of Analyse, for a caller that slides in every block as it arrives
    // and transforms once per frame. Neither does anything without tables.
    void Slide(const TSampleBlock& Block);
    void Transform();
    void SetSampleRate(int Rate) { FRate = Rate; }
    int SampleRate() const { return FRate; }

    int BarCount() const { return FN / 2; }
    // |X(k)| / (sqrt(N) * 1024).
    double Level(int k) const;
    double Magnitude(int k) const override;
    double BarFrequency(int k) const;
    int FrequencyOfBin(int k) const;
    int BinOfFrequency(int f) const override;
    int MaxFrequency() const override { return FRate / 2; }
    bool IsPrepared() const override { return HasTables() && FRate != 0; }

    // The history, oldest sample first (for tests and views).
    const std::vector<double>& History() const { return FHistory; }

private:
    struct TComplex {
        double Re;
        double Im;
    };

    int FBufSize = 1024;
    TFFTChannel FChannels = chBoth;
    int FN = 1024;
    int FRate = 0;
    int FStages = 0;
    double FScale = 0;
    std::vector<double> FHistory;
    std::vector<int> FBitReverse;
    std::vector<TComplex> FWork;
    // Stage s uses the 2^(s-1) twiddles e^(-2 pi i m / 2^s), m < 2^(s-1): the entries of
    // a full table per stage that the transform reads, stored one stage after another.
    std::vector<TComplex> FTwiddles;
};
