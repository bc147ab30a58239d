// Drawing the parade into the saver's off-screen image: each member's figure posed
// to the band levels and drawn at its place, and the caption of a dancer.
#pragma once

#include <windows.h>

#include <vector>

#include "app/Parade.h"
#include "figures/Pose.h"

// Returns whether the oldest member (the last place) shows on the screen.
bool DrawParade(HDC DC, const std::vector<TParadePlace>& Places, const body::TBandLevels& Levels);
