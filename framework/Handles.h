// Owners for Windows handles, one kind each, used by every layer: GDI objects,
// selections into a device context, device contexts, windows, kernel handles, file
// searches, registry keys, loaded libraries, and C runtime files.
// Header-only, so that code below the framework (the figure renderer, the saver
// library's base) can use it without linking the framework.
#pragma once

#include <windows.h>

#include <cstdio>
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

// Owns one handle of a kind described by Traits (its type, its empty value, which
// values count as open, and how to close one), and closes it at the end.
template <class Traits> class TScopedHandle {
public:
    using THandle = typename Traits::THandle;

    TScopedHandle() = default;
    explicit TScopedHandle(THandle h) : FHandle(h) { }
    TScopedHandle(const TScopedHandle&) = delete;
    TScopedHandle& operator=(const TScopedHandle&) = delete;
    TScopedHandle(TScopedHandle&& o) noexcept : FHandle(std::exchange(o.FHandle, Traits::Empty())) { }
    TScopedHandle& operator=(TScopedHandle&& o) noexcept
    {
        if (this != &o)
            Reset(std::exchange(o.FHandle, Traits::Empty()));
        return *this;
    }
    ~TScopedHandle() { Reset(); }

    THandle Get() const { return FHandle; }
    bool Valid() const { return Traits::Valid(FHandle); }
    explicit operator bool() const { return Valid(); }
    // For functions that return a handle through a pointer: closes the one held.
    THandle* Receive()
    {
        Reset();
        return &FHandle;
    }
    THandle Release() { return std::exchange(FHandle, Traits::Empty()); }
    void Reset(THandle h = Traits::Empty())
    {
        if (Valid())
            Traits::Close(FHandle);
        FHandle = h;
    }

private:
    THandle FHandle = Traits::Empty();
};

// Files give INVALID_HANDLE_VALUE on failure, other kernel objects null: neither is closed.
struct TKernelHandleTraits {
    using THandle = HANDLE;
    static HANDLE Empty() { return nullptr; }
    static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
struct TFindHandleTraits : TKernelHandleTraits {
    static void Close(HANDLE h) { FindClose(h); }
};
struct TRegKeyTraits {
    using THandle = HKEY;
    static HKEY Empty() { return nullptr; }
    static bool Valid(HKEY h) { return h != nullptr; }
    static void Close(HKEY h) { RegCloseKey(h); }
};
struct TLibraryTraits {
    using THandle = HMODULE;
    static HMODULE Empty() { return nullptr; }
    static bool Valid(HMODULE h) { return h != nullptr; }
    static void Close(HMODULE h) { FreeLibrary(h); }
};

struct TIconTraits {
    using THandle = HICON;
    static HICON Empty() { return nullptr; }
    static bool Valid(HICON h) { return h != nullptr; }
    static void Close(HICON h) { DestroyIcon(h); }
};

struct TStdFileTraits {
    using THandle = FILE*;
    static FILE* Empty() { return nullptr; }
    static bool Valid(FILE* f) { return f != nullptr; }
    static void Close(FILE* f) { std::fclose(f); }
};

// A kernel handle (file, process, thread, event, snapshot).
using TKernelHandle = TScopedHandle<TKernelHandleTraits>;
// A file search from FindFirstFile.
using TFindHandle = TScopedHandle<TFindHandleTraits>;
// An open registry key.
using TRegKeyHandle = TScopedHandle<TRegKeyTraits>;
// An icon this code created (not one loaded from resources, which the system shares).
using TIconHandle = TScopedHandle<TIconTraits>;
// A C runtime file from fopen, closed at the end (what it wrote is then flushed).
using TStdFile = TScopedHandle<TStdFileTraits>;

// A loaded library, with typed access to its exports.
class TLibraryHandle : public TScopedHandle<TLibraryTraits> {
public:
    using TScopedHandle::TScopedHandle;

    FARPROC Proc(const char* name) const { return Valid() ? GetProcAddress(Get(), name) : nullptr; }
    // An exported function as its real type; null when missing.
    template <class F> F ProcAs(const char* name) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(Proc(name)));
    }
};
