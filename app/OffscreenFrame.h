// The saver's off-screen image: a bitmap of the window's client size in a memory
// device context, made again only when the size changes, so that each frame is
// composed out of sight and reaches the window without showing half a frame.
//
// Most of a parade frame is black and stays so, so a frame may be cleared and
// copied only where it changed: the frame remembers what the last one drew (each
// figure's background rectangle and colour, and the boxes of what was drawn over
// them) and what the window was last given, and works out the difference.
//
// Several frames (one per monitor) may take turns in one image: each clears what
// the image's last user drew, draws, and copies its changes to its own monitor at
// once. Three 4K monitors so need one 4K image rather than three.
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

// Counts the frames' contexts and bitmaps for TOffscreenFrame::ObjectsAlive.
struct TOffscreenTally {
    static void Made();
    static void Gone();
};

class TOffscreenFrame;

// A bitmap in a memory context, and what it holds: the drawing of one frame (its
// last user) or, when not known, anything.
class TOffscreenImage {
public:
    TOffscreenImage() = default;
    TOffscreenImage(const TOffscreenImage&) = delete;
    TOffscreenImage& operator=(const TOffscreenImage&) = delete;

    // Makes the bitmap Width x Height when it differs from the current one; false when
    // there is nothing to draw into. Dib: a DIB section rather than a bitmap compatible
    // with the screen (see TOffscreenFrame::PreferDibSection).
    bool Fit(int Width, int Height, bool Dib = true);
    HDC DC() const { return FDC ? FDC->Get() : nullptr; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Ready() const { return FBitmap.Get() != nullptr; }
    bool IsDibSection() const { return FDib; }

private:
    friend class TOffscreenFrame;
    void Release();

    // Declared in the order they are made, so that the bitmap is selected out before it
    // is deleted and deleted before its context.
    std::unique_ptr<TBasicMemoryDC<TOffscreenTally>> FDC;
    // The paging-file section a DIB section's pixels live in (see Fit); it outlives
    // the bitmap mapped onto it.
    TKernelHandle FSection;
    TGdiObject<HBITMAP, TOffscreenTally> FBitmap;
    std::optional<TSelectObject> FSelected;
    int FWidth = 0, FHeight = 0;
    bool FDib = false, FAskedDib = true;
    // Whose drawing the image holds and what that drew, when known.
    const TOffscreenFrame* FHolder = nullptr;
    TFrameDrawn FDrawn;
    bool FDrawnKnown = false;
};

class TOffscreenFrame {
public:
    TOffscreenFrame() = default;
    ~TOffscreenFrame();
    TOffscreenFrame(const TOffscreenFrame&) = delete;
    TOffscreenFrame& operator=(const TOffscreenFrame&) = delete;

    // Makes the bitmap for a client area of Width x Height when it differs from the
    // current one; false when there is nothing to draw into (an empty area, or GDI refused).
    // A frame that shares an image only grows it when it is too small: its owner fits
    // it to the largest of its frames.
    bool Ensure(int Width, int Height);
    // Takes turns in Image with the other frames given it, from the next Ensure on.
    void ShareImage(std::shared_ptr<TOffscreenImage> Image);
    // Whether the image holds this frame's last drawing (another frame may have drawn
    // since): only then do CopyTo and CopyChanged copy this frame.
    bool Holds() const;
    // Whether the bitmap is a DIB section (the default) or compatible with the screen
    // (when there is one). Under Wine both clear, fill and reach the window at the same
    // cost within a few percent (the render benchmark measures them in turns); a DIB
    // section behaves the same with or without a screen. Takes effect with the next
    // bitmap made.
    void PreferDibSection(bool Dib) { FPreferDib = Dib; }
    bool IsDibSection() const { return FImage && FImage->IsDibSection(); }
    HDC DC() const { return FImage ? FImage->DC() : nullptr; }
    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    bool Ready() const { return FWidth > 0 && FImage && FImage->Ready(); }
    // The frame's part of the image is its top left Width x Height.
    // Fills the whole image with the stock black brush.
    void Clear();
    // Copies the whole frame to (X, Y) of Target.
    void CopyTo(HDC Target, int X = 0, int Y = 0) const;

    // The frame by difference. BeginFrame makes the image black wherever the last
    // frame drew, except inside Fills, which the coming frame paints over whole;
    // EndFrame records what that frame drew; CopyChanged copies to the window only
    // what differs from what the window was last given (everything after ShowAll, a
    // new bitmap or a whole copy elsewhere). A frame drawn so ends up pixel for pixel
    // as a full clear, the drawing and a full copy would leave it. BeginFrame clears
    // what the image's last user drew, whichever frame that was; CopyChanged copies
    // nothing when the image no longer holds this frame's drawing.
    void BeginFrame(const std::vector<RECT>& Fills);
    // EndFrame takes Drawn's contents and leaves it the storage of the last frame's.
    void EndFrame(TFrameDrawn& Drawn);
    void CopyChanged(HDC Target, int X = 0, int Y = 0);
    // Copies the whole frame to a target whose content is not known, leaving it as
    // CopyTo would but reading only the parts of the image the frame drew; afterwards
    // the target is known to show this frame. Like CopyChanged, copies nothing when
    // the image no longer holds this frame's drawing.
    void CopyAll(HDC Target, int X = 0, int Y = 0);
    // The window no longer shows the frame (exposed, moved, repainted by others):
    // the next CopyChanged copies everything.
    void ShowAll() { FShownKnown = false; }
    // Marks the window as holding the whole frame (after a whole copy by the caller).
    void Shown();

    // Rectangles of the frame (clipped to it, merged where that costs few pixels, so
    // they may overlap) that the last CopyChanged copied: for benchmarks and tests.
    const std::vector<RECT>& LastCopied() const { return FCopied; }

    // The GDI objects frames hold across the process (contexts and bitmaps): the
    // saver's own count, since the system's cannot be read under every Windows.
    static long ObjectsAlive();

private:
    std::shared_ptr<TOffscreenImage> FImage;
    bool FShared = false;
    int FWidth = 0, FHeight = 0;
    bool FPreferDib = true;
    // What this frame last drew (known after its frame ended), and what the window holds.
    TFrameDrawn FDrawn, FShown;
    bool FDrawnKnown = false, FShownKnown = false;
    std::vector<RECT> FCopied;
};
