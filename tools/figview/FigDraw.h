// How figview draws a figure: smooth, as the saver does by default, or with the
// system's plain drawing after --classic.
#pragma once

#include "figures/Render.h"

#include <windows.h>

// Set by --classic.
extern bool gFigviewClassic;

// Draws the posed figure into the rectangle (kept inside Clip when given).
inline void DrawFigure(HDC dc, const RECT& rect, const body::TBody& figure, const RECT* Clip = nullptr)
{
    if (gFigviewClassic) {
        body::DrawBody(dc, rect, figure);
        return;
    }
    const body::TFRect place{static_cast<double>(rect.left), static_cast<double>(rect.top),
        static_cast<double>(rect.right), static_cast<double>(rect.bottom)};
    body::DrawBodySmooth(dc, rect, place, figure, nullptr, true, Clip);
}
