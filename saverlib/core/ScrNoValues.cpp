// The choice of a program that keeps no settings: it links this in place of the values
// library. OK stores nothing, Cancel reloads nothing, and the core reads the system's
// settings from the registry itself.
#include "saverlib/core/ScrHooks.h"

void ScrLoadValuesOfOwner(TComponent*)
{
}

void ScrSaveValuesOfOwner(TComponent*)
{
}

bool ScrGetSysValueOfOwner(TScrSysValue, TComponent*, int*)
{
    return false;
}
