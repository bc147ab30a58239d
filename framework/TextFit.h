// Making room for text. A form is designed for one font; the font the system
// substitutes for it, or the same font at another DPI, can be wider or taller, and
// a label, button or check box then cuts its text short. After a form is laid out
// for its DPI, each control whose text does not fit grows to its TextFitSize, and
// the layout around it makes room the way a designer would:
// - a control that grows wider pushes the controls to its right in its row along;
// - a control that grows taller pushes every control below it down;
// - a parent whose children no longer fit inside its designed margins grows with
//   them (and its own parent makes room in turn, up to the form);
// - when a parent grows, children anchored to its right or bottom edge only
//   (Anchors) keep their distance to that edge.
// Controls whose text fits keep their designed place and size.
#pragma once

#include "framework/Control.h"

class TWinControl;

// Grows Root's controls (and Root) so that every text fits. Needs the windows of
// the controls that measure from them (page controls): call it once they exist.
void FitControlsToText(TWinControl* Root);

// The children of Parent get the room their text needs; Parent may grow. Used by
// containers that lay their children out themselves (page controls fit each page).
void FitChildrenToText(TWinControl* Parent);

// The size DrawText needs for Text in Font; with DT_WORDBREAK in Format, lines
// break at Width.
SIZE MeasureText(TFont* Font, const String& Text, UINT Format, int Width);

// The system's dots per inch, which GetSystemMetrics answers for.
int SystemPPI();

// Scales a length designed at 96 DPI to PPI.
inline int ScaleToPPI(int Value, int PPI)
{
    return MulDiv(Value, PPI, 96);
}
