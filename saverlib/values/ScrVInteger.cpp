/*
 * Keeps a whole number together with ranges that supply its bounds and its index conversions.
 * GetValue loads on demand through ValueNeeded; SetValue raises vnChange, and a change in the
 * range list arrives at RangesChange and goes out as vnRange. TScrVInteger adds a default and a
 * registry path, and applies the bounds when it loads.
 */
#include "saverlib/values/ScrVInteger.h"

#include "saverlib/values/ScrRegistry.h"

// ---- TScrVCustomInteger -------------------------------------------------------

KV_CLASS_IMPL(TScrVCustomInteger)
{
    return {};
}

TScrVCustomInteger::TScrVCustomInteger(TComponent* AOwner)
    : TScrValue(AOwner),
      FRanges(
          std::make_unique<TScrVIntegerRanges>(this, TNotifyEvent(this, &TScrVCustomInteger::RangesChange)))
{
}

int TScrVCustomInteger::GetValue()
{
    ValueNeeded();
    return FValue;
}

// The bounds are not applied here. Without ranges they are 0 and 100, so a 150 set here is kept
// and saved, but the next TScrVInteger load rejects it and takes the default.
void TScrVCustomInteger::SetValue(int Value)
{
    if (Value == FValue)
        return;
    FValue = Value;
    Changed(vnChange);
}

int TScrVCustomInteger::GetMin()
{
    return FRanges->GetMin();
}

int TScrVCustomInteger::GetMax()
{
    return FRanges->GetMax();
}

void TScrVCustomInteger::SetRanges(TScrVIntegerRanges*)
{
}

int TScrVCustomInteger::IndexFromInteger(int Value)
{
    return FRanges->IndexFromInteger(Value);
}

int TScrVCustomInteger::IndexFromCurrentInteger()
{
    // Reading through GetValue, not FValue, makes sure that the number is loaded before its range
    // is looked up.
    return IndexFromInteger(GetValue());
}

int TScrVCustomInteger::IntegerFromIndex(int Index)
{
    return FRanges->IntegerFromIndex(Index);
}

void TScrVCustomInteger::RangesChange(TObject*)
{
    Changed(vnRange);
}

// ---- TScrVInteger ---------------------------------------------------------------

KV_CLASS_IMPL(TScrVInteger)
{
    return {
        IntProp<TScrVInteger>(L"Def", &TScrVInteger::SetDef),
        ObjectProp<TScrVInteger>(L"Ranges", &TScrVInteger::GetRanges),
        StrProp<TScrVInteger>(L"RegistryPath", &TScrVInteger::SetRegistryPath),
    };
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVInteger::StaticClass()});
    return true;
}();
} // namespace

TScrVInteger::TScrVInteger(TComponent* AOwner) : TScrVCustomInteger(AOwner)
{
}

void TScrVInteger::SetDef(int Value)
{
    FDef = Value;
    if (ComponentState().Contains(csDesigning))
        SetValue(Value);
}

void TScrVInteger::SetRanges(TScrVIntegerRanges* Value)
{
    GetRanges()->Assign(Value);
}

void TScrVInteger::LoadFromRegistry()
{
    LoadWith([this] {
        int stored = 0;
        // The bounds are inclusive and come from virtual methods, so a subclass that overrides
        // GetMin or GetMax also changes which stored numbers are accepted. FDef is used without
        // such a check.
        if (ReadRegDword(GetRegistryPath(), &stored) && stored >= GetMin() && stored <= GetMax())
            FValue = stored;
        else
            FValue = FDef;
    });
}

void TScrVInteger::SaveToRegistry()
{
    ValueNeeded();
    WriteRegDword(GetRegistryPath(), FValue);
}
