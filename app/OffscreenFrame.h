// The saver's off-screen image: a bitmap of the window's client size in a memory
// device context, made again only when the size changes, so that each frame is
// composed out of sight and reaches the window in one copy.
#pragma once

#include <windows.h>

class TOffscreenFrame {
public:
    TOffscreenFrame() = default;
    ~TOffscreenFrame();
    TOffscreenFrame(const TOffscreenFrame&) = delete;
    TOffscreenFrame& operator=(const TOffscreenFrame&) = delete;

    // Makes the bitmap for a client area of Width x Height when it differs from the
    // current one; false when there is nothing to draw into (an empty area, or GDI refused).
    bool Ensure(int Width, int Height);
    HDC DC() const { return FDC; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Ready() const { return FBitmap != nullptr; }
    // Fills the whole image with the stock black brush.
    void Clear();
    // Copies the whole image to (X, Y) of Target.
    void CopyTo(HDC Target, int X = 0, int Y = 0) const;

    // The GDI objects frames hold across the process (contexts and bitmaps): the
    // saver's own count, since the system's cannot be read under every Windows.
    static long ObjectsAlive();

private:
    void ReleaseBitmap();

    HDC FDC = nullptr;
    HBITMAP FBitmap = nullptr;
    HGDIOBJ FOldBitmap = nullptr;
    int FWidth = 0, FHeight = 0;
};
