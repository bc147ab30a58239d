// Loading the outside libraries the saver talks to, from fixed folders only, so that a
// library of the same name in the current directory is never picked up.
#pragma once

#include <string>

#include "framework/Handles.h"

// A library of the system, from the system folder.
TLibraryHandle ScrLoadSystemLibrary(const wchar_t* name);
// A hot-corner service library: the program's folder first, then the system folder.
TLibraryHandle ScrLoadServiceLibrary(const wchar_t* name);

std::wstring ScrProgramFolder();
std::wstring ScrSystemFolder();
