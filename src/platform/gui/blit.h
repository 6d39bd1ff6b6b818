// Transfers from raw DIB bits. BitBlt and StretchBlt between DCs (window
// surfaces, memory DCs, the screen DC as a source) are the core's
// (platform/core/gdi.h); window DCs and the screen DC plug into them.
#pragma once

#include "platform/gui/gui_types.h"

// As the system call: for a bottom-up DIB, sy counts from the bottom row.
// Nearest-neighbour stretch; 24 and 32 bits. Returns the number of scan lines
// copied (0 on failure).
int StretchDIBits(HDC dst, int x, int y, int w, int h, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* bmi, UINT usage, DWORD rop);
