// A view mode takes the canvas's mouse input away from the rulers and tools
// until it ends itself (its release or right release clears the view's active
// mode). The view owns two: one sets the centre of rotational symmetry, the
// other the axis of mirror drawing. Coordinates are window pixels.
#pragma once

#include <string>

#include "base/math/point.h"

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

// Press and drag put the view's symmetry centre under the pointer; the
// release ends the mode, a right release puts the centre back in the middle
// of the picture and ends it.
class c_ui_mode_set_rot_center : public c_ui_mode {
public:
  void press(int x, int y) override;
  void drag(int x, int y) override;
  void release(int x, int y) override;
  void right_release(int x, int y) override;
  std::string hint_text() override;
};

// The press sets the axis point, the release the second point and, when the
// two differ, the axis angle through them; a right release resets the axis to
// the upright line through the top middle of the picture. Either ends the mode.
class c_ui_mode_set_mirror : public c_ui_mode {
public:
  void press(int x, int y) override;
  void release(int x, int y) override;
  void right_release(int x, int y) override;
  std::string hint_text() override;

  c_dpoint axis_point, second_point;
  double axis_angle = 0;  // radians from the canvas's +y, positive towards +x
};

}  // namespace paint
