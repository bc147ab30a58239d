// Tracing of the saver library: level filter, debugger output or log file, and the
// registry marker that tells a later look that this run traced something.
#pragma once

#include <cstdint>
#include <string>

#include "saverlib/core/ScrMode.h"

enum TScrTraceLevel : std::uint8_t { tlAll, tlMsg, tlUsr, tlErr, tlNone };

// The destination text that means the debugger output rather than a file.
inline constexpr const char* kScrDebugOutput = "OutputDebugString";
// Longest destination kept; longer texts are cut.
inline constexpr std::size_t kScrDebugDestinationMax = 259;
// Where "HadErrors" is written, under HKEY_CURRENT_USER.
inline constexpr const char* kScrDebugMarkerKey = "Software\\Quorl\\Veltrix";

void ScrDebug(TScrTraceLevel level, const std::string& text);
inline void ScrDebugAll(const std::string& text)
{
    ScrDebug(tlAll, text);
}
inline void ScrDebugMsg(const std::string& text)
{
    ScrDebug(tlMsg, text);
}
inline void ScrDebugUsr(const std::string& text)
{
    ScrDebug(tlUsr, text);
}
inline void ScrDebugErr(const std::string& text)
{
    ScrDebug(tlErr, text);
}

// Called by the control component whenever its trace properties change.
void ScrDebugSettings(TScrTraceLevel threshold, const std::string& destination, TScrMode mode);

// Current settings, and a return to the state of a fresh process (for tests).
std::string ScrDebugDestination();
TScrTraceLevel ScrDebugThreshold();
void ScrDebugResetState();
