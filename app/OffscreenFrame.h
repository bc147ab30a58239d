// The saver's off-screen image: a bitmap of the window's client size in a memory
// device context, made again only when the size changes, so that each frame is
// composed out of sight and reaches the window without showing half a frame.
//
// Most of a parade frame is black and stays so, so a frame may be cleared and
// copied only where it changed: the frame remembers what the last one drew (each
// figure's background rectangle and colour, and the boxes of what was drawn over
// them) and what the window was last given, and works out the difference.
#pragma once

#include "framework/Handles.h"

#include <windows.h>

#include <memory>
#include <optional>
#include <vector>

// What a frame drew, in drawing order: rectangles filled with one colour, and boxes
// that hold everything else drawn (limbs, shapes, captions), which may reach outside
// the fills. Outside all of them the frame is black.
struct TFrameDrawn {
    struct TFill {
        RECT rect;
        COLORREF colour;
    };
    std::vector<TFill> fills;
    std::vector<RECT> inks;
    void Clear()
    {
        fills.clear();
        inks.clear();
    }
};

class TOffscreenFrame {
public:
    TOffscreenFrame() = default;
    ~TOffscreenFrame();
    TOffscreenFrame(const TOffscreenFrame&) = delete;
    TOffscreenFrame& operator=(const TOffscreenFrame&) = delete;

    // Makes the bitmap for a client area of Width x Height when it differs from the
    // current one; false when there is nothing to draw into (an empty area, or GDI refused).
    bool Ensure(int Width, int Height);
    // Whether the bitmap is a DIB section (the default) or compatible with the screen
    // (when there is one). Under Wine both clear, fill and reach the window at the same
    // cost within a few percent (the render benchmark measures them in turns); a DIB
    // section behaves the same with or without a screen. Takes effect with the next
    // bitmap made.
    void PreferDibSection(bool Dib) { FPreferDib = Dib; }
    bool IsDibSection() const { return FDib; }
    HDC DC() const { return FDC ? FDC->Get() : nullptr; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Ready() const { return FBitmap.Get() != nullptr; }
    // Fills the whole image with the stock black brush.
    void Clear();
    // Copies the whole image to (X, Y) of Target.
    void CopyTo(HDC Target, int X = 0, int Y = 0) const;

    // The frame by difference. BeginFrame makes the image black wherever the last
    // frame drew, except inside Fills, which the coming frame paints over whole;
    // EndFrame records what that frame drew; CopyChanged copies to the window only
    // what differs from what the window was last given (everything after ShowAll, a
    // new bitmap or a whole copy elsewhere). A frame drawn so ends up pixel for pixel
    // as a full clear, the drawing and a full copy would leave it.
    void BeginFrame(const std::vector<RECT>& Fills);
    // EndFrame takes Drawn's contents and leaves it the storage of the last frame's.
    void EndFrame(TFrameDrawn& Drawn);
    void CopyChanged(HDC Target, int X = 0, int Y = 0);
    // The window no longer shows the frame (exposed, moved, repainted by others):
    // the next CopyChanged copies everything.
    void ShowAll() { FShownKnown = false; }
    // Marks the window as holding the whole frame (after a whole copy by the caller).
    void Shown();

    // Rectangles of the frame (clipped to it, overlapping ones merged) that the last
    // CopyChanged copied: for benchmarks and tests.
    const std::vector<RECT>& LastCopied() const { return FCopied; }

    // The GDI objects frames hold across the process (contexts and bitmaps): the
    // saver's own count, since the system's cannot be read under every Windows.
    static long ObjectsAlive();

private:
    void ReleaseBitmap();

    // Counts the frame's contexts and bitmaps for ObjectsAlive.
    struct TTally {
        static void Made();
        static void Gone();
    };
    // Declared in the order they are made, so that the bitmap is selected out before it
    // is deleted and deleted before its context.
    std::unique_ptr<TBasicMemoryDC<TTally>> FDC;
    TGdiObject<HBITMAP, TTally> FBitmap;
    std::optional<TSelectObject> FSelected;
    int FWidth = 0, FHeight = 0;
    bool FPreferDib = true, FDib = false;
    // What the image holds (known after a clear or a frame), and what the window holds.
    TFrameDrawn FDrawn, FShown;
    bool FDrawnKnown = false, FShownKnown = false;
    std::vector<RECT> FCopied;
};
