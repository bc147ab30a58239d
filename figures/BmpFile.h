#pragma once
// Where the parts of a .bmp file lie, checked to be whole and inside the file.
// Portable: the Windows build hands these parts to GDI.

#include <cstddef>
#include <cstdint>

namespace body {

// The largest picture a figure bitmap may be (per side, and in pixels).
constexpr std::int32_t kBmpMaxSide = 8192;
constexpr std::int64_t kBmpMaxPixels = 16 * 1024 * 1024;

struct TBmpLayout {
    std::int32_t Width = 0;
    std::int32_t Height = 0; // negative for top-down files
    std::uint16_t BitCount = 0;
    std::size_t InfoOffset = 14; // the information header
    std::size_t InfoBytes = 0;   // header, colour masks and colour table
    std::size_t PixelOffset = 0;
    std::size_t PixelBytes = 0; // rows of whole 32-bit words times the height
};

// True when data[0..n) is a whole uncompressed Windows bitmap of accepted size:
// file and information headers, colour table and pixel rows all inside n bytes.
bool ParseBmpFile(const std::uint8_t* data, std::size_t n, TBmpLayout* out);

} // namespace body
