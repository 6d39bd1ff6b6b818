// A window's position and size under four keys of a settings store: prefix +
// each suffix, in the order left, top, width, height. Reading uses the window's
// current values as the defaults, so a missing key keeps that part; a store
// without any of the four leaves the window as it is.
//
// Every placement read from a store is fitted to the screens before use: a
// settings file may come from another desktop, an older screen or a hand
// edit, and a window as wide as a stored 2147483647 gives every control laid
// out across it a backing surface that wide. A size is held to at least what
// the window needs to be used, never to a pixel: a window with no client area
// left is never mapped, and a user cannot reach one a few pixels wide.
#pragma once

#include <string>
#include <vector>

#include "platform/gui/gui_types.h"

class TControl;

namespace paint {
class c_config_file;
}

namespace sgui {

// A stored window rectangle made fit for use on a desktop: its size held to
// least … the desktop's size (least itself no larger than the desktop, and
// at least 1; a side larger than the desktop's starts at the desktop's edge);
// then, when it had to grow or when no screen shows at least a strip of
// 16 × 3 pixels of it (all of a smaller window; a folded panel shows its
// bottom 3 rows at the top edge), moved whole onto the screen nearest to it,
// no larger than that screen. Nothing changes without a screen.
RECT fit_window_rect(const RECT& window, SIZE least, const RECT& desktop, const std::vector<RECT>& screens);
// The same on this desktop (paint::virtual_desktop, paint::screen_rects).
RECT fit_window_rect(const RECT& window, SIZE least);
// The same for a window given as left, top, width and height.
void fit_window_bounds(int& left, int& top, int& width, int& height, SIZE least);

// The outer size of a window whose client area is least_client: the window's
// frame and menu bar, as it has them now, around it.
SIZE least_outer_size(TControl* window, SIZE least_client);

// Gives a window a placement read from a store, fitted as above, its client
// area at least least_client. A menu bar that takes more rows at the new
// width than at the old one makes the window taller.
void place_window(TControl* window, int left, int top, int width, int height, SIZE least_client);

void load_placement(const paint::c_config_file& store, TControl* window, const std::string& prefix,
                    const char* left, const char* top, const char* width, const char* height, SIZE least_client);
void save_placement(paint::c_config_file& store, TControl* window, const std::string& prefix, const char* left,
                    const char* top, const char* width, const char* height);

}  // namespace sgui
