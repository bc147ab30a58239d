// Drawing the parade into the saver's off-screen image: each member's figure posed
// to the band levels and drawn at its place, and the caption of a dancer.
#pragma once

#include <windows.h>

#include <vector>

#include "app/OffscreenFrame.h"
#include "app/Parade.h"
#include "figures/Pose.h"

// Seconds one member's drawing took: posing, the figure, its caption. Filled only
// for those who ask (the render benchmark), one entry per place.
struct TPlaceCost {
    double pose = 0, body = 0, caption = 0;
};

// Draws every place in order. Returns whether the oldest member (the last place)
// shows on the screen. Drawn, when given, receives what was drawn where; the image is
// then taken to be black wherever this frame has not drawn yet (as BeginFrame leaves
// it), so a black background that nothing earlier drew into is not filled again.
// Smooth: figures drawn anti-aliased at their places with fractions (the image must be
// a 32-bit DIB section), otherwise with the system's plain drawing.
bool DrawParade(HDC DC, const std::vector<TParadePlace>& Places, const body::TBandLevels& Levels,
    TFrameDrawn* Drawn = nullptr, std::vector<TPlaceCost>* Costs = nullptr, bool Smooth = false);

// The rectangles DrawParade will fill whole with a figure's background other than
// black (a black one goes with the clearing).
void ParadeFills(const std::vector<TParadePlace>& Places, std::vector<RECT>& Fills);
