// The process-wide hooks through which the core reaches the setting values and the
// dialog controls without including them.
//
// The values hooks start at the values library's three entry points below, so a
// program that uses the core links the values library (saverlib/values) or states
// that it keeps no settings by linking kv_saver_novalues (saverlib/core/ScrNoValues.cpp)
// instead; with neither it does not link. Tests may point a hook elsewhere.
// The dialog hook is null until the controls install it: without them no edit can
// refuse OK.
#pragma once

#include <cstdint>

class TComponent;
class TForm;

enum TScrSysValue : std::uint8_t {
    svPasswordDelay,
    svMouseThreshold,
    svMuteSound,
    svActiveConfig,
    svUsePassword,
};

using TGetSysValueProc = bool (*)(TScrSysValue kind, TComponent* owner, int* value);
using TValuesOfOwnerProc = void (*)(TComponent* owner);
using TNotifyEditIsDialogOkayProc = bool (*)(TForm* form);

// Loads (or saves) each direct component of Owner that is a value, in index order.
void ScrLoadValuesOfOwner(TComponent* Owner);
void ScrSaveValuesOfOwner(TComponent* Owner);
// The first component of the kind's class among Owner's direct components, read as
// the core wants it. False when there is none; the core then reads the registry.
bool ScrGetSysValueOfOwner(TScrSysValue Kind, TComponent* Owner, int* Value);

extern TGetSysValueProc GetSysValueProc;
extern TValuesOfOwnerProc SaveValuesToRegistryProc;
extern TValuesOfOwnerProc LoadValuesFromRegistryProc;
extern TNotifyEditIsDialogOkayProc NotifyEditIsDialogOkayProc;

// Each calls its hook when installed; otherwise nothing happens (true for the last).
void SaveValuesToRegistry(TComponent* owner);
void LoadValuesFromRegistry(TComponent* owner);
bool NotifyEditIsDialogOkay(TForm* form);
