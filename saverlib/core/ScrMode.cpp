/*
 * Defines the process-wide mode and window handle, both starting as none, and maps modes to their
 * names.
 */
#include "saverlib/core/ScrMode.h"

TScrMode gScrMode = smNone;
HWND gScrHWnd = nullptr;

std::string ScrModeName(TScrMode mode)
{
    // Indexed by the enum's value, so the order must match TScrMode.
    static const char* const names[] = {
        "smNone",
        "smSaver",
        "smSFull",
        "smSPreview",
        "smSPConfig",
        "smSPMain",
        "smConfig",
        "smCRegular",
        "smCActive",
        "smAbout",
        "smPasswordChange",
        "smPasswordVerify",
    };
    const unsigned index = static_cast<unsigned>(mode);
    if (index < sizeof names / sizeof names[0])
        return names[index];
    return "sm_????";
}
