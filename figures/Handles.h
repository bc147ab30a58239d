#pragma once
// The few Windows handle types the portable figure code carries, without <windows.h>,
// and the owner of its bitmaps. The types are the same pointer types <windows.h>
// declares (STRICT handles), so a translation unit may include both in either order.

#include <utility>

struct HBITMAP__;
typedef struct HBITMAP__* HBITMAP;

namespace body {

// Deletes a bitmap the platform made (a GDI bitmap on Windows; natively none is made).
void DeleteBitmapHandle(HBITMAP h);

// Owns one bitmap of a figure. Code that may include <windows.h> uses the
// framework's handle owners; this portable one deletes through the platform.
class TOwnedBitmap {
public:
    TOwnedBitmap() = default;
    TOwnedBitmap(HBITMAP h) : FHandle(h) { }
    TOwnedBitmap(const TOwnedBitmap&) = delete;
    TOwnedBitmap& operator=(const TOwnedBitmap&) = delete;
    TOwnedBitmap(TOwnedBitmap&& o) noexcept : FHandle(std::exchange(o.FHandle, nullptr)) { }
    TOwnedBitmap& operator=(TOwnedBitmap&& o) noexcept
    {
        if (this != &o)
            Reset(std::exchange(o.FHandle, nullptr));
        return *this;
    }
    // Takes h over, deleting the bitmap held so far.
    TOwnedBitmap& operator=(HBITMAP h)
    {
        Reset(h);
        return *this;
    }
    ~TOwnedBitmap() { Reset(); }
    HBITMAP Get() const { return FHandle; }
    operator HBITMAP() const { return FHandle; }
    HBITMAP Release() { return std::exchange(FHandle, nullptr); }
    void Reset(HBITMAP h = nullptr)
    {
        if (FHandle && FHandle != h)
            DeleteBitmapHandle(FHandle);
        FHandle = h;
    }

private:
    HBITMAP FHandle = nullptr;
};

} // namespace body
