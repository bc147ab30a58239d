// The default preview window, and the preview utility named on the command line
// instead of a window.
#pragma once

#include <functional>
#include <string>
#include <windows.h>

// Finds the preview utility's window, starting the utility when it does not run,
// and returns its first child window; null after telling Report what went wrong.
// The utility is looked for beside the program, in the system folders and on the
// absolute entries of PATH, never in the current directory.
HWND CheckForGlimmet(const std::function<void(const std::string&)>& Report);
HWND CheckForGlimmet();

// Where the utility would be started from; empty when it is nowhere to be found.
std::wstring FindPreviewUtilityProgram();

// The preview without a preview form class: the application icon on the desktop
// colour, a child of Host. Destroyed in the command-line preview, it ends the run.
HWND DefaultPreviewWindow(HWND Host, bool Main);
