// The canvas view on a vector layer: the editing keys, the hover that drops
// a selection the pointer has left, the keep box, the marks of selected
// paths and of a continuation target, and anchor insertion.
#include "canvas/canvas_vector.h"

#include <algorithm>
#include <cmath>

#include "base/math/color.h"
#include "base/settings/param_registry.h"
#include "base/math/truncate.h"
#include "brush/record/brush.h"
#include "brush/ports/color_mgr.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vector/vec_path.h"
#include "tools/key_state.h"
#include "tools/vec/vec_path_geometry.h"
#include "tools/vec/vec_stroke.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

// Edits the strokes of the current vector layer from keys and pointer movement, and draws the
// marks laid over them. vector_hover stores the pointer in window pixels, and vector_key converts
// that stored position to canvas units before acting on the stroke nearest to it. Both first prune
// selected_strokes, which holds raw pointers. vector_edit_mode is 2 while path points are edited
// and 1 while drawing. Keys F and W select one stroke and record keep_box and pick_distance,
// against which later hovers decide whether to let it go. Continuation is off at a
// continuation_count of 0, and its target may be null while it is on.
constexpr int key_b = 66, key_c = 67, key_e = 69, key_f = 70, key_g = 71, key_r = 82, key_t = 84, key_v = 86,
              key_w = 87, key_esc = 27;
// Read as a bool in two places: it lets the hover drop a selection, and it decides which colour
// pair the path marks are drawn in.
constexpr int auto_deselect_param = 30590;
// Window pixels, added around both the path's bounds and the pointer when the keep box is built.
constexpr int keep_margin = 40;
constexpr int anchor_search_limit = 19;  // window pixels each way

// Colours 0x00BBGGRR.
constexpr uint32_t anchor_red = 0x0000FF, anchor_orange = 0x0050FF;
// As with the anchors, the first colour of the pair is used while auto-deselect is on and the
// second while it is off.
constexpr uint32_t handle_blue = 0xFF7F00, handle_violet = 0xFF007F;
constexpr uint32_t mark_grey = 0xC8C8C8, mark_blue = 0xFF0000;


// Passed along with the brush copy that key T allocates, so that whoever ends up holding the copy
// can delete it as a c_brush.
void free_brush_copy(c_brush* b) { delete b; }

}  // namespace

// The stroke of the current layer nearest to the pointer, however far.
static c_pen_points* stroke_under_pointer(CanvasView& v) {
  Layer* layer = current_layer_of(v.pic);
  if (!layer) return nullptr;
  const c_dpoint c = v.view_to_canvas(v.vec_pointer_x, v.vec_pointer_y);
  return find_nearest_pen_points(layer, c.x, c.y);
}

// Strokes that left the current layer (undo, deletion, another layer made
// current) are forgotten before any is used.
static void drop_foreign_selection(CanvasView& v) {
  // Erasing keeps the order of the strokes that remain, which matters because the hover tests the
  // last one and the pick functions search from the first.
  Layer* layer = current_layer_of(v.pic);
  std::erase_if(v.selected_strokes, [&](c_pen_points* s) { return !layer_has_pen_points(layer, s); });
}

void insert_vec_path_point(CanvasView* view, c_path_point point) {
  if (!view) return;
  Layer* layer = current_layer_of(view->pic);
  c_pen_points* stroke = find_nearest_pen_points(layer, point.x, point.y);
  if (!stroke || !stroke->path) return;
  vec::Path* path = stroke->path;
  vec::c_path_item* item = vec::nearest_point_on_vec_path(path, point).first;
  if (!item) return;
  const int index = path->items.index_of(item);
  // A segment runs from an item to the one after it, so the last item starts none and nothing can
  // be split there.
  if (index < 0 || index + 1 >= path->items.size()) return;
  vec::c_path_item* next = path->items[index + 1];
  // The parameter is measured on the curve before the new item exists; the split then needs all
  // three items to divide the handles between them.
  const double t = vec::bezier_nearest_t(item->anchor, item->out_handle, next->in_handle, next->anchor, point);
  auto* inserted = new vec::c_path_item();
  // The list takes the new item between its two neighbours first, and split_bezier_at then fills
  // it in. With items 0, 1, 2 and the nearest segment starting at 1, the new item becomes 2 and
  // the old 2 becomes 3.
  path->items.insert(index + 1, inserted);
  vec::split_bezier_at(item, inserted, next, t);
  view->invalidate_all_tiles();
}

// Runs one editing command per key. The pointer position comes from the last stored hover, not
// from the key event. Keys R, V and C need a selection, yet V and C work on the stroke nearest to
// the pointer or to the computed point, whether or not it is the selected one.
void CanvasView::vector_key(int key) {
  // A drag keeps pointers to a path and one of its items in picked. Keys can remove items and
  // strokes, so they are ignored while the button is down.
  if (!pic || is_canvas_mouse_down()) return;
  Pic* p = static_cast<Pic*>(pic);
  Layer* layer = current_layer_of(pic);
  if (!layer) return;
  drop_foreign_selection(*this);
  const c_dpoint pointer = view_to_canvas(vec_pointer_x, vec_pointer_y);
  switch (key) {
    case key_t: {
      c_pen_points* stroke = stroke_under_pointer(*this);
      c_brush* current = get_current_brush();
      if (!stroke || !current || !get_cbrush_engine()) return;
      // Paths are made on first need. This stroke keeps the new path even if a later step does not
      // use it.
      if (!stroke->path) stroke->path = vec::make_vec_stroke_path(stroke, scale);
      if (!stroke->path) return;  // fewer than 4 pen points: nothing to restyle
      // Allocated after the last early return, so no exit from this case leaves the copy without
      // an owner.
      auto* brush = new c_brush();
      brush->assign(*current);
      const Rgb rgb = get_select_color();
      // Red goes in the low byte: r=255, g=128, b=0 packs to 0x0080FF. The 16-bit channels are
      // then handed on in the order blue, green, red.
      const c_rgb c16 = color_to_rgb16(uint32_t(rgb.r) | uint32_t(rgb.g) << 8 | uint32_t(rgb.b) << 16);
      const uint16_t colour[3] = {c16.b, c16.g, c16.r};
      p->edit_vec_stroke(layer, stroke, vec::vec_path_clone(stroke->path), brush, free_brush_copy, colour);
      break;
    }
    case key_r: {
      if (selected_strokes.empty()) return;
      c_pen_points* found_stroke = nullptr;
      vec::c_path_item* found = nullptr;
      // The smallest square around the pointer that holds an anchor wins.
      for (int h = 1; h <= anchor_search_limit && !found; ++h)
        for (c_pen_points* s : selected_strokes) {
          // Strokes without a path have no anchors to test. At equal square size the stroke
          // selected earlier wins, then the lower item index. Anchors 3 by 12 and 8 by 9 pixels
          // away need squares of 12 and 9, so the second one is taken.
          if (!s->path) continue;
          for (int i = 0; i < s->path->items.size() && !found; ++i) {
            const c_dpoint w = canvas_to_view(s->path->items[i]->anchor.x, s->path->items[i]->anchor.y);
            if (std::fabs(w.x - vec_pointer_x) <= h && std::fabs(w.y - vec_pointer_y) <= h) {
              found = s->path->items[i];
              found_stroke = s;
            }
          }
          if (found) break;
        }
      // At least two anchors must be left after the removal, as one segment needs both. If the
      // nearest anchor belongs to a two-anchor path, nothing is removed; the search does not go on
      // to another stroke.
      if (!found || found_stroke->path->items.size() < 3) return;
      vec::vec_stroke_remove_anchor(found_stroke->path, found);
      // The old rendering shows the path as it was, so it is dropped before the stroke is replayed
      // from the shortened path.
      drop_stroke_object(layer, found_stroke);
      if (CBrushEngine* engine = get_cbrush_engine())
        found_stroke->object = engine->replay_vec_stroke2(pic, this, found_stroke);
      int budget = 200;
      bool done = true;
      update_visible_tiles(1, &budget, &done);
      break;
    }
    case key_v: {
      if (selected_strokes.empty()) return;
      c_pen_points* stroke = stroke_under_pointer(*this);
      if (!stroke || !stroke->path) return;
      vec::c_path_item* item = vec::nearest_point_on_vec_path(stroke->path, {pointer.x, pointer.y}).first;
      const int index = item ? stroke->path->items.index_of(item) : -1;
      if (index < 0 || index + 1 >= stroke->path->items.size()) return;
      // The reach is 20 window pixels expressed in canvas units: at a scale of 2 it is 10 units.
      const c_path_point at = vec::nearest_stroke_approach(stroke->path, item, stroke->path->items[index + 1],
                                                           {pointer.x, pointer.y}, 20 / scale, layer->pen_strokes);
      // (0, 0) is the search's "no other stroke passes near": nothing to insert.
      if (at.x == 0 && at.y == 0) return;
      // The insertion looks up the stroke and the segment afresh from this point; the item found
      // above is not passed on.
      insert_vec_path_point(this, at);
      break;
    }
    case key_c:
      if (selected_strokes.empty()) return;
      insert_vec_path_point(this, {pointer.x, pointer.y});
      break;
    case key_e: {
      c_pen_points* stroke = stroke_under_pointer(*this);
      if (!stroke) return;
      // The view's three kinds of reference to the stroke are cleared before it is deleted from
      // the layer, so that later hovers and releases do not follow them.
      std::erase(selected_strokes, stroke);
      if (continued_stroke == stroke) continued_stroke = nullptr;
      if (reference_stroke == stroke) reference_stroke = nullptr;
      p->redo_vec_brush(layer, stroke);
      break;
    }
    case key_esc:
      continuation_count = 0;
      continued_stroke = nullptr;
      invalidate_all_tiles();
      break;
    case key_g: {
      vector_edit_mode = 1;
      // One means continuation is on with no target. Finding a stroke below raises it to two.
      continuation_count = 1;
      continued_stroke = nullptr;
      if (c_pen_points* stroke = stroke_under_pointer(*this)) {
        // With target and reference equal, the next stroke is joined on release without asking
        // should_join_strokes. That is how a target picked by hand differs from one followed
        // automatically.
        continued_stroke = reference_stroke = stroke;
        continuation_count = 2;
      }
      invalidate_all_tiles();
      break;
    }
    case key_f:
    case key_w: {
      // Shared by both keys: W edits anchor pressures, F edits the anchors and handles.
      pressure_edit = key == key_w;
      vector_edit_mode = 2;
      if (c_pen_points* stroke = stroke_under_pointer(*this)) {
        if (!stroke->path) stroke->path = vec::make_vec_stroke_path(stroke, scale);
        if (stroke->path) {
          const c_path_point near = vec::nearest_point_on_vec_path(stroke->path, {pointer.x, pointer.y}).second;
          // Kept in canvas units. The hover allows twice this distance, so a stroke picked from
          // far away is not dropped at the first movement.
          pick_distance = std::hypot(pointer.x - near.x, pointer.y - near.y);
          // Replaces the whole selection. When no path can be made, the earlier selection stays as
          // it was.
          selected_strokes.assign(1, stroke);
          show_path_bounds(stroke->path, true);
        }
        if (c_canvas_host* host = get_canvas_host()) host->set_vec_prs_target(stroke, this);
      }
      invalidate_all_tiles();
      redraw();
      break;
    }
    case key_b:
      vector_edit_mode = 1;
      invalidate_all_tiles();
      // Returning to drawing also ends continuation, so the next stroke stands alone.
      continuation_count = 0;
      continued_stroke = nullptr;
      redraw();
      break;
    default:
      break;
  }
}

void CanvasView::vector_key_up(int) {}

// Computes the window box around a path and stores it in keep_box. With reset the box is started
// anew and stretched to hold the pointer; without it the box can only grow, so a path that is
// moved or a view that is shifted widens the area.
void CanvasView::show_path_bounds(vec::Path* path, bool reset) {
  const double x0 = vec::vec_path_min_x(path), y0 = vec::vec_path_min_y(path);
  const double x1 = vec::vec_path_max_x(path), y1 = vec::vec_path_max_y(path);
  // All four corners are mapped, because in a rotated view two opposite corners do not give the
  // extremes.
  const c_dpoint corners[4] = {canvas_to_view(x0, y0), canvas_to_view(x1, y0), canvas_to_view(x1, y1),
                               canvas_to_view(x0, y1)};
  double box[4] = {corners[0].x, corners[0].y, corners[0].x, corners[0].y};
  for (const c_dpoint& c : corners) {
    box[0] = std::min(box[0], c.x), box[1] = std::min(box[1], c.y);
    box[2] = std::max(box[2], c.x), box[3] = std::max(box[3], c.y);
  }
  box[0] -= keep_margin, box[1] -= keep_margin, box[2] += keep_margin, box[3] += keep_margin;
  if (reset) {
    // With path bounds from 100 to 200 in x and the pointer at 300, the box spans 60 to 240 and
    // the pointer's margin 260 to 340, so keep_box runs from 60 to 340.
    keep_box[0] = std::min(box[0], vec_pointer_x - keep_margin);
    keep_box[1] = std::min(box[1], vec_pointer_y - keep_margin);
    keep_box[2] = std::max(box[2], vec_pointer_x + keep_margin);
    keep_box[3] = std::max(box[3], vec_pointer_y + keep_margin);
  } else {
    keep_box[0] = std::min(keep_box[0], box[0]);
    keep_box[1] = std::min(keep_box[1], box[1]);
    keep_box[2] = std::max(keep_box[2], box[2]);
    keep_box[3] = std::max(keep_box[3], box[3]);
  }
}

// The continuation check of the hover: a target the pointer has left (no
// pen point within 120 window pixels, or outside its bounds box tripled) is
// dropped, continuation staying on.
static void continuation_hover(CanvasView& v, int x, int y) {
  if (v.continuation_count <= 0 || !v.continued_stroke) return;
  c_pen_points* target = v.continued_stroke;
  // Membership is tested before the target's points are read, as the pointer may name a stroke
  // that has left the layer. The target is then left unchanged.
  if (!layer_has_pen_points(current_layer_of(v.pic), target) || target->points.empty()) return;
  bool near = false;
  double box[4] = {0, 0, 0, 0};
  for (int i = 0; i < target->points.size(); ++i) {
    const c_dpoint w = v.canvas_to_view(target->points[i]->x, target->points[i]->y);
    if (std::hypot(w.x - x, w.y - y) <= 120) near = true;
  }
  // The window rectangle of the pen points' bounds (truncated to integers).
  double bx0 = target->points[0]->x, by0 = target->points[0]->y, bx1 = bx0, by1 = by0;
  for (int i = 1; i < target->points.size(); ++i) {
    bx0 = std::min(bx0, target->points[i]->x), by0 = std::min(by0, target->points[i]->y);
    bx1 = std::max(bx1, target->points[i]->x), by1 = std::max(by1, target->points[i]->y);
  }
  bx0 = std::trunc(bx0), by0 = std::trunc(by0), bx1 = std::trunc(bx1), by1 = std::trunc(by1);
  const c_dpoint corners[4] = {v.canvas_to_view(bx0, by0), v.canvas_to_view(bx1, by0), v.canvas_to_view(bx1, by1),
                               v.canvas_to_view(bx0, by1)};
  box[0] = box[2] = corners[0].x, box[1] = box[3] = corners[0].y;
  for (const c_dpoint& c : corners) {
    box[0] = std::min(box[0], c.x), box[1] = std::min(box[1], c.y);
    box[2] = std::max(box[2], c.x), box[3] = std::max(box[3], c.y);
  }
  double w = box[2] - box[0], h = box[3] - box[1];
  // One full width is added on each side, which triples the box; w and h are tripled next to
  // match. A stroke 4 pixels wide becomes 12, and the 20-pixel minimum then adds 4 more on each
  // side. A perfectly level stroke gets 10 pixels above and below.
  box[0] -= w, box[2] += w, box[1] -= h, box[3] += h;
  w *= 3, h *= 3;
  if (w < 20) box[0] -= (20 - w) / 2, box[2] += (20 - w) / 2;
  if (h < 20) box[1] -= (20 - h) / 2, box[3] += (20 - h) / 2;
  const bool inside = x >= box[0] && x <= box[2] && y >= box[1] && y <= box[3];
  if (near && inside) return;
  v.continued_stroke = nullptr;
  v.continuation_count = 1;
  v.invalidate_all_tiles();
}

// Returns the stored stroke only while some layer of the picture still lists it. All layers are
// searched, not just the current one, and a pointer found on none is cleared.
c_pen_points* CanvasView::hovered_stroke() {
  auto* stroke = static_cast<c_pen_points*>(hovered_object);
  bool held = false;
  if (stroke && pic && pic->layers)
    for (int i = 0; i < pic->layers->layers.size() && !held; i++)
      held = layer_has_pen_points(pic->layers->layers[i], stroke);
  if (!held) hovered_object = nullptr;
  return static_cast<c_pen_points*>(hovered_object);
}

void CanvasView::vector_hover(int x, int y, int) {
  vec_pointer_x = x;
  vec_pointer_y = y;
  drop_foreign_selection(*this);
  // Read after the pruning, so the redraw below follows a drop made by this call.
  const bool had_selection = !selected_strokes.empty();
  if (vector_edit_mode == 2 && had_selection && get_param_bool(auto_deselect_param)) {
    // One stroke, the last selected, is tested per hover, and at most one is dropped.
    c_pen_points* last = selected_strokes.back();
    bool drop = !last->path;
    if (!drop) {
      const c_dpoint c = view_to_canvas(x, y);
      const c_path_point near = vec::nearest_point_on_vec_path(last->path, {c.x, c.y}).second;
      // The keep box takes in the path's present bounds before the pointer is compared with it.
      show_path_bounds(last->path, false);
      const double d = std::hypot(c.x - near.x, c.y - near.y);
      // The limit is in canvas units. At a scale of 2 the first term is 50, so a pick distance of
      // 30 raises the limit to 60.
      drop = d > std::max(100 / scale, 2 * pick_distance) || x < keep_box[0] || x > keep_box[2] ||
             y < keep_box[1] || y > keep_box[3];
    }
    if (drop) selected_strokes.pop_back();
  }
  if (selected_strokes.empty() && vector_edit_mode == 2) {
    vector_edit_mode = 1;
    if (had_selection) {
      invalidate_all_tiles();
      redraw();
    }
  }
  continuation_hover(*this, x, y);
}

void CanvasView::draw_path_points(c_dib24_base& target, c_pen_points* stroke) {
  if (!stroke || !stroke->path) return;
  const bool auto_deselect = get_param_bool(auto_deselect_param);
  const uint32_t anchor_colour = auto_deselect ? anchor_red : anchor_orange;
  const uint32_t handle_colour = auto_deselect ? handle_blue : handle_violet;
  const ptrvector<vec::c_path_item>& items = stroke->path->items;
  const bool dragging = left_down && picked_kind == 3;
  auto square = [&](c_dpoint w, int half, uint32_t colour) {
    const int x = trunc_to_int(w.x), y = trunc_to_int(w.y);
    draw_rect_outline(target, x - half, y - half, x + half, y + half, colour);
  };
  for (int i = 0; i < items.size(); ++i) {
    const vec::c_path_item* item = items[i];
    // The item being dragged is left out along with both its handles.
    if (dragging && item == picked.item) continue;
    const c_dpoint a = canvas_to_view(item->anchor.x, item->anchor.y);
    square(a, 3, anchor_colour);
    // Handles play no part in pressure editing, where anchors alone can be picked.
    if (pressure_edit) continue;
    auto handle = [&](c_path_point h) {
      const c_dpoint w = canvas_to_view(h.x, h.y);
      draw_dotted_line(target, a.x, a.y, w.x, w.y, handle_colour, 3);
      square(w, 1, handle_colour);
    };
    // The first item has no segment before it and the last none after it, so those handles shape
    // nothing and are not drawn.
    if (i > 0) handle(item->in_handle);
    if (i + 1 < items.size()) handle(item->out_handle);
  }
}

void CanvasView::draw_stroke_marks(c_dib24_base& target, c_pen_points* stroke) {
  if (!stroke) return;
  const int n = stroke->points.size();
  // With 100 points the step is 8 and marks fall on 8, 16 and so on to 88; with 320 it is 20 and
  // they run from 20 to 280. Strokes of 16 points or fewer get none.
  const int step = std::max(8, n / 16);
  const uint32_t colour = key_state.shift ? mark_blue : mark_grey;
  for (int i = step; i < n - step; i += step) {
    const c_dpoint w = canvas_to_view(stroke->points[i]->x, stroke->points[i]->y);
    const int x = trunc_to_int(w.x), y = trunc_to_int(w.y);
    for (int half = 1; half <= 2; ++half) draw_rect_outline(target, x - half, y - half, x + half, y + half, colour);
  }
}

}  // namespace paint
