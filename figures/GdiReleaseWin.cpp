/*
 * Gives GDI bitmaps back to Windows, passing over null handles.
 */
#include "figures/GdiRelease.h"

#include <windows.h>

namespace body {

void DeleteBitmapHandle(HBITMAP h) {
  if (h) DeleteObject(h);
}

}  // namespace body
