// Registry access for setting values. A path is a key under HKEY_CURRENT_USER
// and a value name joined by a backslash: the text after the last backslash is
// the value name. A path without one names key and value with the whole text.
// Nothing is reported: a read that fails returns false, a write that fails is
// ignored.
#pragma once

#include "framework/Events.h"

#include <vector>

// Four bytes of the value, whatever its stored type; a shorter value fills the
// low bytes and leaves the rest zero. Result stores through Result when not null.
bool ReadRegDword(const String& Path, int* Result);
void WriteRegDword(const String& Path, int Value);
// A text value (REG_SZ or REG_EXPAND_SZ, unexpanded); Result is changed only on success.
bool ReadRegString(const String& Path, String& Result);
void WriteRegString(const String& Path, const String& Value);
// A list of texts (REG_MULTI_SZ); Result is changed only on success. A list that
// lacks its final terminators reads to its end all the same.
bool ReadRegMultiString(const String& Path, std::vector<String>& Result);
void WriteRegMultiString(const String& Path, const std::vector<String>& Value);

// The key and value-name halves of a path.
String RegKeyOfPath(const String& Path);
String RegValueNameOfPath(const String& Path);
