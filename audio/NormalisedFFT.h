#pragma once
// Six band levels in 0..1 from a transform, adapting to the music's dynamics, and
// whether music is heard at all (Active). Fed crosswise (left with right as secondary
// and the other way round) two of them share one scale.

#include "audio/BandNormaliser.h"
#include "audio/BarAnalysis.h"
#include "audio/FFT.h"

class TNormalisedFFT : public TBarAnalysis {
    KV_CLASS(TNormalisedFFT, TBarAnalysis)
public:
    explicit TNormalisedFFT(TComponent* AOwner);

    // The transform listened to: each of its analyses is normalised at once.
    TFFT* Source() const { return FSource.Get(); }
    void SetSource(TFFT* Value);
    // Only widens the scale; not listened to.
    TFFT* SourceSecondary() const { return FSecondary; }
    void SetSourceSecondary(TFFT* Value);
    // The analysis always makes six bands from 200 Hz up; these three describe the bars
    // to their readers and keep their defaults in this program.
    int Bands() const { return FBands; }
    void SetBands(int Value);
    int FreqMin() const { return FFreqMin; }
    void SetFreqMin(int Value);
    int FreqMax() const { return FFreqMax; }
    void SetFreqMax(int Value);

    // Normalises Primary's bands (every level 0.2 without one) and tells the listeners.
    virtual void Analyse(const TFFT* Primary, const TFFT* Secondary);
    // The same at time Now (ms of the tick counter): a caller that runs on ticks of its
    // own passes their time (a song rendered faster than it plays).
    void Analyse(const TFFT* Primary, const TFFT* Secondary, std::uint32_t Now);
    virtual void SourceEvent(TObject* Sender, TSourceNotify Kind);

    int BarCount() const override { return FBands; }
    double Level(int i) const override { return FNormaliser.Level(i); }
    double BarFrequency(int i) const override;
    bool Active() const { return FNormaliser.Active(); }
    const TBandNormaliser& Normaliser() const { return FNormaliser; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TBandNormaliser FNormaliser;
    TSourceLink<TFFT> FSource{this, TSourceListener(this, &TNormalisedFFT::SourceEvent)};
    TFFT* FSecondary = nullptr;
    int FBands = 6;
    int FFreqMin = 200;
    int FFreqMax = 1250;
};
