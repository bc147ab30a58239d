/*
 * Holds one text that is read from the registry on first use and written back on request. The base
 * class keeps the text and reports changes; the derived one adds the default and the storage.
 */
#include "saverlib/values/ScrVString.h"

#include "saverlib/values/ScrRegistry.h"

KV_CLASS_IMPL(TScrVCustomString)
{
    return {};
}

TScrVCustomString::TScrVCustomString(TComponent* AOwner) : TScrValue(AOwner)
{
}

String TScrVCustomString::GetValue()
{
    ValueNeeded();
    return FValue;
}

void TScrVCustomString::SetValue(const String& Value)
{
    if (Value == FValue)
        return;
    FValue = Value;
    Changed(vnChange);
}

KV_CLASS_IMPL(TScrVString)
{
    return {
        StrProp<TScrVString>(L"Def", &TScrVString::SetDef),
        StrProp<TScrVString>(L"RegistryPath", &TScrVString::SetRegistryPath),
    };
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVString::StaticClass()});
    return true;
}();
} // namespace

TScrVString::TScrVString(TComponent* AOwner) : TScrVCustomString(AOwner)
{
}

void TScrVString::SetDef(const String& Value)
{
    // At design time a new default also becomes the current text.
    FDef = Value;
    if (ComponentState().Contains(csDesigning))
        SetValue(Value);
}

void TScrVString::LoadFromRegistry()
{
    LoadWith([this] {
        String stored;
        // Assigned directly, since SetValue would raise vnChange on the first load as well.
        FValue = ReadRegString(GetRegistryPath(), stored) ? stored : FDef;
    });
}

void TScrVString::SaveToRegistry()
{
    ValueNeeded();
    WriteRegString(GetRegistryPath(), FValue);
}
