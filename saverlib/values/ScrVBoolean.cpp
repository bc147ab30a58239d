/*
 * Keeps a switch that is loaded on demand: GetValue calls ValueNeeded before it reads FValue, and
 * SetValue raises vnChange only when the content differs. TScrVBoolean adds a default and a
 * registry path.
 */
#include "saverlib/values/ScrVBoolean.h"

#include "saverlib/values/ScrRegistry.h"

KV_CLASS_IMPL(TScrVCustomBoolean)
{
    return {};
}

TScrVCustomBoolean::TScrVCustomBoolean(TComponent* AOwner) : TScrValue(AOwner)
{
}

bool TScrVCustomBoolean::GetValue()
{
    ValueNeeded();
    return FValue;
}

void TScrVCustomBoolean::SetValue(bool Value)
{
    if (Value == FValue)
        return;
    FValue = Value;
    Changed(vnChange);
}

KV_CLASS_IMPL(TScrVBoolean)
{
    return {
        BoolProp<TScrVBoolean>(L"Def", &TScrVBoolean::SetDef),
        StrProp<TScrVBoolean>(L"RegistryPath", &TScrVBoolean::SetRegistryPath),
    };
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVBoolean::StaticClass()});
    return true;
}();
} // namespace

TScrVBoolean::TScrVBoolean(TComponent* AOwner) : TScrVCustomBoolean(AOwner)
{
    // The base class starts with false but FDef with true; the two are matched here without a
    // notification.
    FValue = FDef;
}

void TScrVBoolean::SetDef(bool Value)
{
    FDef = Value;
    // At design time the content follows the default at once; at run time a new default matters
    // only to a later load.
    if (ComponentState().Contains(csDesigning))
        SetValue(Value);
}

void TScrVBoolean::LoadFromRegistry()
{
    LoadWith([this] {
        int stored = 0;
        if (ReadRegDword(GetRegistryPath(), &stored) && (stored == 0 || stored == 1))
            FValue = stored == 1;
        else
            FValue = FDef;
    });
}

void TScrVBoolean::SaveToRegistry()
{
    ValueNeeded();
    WriteRegDword(GetRegistryPath(), FValue ? 1 : 0);
}
