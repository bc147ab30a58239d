#pragma once
// The few platform operations the portable figure code needs. The Windows build
// implements them with Win32 (PlatformWin.cpp); the native build, used by tests
// and fuzzing, with the C library (PlatformNative.cpp).

#include "figures/Handles.h"

#include <string>
#include <vector>

namespace body {

// Shows the assertion report's text in a message box captioned "Assertion failed".
void ShowAssertBox(const std::string& text);

enum TReadResult { rrOk, rrCannotOpen, rrTooLarge };
// Reads a whole file (path in UTF-8) with read sharing; files over maxSize are refused.
// data keeps room for one more byte, so appending a terminator copies nothing.
TReadResult ReadWholeFile(const std::string& path, std::size_t maxSize, std::vector<char>& data);

} // namespace body
