// Milliseconds since the system created this process. Header-only, so that a
// benchmark program linking nothing of the saver's counts the same way.
#pragma once

#include <windows.h>

inline unsigned long ProcessAgeMs()
{
    FILETIME created, exited, kernel, user, now;
    if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user))
        return 0;
    GetSystemTimeAsFileTime(&now);
    const auto ticks = [](const FILETIME& t) {
        return (static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    const unsigned long long c = ticks(created), n = ticks(now);
    return n > c ? static_cast<unsigned long>((n - c) / 10000) : 0;
}
