// The command-line grammar over the real system: its windows, its modules and
// the preview utility.
#pragma once

#include "saverlib/core/ScrCommandLine.h"

TScrCommandLineEnv SystemCommandLineEnv();

// Parses GetCommandLineA() with the real system.
void ParseCommandLine(TScrMode* mode, HWND* window);
