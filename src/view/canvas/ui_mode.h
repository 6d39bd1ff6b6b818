// A view mode takes the canvas's mouse input away from the rulers and tools
// until it ends itself (its release or right release clears the view's active
// mode). The view owns two: one sets the centre of rotational symmetry, the
// other the axis of mirror drawing. Coordinates are window pixels.
#pragma once

#include <string>

#include "base/point.h"

namespace paint {

class CanvasView;

class c_ui_mode {
public:
  virtual ~c_ui_mode() = default;
  virtual void press(int /*x*/, int /*y*/) {}
  virtual void drag(int /*x*/, int /*y*/) {}
  virtual void release(int /*x*/, int /*y*/) {}
  virtual void right_press(int /*x*/, int /*y*/) {}
  virtual void right_drag(int /*x*/, int /*y*/) {}
  virtual void right_release(int /*x*/, int /*y*/) {}
  // The hint shown while the mode is active.
  virtual std::string hint_text() { return std::string(); }

  CanvasView* view = nullptr;  // the owning view
};

class c_ui_mode_set_rot_center : public c_ui_mode {};

class c_ui_mode_set_mirror : public c_ui_mode {
public:
  c_dpoint axis_point, second_point;
  double axis_angle = 0;  // radians from the canvas's +y, positive towards +x
};

}  // namespace paint
