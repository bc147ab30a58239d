// Owners for Windows handles, one kind each, used by every layer: GDI objects,
// selections into a device context, device contexts, windows and kernel handles.
// Header-only, so that code below the framework (the figure renderer, the saver
// library's base) can use it without linking the framework.
#pragma once

#include <windows.h>

#include <utility>

// Counts nothing. A user that must know how many objects it holds passes a
// tally of its own: a type with static Made() and Gone().
struct TNoTally {
    static void Made() { }
    static void Gone() { }
};

// Owns one GDI object (pen, brush, font, bitmap, region) and deletes it.
template <class H, class Tally = TNoTally> class TGdiObject {
public:
    TGdiObject() = default;
    explicit TGdiObject(H h) { Reset(h); }
    TGdiObject(const TGdiObject&) = delete;
    TGdiObject& operator=(const TGdiObject&) = delete;
    TGdiObject(TGdiObject&& o) noexcept : FHandle(std::exchange(o.FHandle, nullptr)) { }
    TGdiObject& operator=(TGdiObject&& o) noexcept
    {
        if (this != &o) {
            Reset();
            FHandle = std::exchange(o.FHandle, nullptr);
        }
        return *this;
    }
    ~TGdiObject() { Reset(); }
    H Get() const { return FHandle; }
    operator H() const { return FHandle; }
    // Hands the object over; it no longer counts as ours.
    H Release()
    {
        if (FHandle)
            Tally::Gone();
        return std::exchange(FHandle, nullptr);
    }
    void Reset(H h = nullptr)
    {
        if (FHandle) {
            DeleteObject(FHandle);
            Tally::Gone();
        }
        FHandle = h;
        if (FHandle)
            Tally::Made();
    }

private:
    H FHandle = nullptr;
};

using TPenHandle = TGdiObject<HPEN>;
using TBrushHandle = TGdiObject<HBRUSH>;
using TFontHandle = TGdiObject<HFONT>;
using TBitmapHandle = TGdiObject<HBITMAP>;
using TRegionHandle = TGdiObject<HRGN>;

// Selects an object into a device context and puts the previous one back.
class TSelectObject {
public:
    TSelectObject(HDC dc, HGDIOBJ obj) : FDC(dc), FOld(SelectObject(dc, obj)) { }
    TSelectObject(const TSelectObject&) = delete;
    TSelectObject& operator=(const TSelectObject&) = delete;
    ~TSelectObject()
    {
        if (FOld)
            SelectObject(FDC, FOld);
    }

private:
    HDC FDC;
    HGDIOBJ FOld;
};

// A memory device context compatible with another (or the screen), deleted at the end.
template <class Tally = TNoTally> class TBasicMemoryDC {
public:
    explicit TBasicMemoryDC(HDC compatible = nullptr) { Create(compatible); }
    TBasicMemoryDC(const TBasicMemoryDC&) = delete;
    TBasicMemoryDC& operator=(const TBasicMemoryDC&) = delete;
    ~TBasicMemoryDC()
    {
        if (FDC) {
            DeleteDC(FDC);
            Tally::Gone();
        }
    }
    HDC Get() const { return FDC; }
    operator HDC() const { return FDC; }

private:
    void Create(HDC compatible)
    {
        FDC = CreateCompatibleDC(compatible);
        if (FDC)
            Tally::Made();
    }
    HDC FDC = nullptr;
};
using TMemoryDC = TBasicMemoryDC<>;

// A window's device context from GetDC, released at the end.
class TWindowDC {
public:
    explicit TWindowDC(HWND wnd) : FWnd(wnd), FDC(GetDC(wnd)) { }
    TWindowDC(const TWindowDC&) = delete;
    TWindowDC& operator=(const TWindowDC&) = delete;
    ~TWindowDC()
    {
        if (FDC)
            ReleaseDC(FWnd, FDC);
    }
    HDC Get() const { return FDC; }
    operator HDC() const { return FDC; }

private:
    HWND FWnd;
    HDC FDC;
};

// A window this code created and must destroy.
class TWindowHandle {
public:
    TWindowHandle() = default;
    explicit TWindowHandle(HWND wnd) : FWnd(wnd) { }
    TWindowHandle(const TWindowHandle&) = delete;
    TWindowHandle& operator=(const TWindowHandle&) = delete;
    ~TWindowHandle() { Reset(); }
    HWND Get() const { return FWnd; }
    operator HWND() const { return FWnd; }
    HWND Release() { return std::exchange(FWnd, nullptr); }
    void Reset(HWND wnd = nullptr)
    {
        if (FWnd && IsWindow(FWnd))
            DestroyWindow(FWnd);
        FWnd = wnd;
    }

private:
    HWND FWnd = nullptr;
};

// A kernel handle (file, process, thread, event) closed at the end. Files give
// INVALID_HANDLE_VALUE on failure, other objects null: neither is closed.
class TKernelHandle {
public:
    TKernelHandle() = default;
    explicit TKernelHandle(HANDLE h) : FHandle(h) { }
    TKernelHandle(const TKernelHandle&) = delete;
    TKernelHandle& operator=(const TKernelHandle&) = delete;
    ~TKernelHandle() { Reset(); }
    HANDLE Get() const { return FHandle; }
    bool Valid() const { return FHandle && FHandle != INVALID_HANDLE_VALUE; }
    void Reset(HANDLE h = nullptr)
    {
        if (Valid())
            CloseHandle(FHandle);
        FHandle = h;
    }

private:
    HANDLE FHandle = nullptr;
};
