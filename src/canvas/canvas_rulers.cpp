// The rulers on the canvas: defining them with Shift and the left button,
// the hover previews of the parallel, focus and concentric kinds and of the
// perspective grid, the right-button gestures that move, turn and scale a
// defined ruler, and the axis command. The ruler's shape is the picture's
// work sub path; the brush engine snaps strokes to what the view hands it
// (kind and the points P1, P2, or the work or input sub path).
//
// Kinds: 1 line, 2 parallel lines, 3 focus lines, 4 circle, 5 curve,
// 6 ellipse, 7 and 8 perspective grids, 9 concentric circles.
#include <cmath>
#include <memory>
#include <numbers>

#include "base/math/geometry.h"
#include "base/settings/param_registry.h"
#include "brush/engine/brush_engine.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/grid.h"
#include "tools/key_state.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

using std::numbers::pi;
constexpr int ruler_kind_param = 30501;
constexpr int ruler_angle_param = 30504;       // degrees
constexpr int ruler_angle_lock_param = 30505;  // the angle above is in force
// The press tool ids of the right-button gestures.
constexpr uint16_t gesture_rotate = 23, gesture_move = 24, gesture_scale = 25;
// Full pressure on the 4096 scale, as rulers and grids store it.
constexpr double ruler_weight = 4095;

int ruler_kind() { return get_param_int(ruler_kind_param); }

bool exactly_shift() { return key_state_matches(key_state, "shift"); }

// A corner item: both handles on the anchor.
void add_ruler_item(SubPath* s, c_dpoint p) { s->add_item(at(p), at(p), at(p), ruler_weight, 2.0); }

void set_item(c_path_item* item, c_dpoint p) { item->in_handle = item->anchor = item->out_handle = at(p); }

void set_engine_line(c_dpoint a, c_dpoint b) {
  if (BrushEngine* engine = get_brush_engine()) {
    engine->ruler_x1 = a.x;
    engine->ruler_y1 = a.y;
    engine->ruler_x2 = b.x;
    engine->ruler_y2 = b.y;
  }
}

void set_engine_kind(int kind) {
  if (BrushEngine* engine = get_brush_engine()) engine->ruler_mode = kind;
}

// The locked angle in radians, when the lock is on.
bool locked_angle(double& theta) {
  if (!get_param_bool(ruler_angle_lock_param)) return false;
  theta = get_param_double(ruler_angle_param) * pi / 180;
  return true;
}

template <class F>
void for_each_point(c_path_item* item, F f) {
  f(item->in_handle);
  f(item->anchor);
  f(item->out_handle);
}

}  // namespace

c_dpoint ruler_constrained_point(c_dpoint a, c_dpoint p) {
  double theta = 0;
  if (!locked_angle(theta)) return p;
  const double c = std::cos(theta), s = std::sin(theta);
  const double f = c * (p.x - a.x) - s * (p.y - a.y);
  return c_dpoint(a.x + f * c, a.y - f * s);
}

void CanvasView::remove_ruler_shape() {
  Pic* p = static_cast<Pic*>(pic);
  clear_tool_path();
  if (!p) return;
  if (p->work_sub_path) p->sub_path_changed(p->work_sub_path, -2, 1);
  p->reset_path_b();
}

SubPath* CanvasView::start_ruler_shape() {
  Pic* p = static_cast<Pic*>(pic);
  p->new_sub_path_b();
  return p->work_sub_path;
}

void CanvasView::ruler_shape_changed() {
  Pic* p = static_cast<Pic*>(pic);
  if (p && p->work_sub_path) p->sub_path_changed(p->work_sub_path, 2, 1);
}

void CanvasView::preview_ruler_shape() {
  clear_tool_path();
  if (pic && pic->work_sub_path) add_tool_sub_path(pic->work_sub_path->clone());
  present_all();
}

void CanvasView::show_ruler_line() {
  if (!pic) return;
  remove_ruler_shape();
  SubPath* s = start_ruler_shape();
  add_ruler_item(s, ruler_a);
  add_ruler_item(s, ruler_b);
  ruler_shape_changed();
  preview_ruler_shape();
}

bool CanvasView::curve_ruler_input() const {
  return pic && pic->rulers_shown && ruler_kind() == 5 && tools && tools->curve_ruler_editing;
}

void CanvasView::ruler_press(int x, int y, int pressure) {
  Pic* p = static_cast<Pic*>(pic);
  if (!p || !p->rulers_shown) {
    tool_press(x, y, pressure);
    return;
  }
  const c_dpoint at_p = view_to_canvas(x, y);
  const int kind = ruler_kind();
  const bool shift = exactly_shift();
  // A press the ruler takes starts no tool drag.
  auto taken = [&] { press_tool_id = 0; };
  switch (kind) {
    case 1:
    case 2:
      if (!shift) break;
      ruler_a = at_p;
      ruler_defining = true;
      remove_ruler_shape();
      add_ruler_item(start_ruler_shape(), ruler_a);
      ruler_shape_changed();
      taken();
      return;
    case 9:
      if (!shift) break;
      ruler_a = at_p;
      taken();
      return;
    case 4:
    case 6:
      if (!shift) break;
      ruler_a = at_p;
      ruler_defining = true;
      remove_ruler_shape();
      taken();
      return;
    case 3:
      set_engine_kind(3);
      if (!shift) break;
      ruler_a = at_p;
      set_engine_line(ruler_a, ruler_b);
      taken();
      return;
    case 5:
      set_engine_kind(5);
      if (!tools->curve_ruler_editing && !shift) break;
      // A new curve starts from nothing; one being built grows by this point.
      if (!tools->curve_ruler_editing) remove_ruler_shape();
      tools->curve_point_press(x, y, pressure);
      taken();
      return;
    case 7:
    case 8:
      if (grid_point_count > 0) {
        c_dpoint* slots[3] = {&ruler_b, &ruler_c, &ruler_d};
        *slots[grid_point_count - 1] = at_p;
        grid_point_count = (grid_point_count + 1) % 4;
        if (grid_point_count == 0) {
          std::unique_ptr<Grid> grid = kind == 7
                                           ? new_grid_from_three_points(at(ruler_a), at(ruler_b), at(ruler_c), at(ruler_d))
                                           : new_grid_from_quad(at(ruler_a), at(ruler_b), at(ruler_c), at(ruler_d));
          p->path_changed(grid->path, 2, 1);
          p->work_path->append_clones(grid->path);
          clear_tool_path();
          for (int i = 0; i < grid->path->sub_paths.size(); ++i) add_tool_sub_path(grid->path->sub_paths[i]->clone());
          set_picture_grid(p, std::move(grid));
          present_all();
        }
        taken();
        return;
      }
      if (!shift) break;
      clear_tool_path();
      p->path_changed(p->work_path, -2, 1);
      p->reset_path_b();
      grid_point_count = 1;
      ruler_a = at_p;
      taken();
      return;
    default: break;
  }
  tool_press(x, y, pressure);
}

void CanvasView::ruler_drag(int x, int y, int pressure) {
  Pic* p = static_cast<Pic*>(pic);
  if (!p || !p->rulers_shown) {
    tool_drag(x, y, pressure);
    return;
  }
  const c_dpoint at_p = view_to_canvas(x, y);
  const int kind = ruler_kind();
  if ((kind == 1 || kind == 2) && ruler_defining) {
    ruler_b = ruler_constrained_point(ruler_a, at_p);
    SubPath* s = p->work_sub_path;
    if (!s) add_ruler_item(s = start_ruler_shape(), ruler_a);
    if (s->items.size() < 2)
      add_ruler_item(s, ruler_b);
    else
      set_item(s->items[1], ruler_b);
    ruler_shape_changed();
    preview_ruler_shape();
  } else if ((kind == 4 || kind == 6) && ruler_defining) {
    SubPath* s = p->work_sub_path;
    if (s) {
      clear_tool_path();
      p->sub_path_changed(s, -2, 1);
    } else {
      s = start_ruler_shape();
    }
    if (kind == 4) {
      const double r = std::hypot(at_p.x - ruler_a.x, at_p.y - ruler_a.y);
      add_ellipse_to_sub_path(s, ruler_a.x - r, ruler_a.y - r, ruler_a.x + r, ruler_a.y + r);
    } else {
      add_ellipse_to_sub_path(s, 2 * ruler_a.x - at_p.x, 2 * ruler_a.y - at_p.y, at_p.x, at_p.y);
    }
    ruler_shape_changed();
    preview_ruler_shape();
  } else if (kind == 5 && tools->curve_ruler_editing) {
    tools->curve_point_drag(x, y, pressure);
  } else {
    tool_drag(x, y, pressure);
  }
}

void CanvasView::ruler_release(int x, int y, int pressure) {
  Pic* p = static_cast<Pic*>(pic);
  if (!p || !p->rulers_shown) {
    tool_release(x, y, pressure);
    return;
  }
  const int kind = ruler_kind();
  if ((kind == 1 || kind == 2) && ruler_defining) {
    ruler_defining = false;
    // The parallel kind, too, starts as the line itself; its hover preview
    // moves the engine's line onto the parallel under the pointer.
    set_engine_kind(1);
    set_engine_line(ruler_a, ruler_constrained_point(ruler_a, view_to_canvas(x, y)));
  } else if (ruler_defining) {
    set_engine_kind(kind);
    ruler_defining = false;
  } else if (kind == 5 && tools->curve_ruler_editing) {
    tools->curve_point_release(x, y, pressure);
  } else {
    tool_release(x, y, pressure);
  }
}

void CanvasView::ruler_hover(int x, int y, int) {
  Pic* p = static_cast<Pic*>(pic);
  if (!p || !p->rulers_shown) return;
  const c_dpoint at_p = view_to_canvas(x, y);
  switch (ruler_kind()) {
    case 2: {
      if (ruler_a.x == ruler_b.x && ruler_a.y == ruler_b.y) return;
      remove_ruler_shape();
      SubPath* s = start_ruler_shape();
      c_dpoint a = ruler_a, b = ruler_b;
      double theta = 0;
      if (locked_angle(theta)) {
        const double half = std::hypot(b.x - a.x, b.y - a.y) / 2;
        const c_dpoint mid((a.x + b.x) / 2, (a.y + b.y) / 2);
        const c_dpoint h(std::cos(theta) * half, -std::sin(theta) * half);
        a = c_dpoint(mid.x - h.x, mid.y - h.y);
        b = c_dpoint(mid.x + h.x, mid.y + h.y);
      }
      const c_line_equation line = line_from_points(a.x, a.y, b.x, b.y);
      const c_line_equation through_p = line_through_point(line.slope, line.vertical, at_p.x, at_p.y);
      const c_dpoint x1 = line_intersection(perpendicular_through_point(line, a.x, a.y), through_p);
      const c_dpoint x2 = line_intersection(perpendicular_through_point(line, b.x, b.y), through_p);
      add_ruler_item(s, x1);
      add_ruler_item(s, x2);
      set_engine_line(x1, x2);
      ruler_shape_changed();
      preview_ruler_shape();
      return;
    }
    case 9: {
      // Only the circle through the pointer is kept: the engine snaps to the
      // work path's current sub path, and the earlier circles would only
      // clutter the preview.
      remove_ruler_shape();
      SubPath* s = start_ruler_shape();
      const double r = std::hypot(at_p.x - ruler_a.x, at_p.y - ruler_a.y);
      add_ellipse_to_sub_path(s, ruler_a.x - r, ruler_a.y - r, ruler_a.x + r, ruler_a.y + r);
      ruler_shape_changed();
      preview_ruler_shape();
      set_engine_kind(4);
      return;
    }
    case 3: {
      ruler_b = at_p;
      if (BrushEngine* engine = get_brush_engine()) {
        engine->ruler_x2 = at_p.x;
        engine->ruler_y2 = at_p.y;
      }
      remove_ruler_shape();
      SubPath* s = start_ruler_shape();
      add_ruler_item(s, ruler_a);
      add_ruler_item(s, focus_line_end(ruler_a, at_p, pic->width, pic->height));
      ruler_shape_changed();
      preview_ruler_shape();
      return;
    }
    case 5:
      if (tools->curve_ruler_editing) tools->draw_curve_preview(x, y);
      return;
    case 7:
    case 8:
      if (p->grid && grid_point_count == 0)
        nearest_grid_in_current_set(p->grid, p, this, get_brush_engine(), at_p.x, at_p.y);
      return;
    default: return;
  }
}

c_dpoint focus_line_end(c_dpoint a, c_dpoint p, double width, double height) {
  const double dx = p.x - a.x, dy = p.y - a.y;
  if (dx == 0 && dy == 0) return p;
  // The number of steps of (dx, dy) from p to the first point outside
  // 0 … width × 0 … height, worked out per axis rather than stepped, so that a
  // pointer next to A does not take millions of steps.
  auto steps = [](double from, double d, double size) -> double {
    if (from < 0 || from > size) return 0;
    if (d > 0) return std::floor((size - from) / d) + 1;
    if (d < 0) return std::floor(from / -d) + 1;
    return INFINITY;
  };
  const double k = std::min(steps(p.x, dx, width), steps(p.y, dy, height));
  if (!std::isfinite(k)) return p;
  return c_dpoint(p.x + k * dx, p.y + k * dy);
}

void CanvasView::ruler_right_press(int x, int y) {
  uint16_t gesture = 0;
  if (key_state_matches(key_state, "alt"))
    gesture = gesture_rotate;
  else if (key_state_matches(key_state, "space"))
    gesture = gesture_move;
  else if (key_state.ctrl)
    gesture = gesture_scale;
  if (!gesture) return;
  press_tool_id = gesture;
  last_right_x = x;
  last_right_y = y;
  if (gesture == gesture_move) return;
  right_drag_rotation = 0;
  right_press_point = view_to_canvas(x, y);
  saved_ruler_path.reset(pic && pic->work_sub_path ? pic->work_sub_path->clone() : nullptr);
}

void CanvasView::ruler_right_drag(int x, int y) {
  Pic* p = static_cast<Pic*>(pic);
  const int kind = ruler_kind();
  if (!p || kind == 2 || kind == 3 || kind == 9) return;
  SubPath* s = p->work_sub_path;
  // Writes every point of the saved copy, mapped by f, into the shape.
  auto from_saved = [&](auto f) {
    if (!s || !saved_ruler_path || saved_ruler_path->items.size() != s->items.size()) return;
    for (int i = 0; i < s->items.size(); ++i) {
      const c_path_item* from = saved_ruler_path->items[i];
      c_path_item* to = s->items[i];
      to->in_handle = f(from->in_handle);
      to->anchor = f(from->anchor);
      to->out_handle = f(from->out_handle);
    }
  };
  const c_dpoint o = right_press_point;
  if (press_tool_id == gesture_move) {
    const c_dpoint now = view_to_canvas(x, y), before = view_to_canvas(last_right_x, last_right_y);
    const double dx = now.x - before.x, dy = now.y - before.y;
    if (s)
      for (int i = 0; i < s->items.size(); ++i)
        for_each_point(s->items[i], [&](c_path_point& q) {
          q.x += dx;
          q.y += dy;
        });
    last_right_x = x;
    last_right_y = y;
  } else if (press_tool_id == gesture_rotate) {
    right_drag_rotation += (y - last_right_y) * pi / 360;
    const double a = right_drag_rotation;
    from_saved([&](c_path_point q) {
      const c_dpoint r = rotate_point(q.x - o.x, q.y - o.y, a);
      return c_path_point{o.x + r.x, o.y + r.y};
    });
    last_right_x = x;
    last_right_y = y;
  } else if (press_tool_id == gesture_scale) {
    // last_right_y stays the press row: the factor is by the whole drag.
    const int dy = y - last_right_y;
    const double f = dy > 0 ? std::pow(1.0101010101010102, dy) : std::pow(0.99, -dy);
    from_saved([&](c_path_point q) { return c_path_point{o.x + (q.x - o.x) * f, o.y + (q.y - o.y) * f}; });
  } else {
    return;
  }
  ruler_shape_changed();
  preview_ruler_shape();
  if (kind == 1 && s && s->items.size() >= 2) {
    const c_path_point a = s->items[0]->anchor, b = s->items[1]->anchor;
    set_engine_line(c_dpoint(a.x, a.y), c_dpoint(b.x, b.y));
  }
}

void CanvasView::change_ruler_axis() {
  Pic* p = static_cast<Pic*>(pic);
  if (!p) return;
  const int kind = ruler_kind();
  if (kind == 1 || kind == 2) {
    // B turned by −π/2 about A.
    const double dx = ruler_a.x - ruler_b.x, dy = ruler_a.y - ruler_b.y;
    ruler_b = c_dpoint(ruler_a.x + dy, ruler_a.y - dx);
    SubPath* s = p->work_sub_path;
    if (!s) add_ruler_item(s = start_ruler_shape(), ruler_a);
    if (s->items.size() < 2)
      add_ruler_item(s, ruler_b);
    else
      set_item(s->items[1], ruler_b);
    ruler_shape_changed();
    preview_ruler_shape();
    set_engine_kind(1);
    set_engine_line(ruler_a, ruler_b);
  } else if ((kind == 7 || kind == 8) && p->grid) {
    Grid* grid = p->grid;
    const int sets = int(grid->line_sets.size());
    if (sets > 0) grid->current_set = (grid->current_set + 1) % sets;
  }
}

}  // namespace paint
