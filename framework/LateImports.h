// Loading system libraries from the system folder only (see LateImports.cpp).
#pragma once

#include <windows.h>

#include <string>

// A system library by its file name ("winmm.dll"), from the system folder only and
// never from the program's or the current folder; the program's manifest applies.
// Null when it cannot be loaded, or when the name holds a path.
HMODULE LoadSystemLibrary(const char* Name);
// The same, told whether the loader takes the safe-search flags instead of asking it
// (tests use it to try the way of systems without them).
HMODULE LoadSystemLibrary(const char* Name, bool SearchFlags);
// A library by its full path in Folder (no trailing backslash), as a system library is
// loaded on systems without the search flags: its own imports are looked for in
// Folder first (LOAD_WITH_ALTERED_SEARCH_PATH), not in the program's folder.
HMODULE LoadLibraryInFolder(const std::wstring& Folder, const std::wstring& Name);
