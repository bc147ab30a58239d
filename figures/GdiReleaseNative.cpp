#include "figures/GdiRelease.h"

namespace body {

// Native builds create no GDI objects, so there is nothing to delete.
void DeleteBitmapHandle(HBITMAP) {}

}  // namespace body
