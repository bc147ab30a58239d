// Names of window messages for the trace.
#pragma once

#include <cstddef>
#include <string>

// Symbolic name of a window, component or control-notification message; "WM_????"
// when the number is not known.
std::string MessageName(unsigned message);
// How many numbers MessageName knows.
std::size_t MessageNameCount();
