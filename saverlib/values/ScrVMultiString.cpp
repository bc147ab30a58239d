/*
 * Keeps a list of texts that never contains an empty one, because both SetValue and
 * LoadFromRegistry filter what they store. Order and duplicates are preserved.
 */
#include "saverlib/values/ScrVMultiString.h"

#include "saverlib/values/ScrRegistry.h"

KV_CLASS_IMPL(TScrVMultiString)
{
    return {StrProp<TScrVMultiString>(L"RegistryPath", &TScrVMultiString::SetRegistryPath)};
}

namespace {
const bool gRegistered = [] {
    RegisterClasses({TScrVMultiString::StaticClass()});
    return true;
}();

std::vector<String> WithoutEmpty(const std::vector<String>& Texts)
{
    std::vector<String> kept;
    for (const String& t : Texts)
        if (!t.empty())
            kept.push_back(t);
    return kept;
}
} // namespace

TScrVMultiString::TScrVMultiString(TComponent* AOwner) : TScrValue(AOwner)
{
}

std::vector<String> TScrVMultiString::GetValue()
{
    ValueNeeded();
    return FValue;
}

void TScrVMultiString::SetValue(const std::vector<String>& Value)
{
    // Filtering comes before the comparison, so setting "a", "", "b" over "a", "b" counts as no
    // change and raises no notice.
    std::vector<String> kept = WithoutEmpty(Value);
    if (kept == FValue)
        return;
    FValue = std::move(kept);
    Changed(vnChange);
}

void TScrVMultiString::LoadFromRegistry()
{
    LoadWith([this] {
        std::vector<String> stored;
        // There is no default here: a failed read gives an empty list.
        FValue = ReadRegMultiString(GetRegistryPath(), stored) ? WithoutEmpty(stored) : std::vector<String>();
    });
}

void TScrVMultiString::SaveToRegistry()
{
    ValueNeeded();
    WriteRegMultiString(GetRegistryPath(), FValue);
}
