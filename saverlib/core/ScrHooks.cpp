#include "saverlib/core/ScrHooks.h"

TGetSysValueProc GetSysValueProc = nullptr;
TValuesOfOwnerProc SaveValuesToRegistryProc = nullptr;
TValuesOfOwnerProc LoadValuesFromRegistryProc = nullptr;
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
