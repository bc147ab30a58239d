#include "figures/AssertReport.h"

#include "figures/Platform.h"

#include <cstdio>

namespace body {

namespace {
TAssertSink gAssertSink = nullptr;
}

std::string FormatAssertReport(const char* msg, const char* cond, unsigned line)
{
    char text[1024];
    std::snprintf(
        text, sizeof text, "%s '%s'\r\n%s : %u", msg ? msg : "", cond ? cond : "", kAssertSource, line);
    return text;
}

void AssertReport(const char* msg, const char* cond, unsigned line)
{
    const std::string text = FormatAssertReport(msg, cond, line);
    if (gAssertSink)
        gAssertSink(text);
    else
        ShowAssertBox(text);
}

void SetAssertSink(TAssertSink sink)
{
    gAssertSink = sink;
}

} // namespace body
