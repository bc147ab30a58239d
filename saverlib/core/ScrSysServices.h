// The saver library's layer over the system: its screen-saver settings, password
// dialogs, hot-corner services and the program behind a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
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
void DefaultAboutDialog(HWND parent);

bool CheckForHots();
void NotifyHots();

// Upper-case base name without extension of the program that owns the window; empty
// when it cannot be found.
std::string ModuleNameFromHWnd(HWND window);
std::string ModuleNameBySnapshot(DWORD processId);
std::string ModuleNameByPerformanceData(DWORD processId);

// The pieces of the performance-data method, over plain bytes.
// Index of a name in a "Counters" list (zero-terminated texts: index, name, ...), or -1.
long FindPerfCounterIndex(const char* counters, std::size_t size, const char* name);
// Wide instance name of the process whose "ID Process" counter is the identifier, from
// the first object of a performance-data block; empty when none matches.
std::wstring FindPerfProcessName(
    const std::uint8_t* data, std::size_t size, long idCounterIndex, DWORD processId);
// Upper case in the ANSI code page, without directory and extension.
std::string ScrBareModuleName(const std::string& fileName);

// The 32 x 32, 16-colour image of the about dialog in icon-resource format.
inline constexpr std::size_t kScrAboutIconBytes = 744;
const std::uint8_t* ScrAboutIconImage();
