/*
 * Keeps a real number together with a list of ranges that supplies its bounds and converts between
 * numbers and range indexes. The range list reports its changes to RangesChange, which passes them
 * on as vnRange, while SetValue reports new content as vnChange. TScrVDouble adds the default, the
 * registry path and the bounds check on loading.
 */
#include "saverlib/values/ScrVDouble.h"

#include "framework/SysUtils.h"
#include "saverlib/values/ScrRegistry.h"
#include "saverlib/values/ScrValueText.h"

KV_CLASS_IMPL(TScrVCustomDouble)
{
    return {};
}

TScrVCustomDouble::TScrVCustomDouble(TComponent* AOwner)
    : TScrValue(AOwner),
      FRanges(std::make_unique<TScrVDoubleRanges>(this, TNotifyEvent(this, &TScrVCustomDouble::RangesChange)))
{
}

double TScrVCustomDouble::GetValue()
{
    ValueNeeded();
    return FValue;
}

void TScrVCustomDouble::SetValue(double Value)
{
    // A NaN never equals itself, so setting one notifies each time; 0.0 and -0.0 compare equal, so
    // going from one to the other does not.
    if (Value == FValue)
        return;
    FValue = Value;
    Changed(vnChange);
}

double TScrVCustomDouble::GetMin()
{
    return FRanges->GetMin();
}

double TScrVCustomDouble::GetMax()
{
    return FRanges->GetMax();
}

int TScrVCustomDouble::IndexFromDouble(double Value)
{
    return FRanges->IndexFromDouble(Value);
}

double TScrVCustomDouble::DoubleFromIndex(int Index)
{
    return FRanges->DoubleFromIndex(Index);
}

// Ignores the given ranges; TScrVDouble overrides this to copy them.
void TScrVCustomDouble::SetRanges(TScrVDoubleRanges*)
{
}

void TScrVCustomDouble::RangesChange(TObject*)
{
    Changed(vnRange);
}

KV_CLASS_IMPL(TScrVDouble)
{
    return {
        RealProp<TScrVDouble>(L"Def", &TScrVDouble::SetDef),
        ObjectProp<TScrVDouble>(L"Ranges", &TScrVDouble::GetRanges),
        StrProp<TScrVDouble>(L"RegistryPath", &TScrVDouble::SetRegistryPath),
    };
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVDouble::StaticClass()});
    return true;
}();
} // namespace

TScrVDouble::TScrVDouble(TComponent* AOwner) : TScrVCustomDouble(AOwner)
{
}

void TScrVDouble::SetDef(double Value)
{
    FDef = Value;
    if (ComponentState().Contains(csDesigning))
        SetValue(Value);
}

void TScrVDouble::SetRanges(TScrVDoubleRanges* Value)
{
    GetRanges()->Assign(Value);
}

void TScrVDouble::LoadFromRegistry()
{
    LoadWith([this] {
        String text;
        double stored = 0.0;
        // The order of the tests matters, since stored is meaningful only after both the read and
        // the conversion succeed. Both bounds are inclusive, and a NaN fails the comparisons and
        // gives the default. FDef itself is not checked against the bounds.
        if (ReadRegString(GetRegistryPath(), text) && ScrTryReal(text, stored) && stored >= GetMin()
            && stored <= GetMax())
            FValue = stored;
        else
            FValue = FDef;
    });
}

void TScrVDouble::SaveToRegistry()
{
    ValueNeeded();
    WriteRegString(GetRegistryPath(), ScrRealToText(FValue));
}
