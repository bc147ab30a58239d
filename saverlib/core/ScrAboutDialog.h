// The built-in about dialog.
#pragma once

#include <cstddef>
#include <cstdint>
#include <windows.h>

void DefaultAboutDialog(HWND parent);

// The 32 x 32, 16-colour image of the about dialog in icon-resource format.
inline constexpr std::size_t kScrAboutIconBytes = 744;
const std::uint8_t* ScrAboutIconImage();
