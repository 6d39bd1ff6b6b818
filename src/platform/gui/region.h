// Regions and window scrolling.
#pragma once

#include "platform/gui/gdi.h"

enum : int { ERROR_REGION = 0, NULLREGION = 1, SIMPLEREGION = 2, COMPLEXREGION = 3 };
enum : int { RGN_AND = 1, RGN_OR = 2, RGN_XOR = 3, RGN_DIFF = 4, RGN_COPY = 5 };
enum : UINT { SW_SCROLLCHILDREN = 0x0001, SW_INVALIDATE = 0x0002, SW_ERASE = 0x0004 };

HRGN CreateRectRgn(int left, int top, int right, int bottom);
HRGN CreateRectRgnIndirect(const RECT* r);
BOOL SetRectRgn(HRGN rgn, int left, int top, int right, int bottom);
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode);
BOOL RectInRegion(HRGN rgn, const RECT* r);
BOOL PtInRegion(HRGN rgn, int x, int y);
int GetRgnBox(HRGN rgn, RECT* r);
// Selects a copy of the region (device coordinates) as the DC's clip; null
// removes the clip.
int SelectClipRgn(HDC dc, HRGN rgn);

// Shifts the surface content of the scroll rectangle (the client area when
// null) by (dx, dy) and returns the uncovered area in update_rgn and update_rect
// (either may be null). No WM_PAINT results unless SW_INVALIDATE asks for it:
// the caller draws the uncovered area itself.
int ScrollWindowEx(HWND h, int dx, int dy, const RECT* scroll, const RECT* clip, HRGN update_rgn, RECT* update_rect,
                   UINT flags);
