#pragma once
// One bitmap of a figure package: its raw file and the GDI bitmaps made from it.
// Portable: no <windows.h>; the bitmaps are carried as handles.

#include "figures/Handles.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace body {

struct TBmpLayout;

// One bitmap of a package. Owns its two GDI bitmaps and its raw file bytes:
// move-only, and destruction deletes the GDI objects.
struct TBmp {
    std::string name;
    TOwnedBitmap hbm;
    int width = 0;
    int height = 0;
    TOwnedBitmap hmask;
    std::vector<unsigned char> bits; // the raw .bmp file, empty when not kept
    std::size_t nbits = 0;
    // The picture for the smooth drawing: premultiplied 0xAARRGGBB, top row first,
    // alpha 0 where the mask makes it transparent; empty when there is none.
    std::vector<std::uint32_t> argb;

    TBmp() = default;
    TBmp(TBmp&&) noexcept = default;
    TBmp& operator=(TBmp&&) noexcept = default;

    // Deletes both GDI bitmaps and frees the raw bytes.
    void Release();

    // Builds hbm (and, unless the name ends in "-nt", hmask) from bits, which hold a
    // whole .bmp file. False, with no bitmaps, when bits are not a whole
    // uncompressed Windows bitmap. Native builds check the file and set the size only.
    bool BuildBitmaps();

private:
    // The platform's part of BuildBitmaps, for a file whose layout is checked.
    bool MakeBitmaps(const TBmpLayout& layout);
};

} // namespace body
