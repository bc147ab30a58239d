/*
 * Turns a failed check into text, drops it if the list for its figure, or the process-wide list
 * for reports about no figure, already holds it, and otherwise sends it to the installed sink or
 * the message box. One lock guards all these lists.
 */
#include "figures/AssertReport.h"

#include "figures/Body.h"
#include "figures/Platform.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>
#include <vector>

namespace body {

namespace {
std::atomic<TAssertSink> gAssertSink{nullptr};
// Figures load on one thread and draw on another.
std::mutex gReportedLock;
std::vector<std::string> gReportedUnbound;

// True the first time this text is recorded in the list.
bool FirstTime(std::vector<std::string>& Reported, const std::string& Text)
{
    // Search and append share one hold of the lock, so two threads with the same text cannot both
    // get true. It is released before the report is shown.
    const std::lock_guard<std::mutex> held(gReportedLock);
    if (std::find(Reported.begin(), Reported.end(), Text) != Reported.end())
        return false;
    Reported.push_back(Text);
    return true;
}

void Report(const std::string& Text)
{
    // One load serves both the test and the call, so a concurrent SetAssertSink cannot put null
    // between them.
    if (const TAssertSink sink = gAssertSink.load())
        sink(Text);
    else
        ShowAssertBox(Text);
}
} // namespace

std::string FormatAssertReport(const char* msg, const char* cond, unsigned line)
{
    char text[1024];
    std::snprintf(
        text, sizeof text, "%s '%s'\r\n%s : %u", msg ? msg : "", cond ? cond : "", kAssertSource, line);
    return text;
}

void AssertReport(const TBody& figure, const char* msg, const char* cond, unsigned line)
{
    const std::string text = FormatAssertReport(msg, cond, line);
    if (FirstTime(figure.reportsMade, text))
        Report(text);
}

void AssertReport(const char* msg, const char* cond, unsigned line)
{
    const std::string text = FormatAssertReport(msg, cond, line);
    if (FirstTime(gReportedUnbound, text))
        Report(text);
}

void SetAssertSink(TAssertSink sink)
{
    gAssertSink.store(sink);
}

} // namespace body
