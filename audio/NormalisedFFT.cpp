/*
 * Passes the spectra of one or two transforms to a band normaliser and tells its own listeners
 * when new levels are ready. A data event from the source runs an analysis; the secondary's
 * spectrum is read as it stands at that moment. The band count and frequency limits do not reach
 * the normaliser, but changing one announces a new format.
 */
#include "audio/NormalisedFFT.h"

#include <windows.h>

#include <algorithm>

namespace {

const bool gRegistered = [] {
    RegisterClasses({TNormalisedFFT::StaticClass()});
    return true;
}();

} // namespace

KV_CLASS_IMPL(TNormalisedFFT)
{
    return {RefProp<TNormalisedFFT, TFFT>(L"Source", &TNormalisedFFT::SetSource),
        RefProp<TNormalisedFFT, TFFT>(L"SourceSecondary", &TNormalisedFFT::SetSourceSecondary),
        IntProp<TNormalisedFFT>(L"Bands", &TNormalisedFFT::SetBands),
        IntProp<TNormalisedFFT>(L"FreqMin", &TNormalisedFFT::SetFreqMin),
        IntProp<TNormalisedFFT>(L"FreqMax", &TNormalisedFFT::SetFreqMax)};
}

TNormalisedFFT::TNormalisedFFT(TComponent* AOwner) : TBarAnalysis(AOwner)
{
}

void TNormalisedFFT::SetSource(TFFT* Value)
{
    FSource.Set(Value);
}

void TNormalisedFFT::SetSourceSecondary(TFFT* Value)
{
    FSecondary = Value;
    // FSecondary is a plain pointer, so Notification must hear of the component's end to clear it.
    if (FSecondary)
        FSecondary->FreeNotification(this);
}

void TNormalisedFFT::SetBands(int Value)
{
    Value = std::min(Value, TBandNormaliser::kMaxBands);
    if (Value != FBands) {
        FBands = Value;
        NotifyListeners(snFormat);
    }
}

void TNormalisedFFT::SetFreqMin(int Value)
{
    Value = std::max(Value, 0);
    if (Value != FFreqMin) {
        FFreqMin = Value;
        NotifyListeners(snFormat);
    }
}

void TNormalisedFFT::SetFreqMax(int Value)
{
    Value = std::max(Value, 0);
    if (Value != FFreqMax) {
        FFreqMax = Value;
        NotifyListeners(snFormat);
    }
}

double TNormalisedFFT::BarFrequency(int i) const
{
    if (FBands == 0)
        return FFreqMin;
    // The middle of band i on a linear scale: with 6 bands from 200 to 1250, band 0 gives 287.5
    // and band 5 gives 1162.5.
    return FFreqMin + (FFreqMax - FFreqMin) * (i + 0.5) / FBands;
}

void TNormalisedFFT::Analyse(const TFFT* Primary, const TFFT* Secondary)
{
    Analyse(Primary, Secondary, GetTickCount());
}

void TNormalisedFFT::Analyse(const TFFT* Primary, const TFFT* Secondary, std::uint32_t Now)
{
    FNormaliser.Analyse(
        Primary ? &Primary->Spectrum() : nullptr, Secondary ? &Secondary->Spectrum() : nullptr, Now);
    NotifyListeners(snData);
}

void TNormalisedFFT::SourceEvent(TObject*, TSourceNotify Kind)
{
    // Format changes are passed on without an analysis; other kinds, such as snClosed, stop here.
    if (Kind == snData)
        Analyse(FSource.Get(), FSecondary);
    else if (Kind == snFormat)
        NotifyListeners(snFormat);
}

void TNormalisedFFT::Notification(TComponent* AComponent, TOperation Operation)
{
    TBarAnalysis::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // Both links are checked, since one transform may serve as source and secondary at once.
    FSource.Gone(AComponent, Operation);
    if (AComponent == FSecondary)
        FSecondary = nullptr;
}
