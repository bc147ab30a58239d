// Loading system libraries from the system folder only (see LateImports.cpp).
#pragma once

#include <windows.h>

// A system library by its file name ("winmm.dll"), from the system folder only and
// never from the program's or the current folder; the program's manifest applies.
// Null when it cannot be loaded, or when the name holds a path.
HMODULE LoadSystemLibrary(const char* Name);
// The same, told whether the loader takes the safe-search flags instead of asking it
// (tests use it to try the way of systems without them).
HMODULE LoadSystemLibrary(const char* Name, bool SearchFlags);
