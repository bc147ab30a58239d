// The saver library's layer over the system: its screen-saver settings, password
// dialogs and hot-corner services.
#pragma once

#include <windows.h>

#include "saverlib/core/ScrHooks.h"

inline constexpr const char* kScrSaversKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
inline constexpr const char* kScrDesktopKey = "Control Panel\\Desktop";

// Creates the system screen-saver settings that are missing or out of range.
void InitialiseRegistry();

// A system screen-saver setting: the hook first, then the registry, then the default.
// A value found missing is remembered for the rest of the process.
int GetSysValue(TScrSysValue kind, TComponent* owner);
// Forgets what GetSysValue remembered (a fresh process, for tests).
void ScrResetSysValueCache();

bool DefaultVerifyPasswordDialog(HWND parent);
void DefaultChangePasswordDialog(HWND parent);

bool CheckForHots();
void NotifyHots();
