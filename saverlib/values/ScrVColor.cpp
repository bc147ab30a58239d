/*
 * Keeps a colour that is read through ValueNeeded, changed through SetValue with a vnChange
 * notice, and persisted as one number under the registry path.
 */
#include "saverlib/values/ScrVColor.h"

#include "saverlib/values/ScrRegistry.h"

KV_CLASS_IMPL(TScrVColor)
{
    return {
        ColorProp<TScrVColor>(L"Def", &TScrVColor::SetDef),
        StrProp<TScrVColor>(L"RegistryPath", &TScrVColor::SetRegistryPath),
    };
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVColor::StaticClass()});
    return true;
}();
} // namespace

TScrVColor::TScrVColor(TComponent* AOwner) : TScrValue(AOwner)
{
}

TColor TScrVColor::GetValue()
{
    ValueNeeded();
    return FValue;
}

void TScrVColor::SetValue(TColor Value)
{
    if (Value == FValue)
        return;
    FValue = Value;
    Changed(vnChange);
}

void TScrVColor::SetDef(TColor Value)
{
    FDef = Value;
    // Outside the designer the content stays as it is, and FDef waits until a load finds no
    // number.
    if (ComponentState().Contains(csDesigning))
        SetValue(Value);
}

void TScrVColor::LoadFromRegistry()
{
    LoadWith([this] {
        int stored = 0;
        // Whatever number is found is accepted, so the default replaces a missing entry only.
        FValue = ReadRegDword(GetRegistryPath(), &stored) ? static_cast<TColor>(stored) : FDef;
    });
}

void TScrVColor::SaveToRegistry()
{
    ValueNeeded();
    WriteRegDword(GetRegistryPath(), static_cast<int>(FValue));
}
