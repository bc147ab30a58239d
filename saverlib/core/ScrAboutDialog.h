// The built-in about dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <windows.h>

void DefaultAboutDialog(HWND parent);

// The about box's first line: the module's name (its string 1, the name the display
// control panel lists) and the product version of its version resource, "Kelvarin 1.2.3";
// the version is left out when the module has none.
std::wstring ScrAboutTitle(HMODULE module);

// The 32 x 32, 16-colour image of the about dialog in icon-resource format.
inline constexpr std::size_t kScrAboutIconBytes = 744;
const std::uint8_t* ScrAboutIconImage();
