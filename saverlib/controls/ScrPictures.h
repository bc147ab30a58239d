// The built-in pictures of the dialog controls (the monitor, the corner cells) are
// drawn for several DPIs: the bitmap resource NAME at 96 and NAME_120, NAME_144,
// NAME_168 and NAME_192, so that each scale shows a drawing made for it instead of
// a stretched copy.
#pragma once

#include "framework/Bitmap.h"

#include <map>
#include <memory>

// The DPI of the drawing to show at Dpi: that one when there is one, else the next
// larger (shrunk), else the largest (stretched).
int BuiltInPictureDpi(int Dpi);

// The drawings of one built-in picture, loaded from the program module the first
// time each is asked for and kept.
class TBuiltInPictures {
public:
    explicit TBuiltInPictures(const wchar_t* Name) : FName(Name) { }
    // The drawing for Dpi (see BuiltInPictureDpi); null when the module has none.
    TBitmap* For(int Dpi);

private:
    const wchar_t* FName;
    std::map<int, std::unique_ptr<TBitmap>> FLoaded;
};
