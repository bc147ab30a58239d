// The decisions about the system's library loader and its DPI calls, as tables of
// what each kind of system offers: the same cases natively and under Wine.
#include <doctest.h>

#include "framework/DpiRules.h"
#include "framework/LateImportsPlan.h"

TEST_CASE("a late library is loaded the safe way each system offers")
{
    struct TRow {
        const char* name;
        bool searchFlags;
        TLateLoad how;
    };
    const TRow rows[] = {
        // Windows 8 and later, or 7 with its loader update: the system folder by flag.
        {"winmm.dll", true, llSystemFolder},
        {"comctl32.dll", true, llSystemFolder},
        // Without the flags: a full path in the system folder, except the common
        // controls, whose bare name the manifest redirects to version 6.
        {"winmm.dll", false, llSystemPath},
        {"shcore.dll", false, llSystemPath},
        {"comctl32.dll", false, llManifestName},
        {"COMCTL32.dll", false, llManifestName}, // as the import table spells it
        {"comctl32.dll.mui", false, llSystemPath},
        {"comctl32", false, llSystemPath},
        {"xcomctl32.dll", false, llSystemPath},
        // Names with a path, or none, load nothing on any system.
        {"", true, llRefuse},
        {"", false, llRefuse},
        {"C:\\Windows\\System32\\winmm.dll", true, llRefuse},
        {".\\comctl32.dll", false, llRefuse},
        {"sub/comctl32.dll", false, llRefuse},
        {"c:comctl32.dll", true, llRefuse},
    };
    for (const TRow& row : rows) {
        CAPTURE(row.name);
        CAPTURE(row.searchFlags);
        CHECK(PlanLateLoad(row.name, row.searchFlags) == row.how);
    }
}

TEST_CASE("a window's DPI comes from the most specific answer the system gives")
{
    struct TRow {
        const char* system;
        unsigned forWindow, forMonitor;
        int screen;
        int dpi;
    };
    const TRow rows[] = {
        {"Windows 10 1607 and later: the window's own", 144, 120, 96, 144},
        {"the window's own, where the monitor is not asked", 120, 0, 96, 120},
        {"Windows 8.1: a second monitor at 150 %", 0, 144, 96, 144},
        {"Windows 8.1: the first monitor", 0, 96, 96, 96},
        {"Windows 7: the system's", 0, 0, 120, 120},
        {"nothing answers", 0, 0, 0, 96},
    };
    for (const TRow& row : rows) {
        CAPTURE(row.system);
        CHECK(ChooseWindowDpi(row.forWindow, row.forMonitor, row.screen) == row.dpi);
    }
}
