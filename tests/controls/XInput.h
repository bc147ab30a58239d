// Real input for GUI tests: xdotool, started from inside the test program (Wine runs
// the Linux program directly), with the test's message loop running meanwhile.
#pragma once

#include "framework/Framework.h"

#include <doctest.h>

#include <functional>
#include <string>

// Failed checks show texts of the framework as text.
namespace doctest {
template <> struct StringMaker<std::wstring> {
    static String convert(const std::wstring& s) { return String(std::string(s.begin(), s.end()).c_str()); }
};
} // namespace doctest

// Runs xdotool with these arguments and waits for it, handling messages meanwhile.
void Xdo(const std::string& Args);
// Starts xdotool and returns at once (for input a modal loop must receive).
void XdoAsync(const std::string& Args);
// Handles messages for Ms milliseconds, or until Done answers true.
void Pump(int Ms, const std::function<bool()>& Done = nullptr);
// A point of a control in screen coordinates, as "x y" for xdotool.
std::string ScreenPoint(TWinControl* Control, int X, int Y);
std::string ScreenCentre(TWinControl* Control);
// Brings the control's form to the front and gives the control the keyboard focus.
void FocusForTyping(TWinControl* Control);
// The colour of a pixel of the screen, read back from the window's device context.
COLORREF PixelOf(TWinControl* Control, int X, int Y);
