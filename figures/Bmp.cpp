/*
 * Clears a bitmap's earlier results before rebuilding them from its raw bytes, which must pass the
 * parser first.
 */
#include "figures/Bmp.h"

#include "figures/BmpFile.h"

namespace body {

void TBmp::Release()
{
    hbm.Reset();
    hmask.Reset();
    bits.clear();
    bits.shrink_to_fit();
    nbits = 0;
    argb.clear();
    argb.shrink_to_fit();
}

bool TBmp::BuildBitmaps()
{
    hbm.Reset();
    hmask.Reset();
    argb.clear();
    width = height = 0;
    TBmpLayout layout;
    // MakeBitmaps runs only once the parser has filled layout.
    return ParseBmpFile(bits.data(), bits.size(), &layout) && MakeBitmaps(layout);
}

} // namespace body
