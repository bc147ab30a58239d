#pragma once
// Loading a figure file: a plain stick text, or a figure package (a zip archive
// with "mainstick.txt", .bmp pictures and an optional "styles.txt").

#include "figures/Body.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace body {

// The most a figure package may unpack to: any one part, and all parts together.
// Real figures hold a stick text and a few small pictures.
constexpr std::uint64_t kMaxPartSize = 64ull * 1024 * 1024;
constexpr std::uint64_t kMaxPackageSize = 256ull * 1024 * 1024;
// Figure files larger than this are refused before they are read.
constexpr std::size_t kMaxFigureFile = 256u * 1024 * 1024;

// Loads the file at path (UTF-8). A plain text is read into the caller's figure
// (created when null); a package replaces it only on success. err holds kErrLen characters.
bool LoadFigureFile(std::unique_ptr<TBody>& fig, const std::string& path, char* err);

// The same for a file's contents already in memory.
bool LoadFigureData(std::unique_ptr<TBody>& fig, const char* data, std::size_t len, char* err);

} // namespace body
