// The screen: metrics, monitors and reading a screen pixel.
#pragma once

#include <vector>

#include "platform/gui/gui_types.h"

int GetSystemMetrics(int index);
HMONITOR MonitorFromPoint(POINT p, DWORD flags);
BOOL GetMonitorInfoA(HMONITOR m, MONITORINFO* info);

namespace paint {

// Every screen's rectangle in desktop pixels, the primary first; empty
// without a display.
std::vector<RECT> screen_rects();
// The virtual desktop: the smallest rectangle holding every screen; empty
// without a display.
RECT virtual_desktop();

// One screen pixel as 0x00BBGGRR, false when it cannot be read (the offscreen
// platform, a failed grab): never a made-up black.
bool read_screen_pixel(int x, int y, COLORREF* colour);

}  // namespace paint
