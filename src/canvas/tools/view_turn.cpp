// The tools that turn the view: the rotate tool, rotation about the pressed
// point, the pen-tilt tools (turning by the pen's azimuth, zooming by its
// altitude) and the pinch about the process-wide pivot, which the
// multi-touch style hand shares.
#include <cmath>
#include <cstdlib>

#include "base/math/geometry.h"
#include "picture/cpicture.h"
#include "picture/vector/pic_path.h"
#include "platform/core/clock.h"
#include "platform/core/key_state.h"
#include "platform/gui/gui_types.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "tools/pen/tablet.h"
#include "tools/rotation_pivot.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

constexpr double half_pi = M_PI / 2;
// The rotate tool drops events that waited 100 ms or more.
constexpr int32_t rotate_max_lag = 100;
// Shift snaps to a quarter turn once the turn comes within this of it.
constexpr double snap_reach = M_PI / 4 + 0.001;
// Pen-tilt taps shorter than these fit (and tool 22 straightens) the view.
constexpr uint32_t tilt_rotate_tap = 220, pen_zoom_tap = 220, pen_zoom_move_tap = 250;
// The pen-tilt moves grow with pressure from 20 to 300.
constexpr double min_pen_force = 20, max_pen_force = 300;
// A pen zoom step that jumps further than this (|dx| + |dy|) starts afresh.
constexpr int pen_zoom_jump = 10;

// Exactly one mirror flag flips the screen's sense of turning.
bool mirrored_once(const PicView* v) { return v->mirror_h != v->mirror_v; }

c_dpoint centre_point(const PicView* v) { return c_dpoint(v->client_width / 2, v->client_height / 2); }

// The pen's pressure as the tilt tools weigh it.
double pen_force(const c_tablet* tablet) {
  return std::clamp(tablet->pressure, min_pen_force, max_pen_force);
}

// The centre that keeps canvas point q under the same window point when the
// view turns by −r and scales its canvas distances by m.
c_dpoint turn_centre_about(const PicView* v, c_dpoint q, double r, double m) {
  const c_dpoint d = rotate_point((v->center_x - q.x) * m, (v->center_y - q.y) * m, -r);
  return c_dpoint(q.x + d.x, q.y + d.y);
}

// The view straightened (angle 0) about canvas point q.
void straighten_about(CanvasView* v, c_dpoint q) {
  const c_dpoint c = turn_centre_about(v, q, v->angle, 1);
  v->set_view(c.x, c.y, v->scale, 0);
}

// The whole picture at 0.8 of the window, centred.
void fit_picture(CanvasView* v, CPicture* picture, double angle) {
  if (!picture || picture->width <= 0 || picture->height <= 0) return;
  const double s =
      std::min(double(v->client_width) / picture->width, double(v->client_height) / picture->height) * 0.8;
  v->set_view(picture->width / 2, picture->height / 2, s, angle);
}

}  // namespace

double pen_zoom_scale(double anchor_scale, int32_t anchor_altitude, int32_t altitude, double f) {
  const int64_t n = int64_t(anchor_altitude) - altitude;
  double k = 1 + f / 100;
  if (n < 0) k = 1 / k;
  double s = anchor_scale;
  for (int64_t i = 0; i < std::llabs(n); ++i) s *= k;
  return s;
}

// --- rotate -------------------------------------------------------------------

void c_ctools::rotate_press(int x, int y, int) {
  view->interactive = true;
  remembered = c_dpoint(x, y);
  begin_view_drag(x, y);
  take_message_time_offset();
}

void c_ctools::rotate_drag(int x, int y, int) {
  track_view_drag(x, y);
  if (std::abs(message_lag()) >= rotate_max_lag) return;
  const c_dpoint m = centre_point(view);
  double theta = angle_between(x, y, remembered.x, remembered.y, m.x, m.y);
  if (mirrored_once(view)) theta = -theta;
  if (!key_state.shift) {
    view->set_angle_radians(view->angle + theta, true);
  } else {
    double t = view->angle + theta;
    while (t < -two_pi) t += two_pi;
    while (t > two_pi) t -= two_pi;
    for (int k = -4; k < 8; ++k) {
      if (std::fabs(k * half_pi - t) <= snap_reach) {
        t = k * half_pi;
        break;
      }
    }
    // Not at the next quarter yet: keep the remembered point, so the turn
    // goes on adding up.
    if (normalize_angle(t) == view->angle) return;
    view->set_angle_radians(t, true);
  }
  remembered = c_dpoint(x, y);
}

void c_ctools::rotate_release(int, int, int) {
  if (is_click()) view->set_angle_radians(0, true);
  end_view_drag();
}

// --- rotate about the pressed point ---------------------------------------------

void c_ctools::tool18_press(int x, int y, int) {
  remembered = c_dpoint(x, y);
  begin_view_drag(x, y);
  take_message_time_offset();
}

void c_ctools::tool18_drag(int, int, int) {}

void c_ctools::tool18_release(int x, int y, int) {
  const c_dpoint p = view->view_to_canvas(remembered.x, remembered.y);
  const double dx = x - remembered.x, dy = y - remembered.y;
  if (dx * dx + dy * dy >= 25) {
    // The release point becomes the foot: the press point is turned to
    // straight above it.
    const double theta = angle_between(remembered.x, remembered.y, x, 0, x, y);
    const c_dpoint c = turn_centre_about(view, p, theta, 1);
    view->set_view(c.x, c.y, view->scale, view->angle - theta);
  } else {
    straighten_about(view, p);
  }
  end_view_drag();
}

// --- pen tilt -----------------------------------------------------------------

namespace {

// The press shared by the three pen-tilt tools.
void pen_tilt_press(c_ctools* t, int x, int y) {
  t->press_time = timeGetTime();
  c_tablet* tablet = t->view->get_tablet();
  tablet->poll(x, y);
  t->pen_azimuth_base = tablet->azimuth;
  t->pen_altitude_anchor = tablet->altitude;
  t->pen_scale_anchor = t->view->scale;
  t->view->interactive = true;
  t->remembered = c_dpoint(x, y);
  t->pen_first_drag = true;
}

// The pen's turn since the last step, scaled by pressure; mirror_h alone
// decides its sense.
double pen_turn(const c_ctools* t, const c_tablet* tablet, double force) {
  double r = (tablet->azimuth - t->pen_azimuth_base) * two_pi * force / 750 / 300;
  if (t->view->mirror_h) r = -r;
  return r;
}

// A jump of more than 10 pixels re-anchors the pen zoom at the view's scale.
bool pen_zoom_jumped(c_ctools* t, int x, int y, int32_t altitude) {
  const int dx = int(std::trunc(x - t->remembered.x)), dy = int(std::trunc(y - t->remembered.y));
  if (std::abs(dx) + std::abs(dy) <= pen_zoom_jump) return false;
  t->pen_scale_anchor = t->view->scale;
  t->pen_altitude_anchor = altitude;
  return true;
}

}  // namespace

void c_ctools::tool20_press(int x, int y, int) { pen_tilt_press(this, x, y); }

void c_ctools::tool20_drag(int x, int y, int) {
  c_tablet* tablet = view->get_tablet();
  tablet->poll(x, y);
  if (pen_first_drag) {
    // The pen's azimuth right at the press is often unsettled.
    pen_azimuth_base = tablet->azimuth;
    pen_first_drag = false;
    return;
  }
  const double c = pen_force(tablet);
  const double r = pen_turn(this, tablet, c);
  const c_dpoint l = view->view_to_canvas(remembered.x, remembered.y);
  const c_dpoint q = view->view_to_canvas(x, y);
  const c_dpoint turned = turn_centre_about(view, q, r, 1);
  const double mx = (q.x - l.x) * c / 300, my = (q.y - l.y) * c / 300;
  pen_azimuth_base = tablet->azimuth;
  remembered = c_dpoint(x, y);
  view->set_view(turned.x - mx, turned.y - my, view->scale, view->angle - r);
}

void c_ctools::tool20_release(int x, int y, int) {
  view->interactive = false;
  if (timeGetTime() - press_time >= tilt_rotate_tap)
    view->set_angle_radians(view->angle, true);
  else
    straighten_about(view, view->view_to_canvas(x, y));
}

void c_ctools::pen_zoom_press(int x, int y, int) { pen_tilt_press(this, x, y); }

void c_ctools::pen_zoom_drag(int x, int y, int) {
  c_tablet* tablet = view->get_tablet();
  tablet->poll(x, y);
  const double c = pen_force(tablet);
  double s = pen_zoom_scale(pen_scale_anchor, pen_altitude_anchor, tablet->altitude, c / 300);
  if (pen_zoom_jumped(this, x, y, tablet->altitude)) s = pen_scale_anchor;
  const c_dpoint q = view->view_to_canvas(x, y);
  const c_dpoint l = view->view_to_canvas(remembered.x, remembered.y);
  const double g = view->scale / s;
  view->set_view(q.x + (view->center_x - q.x) * g - (q.x - l.x), q.y + (view->center_y - q.y) * g - (q.y - l.y), s,
                 view->angle);
  remembered = c_dpoint(x, y);
}

void c_ctools::pen_zoom_release(int, int, int) {
  view->interactive = false;
  if (timeGetTime() - press_time >= pen_zoom_tap)
    view->set_angle_radians(view->angle, true);
  else
    fit_picture(view, picture, view->angle);
}

void c_ctools::pen_zoom_move_press(int x, int y, int) { pen_tilt_press(this, x, y); }

void c_ctools::pen_zoom_move_drag(int x, int y, int) {
  c_tablet* tablet = view->get_tablet();
  tablet->poll(x, y);
  const double c = pen_force(tablet);
  // At the lightest pressure the pen only turns and moves the view.
  double s = c == min_pen_force ? view->scale
                                : pen_zoom_scale(pen_scale_anchor, pen_altitude_anchor, tablet->altitude, c / 300);
  const c_dpoint q = view->view_to_canvas(x, y);
  const c_dpoint l = view->view_to_canvas(remembered.x, remembered.y);
  const double r = pen_turn(this, tablet, c);
  const double mx = (q.x - l.x) * c / 300, my = (q.y - l.y) * c / 300;
  if (pen_zoom_jumped(this, x, y, tablet->altitude)) s = pen_scale_anchor;
  const double m = view->scale / s;
  const c_dpoint turned = turn_centre_about(view, q, r, m);
  pen_azimuth_base = tablet->azimuth;
  remembered = c_dpoint(x, y);
  view->set_view(turned.x - mx * m, turned.y - my * m, s, view->angle - r);
}

void c_ctools::pen_zoom_move_release(int, int, int) {
  view->interactive = false;
  if (timeGetTime() - press_time >= pen_zoom_move_tap)
    view->set_angle_radians(view->angle, true);
  else
    fit_picture(view, picture, 0);
}

// --- the pivot ----------------------------------------------------------------

void c_ctools::tool26_press(int x, int y, int) {
  pivot_active = true;
  pivot_last_point = c_dpoint(x, y);
  view->interactive = true;
  if (is_pivot_unset()) {
    rotation_pivot = centre_point(view);
    pivot_was_reset = true;
  } else {
    pivot_was_reset = false;
  }
  pivot_press_point = c_dpoint(x, y);
  pivot_canvas_point = view->view_to_canvas(rotation_pivot.x, rotation_pivot.y);
  pivot_press_view_angle = view->angle;
  pivot_press_scale = view->scale;
  pivot_press_angle = vector_angle(x - rotation_pivot.x, y - rotation_pivot.y);
  pivot_current_angle = pivot_press_angle;
  pivot_press_distance = std::hypot(x - rotation_pivot.x, y - rotation_pivot.y);
}

namespace {

// The pinch about the pivot while the gesture key is held, else the pan that
// carries the pivot and the press point along with the picture.
void pivot_step(c_ctools* t, double x, double y, bool pinch) {
  CanvasView* v = t->view;
  if (pinch) {
    const double g = std::hypot(x - rotation_pivot.x, y - rotation_pivot.y), h = t->pivot_press_distance;
    if (g > 0 && h > 0) {
      const double s = t->pivot_press_scale * g / h;
      const double a = mirrored_once(v) ? t->pivot_press_view_angle + t->pivot_current_angle - t->pivot_press_angle
                                        : t->pivot_press_view_angle + t->pivot_press_angle - t->pivot_current_angle;
      // Keep the canvas point that was under the pivot at the press there.
      const c_dpoint q = v->view_to_canvas_at(rotation_pivot.x, rotation_pivot.y, c_dpoint(), s, a);
      v->set_view(v->center_x - q.x + t->pivot_canvas_point.x, v->center_y - q.y + t->pivot_canvas_point.y, s, a);
    }
    return;
  }
  const c_dpoint o = v->canvas_to_view(0, 0);
  const c_dpoint a = v->view_to_canvas(t->pivot_press_point.x, t->pivot_press_point.y);
  const c_dpoint b = v->view_to_canvas(x, y);
  v->set_view(v->center_x - b.x + a.x, v->center_y - b.y + a.y, v->scale, v->angle);
  const c_dpoint o2 = v->canvas_to_view(0, 0);
  rotation_pivot = c_dpoint(rotation_pivot.x + o2.x - o.x, rotation_pivot.y + o2.y - o.y);
  t->pivot_press_point = c_dpoint(t->pivot_press_point.x + o2.x - o.x, t->pivot_press_point.y + o2.y - o.y);
}

// The drag shared by tool 26 (gesture key Alt) and the hand (Space).
void pivot_drag(c_ctools* t, int x, int y, int gesture_key) {
  if (key_down(gesture_key)) t->pivot_current_angle = vector_angle(x - rotation_pivot.x, y - rotation_pivot.y);
  if (!pivot_was_reset) {
    // A line from the pivot to the pointer shows what the picture turns about.
    t->view->clear_overlay_path();
    const c_dpoint b = t->view->view_to_canvas(x, y);
    t->view->add_overlay_sub_path(new_segment_sub_path(
        c_path_point{t->pivot_canvas_point.x, t->pivot_canvas_point.y}, c_path_point{b.x, b.y}, 0));
  }
  if (gesture_key == VK_MENU)
    t->pivot_transform(x, y);
  else
    t->hand_pivot_transform(x, y);
  t->pivot_last_point = c_dpoint(x, y);
}

}  // namespace

void c_ctools::pivot_transform(double x, double y) { pivot_step(this, x, y, key_down(VK_MENU)); }

// The hand never pinches about a pivot it has just placed at the centre: its
// first drag pans, and the release leaves the pivot where the drag ended.
void c_ctools::hand_pivot_transform(double x, double y) {
  pivot_step(this, x, y, key_down(VK_SPACE) && !pivot_was_reset);
}

void c_ctools::tool26_drag(int x, int y, int) { pivot_drag(this, x, y, VK_MENU); }

void c_ctools::tool26_release(int x, int y, int) {
  view->interactive = false;
  view->clear_overlay_path();
  pivot_current_angle = vector_angle(x - rotation_pivot.x, y - rotation_pivot.y);
  pivot_transform(x, y);
  view->invalidate_all_tiles();
  pivot_active = false;
  rotation_pivot = c_dpoint(x, y);
}

void c_ctools::hand_pivot_press(int x, int y, int extra) { tool26_press(x, y, extra); }

void c_ctools::hand_pivot_drag(int x, int y, int) { pivot_drag(this, x, y, VK_SPACE); }

void c_ctools::hand_pivot_release(int x, int y, int) {
  view->interactive = false;
  view->clear_overlay_path();
  view->invalidate_all_tiles();
  pivot_active = false;
  rotation_pivot = c_dpoint(x, y);
  if (!key_down(VK_SPACE)) unset_pivot();
}

}  // namespace paint
