#include "app/OffscreenFrame.h"

#include <atomic>

namespace {

std::atomic<long> gObjectsAlive{0};

} // namespace

long TOffscreenFrame::ObjectsAlive()
{
    return gObjectsAlive;
}

TOffscreenFrame::~TOffscreenFrame()
{
    ReleaseBitmap();
    if (FDC) {
        DeleteDC(FDC);
        --gObjectsAlive;
    }
}

void TOffscreenFrame::ReleaseBitmap()
{
    if (!FBitmap)
        return;
    SelectObject(FDC, FOldBitmap);
    DeleteObject(FBitmap);
    --gObjectsAlive;
    FBitmap = nullptr;
    FOldBitmap = nullptr;
    FWidth = FHeight = 0;
}

bool TOffscreenFrame::Ensure(int Width, int Height)
{
    if (Width <= 0 || Height <= 0)
        return false;
    if (FBitmap && Width == FWidth && Height == FHeight)
        return true;
    ReleaseBitmap();
    HDC screen = GetDC(nullptr);
    if (!FDC) {
        FDC = CreateCompatibleDC(screen);
        if (FDC)
            ++gObjectsAlive;
    }
    if (FDC) {
        FBitmap = screen ? CreateCompatibleBitmap(screen, Width, Height) : nullptr;
        if (!FBitmap) {
            // No screen to be compatible with: a plain 32-bit image serves as well.
            BITMAPINFO info = {};
            info.bmiHeader = {sizeof(BITMAPINFOHEADER), Width, -Height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
            void* bits = nullptr;
            FBitmap = CreateDIBSection(FDC, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        }
    }
    if (screen)
        ReleaseDC(nullptr, screen);
    if (!FBitmap)
        return false;
    ++gObjectsAlive;
    FOldBitmap = SelectObject(FDC, FBitmap);
    FWidth = Width;
    FHeight = Height;
    return true;
}

void TOffscreenFrame::Clear()
{
    if (!FBitmap)
        return;
    const RECT all = {0, 0, FWidth, FHeight};
    FillRect(FDC, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

void TOffscreenFrame::CopyTo(HDC Target, int X, int Y) const
{
    if (FBitmap && Target)
        BitBlt(Target, X, Y, FWidth, FHeight, FDC, 0, 0, SRCCOPY);
}
