#pragma once
// A transform component: the spectrum of the most recent BufSize samples of one channel
// of a capture source, as bars. Driven either by its Source's notifications or by a
// caller that polls (the saver's timer calls Analyse with its recorder).

#include "audio/BarAnalysis.h"
#include "audio/CaptureSource.h"
#include "audio/Spectrum.h"

class TFFT : public TBarAnalysis {
    KV_CLASS(TFFT, TBarAnalysis)
public:
    explicit TFFT(TComponent* AOwner);
    ~TFFT() override;

    TCaptureSource* Source() const { return FSource.Get(); }
    void SetSource(TCaptureSource* Value);
    // The transform size N is this rounded up to a power of two, and at least the
    // source's block size.
    int BufSize() const { return FSpectrum.BufSize(); }
    void SetBufSize(int Value);
    TFFTChannel Channels() const { return FSpectrum.Channels(); }
    void SetChannels(TFFTChannel Value) { FSpectrum.SetChannels(Value); }

    // Takes Source's rate and held block into the history, transforms, and tells the
    // listeners. Builds the tables first when there are none.
    virtual void Analyse(const TSampleSource* Source);
    // Analyse in two halves: Feed takes Source's rate and slides its held block into the
    // history (building the tables first when there are none); Transform transforms the
    // history as it stands and tells the listeners.
    void Feed(const TSampleSource* Source);
    void Transform();
    virtual void SourceEvent(TObject* Sender, TSourceNotify Kind);
    // Builds the tables for Source's block size and tells the listeners.
    void Prepare(const TSampleSource* Source);

    int BarCount() const override { return FSpectrum.BarCount(); }
    double Level(int k) const override { return FSpectrum.Level(k); }
    double BarFrequency(int k) const override { return FSpectrum.BarFrequency(k); }
    double Magnitude(int k) const { return FSpectrum.Magnitude(k); }
    int FrequencyOfBin(int k) const { return FSpectrum.FrequencyOfBin(k); }
    int BinOfFrequency(int f) const { return FSpectrum.BinOfFrequency(f); }
    int MaxFrequency() const { return FSpectrum.MaxFrequency(); }
    bool IsPrepared() const { return FSpectrum.IsPrepared(); }
    int Size() const { return FSpectrum.Size(); }

    const TSpectrum& Spectrum() const { return FSpectrum; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TSpectrum FSpectrum;
    TSourceLink<TCaptureSource> FSource{this, TSourceListener(this, &TFFT::SourceEvent)};
};
