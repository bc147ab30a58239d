#include "saverlib/core/ScrHooks.h"

// Constant-initialised: set before any code runs, and a reference the linker must
// resolve with the values library or the program's stated choice of none.
TGetSysValueProc GetSysValueProc = &ScrGetSysValueOfOwner;
TValuesOfOwnerProc SaveValuesToRegistryProc = &ScrSaveValuesOfOwner;
TValuesOfOwnerProc LoadValuesFromRegistryProc = &ScrLoadValuesOfOwner;
TNotifyEditIsDialogOkayProc NotifyEditIsDialogOkayProc = nullptr;

void SaveValuesToRegistry(TComponent* owner)
{
    if (SaveValuesToRegistryProc)
        SaveValuesToRegistryProc(owner);
}

void LoadValuesFromRegistry(TComponent* owner)
{
    if (LoadValuesFromRegistryProc)
        LoadValuesFromRegistryProc(owner);
}

bool NotifyEditIsDialogOkay(TForm* form)
{
    return NotifyEditIsDialogOkayProc ? NotifyEditIsDialogOkayProc(form) : true;
}
