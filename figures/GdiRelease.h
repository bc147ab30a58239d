#pragma once
// Deleting a GDI bitmap from portable code: the Windows build deletes the object,
// the native build never holds one.

#include "figures/Handles.h"

namespace body {

void DeleteBitmapHandle(HBITMAP h);

}  // namespace body
