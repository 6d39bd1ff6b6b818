/*
 * Shows where the main view looks by drawing its window as a four-cornered frame over a picture
 * scaled to fit, and turns mouse drags around that frame into pans, zooms and rotations of the
 * main view. Positions pass between the two views through canvas coordinates: one view's
 * view_to_canvas, then the other's canvas_to_view. mouse_down stores the hit zone in drag_kind,
 * mouse_move acts on it, and mouse_up ends the drag. The corners kept in frame are what
 * erase_view_frame restores, so it has to run before update_view_frame replaces them.
 */
#include "view/navi_view.h"

#include <algorithm>
#include <cmath>

#include "base/math/geometry.h"
#include "base/settings/param_registry.h"
#include "base/math/truncate.h"
#include "picture/cpicture.h"
#include "platform/gui/gdi.h"
#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/graphics.h"

namespace paint {

namespace {

constexpr int param_navi_zoom = 30570;
constexpr int param_navi_rotate = 30571;

// The points at 0, ¼, ½, ¾ and 1 of the edge from a to b: each edge is drawn
// and erased in four pieces.
void edge_points(c_dpoint a, c_dpoint b, c_dpoint out[5]) {
  for (int i = 0; i <= 4; ++i) out[i] = c_dpoint(a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4);
}

}  // namespace

NaviView::NaviView(TControl* control, TCanvas* canvas, CPicture* picture) : PicView(control, canvas, picture) {}

NaviView::~NaviView() = default;

void NaviView::set_client_size(int width, int height) {
  PicView::set_client_size(width, height);
  // The smaller ratio lets the whole picture fit: 1000 × 1000 in a 200 × 100 client gives min(0.2,
  // 0.1) = 0.1.
  if (pic) set_scale(std::min(double(width) / pic->width, double(height) / pic->height));
}

void NaviView::canvas_resized(CPicture* picture) {
  if (picture && picture == pic) {
    // Centre and scale are set before the base class handles the resize, so it already works with
    // the refitted view.
    center_x = pic->width / 2;
    center_y = pic->height / 2;
    scale = std::min(double(client_width) / pic->width, double(client_height) / pic->height);
  }
  PicView::canvas_resized(picture);
}

void NaviView::redraw() {
  PicView::redraw();
  update_view_frame();
}

void NaviView::update_changed_tiles() {
  PicView::update_changed_tiles();
  update_view_frame();
}

void NaviView::update_view_frame() {
  if (!pic || !main_view || !render_buffer || !render_buffer->bits) return;
  const double wm = main_view->control ? main_view->control->ClientWidth() : main_view->client_width;
  const double hm = main_view->control ? main_view->control->ClientHeight() : main_view->client_height;
  const c_dpoint corner[4] = {{0, 0}, {wm, 0}, {wm, hm}, {0, hm}};
  // The corners are stored even without a canvas to draw on. With a rotated main view they form a
  // tilted rectangle, hence four points rather than a box.
  for (int i = 0; i < 4; ++i) {
    const c_dpoint c = main_view->view_to_canvas(corner[i].x, corner[i].y);
    frame[i] = canvas_to_view(c.x, c.y);
  }
  if (!canvas) return;
  for (int e = 0; e < 4; ++e) {
    // Edge 0, the main view's top, gets a darker colour, so the frame also shows which way up the
    // main view is.
    canvas->Pen()->SetColor(e == 0 ? RGB(120, 100, 100) : RGB(230, 150, 150));
    c_dpoint p[5];
    edge_points(frame[e], frame[(e + 1) % 4], p);
    canvas->MoveTo(trunc_to_int(p[0].x), trunc_to_int(p[0].y));
    for (int i = 1; i <= 4; ++i) canvas->LineTo(trunc_to_int(p[i].x), trunc_to_int(p[i].y));
  }
}

// Copies the rendered picture back over the frame's edges. Four boxes per edge keep the copied
// area small on a slanted edge: one spanning 200 × 100 pixels takes four boxes of about 50 × 25, a
// quarter of a single box's area.
void NaviView::erase_view_frame() {
  if (!canvas || !render_buffer || !render_buffer->bits) return;
  HDC window = canvas->Handle();
  if (!window) return;
  HDC memory = CreateCompatibleDC(window);
  HGDIOBJ old = SelectObject(memory, render_buffer->handle());
  for (int e = 0; e < 4; ++e) {
    c_dpoint p[5];
    edge_points(frame[e], frame[(e + 1) % 4], p);
    for (int i = 0; i < 4; ++i) {
      const int x0 = trunc_to_int(std::min(p[i].x, p[i + 1].x) - 1), y0 = trunc_to_int(std::min(p[i].y, p[i + 1].y) - 1);
      const int x1 = trunc_to_int(std::max(p[i].x, p[i + 1].x) + 1), y1 = trunc_to_int(std::max(p[i].y, p[i + 1].y) + 1);
      // Through the last pixel of the box: a line may end on it.
      BitBlt(window, x0, y0, x1 - x0 + 1, y1 - y0 + 1, memory, x0, y0, SRCCOPY);
    }
  }
  // GDI needs the buffer's bitmap deselected before the memory DC goes, as a bitmap can be
  // selected into only one DC at a time.
  SelectObject(memory, old);
  DeleteDC(memory);
}

int NaviView::hit_test(int x, int y) {
  if (!main_view) return hit_none;
  const c_dpoint c = view_to_canvas(x, y);
  const c_dpoint p = main_view->canvas_to_view(c.x, c.y);
  const double wm = main_view->client_width, hm = main_view->client_height;
  // The grab margin is 6 pixels of this view, measured in main view pixels because p is. If one
  // pixel here spans 10 there, d is 60 and the corner reach e is 90.
  const double d = main_view->canvas_to_view_length(view_to_canvas_length(6)), e = 1.5 * d;
  if (-d < p.x && p.x < wm + d && -d < p.y && p.y < hm + d) {
    // Corners are tested before borders because they overlap; the other order would let rotation
    // take the corners. With a setting off, its zone falls through to the tests below.
    if (get_param_bool(param_navi_zoom) &&
        ((p.x < e && p.y < e) || (p.x > wm - e && p.y < e) || (p.x > wm - e && p.y > hm - e) || (p.x < e && p.y > hm - e)))
      return hit_zoom;
    if (get_param_bool(param_navi_rotate) && (p.x < d || p.y < d || p.x > wm - d || p.y > hm - d)) return hit_rotate;
  }
  if (0 <= p.x && p.x < wm && 0 <= p.y && p.y < hm) return hit_move;
  return hit_jump;
}

void NaviView::set_cursor_by_hit(int x, int y) {
  if (!control) return;
  switch (hit_test(x, y)) {
    case hit_move: control->SetCursor(3); break;
    case hit_zoom: control->SetCursor(1); break;
    case hit_rotate: control->SetCursor(2); break;
    default: control->SetCursor(crDefault); break;
  }
}

// Pans the main view by the offset, in its own pixels, from the chosen point to its current
// centre. Callers check main_view first.
void NaviView::jump_to(int x, int y) {
  const c_dpoint a = main_view->canvas_to_view(main_view->center_x, main_view->center_y);
  const c_dpoint c = view_to_canvas(x, y);
  const c_dpoint b = main_view->canvas_to_view(c.x, c.y);
  main_view->pan_clamped(a.x - b.x, a.y - b.y);
}

// Gives the angle of a point around the main view's centre, from 0 up to a full turn. Offsets are
// cut to whole canvas pixels, so a point less than a pixel away on both axes has no direction; it
// returns false and leaves a alone.
bool NaviView::direction_at(int x, int y, double& a) {
  const c_dpoint q = view_to_canvas(x, y);
  const double vx = trunc_to_int(q.x - main_view->center_x), vy = trunc_to_int(q.y - main_view->center_y);
  const double len = std::hypot(vx, vy);
  if (len == 0) return false;
  a = std::acos(vx / len);
  // acos covers only half a turn, so negative vy is mirrored: (0, −5) gives π/2, then 3π/2.
  if (vy < 0) a = two_pi - a;
  return true;
}

void NaviView::mouse_down(int x, int y) {
  if (!main_view) return;
  drag_kind = uint8_t(hit_test(x, y));
  // The range test relies on hit_zoom lying between hit_move and hit_rotate. A jump leaves
  // interactive untouched.
  if (drag_kind >= hit_move && drag_kind <= hit_rotate) main_view->interactive = true;
  switch (drag_kind) {
    case hit_jump: jump_to(x, y); break;
    case hit_move: last_drag_point = c_dpoint(x, y); break;
    case hit_zoom: {
      const c_dpoint q = view_to_canvas(x, y);
      press_distance = std::hypot(q.x - main_view->center_x, q.y - main_view->center_y);
      break;
    }
    case hit_rotate:
      // Exactly at the centre there is no direction: the first move with
      // one becomes the press angle.
      press_angle_known = direction_at(x, y, press_angle);
      break;
    default: break;
  }
}

void NaviView::mouse_move(int x, int y) {
  if (!main_view) return;
  switch (drag_kind) {
    case hit_jump: jump_to(x, y); break;
    case hit_move: {
      const c_dpoint c0 = view_to_canvas(last_drag_point.x, last_drag_point.y), c1 = view_to_canvas(x, y);
      const c_dpoint a = main_view->canvas_to_view(c0.x, c0.y), b = main_view->canvas_to_view(c1.x, c1.y);
      main_view->scroll_by(a.x - b.x, a.y - b.y);
      // Each move scrolls by its own step only, so the reference point has to advance or earlier
      // steps would be applied again.
      last_drag_point = c_dpoint(x, y);
      break;
    }
    case hit_zoom: {
      const c_dpoint q = view_to_canvas(x, y);
      const double distance = std::hypot(q.x - main_view->center_x, q.y - main_view->center_y);
      // Dragging towards the centre zooms in: from distance 100 to 50 the scale doubles. The
      // distance is then renewed, since the scale already contains this step.
      if (distance != 0) main_view->set_scale(press_distance / distance * main_view->scale);
      press_distance = distance;
      break;
    }
    case hit_rotate: {
      double a1;
      if (!direction_at(x, y, a1)) break;
      // Adds only the change in direction since the last usable move, so the view doesn't jump to
      // the pointer's own angle.
      if (press_angle_known) main_view->set_angle_radians(main_view->angle + a1 - press_angle, true);
      press_angle = a1;
      press_angle_known = true;
      break;
    }
    default: break;
  }
}

void NaviView::mouse_up() {
  if (!main_view) return;
  if (drag_kind >= hit_move && drag_kind <= hit_rotate) {
    // Cleared before the repaint, so the closing paint of all tiles runs with interactive off.
    main_view->interactive = false;
    main_view->invalidate_all_tiles();
    main_view->paint();
  }
  drag_kind = hit_none;
}

}  // namespace paint
