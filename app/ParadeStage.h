// One stage of the saver: a parade of its own in one area of the saver's window (a
// monitor, or the whole window), laid out for the area's size, composed in an
// off-screen image that the stages take in turns. Every stage shares the figures and
// the band levels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FigureCache.h"
#include "app/OffscreenFrame.h"
#include "app/Parade.h"
#include "figures/Pose.h"

// A monitor as the system describes it.
struct TSaverMonitor {
    // The display device's name, which stays the same across a display change.
    std::wstring name;
    RECT rect{}; // in screen coordinates
    bool primary = false;
};

// The system's monitors, in its own order.
std::vector<TSaverMonitor> SystemMonitors();

// Where a stage goes in the window's client area, and the name of the monitor it
// belongs to (empty for the whole window).
struct TStageArea {
    std::wstring name;
    RECT rect{};
};

// The stages of a client area of Width x Height whose top left corner is at
// ClientOrigin on the screen. When the client area holds the whole primary monitor
// (the full-screen form over the virtual screen), the primary monitor's stage comes
// first, then, with EveryMonitor, every other monitor's part of the client area
// (a monitor overlapping one already taken, as a mirrored one does, is left out);
// the areas between monitors get none. Otherwise (a preview, a window, no monitor
// known) one stage covers the whole client area.
std::vector<TStageArea> SaverStageAreas(
    POINT ClientOrigin, int Width, int Height, const std::vector<TSaverMonitor>& Monitors, bool EveryMonitor);

class TParadeStage {
public:
    // Random gives a non-negative 31-bit number; the figures come from Figures, the
    // lead figure first.
    TParadeStage(std::wstring Name, TFigureCache& Figures, std::function<std::uint32_t()> Random,
        std::shared_ptr<TOffscreenImage> Image = nullptr);
    TParadeStage(const TParadeStage&) = delete;
    TParadeStage& operator=(const TParadeStage&) = delete;

    const std::wstring& Name() const { return FName; }
    // The stage's area in the window's client area; a new size is laid out afresh by
    // the next frame.
    void Place(const RECT& Area) { FArea = Area; }
    const RECT& Area() const { return FArea; }

    // Makes the image hold the area's size; false when there is nothing to draw into.
    bool Ensure();
    // Moves the parade to Now; true when it (re)started, see TParade::Advance.
    bool Advance(std::uint32_t Now);
    // Composes the frame and lets the oldest member go once it has left. Each stage's
    // frame is to be shown before the next stage draws, as they share the image.
    void Draw(const body::TBandLevels& Levels);
    // Composes the frame as it stands: clears what the image's last user drew and
    // draws every member posed to Levels.
    void Compose(const body::TBandLevels& Levels) { ComposeFrame(Levels); }
    // Copies what changed to the window's context, at the area's place.
    void Show(HDC Window) { FFrame.CopyChanged(Window, FArea.left, FArea.top); }
    // Copies the whole frame (a repaint), composed again with Levels when another
    // stage drew in the image since.
    void ShowWhole(HDC Window, const body::TBandLevels& Levels);

    // Whether figures are drawn smooth (the default) or with the system's plain drawing.
    void SetSmooth(bool Smooth) { FSmooth = Smooth; }
    bool Smooth() const { return FSmooth; }

    TParade& Parade() { return FParade; }
    const TParade& Parade() const { return FParade; }
    TOffscreenFrame& Frame() { return FFrame; }
    const TOffscreenFrame& Frame() const { return FFrame; }

private:
    // Whether the oldest member is still in sight.
    bool ComposeFrame(const body::TBandLevels& Levels);

    std::wstring FName;
    RECT FArea{};
    bool FLeadPending = true;
    bool FSmooth = true;
    TParade FParade;
    TOffscreenFrame FFrame;
    std::vector<TParadePlace> FPlaces;
    std::vector<RECT> FFills;
    TFrameDrawn FDrawn;
};
