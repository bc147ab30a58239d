#pragma once
// An off-screen 32-bit picture to draw into with GDI, written out as PNG with the
// platform's own encoder (Windows Imaging Component).

#include "framework/Handles.h"

#include <windows.h>

#include <optional>
#include <string>

class TDibCanvas {
public:
    TDibCanvas(int width, int height);
    TDibCanvas(const TDibCanvas&) = delete;
    TDibCanvas& operator=(const TDibCanvas&) = delete;

    bool Ok() const { return FBits != nullptr; }
    HDC DC() const { return FDC.Get(); }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    // Top-down rows of blue, green, red, unused bytes.
    const unsigned char* Bits() const { return FBits; }

    // Writes the picture as a PNG file; on failure err says which step failed.
    bool WritePng(const std::wstring& path, std::string& err) const;

private:
    int FWidth, FHeight;
    // Released in reverse: the picture leaves the context before either is deleted.
    TMemoryDC FDC;
    TBitmapHandle FBitmap;
    std::optional<TSelectObject> FSelected;
    unsigned char* FBits = nullptr;
};
