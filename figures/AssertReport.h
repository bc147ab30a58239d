#pragma once
// The assertion report of the figure code: a message box captioned
// "Assertion failed" with "%s '%s'\r\n%s : %u" (message, condition, source name,
// line). The program continues after it is dismissed.
//
// A report is made once per figure: a figure drawn every frame would otherwise
// repeat it thirty times a second. Programs that must never open a window (the saver,
// whose reports come from its tick and its loading thread) install a sink instead of
// the box.

#include <string>

namespace body {

class TBody;

// The source name the report shows for all figure code.
inline constexpr const char* kAssertSource = "utils";

// Formats the report's text.
std::string FormatAssertReport(const char* msg, const char* cond, unsigned line);

// Shows the report about the figure (or hands it to the installed sink), unless the
// same report about it was made before.
void AssertReport(const TBody& figure, const char* msg, const char* cond, unsigned line);
// The same about no figure in particular: once in the process.
void AssertReport(const char* msg, const char* cond, unsigned line);

// Tests and tools replace the message box by a sink; nullptr restores the box. The
// sink may be called from any thread that loads or draws figures.
using TAssertSink = void (*)(const std::string& text);
void SetAssertSink(TAssertSink sink);

} // namespace body
