// The values library's side of the core's hooks (saverlib/core/ScrHooks.h): loading
// and saving every value of a component, and the system settings the core reads.
// The system-value lookup looks for each kind once per process and remembers what it
// found, found or not.
#pragma once

#include "saverlib/core/ScrHooks.h"

class TComponent;

// Forgets what the system-value hook found (a fresh process, for tests).
void ScrResetSysValueLookup();
// Points the hooks at this library again (for tests that pointed them elsewhere).
void ScrInstallValueHooks();
