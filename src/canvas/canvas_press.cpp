// The press, drag and release of the current tool: which routine or tool
// object a press selects, by the tool id taken at the press and its mode.
#include <cmath>

#include "base/ids/cmd_ids.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/fill/seed_fill.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/edits/pic_set_cmd.h"
#include "platform/core/clock.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

// The alpha a layer reaches at the clicked pixel to be picked.
constexpr uint16_t pick_threshold = 10;

// Press, drag and release each ask this before anything else, so on such a layer the pen routines
// take the whole gesture, whatever the current tool is.
bool on_vector_layer(CPicture* picture) {
  Layer* layer = current_layer_of(picture);
  return layer && layer->vector_stroke_layer;
}

// The wait cursor of a long fill: shown once the fill has taken half a
// second, the previous cursor back when the fill ends.
class cursor_fill_wait : public c_fill_wait {
public:
  void tick() override { cursor_.tick(); }

private:
  c_set_cursor cursor_{500};
};

// Lends the wait to the engine for one fill.
struct lend_fill_wait {
  BrushEngine* engine;
  cursor_fill_wait wait;
  // The engine gets a raw pointer to the member wait, so this object must stay in place until the
  // fill has ended. The destructor sets the pointer back to null, or the engine would keep the
  // address of a dead stack object.
  explicit lend_fill_wait(BrushEngine* e) : engine(e) { engine->fill_wait = &wait; }
  ~lend_fill_wait() { engine->fill_wait = nullptr; }
};

}  // namespace

// Settles who owns the gesture. A tool object goes through select and stays in
// tools->current_tool, where drag and release find it; a plain routine leaves current_tool null,
// and drag and release then choose their routine by press_tool_id and press_shape_mode.
void CanvasView::tool_press(int x, int y, int pressure) {
  if (!pic) return;
  if (on_vector_layer(pic)) {
    pen_press(x, y, pressure);
    return;
  }
  layer_popup_hide();
  brush_circle_hide();
  BrushEngine* engine = get_brush_engine();
  if (engine) engine->pen_extra = 0;
  // The id is taken once here; drag and release read this copy, so a change of the current tool in
  // mid-gesture does not send them to another tool's routines.
  press_tool_id = uint16_t(get_current_tool_id());
  if (engine) engine->tool_id = int16_t(press_tool_id);
  // Must come before the dispatch: drag and release try current_tool first, so an object left from
  // an earlier press would swallow the drag of a tool that works through plain routines.
  tools->set_current_tool(nullptr);

  Pic* p = static_cast<Pic*>(pic);
  Layer* layer = current_layer_of(pic);
  // The object becomes current before its press runs, and the later drag and release go to it.
  // Whatever the object reads in press, such as mode, has to be set before this call.
  auto select = [&](c_ctool* tool) {
    tools->set_current_tool(tool);
    tool->press(x, y, pressure);
  };
  const int id = press_tool_id;
  if (is_brush_tool(id)) {
    // The brush and the eraser change layer pixels: not on a hidden layer nor
    // on a folder.
    if ((id == tool_brush || id == tool_eraser) && (!layer || !layer->visible || layer->is_folder())) {
      // Zero is also what release leaves behind, so a refused press leaves the same id as no press
      // at all.
      press_tool_id = 0;
      return;
    }
    // Kept for the gesture like the tool id: drag and release switch on this copy and do not ask
    // for the mode again.
    press_shape_mode = uint8_t(get_brush_shape_mode());
    switch (press_shape_mode) {
      case 1:
        // On a layer with vector_layer set, Shift or Ctrl turns the brush press into a
        // vec_brush_move gesture, mode 0 or 1. On other layers the same keys fall through to the
        // ordinary stroke.
        if (layer && layer->vector_layer && key_state_matches(key_state, "shift")) {
          tools->vec_brush_move->mode = 0;
          select(tools->vec_brush_move.get());
        } else if (layer && layer->vector_layer && key_state_matches(key_state, "ctrl")) {
          tools->vec_brush_move->mode = 1;
          select(tools->vec_brush_move.get());
        } else {
          tools->brush_press(x, y, pressure);
        }
        break;
      case 2: tools->line_press(x, y, pressure); break;
      case 3: tools->polyline_press(x, y, pressure); break;
      case 4:
        // Ctrl picks the freehand object only while there is no input sub path; once one exists, a
        // Ctrl press goes to curve_tool like a plain one.
        if (key_state_matches(key_state, "ctrl") && !p->input_sub_path)
          select(tools->freehand_tool.get());
        else
          select(tools->curve_tool.get());
        break;
      case 5: select(tools->circle_tool.get()); break;
      case 6: select(tools->rect_tool.get()); break;
      case 7: tools->shape_mode7_press(x, y, pressure); break;
      case 8: tools->shape_mode8_press(x, y, pressure); break;
      case 9: select(tools->rect2_tool.get()); break;
      default: break;
    }
    return;
  }
  switch (id) {
    case tool_shape:
      // Modes come in pairs that share one object: 3 and 4 both select rect_tool. The mode is not
      // passed on from here.
      switch (get_tool_mode(tool_shape)) {
        case 1: case 2: select(tools->circle_tool.get()); break;
        case 3: case 4: select(tools->rect_tool.get()); break;
        case 5: case 6: select(tools->curve_tool.get()); break;
        case 7: case 8: select(tools->poly_tool.get()); break;
        case 9: case 10: select(tools->vec_trace_tool.get()); break;
        default: break;
      }
      break;
    case tool_vector:
      switch (get_tool_mode(tool_vector)) {
        case 2: select(tools->circle_tool.get()); break;
        case 4: select(tools->rect_tool.get()); break;
        case 6: select(tools->vec_curve_tool.get()); break;
        case 7: select(tools->vec_freehand_tool.get()); break;
        // Mode 20 runs a routine and selects no object, and drag and release have no case for
        // tool_vector, so here it acts on the press alone.
        case 20: tools->vector_object_press(x, y, pressure); break;
        default: break;
      }
      break;
    case tool_panel_guide: tools->koma_guide_press(x, y, pressure); break;
    case tool_delete_vec_stroke: tools->stroke_delete_press(x, y, pressure); break;
    case paint::tool_path: tools->path_press(x, y, pressure); break;
    case tool_lasso:
    case tool_lasso_fill: tools->lasso_press(x, y, pressure); break;
    case tool_magic_wand:
    case tool_bucket: {
      // Only the bucket needs a visible layer; the magic wand goes on without one.
      if (id == tool_bucket && (!layer || !layer->visible)) {
        press_tool_id = 0;
        break;
      }
      if (!engine) break;
      const c_dpoint c = view_to_canvas(x, y);
      // Declaration order matters: locals die in reverse, so after end_paint the wait is taken
      // back from the engine first and the command ends last, enclosing the whole fill.
      c_pic_set_cmd command(p, id == tool_bucket ? cmd::tool_bucket : cmd::tool_magic_wand);
      lend_fill_wait wait(engine);
      engine->begin_paint(pic, this, uint16_t(id));
      if (id == tool_bucket)
        engine->bucket_fill(trunc_int(c.x), trunc_int(c.y));
      else
        engine->magic_wand(trunc_int(c.x), trunc_int(c.y));
      engine->end_paint();
      break;
    }
    case tool_gradation: tools->gradation_press(x, y, pressure); break;
    case tool_hand: tools->hand_press(x, y, pressure); break;
    case tool_rotate: tools->rotate_press(x, y, pressure); break;
    case tool_rotate_at_point: tools->tool18_press(x, y, pressure); break;
    case tool_tilt_rotate: tools->tool20_press(x, y, pressure); break;
    case tool_pivot_rotate: tools->tool26_press(x, y, pressure); break;
    case tool_scale_rotate: tools->pen_zoom_move_press(x, y, pressure); break;
    case tool_tilt_zoom: tools->pen_zoom_press(x, y, pressure); break;
    case tool_centre_view: tools->center_at_press(x, y, pressure); break;
    case tool_zoom: tools->zoom_press(x, y, pressure); break;
    case tool_drag_zoom: tools->drag_zoom_press(x, y, pressure); break;
    case tool_zoom_out: tools->zoom_out_press(x, y, pressure); break;
    case tool_move:
      // A pass-through folder cannot be moved; the id is dropped so that the drag does not reach
      // move_drag.
      if (layer && layer->is_folder() && layer->pass_through) {
        press_tool_id = 0;
        break;
      }
      tools->move_press(x, y, pressure);
      break;
    case tool_spuit: pick_by_target(x, y); break;
    case tool_pick_layer:
    case tool_pick_layer_in_folder: pick_layer_at(x, y, true); break;
    case tool_brush_size_drag:
      // Two coordinate systems on purpose: press is in canvas units, to measure the brush size,
      // while center stays in view pixels, to place the circle. Nothing is drawn until the first
      // drag.
      circle.press = view_to_canvas(x, y);
      circle.center = c_dpoint(x, y);
      break;
    default: break;
  }
}

void CanvasView::tool_drag(int x, int y, int pressure) {
  if (!pic) return;
  if (on_vector_layer(pic)) {
    pen_drag(x, y, pressure);
    return;
  }
  // Tool objects come first, which is why brush shape modes 4, 5, 6 and 9 have no case below.
  if (tools->current_tool) {
    tools->current_tool->drag(x, y, pressure);
    return;
  }
  const int id = press_tool_id;
  if (is_brush_tool(id)) {
    switch (press_shape_mode) {
      case 1:
        // Mode 1 forwards points only while a stroke is running; release has the same guard.
        if (stroke_active) tools->brush_drag(x, y, pressure);
        break;
      case 2: tools->line_drag(x, y, pressure); break;
      case 3: tools->polyline_drag(x, y, pressure); break;
      case 7: tools->shape_mode7_drag(x, y, pressure); break;
      case 8: tools->shape_mode8_drag(x, y, pressure); break;
      default: break;
    }
    return;
  }
  switch (id) {
    case tool_panel_guide: tools->koma_guide_drag(x, y, pressure); break;
    case paint::tool_path: tools->path_drag(x, y, pressure); break;
    case tool_lasso:
    case tool_lasso_fill: tools->lasso_drag(x, y, pressure); break;
    case tool_gradation: tools->gradation_drag(x, y, pressure); break;
    case tool_hand: tools->hand_drag(x, y, pressure); break;
    case tool_rotate: tools->rotate_drag(x, y, pressure); break;
    case tool_rotate_at_point: tools->tool18_drag(x, y, pressure); break;
    case tool_tilt_rotate: tools->tool20_drag(x, y, pressure); break;
    case tool_pivot_rotate: tools->tool26_drag(x, y, pressure); break;
    case tool_scale_rotate: tools->pen_zoom_move_drag(x, y, pressure); break;
    case tool_tilt_zoom: tools->pen_zoom_drag(x, y, pressure); break;
    case tool_zoom: tools->zoom_drag(x, y, pressure); break;
    case tool_drag_zoom: tools->drag_zoom_drag(x, y, pressure); break;
    case tool_move: tools->move_drag(x, y, pressure); break;
    case tool_spuit: pick_by_target(x, y); break;
    case tool_pick_layer:
    case tool_pick_layer_in_folder: pick_layer_at(x, y, false); break;
    case tool_brush_size_drag: {
      c_brush* brush = get_current_brush();
      if (!brush) break;
      const c_dpoint c = view_to_canvas(x, y);
      // The distance from the press is the radius, and the size is twice that. Pressed at canvas
      // (100, 100) and dragged to (130, 140), the distance is 50 and the size asked for is 100.
      brush->set_size(2 * std::hypot(c.x - circle.press.x, c.y - circle.press.y), true);
      // The size is read back from the brush, so the circle shows what the brush now holds. The
      // point lies half of it, in view pixels, to the left of the centre.
      circle.radius_point = c_dpoint(circle.center.x - canvas_to_view_length(brush->size) * 0.5, circle.center.y);
      brush_circle_draw();
      break;
    }
    default: break;
  }
}

void CanvasView::tool_release(int x, int y, int pressure) {
  if (!pic) return;
  busy = false;
  if (on_vector_layer(pic)) {
    pen_release(x, y, pressure);
    press_tool_id = 0;
    return;
  }
  const int id = press_tool_id;
  // The object is not cleared here after its release; the next tool_press does that.
  if (tools->current_tool) {
    tools->current_tool->release(x, y, pressure);
  } else if (is_brush_tool(id)) {
    switch (press_shape_mode) {
      case 1:
        if (stroke_active) tools->brush_release(x, y, pressure);
        break;
      case 2: tools->line_release(x, y, pressure); break;
      case 3: tools->polyline_release(x, y, pressure); break;
      case 7: tools->shape_mode7_release(x, y, pressure); break;
      default: break;  // mode 8 ends on a key
    }
  } else {
    switch (id) {
      case tool_panel_guide: tools->koma_guide_release(x, y, pressure); break;
      case paint::tool_path: tools->path_release(x, y, pressure); break;
      case tool_lasso:
      case tool_lasso_fill: tools->lasso_release(x, y, pressure); break;
      case tool_gradation: tools->gradation_release(x, y, pressure); break;
      case tool_hand: tools->hand_release(x, y, pressure); break;
      case tool_rotate: tools->rotate_release(x, y, pressure); break;
      case tool_rotate_at_point: tools->tool18_release(x, y, pressure); break;
      case tool_tilt_rotate: tools->tool20_release(x, y, pressure); break;
      case tool_pivot_rotate: tools->tool26_release(x, y, pressure); break;
      case tool_scale_rotate: tools->pen_zoom_move_release(x, y, pressure); break;
      case tool_tilt_zoom: tools->pen_zoom_release(x, y, pressure); break;
      case tool_drag_zoom: tools->drag_zoom_release(x, y, pressure); break;
      case tool_pick_layer:
      case tool_pick_layer_in_folder:
        // The pop-up is not hidden at release: only the time, in milliseconds, is noted and held
        // is dropped.
        popup.release_time = timeGetTime();
        popup.held = false;
        break;
      case tool_brush_size_drag: brush_circle_hide(); break;
      default: break;
    }
  }
  // Cleared last, so the id of the gesture still stands while the release routines run.
  press_tool_id = 0;
}

// The layer pick of tools 36 (any layer) and 1100 (visible layers, into
// folders): the press always shows the pop-up; a drag only when the picked
// layer differs from the current one.
void CanvasView::pick_layer_at(int x, int y, bool press) {
  Pic* p = static_cast<Pic*>(pic);
  const c_dpoint c = view_to_canvas(x, y);
  // The kind of pick comes from press_tool_id, not from a parameter, so the id must be set before
  // this is called. The pick uses canvas coordinates, the pop-up view coordinates.
  Layer* picked = press_tool_id == tool_pick_layer ? p->pick_layer(trunc_int(c.x), trunc_int(c.y), pick_threshold)
                                                   : p->pick_visible_layer(trunc_int(c.x), trunc_int(c.y), pick_threshold);
  // The pop-up is shown even when nothing was picked, with a null layer; the current layer changes
  // only for a real pick.
  if (press) {
    layer_popup_hide();
    popup.held = true;
    layer_popup_show(picked, x, y);
    if (picked && picked != p->get_current_layer()) p->set_current_layer(picked);
    return;
  }
  // Since each pick becomes the current layer, dragging on within one layer does nothing, and a
  // spot without a layer leaves both pop-up and current layer as they were.
  if (picked && picked != p->get_current_layer()) {
    layer_popup_hide();
    layer_popup_show(picked, x, y);
    p->set_current_layer(picked);
  }
}

}  // namespace paint
