// Installs the library hooks through which the saver core loads and saves
// every value of a component and reads the system settings.
#pragma once

#include "saverlib/core/ScrHooks.h"

class TComponent;

// Loads (or saves) each direct component of Owner that is a value, in index order.
void ScrLoadValuesOfOwner(TComponent* Owner);
void ScrSaveValuesOfOwner(TComponent* Owner);
// The system-value hook: for each kind, the first component of the kind's class
// among Owner's direct components, looked for once per process and remembered,
// found or not. False when there is none; the core then reads the registry.
bool ScrGetSysValueOfOwner(TScrSysValue Kind, TComponent* Owner, int* Value);
// Forgets what the system-value hook found (a fresh process, for tests).
void ScrResetSysValueLookup();
// Sets the hooks; done at start-up by this unit itself, callable again
// (by tests that cleared them).
void ScrInstallValueHooks();
