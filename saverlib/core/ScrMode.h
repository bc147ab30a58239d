// Run modes of the saver and the process-wide state the command line sets.
#pragma once

#include <cstdint>
#include <string>
#include <windows.h>

enum TScrMode : std::uint8_t {
    smNone,
    smSaver, // group name, never assigned
    smSFull,
    smSPreview, // group name, never assigned
    smSPConfig,
    smSPMain,
    smConfig, // group name, never assigned
    smCRegular,
    smCActive,
    smAbout,
    smPasswordChange,
    smPasswordVerify,
};

// "smSFull" and so on; "sm_????" for a value outside the enumeration.
std::string ScrModeName(TScrMode mode);

// Written once by the command-line parser, read everywhere.
extern TScrMode gScrMode;
extern HWND gScrHWnd;
