// The process-wide hooks through which the core reaches the setting values and the
// dialog controls without depending on them. Null until those parts install them.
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

extern TGetSysValueProc GetSysValueProc;
extern TValuesOfOwnerProc SaveValuesToRegistryProc;
extern TValuesOfOwnerProc LoadValuesFromRegistryProc;
extern TNotifyEditIsDialogOkayProc NotifyEditIsDialogOkayProc;

// Each calls its hook when installed; otherwise nothing happens (true for the last).
void SaveValuesToRegistry(TComponent* owner);
void LoadValuesFromRegistry(TComponent* owner);
bool NotifyEditIsDialogOkay(TForm* form);
