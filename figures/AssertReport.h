#pragma once
// The assertion report of the figure code: a message box captioned
// "Assertion failed" with "%s '%s'\r\n%s : %u" (message, condition, source name,
// line). The program continues after it is dismissed.

#include <string>

namespace body {

// The source name the report shows for all figure code.
inline constexpr const char* kAssertSource = "utils";

// Formats the report's text.
std::string FormatAssertReport(const char* msg, const char* cond, unsigned line);

// Shows the report (or hands it to the installed sink).
void AssertReport(const char* msg, const char* cond, unsigned line);

// Tests and tools replace the message box by a sink; nullptr restores the box.
using TAssertSink = void (*)(const std::string& text);
void SetAssertSink(TAssertSink sink);

} // namespace body
