// Press, drag and release on a vector layer: the navigation tools as
// anywhere, picking and dragging the anchors, handles and anchor pressures of
// the selected strokes in point editing, and freehand strokes in drawing mode
// with the continuation check.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "brush/engine/brush_engine.h"
#include "picture/ports/cbrush_engine.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vector/vec_path.h"
#include "platform/core/clock.h"
#include "platform/gui/loop.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"
#include "canvas/canvas_vector.h"
#include "canvas/canvas_view.h"

namespace paint {

namespace {

// Routes a pen press, its drags and its release on a vector layer. The press picks one course, in
// this order: a navigation tool, an item of a selected path in edit mode 2, or a brush stroke. It
// records that choice in press_tool_id, picked_kind and picked, and the drag and release act on
// those, so a press must come first. A picked_kind of 3 means an anchor or handle, 4 an anchor
// pressure, and 0 nothing. Finishing a brush stroke also runs the continuation step, which may
// join it to the target.
constexpr double max_pressure = 4095;  // the pressure scale minus one
constexpr int stale_ms = 100;


bool inside(c_dpoint w, const double box[4]) {
  return w.x >= box[0] && w.y >= box[1] && w.x <= box[2] && w.y <= box[3];
}

// The navigation tools keep working on a vector layer.
bool navigation_press(CanvasView& v, int id, int x, int y, int pressure) {
  c_ctools& t = *v.tools;
  switch (id) {
    case tool_hand: t.hand_press(x, y, pressure); return true;
    case tool_rotate: t.rotate_press(x, y, pressure); return true;
    case tool_rotate_at_point: t.tool18_press(x, y, pressure); return true;
    case tool_tilt_rotate: t.tool20_press(x, y, pressure); return true;
    case tool_pivot_rotate: t.tool26_press(x, y, pressure); return true;
    case tool_scale_rotate: t.pen_zoom_move_press(x, y, pressure); return true;
    case tool_tilt_zoom: t.pen_zoom_press(x, y, pressure); return true;
    case tool_zoom: t.zoom_press(x, y, pressure); return true;
    case tool_drag_zoom: t.drag_zoom_press(x, y, pressure); return true;
    case tool_zoom_out: t.zoom_out_press(x, y, pressure); return true;
    default: return false;
  }
}

bool navigation_drag(CanvasView& v, int id, int x, int y, int pressure) {
  c_ctools& t = *v.tools;
  switch (id) {
    case tool_hand: t.hand_drag(x, y, pressure); return true;
    case tool_rotate: t.rotate_drag(x, y, pressure); return true;
    case tool_rotate_at_point: t.tool18_drag(x, y, pressure); return true;
    case tool_tilt_rotate: t.tool20_drag(x, y, pressure); return true;
    case tool_pivot_rotate: t.tool26_drag(x, y, pressure); return true;
    case tool_scale_rotate: t.pen_zoom_move_drag(x, y, pressure); return true;
    case tool_tilt_zoom: t.pen_zoom_drag(x, y, pressure); return true;
    case tool_zoom: t.zoom_drag(x, y, pressure); return true;
    case tool_drag_zoom: t.drag_zoom_drag(x, y, pressure); return true;
    // This tool does its work on the press, but still reports the drag as handled.
    case tool_zoom_out: return true;
    default: return false;
  }
}

bool navigation_release(CanvasView& v, int id, int x, int y, int pressure) {
  c_ctools& t = *v.tools;
  switch (id) {
    case tool_hand: t.hand_release(x, y, pressure); return true;
    case tool_rotate: t.rotate_release(x, y, pressure); return true;
    case tool_rotate_at_point: t.tool18_release(x, y, pressure); return true;
    case tool_tilt_rotate: t.tool20_release(x, y, pressure); return true;
    case tool_pivot_rotate: t.tool26_release(x, y, pressure); return true;
    case tool_scale_rotate: t.pen_zoom_move_release(x, y, pressure); return true;
    case tool_tilt_zoom: t.pen_zoom_release(x, y, pressure); return true;
    case tool_drag_zoom: t.drag_zoom_release(x, y, pressure); return true;
    // Neither tool has a release step, yet both must return true to keep the release away from the
    // stroke code.
    case tool_zoom:
    case tool_zoom_out: return true;
    default: return false;
  }
}

// The picked stroke is rendered again from its path and the visible tiles
// recomposed within 200 ms.
void render_picked_again(CanvasView& v) {
  Layer* layer = current_layer_of(v.pic);
  c_pen_points* stroke = v.picked.stroke;
  if (!layer || !stroke) return;
  // Dropped before the replay because it was drawn from the path as it stood before the edit.
  drop_stroke_object(layer, stroke);
  if (CBrushEngine* engine = get_cbrush_engine()) stroke->object = engine->replay_vec_stroke2(v.pic, &v, stroke);
  int budget = 200;
  bool done = true;
  v.update_visible_tiles(1, &budget, &done);
}

// The press of a freehand stroke starts next to the continuation target:
// within 13 window pixels of one of its pen points or 100 of its last.
bool press_continues_target(CanvasView& v, int x, int y) {
  c_pen_points* target = v.continued_stroke;
  // The target may have left the layer since it was set, so its points are read only after this
  // check.
  if (!layer_has_pen_points(current_layer_of(v.pic), target) || target->points.empty()) return false;
  for (int i = 0; i < target->points.size(); ++i) {
    const c_dpoint w = v.canvas_to_view(target->points[i]->x, target->points[i]->y);
    if (std::hypot(w.x - x, w.y - y) <= 13) return true;
  }
  const c_pen_point& last = *target->points.back();
  const c_dpoint w = v.canvas_to_view(last.x, last.y);
  // The end gets a wider reach than the rest. A press 60 pixels from the last point continues the
  // target, while one 60 pixels from a middle point does so only if the end is within 100.
  return std::hypot(w.x - x, w.y - y) <= 100;
}

}  // namespace

// The value is stored as given; the drag limits it to the pressure scale before calling. The three
// samples of a segment belong to the item that starts it, so the segment before the anchor is
// written into the previous item.
void set_anchor_pressure(vec::Path* path, vec::c_path_item* item, double pressure) {
  if (!path || !item) return;
  const int i = path->items.index_of(item);
  if (i < 0) return;
  item->anchor_pressure = pressure;
  const double p = pressure;
  if (i > 0) {
    vec::c_path_item* prev = path->items[i - 1];
    const double q = prev->anchor_pressure;
    // A straight ramp at the quarter points: with q = 0 and p = 4000 the samples become 1000, 2000
    // and 3000.
    prev->pressure_samples[0] = (1 * p + 3 * q) / 4;
    prev->pressure_samples[1] = (2 * p + 2 * q) / 4;
    prev->pressure_samples[2] = (3 * p + 1 * q) / 4;
  }
  if (i + 1 < path->items.size()) {
    const double r = path->items[i + 1]->anchor_pressure;
    // The same ramp leading away from the anchor: p = 4000 and r = 2000 give 3500, 3000 and 2500.
    // Earlier samples on both segments are overwritten.
    item->pressure_samples[0] = (3 * p + 1 * r) / 4;
    item->pressure_samples[1] = (2 * p + 2 * r) / 4;
    item->pressure_samples[2] = (1 * p + 3 * r) / 4;
  }
}

bool pick_stroke_anchor(CanvasView* view, const double box[4]) {
  // Cleared first, so a failed search leaves no item from an earlier pick.
  view->picked = {};
  for (c_pen_points* s : view->selected_strokes) {
    if (!s->path) continue;
    for (int i = 0; i < s->path->items.size(); ++i) {
      vec::c_path_item* item = s->path->items[i];
      if (!inside(view->canvas_to_view(item->anchor.x, item->anchor.y), box)) continue;
      view->picked = {s, s->path, item, false, false, true};
      return true;
    }
  }
  return false;
}

bool pick_stroke_handle(CanvasView* view, const double box[4]) {
  view->picked = {};
  for (c_pen_points* s : view->selected_strokes) {
    if (!s->path) continue;
    const int n = s->path->items.size();
    for (int i = 0; i < n; ++i) {
      vec::c_path_item* item = s->path->items[i];
      // The first item has no in-control point, the last no out-control point.
      if (i > 0 && inside(view->canvas_to_view(item->in_handle.x, item->in_handle.y), box)) {
        view->picked = {s, s->path, item, true, false, false};
        return true;
      }
      if (i + 1 < n && inside(view->canvas_to_view(item->out_handle.x, item->out_handle.y), box)) {
        view->picked = {s, s->path, item, false, true, false};
        return true;
      }
    }
  }
  return false;
}

void CanvasView::pen_press(int x, int y, int pressure) {
  picked_kind = 0;
  picked = {};
  // Stored for the whole gesture. Drag and release use this id, so changing the tool midway does
  // not switch the course taken.
  press_tool_id = uint16_t(get_current_tool_id());
  if (BrushEngine* engine = get_brush_engine()) engine->tool_id = int16_t(press_tool_id);
  // Drag and release hand everything to the current tool if there is one, so one left from an
  // earlier press has to go first.
  tools->set_current_tool(nullptr);
  const int id = press_tool_id;
  Layer* layer = current_layer_of(pic);
  // Strokes that left the layer (undo, deletion) are not picked.
  std::erase_if(selected_strokes, [&](c_pen_points* s) { return !layer_has_pen_points(layer, s); });
  auto square = [&](int h, double box[4]) {
    box[0] = x - h, box[1] = y - h, box[2] = x + h, box[3] = y + h;
  };
  if (navigation_press(*this, id, x, y, pressure)) {
  } else if (vector_edit_mode == 2) {
    double box[4];
    bool hit = false;
    // The box grows a pixel at a time so that nearer anchors win. Anchors are tried at all four
    // sizes before any handle, so an anchor 4 pixels away is preferred to a handle right under the
    // pointer.
    for (int h = 1; h <= 4 && !hit; ++h) {
      square(h, box);
      hit = pick_stroke_anchor(this, box);
    }
    if (pressure_edit) {
      pressure_drag_x = x;
      pressure_drag_y = y;
      if (hit) {
        picked_kind = 4;
        // The pressure at the press is the base for the whole drag; moves are measured from here
        // and do not add up step by step.
        picked_pressure = picked.item->anchor_pressure;
      }
    } else {
      // Handles are searched only when no anchor was hit, and out to 7 pixels instead of 4.
      for (int h = 1; h <= 7 && !hit; ++h) {
        square(h, box);
        hit = pick_stroke_handle(this, box);
      }
      if (hit) picked_kind = 3;
    }
    // Notes how far the message time lags behind the clock at the press. The drag compares later
    // events with this figure to find those that waited in the queue.
    if (hit) stale_event_offset = int32_t(timeGetTime() - GetMessageTime());
  } else if (is_brush_tool(id)) {
    press_shape_mode = uint8_t(get_brush_shape_mode());
    // In this mode the curve tool takes the whole gesture: it receives the press at the end of
    // this function, and no brush stroke is begun.
    if (press_shape_mode == 4) {
      tools->set_current_tool(tools->curve_tool.get());
    } else {
      tools->brush_press(x, y, pressure);
      if (continued_stroke && !press_continues_target(*this, x, y)) {
        continued_stroke = nullptr;
        // Starting away from the target drops the target but keeps continuation on.
        continuation_count = 1;
      }
    }
  }
  if (tools->current_tool) tools->current_tool->press(x, y, pressure);
}

void CanvasView::pen_drag(int x, int y, int pressure) {
  if (tools->current_tool) {
    tools->current_tool->drag(x, y, pressure);
    return;
  }
  const int id = press_tool_id;
  if (navigation_drag(*this, id, x, y, pressure)) return;
  if (picked_kind == 3 || picked_kind == 4) {
    // An event that waited 100 ms or more in the queue is dropped.
    const int64_t lag = int64_t(stale_event_offset) + int64_t(GetMessageTime()) - int64_t(timeGetTime());
    // If the press message was stamped 1000 and handled at 1005, the offset is 5. A drag stamped
    // 2000 and handled at 2060 gives -55 and is used; handled at 2105 it gives -100 and is
    // skipped.
    if (std::llabs(lag) >= stale_ms) return;
    // The stroke may have been given another path since the press, and the picked item would then
    // belong to the old one.
    if (!picked.item || !picked.path || picked.stroke->path != picked.path) return;
  }
  if (picked_kind == 4) {
    // Each pixel of vertical movement counts 10 units, and moving down raises the pressure. From
    // 1000, 30 pixels down gives 1300, and 200 pixels up would give -1000, which is held at 0.
    const double p = std::clamp(picked_pressure + (y - pressure_drag_y) * 10.0, 0.0, max_pressure);
    set_anchor_pressure(picked.path, picked.item, p);
    render_picked_again(*this);
    return;
  }
  if (picked_kind == 3) {
    const c_dpoint c = view_to_canvas(x, y);
    const c_path_point P{c.x, c.y};
    vec::c_path_item& item = *picked.item;
    // A copy, because the last branch below overwrites the item's anchor after working out the
    // shift from it.
    const c_path_point a = item.anchor;
    // The opposite handle along the same line through the anchor, at its own
    // distance.
    auto opposite = [&](c_path_point moved, c_path_point& other) {
      const double len = std::hypot(other.x - a.x, other.y - a.y);
      const double dx = moved.x - a.x, dy = moved.y - a.y;
      const double d = std::hypot(dx, dy);
      // A handle lying on the anchor gives no direction, so the other one stays put. Otherwise,
      // with the anchor at (0, 0), a handle moved to (6, 8) and the other 5 away, the other goes
      // to (-3, -4).
      if (d == 0) return;
      other = {a.x - dx / d * len, a.y - dy / d * len};
    };
    if (picked.in_control) {
      item.in_handle = P;
      // Holding shift breaks the link, so one handle moves alone and the path can form a corner.
      if (!key_state.shift) opposite(P, item.out_handle);
    } else if (picked.out_control) {
      item.out_handle = P;
      if (!key_state.shift) opposite(P, item.in_handle);
    } else if (key_state.shift) {
      // Shift on an anchor leaves it in place and pulls out two mirrored handles: anchor (10, 10)
      // and pointer (14, 12) put the in-handle at (6, 8).
      item.out_handle = P;
      item.in_handle = {2 * a.x - P.x, 2 * a.y - P.y};
    } else {
      const double dx = P.x - a.x, dy = P.y - a.y;
      item.anchor = P;
      // Both handles shift by the same amount as the anchor, which keeps their offsets from it.
      item.in_handle = {item.in_handle.x + dx, item.in_handle.y + dy};
      item.out_handle = {item.out_handle.x + dx, item.out_handle.y + dy};
    }
    // The pen points are rebuilt from the changed path, since the hover and the continuation
    // checks measure against them.
    picked.stroke->points_from_path();
    render_picked_again(*this);
    return;
  }
  if (vector_edit_mode == 1 && is_brush_tool(id) && stroke_active) tools->brush_drag(x, y, pressure);
}

void CanvasView::pen_release(int x, int y, int pressure) {
  if (tools->current_tool) {
    tools->current_tool->release(x, y, pressure);
    return;
  }
  const int id = press_tool_id;
  if (navigation_release(*this, id, x, y, pressure)) return;
  if (picked_kind == 3) {
    picked_kind = 0;
    invalidate_all_tiles();
    return;
  }
  if (vector_edit_mode != 1 || !is_brush_tool(id) || !stroke_active) return;
  tools->brush_release(x, y, pressure);
  // Looked up after brush_release, so the tests below count the stroke that release has just
  // finished.
  Layer* layer = current_layer_of(pic);
  if (!layer) return;
  if (continuation_count > 0 && continued_stroke && layer->pen_strokes.size() > 1 &&
      layer_has_pen_points(layer, continued_stroke)) {
    // The target was picked by hand, or grew out of such a pick, so the join is made without the
    // shape test. Moving both pointers to the newest stroke keeps them equal, and the next stroke
    // is joined in the same way.
    if (continued_stroke == reference_stroke) {
      join_vec_strokes(this);
      continued_stroke = reference_stroke = layer->pen_strokes.empty() ? nullptr : layer->pen_strokes.back();
    } else if (should_join_strokes(this)) {
      join_vec_strokes(this);
      continued_stroke = layer->pen_strokes.empty() ? nullptr : layer->pen_strokes.back();
    }
  }
  if (continuation_count > 0) {
    ++continuation_count;
    // The newest stroke becomes the target whether or not a join took place, so after a refusal
    // the next stroke is compared with the one just drawn.
    continued_stroke = layer->pen_strokes.empty() ? nullptr : layer->pen_strokes.back();
  }
}

}  // namespace paint
