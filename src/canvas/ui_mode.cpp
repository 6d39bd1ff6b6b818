/*
 * Turns mouse input on the canvas into a centre of rotational symmetry or a mirror axis. Window
 * pixels pass through view_to_canvas, so the results are canvas coordinates. The centre goes
 * straight into the view, while the mirror axis stays in the mode object; both modes finish by
 * clearing the view's active mode.
 */
#include "canvas/ui_mode.h"

#include <cmath>

#include "picture/cpicture.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

void end_mode(CanvasView* view) {
  if (view) view->active_mode = nullptr;
}

}  // namespace

void c_ui_mode_set_rot_center::press(int x, int y) { drag(x, y); }

void c_ui_mode_set_rot_center::drag(int x, int y) {
  if (view) view->symmetry_center = view->view_to_canvas(x, y);
}

void c_ui_mode_set_rot_center::release(int, int) { end_mode(view); }

void c_ui_mode_set_rot_center::right_release(int, int) {
  if (view && view->pic) view->symmetry_center = c_dpoint(view->pic->width / 2, view->pic->height / 2);
  end_mode(view);
}

std::string c_ui_mode_set_rot_center::hint_text() {
  return "キャンバスをクリックして回転対称の中心を指定します。右クリックでリセットします。";
}

void c_ui_mode_set_mirror::press(int x, int y) {
  if (view) axis_point = view->view_to_canvas(x, y);
}

void c_ui_mode_set_mirror::release(int x, int y) {
  if (!view) return;
  second_point = view->view_to_canvas(x, y);
  const double dx = second_point.x - axis_point.x, dy = second_point.y - axis_point.y;
  // A click without movement has no direction, so the old angle stays; the test also keeps hypot
  // from being a zero divisor.
  if (dx != 0 || dy != 0) {
    // The angle between the axis and the canvas's +y, positive towards +x.
    const double a = std::acos(dy / std::hypot(dx, dy));
    // acos yields only 0 to pi, so dx picks the side: a drag by (-1, 0) gives pi/2, stored as
    // -pi/2.
    axis_angle = dx < 0 ? -a : a;
  }
  end_mode(view);
}

void c_ui_mode_set_mirror::right_release(int, int) {
  if (view && view->pic) axis_point = c_dpoint(view->pic->width / 2, 0);
  axis_angle = 0;
  end_mode(view);
}

std::string c_ui_mode_set_mirror::hint_text() {
  return "キャンパスをドラッグして対称軸を指定します。右クリックでリセットします。";
}

}  // namespace paint
