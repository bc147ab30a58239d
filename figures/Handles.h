#pragma once
// The few Windows handle types the portable figure code carries, without <windows.h>.
// They are the same pointer types <windows.h> declares (STRICT handles), so a
// translation unit may include both in either order.

struct HBITMAP__;
typedef struct HBITMAP__* HBITMAP;
