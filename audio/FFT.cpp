/*
 * Runs a source's blocks through a spectrum and tells listeners when the bars or their layout
 * change. A data event takes the rate, builds missing tables, transforms the held block and
 * notifies; a format event rebuilds the tables. Feed and Transform split the data path, so several
 * blocks can be fed before one transform.
 */
#include "audio/FFT.h"

namespace {

const bool gRegistered = [] {
    RegisterClasses({TFFT::StaticClass()});
    return true;
}();

const TEnumInfo FFTChannelInfo{{L"chBoth", L"chLeft", L"chRight"}};

} // namespace

KV_CLASS_IMPL(TFFT)
{
    return {RefProp<TFFT, TCaptureSource>(L"Source", &TFFT::SetSource),
        IntProp<TFFT>(L"BufSize", &TFFT::SetBufSize),
        EnumProp<TFFT, TFFTChannel>(L"Channels", FFTChannelInfo, &TFFT::SetChannels)};
}

TFFT::TFFT(TComponent* AOwner) : TBarAnalysis(AOwner)
{
}

TFFT::~TFFT()
{
    FSpectrum.Release();
}

void TFFT::SetSource(TCaptureSource* Value)
{
    // Only the size is settled here; the tables wait for the first block or a format event.
    if (FSource.Set(Value) && Value)
        FSpectrum.RoundSize(Value->BlockFrames());
}

void TFFT::SetBufSize(int Value)
{
    // Read before the size changes, so it tells whether tables were in use until now.
    const bool hadTables = FSpectrum.HasTables();
    FSpectrum.SetBufSize(Value);
    if (hadTables)
        Prepare(FSource.Get());
    else
        FSpectrum.RoundSize(FSource.Get() ? FSource.Get()->BlockFrames() : 0);
}

void TFFT::Prepare(const TSampleSource* Source)
{
    if (!Source)
        return;
    FSpectrum.Prepare(Source->BlockFrames());
    NotifyListeners(snFormat);
}

void TFFT::Analyse(const TSampleSource* Source)
{
    if (Source)
        FSpectrum.SetSampleRate(Source->SampleRate());
    if (!FSpectrum.HasTables())
        Prepare(Source);
    // A null Source is analysed as an empty block and listeners still hear of it, whereas Feed
    // returns at once.
    FSpectrum.Analyse(Source ? Source->HeldBlock() : TSampleBlock{});
    NotifyListeners(snData);
}

void TFFT::Feed(const TSampleSource* Source)
{
    if (!Source)
        return;
    FSpectrum.SetSampleRate(Source->SampleRate());
    if (!FSpectrum.HasTables())
        Prepare(Source);
    FSpectrum.Slide(Source->HeldBlock());
}

void TFFT::Transform()
{
    FSpectrum.Transform();
    NotifyListeners(snData);
}

void TFFT::SourceEvent(TObject*, TSourceNotify Kind)
{
    if (Kind == snData)
        Analyse(FSource.Get());
    else if (Kind == snFormat)
        Prepare(FSource.Get());
}

void TFFT::Notification(TComponent* AComponent, TOperation Operation)
{
    TBarAnalysis::Notification(AComponent, Operation);
    // The tables were built for the lost source's block size; the next source builds its own.
    if (FSource.Gone(AComponent, Operation))
        FSpectrum.Release();
}
