// The screen-saver command line: /s, /p or /l with a window, /c and /a with an
// optional window, or nothing.
#pragma once

#include <functional>
#include <string>
#include <windows.h>

#include "saverlib/core/ScrMode.h"

// What the grammar asks of the system, so that it can be driven by a table.
struct TScrCommandLineEnv {
    std::function<bool(HWND)> IsWindow;
    std::function<HWND()> ForegroundWindow;
    std::function<std::string(HWND)> ModuleName;  // as ModuleNameFromHWnd
    std::function<HWND()> FindPreviewUtility;     // as CheckForGlimmet
    std::function<void()> PreviewUtilityNotFound; // tells the user
};

struct TScrCommandLine {
    TScrMode Mode = smNone;
    HWND Window = nullptr;
};

// Module name (upper case, no extension) of the development environment: a /c or /a
// started from it gets no parent window.
inline constexpr const char* kScrDevEnvModuleName = "SCRWORKBENCH";

// The grammar over the whole raw command line, program name included.
TScrCommandLine ParseScrCommandLine(const std::string& text, const TScrCommandLineEnv& env);
