// Text conversions the registry encodings share.
#pragma once

#include "framework/Events.h"

// A decimal whole number with an optional sign and nothing else; false for
// anything else or a number outside the int range.
bool ScrTryDecimal(const String& Text, int& Value);
// A real written with the user's decimal separator or with a dot.
bool ScrTryReal(const String& Text, double& Value);
// The user's locale's text for a real that converts back to the same number.
String ScrRealToText(double Value);
