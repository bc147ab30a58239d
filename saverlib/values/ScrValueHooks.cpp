/*
 * Connects three hook pointers to functions that work on the components an owner holds: two pass
 * over its TScrValue components to load or save them, the third answers a system setting as an
 * int. The setting lookup keeps its finds in one process-wide table indexed by kind, not by owner.
 * The first query for a kind therefore decides which component answers later ones, until
 * ScrResetSysValueLookup clears the table.
 */
#include "saverlib/values/ScrValueHooks.h"

#include "saverlib/core/ScrHooks.h"
#include "saverlib/values/ScrSysValues.h"

namespace {

constexpr int kSysValueKinds = 5;

// Remembers the value found for each kind, and forgets it if the value is
// destroyed before the process ends (a test's data module, say).
class TSysValueLookup : public TComponent {
public:
    TSysValueLookup() : TComponent(nullptr) { }
    // Separate from Found so that a miss is remembered too: Searched true with Found null means
    // the kind was looked for and there is nothing to read.
    bool Searched[kSysValueKinds] = {};
    TScrValue* Found[kSysValueKinds] = {};

    void Remember(int Kind, TScrValue* Value)
    {
        Searched[Kind] = true;
        Found[Kind] = Value;
        if (Value)
            Value->FreeNotification(this);
    }
    void Reset()
    {
        // The notification request is withdrawn before the pointer is dropped, since afterwards
        // nothing here could name the component.
        for (int i = 0; i < kSysValueKinds; ++i) {
            if (Found[i])
                RemoveFreeNotification(Found[i]);
            Found[i] = nullptr;
            Searched[i] = false;
        }
    }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override
    {
        TComponent::Notification(AComponent, Operation);
        // Only the pointer is cleared. Searched stays true, so after the value is destroyed the
        // query returns false instead of searching the owner again.
        if (Operation == opRemove)
            for (TScrValue*& f : Found)
                if (f == AComponent)
                    f = nullptr;
    }
};

// Alive to the end of the process: values hold it in their free-notification lists.
TSysValueLookup& Lookup()
{
    static TSysValueLookup* lookup = new TSysValueLookup();
    return *lookup;
}

TClass SysValueClass(int Kind)
{
    switch (Kind) {
        case svPasswordDelay:
            return TScrVSysPasswordDelay::StaticClass();
        case svMouseThreshold:
            return TScrVSysMouseThreshold::StaticClass();
        case svMuteSound:
            return TScrVSysMute::StaticClass();
        case svActiveConfig:
            return TScrVSysDisableActiveConfig::StaticClass();
        case svUsePassword:
            return TScrVSysUsePassword::StaticClass();
        default:
            return nullptr;
    }
}

} // namespace

bool ScrGetSysValueOfOwner(TScrSysValue Kind, TComponent* Owner, int* Value)
{
    const int kind = static_cast<int>(Kind);
    if (kind < 0 || kind >= kSysValueKinds)
        return false;
    TSysValueLookup& lookup = Lookup();
    // A null Owner is recorded as a miss like an owner without a match, so a later call with a
    // real owner still gets false until the reset. With several matches the lowest component index
    // wins.
    if (!lookup.Searched[kind]) {
        TScrValue* found = nullptr;
        const TClass cls = SysValueClass(kind);
        for (int i = 0; Owner && !found && i < Owner->ComponentCount(); ++i)
            if (Owner->Components(i)->InheritsFrom(cls))
                found = static_cast<TScrValue*>(Owner->Components(i));
        lookup.Remember(kind, found);
    }
    TScrValue* value = lookup.Found[kind];
    if (!value)
        return false;
    int answer = 0;
    // The casts rely on the InheritsFrom test that filled this slot with a component of the kind's
    // own class.
    switch (Kind) {
        case svPasswordDelay:
            answer = static_cast<TScrVSysPasswordDelay*>(value)->GetValue();
            break;
        case svMouseThreshold:
            answer = static_cast<TScrVSysMouseThreshold*>(value)->IntegerFromCurrentIndex();
            break;
        case svMuteSound:
            answer = static_cast<TScrVSysMute*>(value)->GetValue() ? 1 : 0;
            break;
        case svActiveConfig:
            // The question is whether active configuration is allowed.
            answer = static_cast<TScrVSysDisableActiveConfig*>(value)->GetValue() ? 0 : 1;
            break;
        case svUsePassword:
            answer = static_cast<TScrVSysUsePassword*>(value)->GetValue() ? 1 : 0;
            break;
    }
    // Value may be null when the caller only wants to know whether the setting exists. It is left
    // unwritten when the function returns false.
    if (Value)
        *Value = answer;
    return true;
}

void ScrResetSysValueLookup()
{
    Lookup().Reset();
}

void ScrLoadValuesOfOwner(TComponent* Owner)
{
    if (!Owner)
        return;
    // Components that are not TScrValue fail the cast and are passed over. The count is read again
    // on each pass.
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
    GetSysValueProc = &ScrGetSysValueOfOwner;
}
