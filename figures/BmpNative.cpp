#include "figures/Bmp.h"

#include "figures/BmpFile.h"
#include "figures/Platform.h"

namespace body {

// Without GDI only the size is taken; no bitmaps are made.
bool TBmp::MakeBitmaps(const TBmpLayout& layout)
{
    width = layout.Width;
    height = layout.Height < 0 ? -layout.Height : layout.Height;
    return true;
}

} // namespace body
