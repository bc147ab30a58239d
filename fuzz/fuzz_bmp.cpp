// A packaged bitmap's bytes: the bitmap reader either refuses them or finds headers,
// colour table and every pixel row inside them, in the layout GDI is handed on Windows.
#include "figures/Bmp.h"
#include "figures/BmpFile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // An exact-size copy, so that any read past the file is seen.
    const std::vector<std::uint8_t> bytes(data, data + size);
    body::TBmpLayout l;
    if (!body::ParseBmpFile(bytes.data(), bytes.size(), &l))
        return 0;
    const std::int64_t h = l.Height < 0 ? -static_cast<std::int64_t>(l.Height) : l.Height;
    const std::uint64_t stride = (static_cast<std::uint64_t>(l.Width) * l.BitCount + 31) / 32 * 4;
    if (l.Width < 1 || l.Width > body::kBmpMaxSide || h < 1 || h > body::kBmpMaxSide
        || l.Width * h > body::kBmpMaxPixels || l.InfoOffset != 14 || l.InfoBytes < 40
        || l.InfoBytes > size - l.InfoOffset || l.PixelOffset > size || l.PixelBytes > size - l.PixelOffset
        || l.PixelBytes != stride * static_cast<std::uint64_t>(h))
        __builtin_trap();
    // Touch what GDI would read: the information part and the last pixel row's last byte.
    volatile std::uint8_t sink = bytes[l.InfoOffset + l.InfoBytes - 1];
    sink = bytes[l.PixelOffset + l.PixelBytes - 1];
    (void)sink;

    // The whole path a package takes: the bitmap keeps its size.
    body::TBmp bmp;
    bmp.bits = bytes;
    bmp.nbits = bytes.size();
    if (!bmp.BuildBitmaps() || bmp.width != l.Width || bmp.height != h)
        __builtin_trap();
    return 0;
}
