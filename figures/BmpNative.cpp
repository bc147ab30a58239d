#include "figures/Bmp.h"

#include "figures/BmpFile.h"
#include "figures/Platform.h"

namespace body {

// Without GDI the file is checked and its size taken; no bitmaps are made.
bool TBmp::BuildBitmaps()
{
    hbm.Reset();
    hmask.Reset();
    width = height = 0;
    TBmpLayout layout;
    if (!ParseBmpFile(bits.data(), bits.size(), &layout))
        return false;
    width = layout.Width;
    height = layout.Height < 0 ? -layout.Height : layout.Height;
    return true;
}

} // namespace body
