#pragma once
// The stick file reader: turns a line-oriented stick text into a figure.

#include "figures/Body.h"

namespace body {

// Reads a NUL-terminated stick text (null reads as empty) into body. err must hold
// kErrLen characters; it gets "success!" or the reason for failure. Limbs and
// shapes are replaced only when the whole text reads without error.
bool ReadStickText(TBody& body, const char* text, char* err);

} // namespace body
