#include "figures/Bmp.h"

namespace body {

void TBmp::Release()
{
    hbm.Reset();
    hmask.Reset();
    bits.clear();
    bits.shrink_to_fit();
    nbits = 0;
}

} // namespace body
