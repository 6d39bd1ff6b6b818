// What tests inject into the GUI layer in place of the real screen and pointer.
// An empty slot asks the window system. The program never sets them.
#pragma once

#include <functional>

#include "platform/gui/gui_types.h"

namespace paint {

struct gui_test_hooks_t {
  // GetCursorPos.
  std::function<POINT()> cursor_pos;
  // The primary screen and the virtual screen (the union of all screens), in
  // screen pixels; monitors are answered from the primary screen.
  std::function<RECT()> primary_screen;
  std::function<RECT()> virtual_screen;
  // A screen pixel: false means "no pixel".
  std::function<bool(int x, int y, COLORREF* colour)> screen_pixel;
};

gui_test_hooks_t& gui_test_hooks();

// Saves the GUI hooks and restores them on destruction.
class scoped_gui_test_hooks {
public:
  scoped_gui_test_hooks() : saved_(gui_test_hooks()) {}
  ~scoped_gui_test_hooks() { gui_test_hooks() = saved_; }
  scoped_gui_test_hooks(const scoped_gui_test_hooks&) = delete;
  scoped_gui_test_hooks& operator=(const scoped_gui_test_hooks&) = delete;

private:
  gui_test_hooks_t saved_;
};

}  // namespace paint
