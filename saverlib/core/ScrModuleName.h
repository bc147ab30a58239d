// Finding the program file behind a window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <windows.h>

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
