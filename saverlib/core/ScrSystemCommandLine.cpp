/*
 * Supplies the command-line parser with callbacks that query real windows, modules and the preview
 * utility, then hands back the mode and window it parsed.
 */
#include "saverlib/core/ScrSystemCommandLine.h"

#include "framework/Application.h"
#include "saverlib/core/ScrModuleName.h"
#include "saverlib/core/ScrPreview.h"

TScrCommandLineEnv SystemCommandLineEnv()
{
    TScrCommandLineEnv env;
    env.IsWindow = [](HWND window) { return ::IsWindow(window) != FALSE; };
    env.ForegroundWindow = [] { return GetForegroundWindow(); };
    env.ModuleName = [](HWND window) { return ModuleNameFromHWnd(window); };
    // Takes the overload without a Report callback.
    env.FindPreviewUtility = [] { return CheckForGlimmet(); };
    env.PreviewUtilityNotFound
        = [] { Application->MessageBox(L"Could not find Glimmet for preview", L"Error", MB_OK); };
    return env;
}

// Both pointers are written unconditionally, so neither may be null.
void ParseCommandLine(TScrMode* mode, HWND* window)
{
    const TScrCommandLine parsed = ParseScrCommandLine(GetCommandLineA(), SystemCommandLineEnv());
    *mode = parsed.Mode;
    *window = parsed.Window;
}
