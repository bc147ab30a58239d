// Figure bitmaps: the picture as a 32-bit top-down section, so that every
// colour (black included) can be written into it, and a one-bit mask that is
// white where the picture has its top-left pixel's colour.

#include "figures/Bmp.h"

#include "figures/BmpFile.h"
#include "figures/Platform.h"
#include "framework/Handles.h"

#include <windows.h>

#include <cstring>
#include <memory>
#include <vector>

namespace body {

namespace {

// Looks at the last three characters alone, so "tree-NT" and "-nt" match while "nt" is too short
// to. A picture with such a name gets no mask and is drawn opaque all over.
bool EndsWithNt(const std::string& name)
{
    if (name.size() < 3)
        return false;
    const char* t = name.c_str() + name.size() - 3;
    return t[0] == '-' && (t[1] == 'n' || t[1] == 'N') && (t[2] == 't' || t[2] == 'T');
}

} // namespace

// Works in stages: GDI converts the file's rows into a 32-bit section, the mask is worked out from
// that section, argb from both, and the handles are stored last. bits must still hold the file
// that layout points into. On a false return hbm and hmask are untouched, because the local owners
// hold the new bitmaps until the end.
bool TBmp::MakeBitmaps(const TBmpLayout& layout)
{
    const int w = layout.Width;
    const int h = layout.Height < 0 ? -layout.Height : layout.Height;

    // The file's header and colour table, copied to aligned storage for GDI.
    std::vector<DWORD> infoStore((layout.InfoBytes + sizeof(DWORD) - 1) / sizeof(DWORD) + 1);
    // The store is rounded up to whole DWORDs plus a spare one, so a 40-byte header gets (40 + 3)
    // / 4 + 1 = 11 of them.
    std::memcpy(infoStore.data(), bits.data() + layout.InfoOffset, layout.InfoBytes);
    auto* fileInfo = reinterpret_cast<BITMAPINFO*>(infoStore.data());

    BITMAPINFO picInfo{};
    picInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    picInfo.bmiHeader.biWidth = w;
    picInfo.bmiHeader.biHeight = -h; // top-down: row 0 is the top
    picInfo.bmiHeader.biPlanes = 1;
    picInfo.bmiHeader.biBitCount = 32;
    picInfo.bmiHeader.biCompression = BI_RGB;
    void* picBits = nullptr;
    TBitmapHandle pic(CreateDIBSection(nullptr, &picInfo, DIB_RGB_COLORS, &picBits, nullptr, 0));
    if (!pic || !picBits)
        return false;

    TMemoryDC dc;
    if (!dc)
        return false;
    const int rows = SetDIBits(
        dc, pic, 0, static_cast<UINT>(h), bits.data() + layout.PixelOffset, fileInfo, DIB_RGB_COLORS);
    if (rows != h)
        return false;
    // GDI may batch its calls, so the conversion has to be finished before the code below touches
    // the section's memory directly.
    GdiFlush();

    TBitmapHandle mask;
    if (!EndsWithNt(name)) {
        struct {
            BITMAPINFOHEADER header;
            RGBQUAD colours[2];
        } maskInfo{};
        maskInfo.header.biSize = sizeof(BITMAPINFOHEADER);
        maskInfo.header.biWidth = w;
        maskInfo.header.biHeight = -h;
        maskInfo.header.biPlanes = 1;
        maskInfo.header.biBitCount = 1;
        maskInfo.header.biCompression = BI_RGB;
        maskInfo.colours[1] = RGBQUAD{255, 255, 255, 0};
        void* maskBits = nullptr;
        mask.Reset(CreateDIBSection(
            nullptr, reinterpret_cast<BITMAPINFO*>(&maskInfo), DIB_RGB_COLORS, &maskBits, nullptr, 0));
        if (!mask || !maskBits)
            return false;

        auto* px = static_cast<DWORD*>(picBits);
        auto* mb = static_cast<BYTE*>(maskBits);
        // Rows of a one-bit section fill whole 32-bit words: 33 pixels need (33 + 31) / 32 = 2
        // words, or 8 bytes.
        const std::size_t maskStride = ((static_cast<std::size_t>(w) + 31) / 32) * 4;
        std::memset(mb, 0, maskStride * static_cast<std::size_t>(h));
        // Read before the loop, whose first step blackens this very pixel. The top byte holds no
        // colour and is masked off.
        const DWORD transparent = px[0] & 0x00FFFFFF;
        for (int y = 0; y < h; ++y) {
            DWORD* row = px + static_cast<std::size_t>(y) * w;
            BYTE* mrow = mb + static_cast<std::size_t>(y) * maskStride;
            for (int x = 0; x < w; ++x) {
                if ((row[x] & 0x00FFFFFF) == transparent) {
                    // The leftmost pixel is the highest bit: x = 10 sets 0x80 >> 2 = 0x20 in byte
                    // 1.
                    mrow[x >> 3] |= static_cast<BYTE>(0x80 >> (x & 7));
                    row[x] = 0;
                }
            }
        }
    }

    // The smooth drawing reads the picture itself: opaque where the mask keeps it
    // (transparent pixels were made black above, so they are premultiplied already).
    {
        const auto* px = static_cast<const DWORD*>(picBits);
        // Stays null when there is no mask, and then no pixel counts as clear.
        const auto* mb = static_cast<const BYTE*>(nullptr);
        std::size_t maskStride = 0;
        if (mask) {
            DIBSECTION ds{};
            if (GetObject(mask, sizeof ds, &ds) == sizeof ds) {
                mb = static_cast<const BYTE*>(ds.dsBm.bmBits);
                maskStride = static_cast<std::size_t>(ds.dsBm.bmWidthBytes);
            }
        }
        argb.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const std::size_t i = static_cast<std::size_t>(y) * w + x;
                const bool clear = mb && (mb[y * maskStride + (x >> 3)] & (0x80 >> (x & 7)));
                argb[i] = clear ? 0 : (0xFF000000u | (px[i] & 0x00FFFFFF));
            }
    }

    BITMAP bm{};
    if (!GetObject(pic, sizeof bm, &bm))
        return false;
    width = bm.bmWidth;
    height = bm.bmHeight < 0 ? -bm.bmHeight : bm.bmHeight;
    hbm = pic.Release();
    hmask = mask.Release();
    return true;
}

} // namespace body
