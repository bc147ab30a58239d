#include "saverlib/core/ScrDebug.h"

#include <cstdio>
#include <cstring>
#include <windows.h>

#include "framework/Handles.h"

namespace {

struct TraceSettings {
    char destination[kScrDebugDestinationMax + 1] = {};
    TScrTraceLevel threshold = tlErr;
    bool started = false;
    bool rearmed = false;
};

TraceSettings& Settings()
{
    static TraceSettings settings = [] {
        TraceSettings s;
        std::strcpy(s.destination, kScrDebugOutput);
        return s;
    }();
    return settings;
}

bool ToDebugger(const TraceSettings& s)
{
    return std::strcmp(s.destination, kScrDebugOutput) == 0;
}

void WriteMarker(const char* destination)
{
    TRegKeyHandle key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kScrDebugMarkerKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
            KEY_ALL_ACCESS, nullptr, key.Receive(), nullptr)
        != ERROR_SUCCESS)
        return;
    RegSetValueExA(key.Get(), "HadErrors", 0, REG_SZ, reinterpret_cast<const BYTE*>(destination),
        static_cast<DWORD>(std::strlen(destination) + 1));
}

} // namespace

void ScrDebugSettings(TScrTraceLevel threshold, const std::string& destination, TScrMode mode)
{
    TraceSettings& s = Settings();
    // Cut at the buffer size (and at an embedded zero, as the text ends there anyway).
    std::strncpy(s.destination, destination.c_str(), kScrDebugDestinationMax);
    s.destination[kScrDebugDestinationMax] = '\0';
    s.threshold = threshold;
    // The first settings of a run start the log afresh, except in the control panel's
    // preview, which is started over and over and only appends.
    if (mode != smSPMain && !s.rearmed) {
        s.started = false;
        s.rearmed = true;
    }
}

void ScrDebug(TScrTraceLevel level, const std::string& text)
{
    TraceSettings& s = Settings();
    if (s.threshold == tlNone || level < s.threshold)
        return;

    if (!s.started) {
        if (!ToDebugger(s)) {
            if (FILE* f = std::fopen(s.destination, "w"))
                std::fclose(f);
        }
        s.started = true;
        WriteMarker(s.destination);
    }

    if (ToDebugger(s)) {
        OutputDebugStringA(text.c_str());
        return;
    }
    // Opened and closed per line, so the log survives however the process ends.
    if (FILE* f = std::fopen(s.destination, "a")) {
        std::fputs(text.c_str(), f);
        std::fputs("\n", f);
        std::fclose(f);
    }
}

std::string ScrDebugDestination()
{
    return Settings().destination;
}
TScrTraceLevel ScrDebugThreshold()
{
    return Settings().threshold;
}

void ScrDebugResetState()
{
    TraceSettings& s = Settings();
    s = TraceSettings{};
    std::strcpy(s.destination, kScrDebugOutput);
}
