#include "saverlib/values/ScrValueHooks.h"

#include "saverlib/core/ScrHooks.h"
#include "saverlib/values/ScrValue.h"

void ScrLoadValuesOfOwner(TComponent* Owner)
{
    if (!Owner)
        return;
    for (int i = 0; i < Owner->ComponentCount(); ++i)
        if (auto* value = dynamic_cast<TScrValue*>(Owner->Components(i)))
            value->LoadFromRegistry();
}

void ScrSaveValuesOfOwner(TComponent* Owner)
{
    if (!Owner)
        return;
    for (int i = 0; i < Owner->ComponentCount(); ++i)
        if (auto* value = dynamic_cast<TScrValue*>(Owner->Components(i)))
            value->SaveToRegistry();
}

void ScrInstallValueHooks()
{
    LoadValuesFromRegistryProc = &ScrLoadValuesOfOwner;
    SaveValuesToRegistryProc = &ScrSaveValuesOfOwner;
}

namespace {
// At start-up, before the entry function runs.
const bool gInstalled = [] {
    ScrInstallValueHooks();
    return true;
}();
} // namespace
