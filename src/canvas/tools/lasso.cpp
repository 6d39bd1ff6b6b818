// The lasso (tool 13) and the lasso fill (tool 33): a free outline drawn on
// the canvas that, when finished, paints or erases the current layer through
// it or changes the selection. While the finish key (or, by setting, Shift)
// is held the outline stays open across releases, and moving the pointer
// with no button stretches a straight segment from its last point.
//
// The move tool (tool 4) drags the current layer's content, or its selected
// part, as the picture's floating object.
#include <algorithm>
#include <cmath>

#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/engine/brush_engine.h"
#include "brush/fill/fill_textures.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "platform/gui/vcl/controls.h"
#include "picture/image_object.h"
#include "sgui/sgui_host.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/key_state.h"
#include "tools/lasso_key.h"
#include "tools/pen/tablet.h"
#include "tools/tool_data.h"
#include "canvas/canvas_view.h"
#include "view/fill_path_data.h"

namespace paint {

using namespace ctool_terms;

namespace {

constexpr int add_param = 10305;
// At 1, holding Shift keeps the outline open across releases. At any value but 0, Shift no longer
// makes a selection add to the old one; see lasso_finish.
constexpr int shift_key_param = 10306;
// The same number that lasso_antialias reads for tool_lasso, so painting and selecting with the
// lasso share one setting.
constexpr int select_antialias_param = 10303;
constexpr int vk_shift = 16;

// A corner point of the outline, weight 1.
void append_anchor(SubPath* s, c_dpoint c) {
  // Both handles sit on the anchor, which makes the segments between such points straight.
  const c_path_point p{c.x, c.y};
  s->add_item(p, p, p, 1.0, 2.0);
}

// Tells the picture's listeners of the segment that ends at the last item.
void report_last_segment(CPicture* picture, SubPath* s) {
  // The index passed is that of the segment's first item: with five items it is 3. A lone first
  // point has no segment to report.
  if (s->items.size() >= 2) report_segment(dynamic_cast<Pic*>(picture), s, s->items.size() - 2, 2, 1);
}

}  // namespace

int lasso_fill_density(int tool) { return get_param_int(tool == tool_lasso ? 10301 : 10311); }
int lasso_erase_density(int tool) { return get_param_int(tool == tool_lasso ? 10302 : 10312); }
bool lasso_antialias(int tool) { return get_param_bool(tool == tool_lasso ? 10303 : 10313); }

void c_ctools::show_lasso_outline(int left, int top, int right, int bottom) {
  view->clear_overlay_path();
  // The overlay gets a fresh clone each time, so the work path can go on growing or be reset
  // without touching what the view holds.
  if (picture->work_sub_path) view->add_overlay_sub_path(picture->work_sub_path->clone());
  view->present_rect(left, top, right - left, bottom - top);
}

void c_ctools::lasso_press(int x, int y, int) {
  lasso_button_held = true;
  lasso_tool_id = int16_t(view->press_tool_id);
  // Kept because lasso_finish can also run from a key release, after the press is over.
  if (!lasso_in_progress) {
    lasso_in_progress = true;
    set_command(picture, cmd::tool_lasso);
    if (!picture->work_sub_path) static_cast<Pic*>(picture)->new_sub_path_b();
    // Set only by the press that opens the outline. Later presses continue it, and the click test
    // still measures from this first point.
    lasso_press_x = x, lasso_press_y = y;
    lasso_moved = false;
    append_anchor(picture->work_sub_path, view->view_to_canvas(x, y));
    report_last_segment(picture, picture->work_sub_path);
  }
  c_tablet* tablet = view->get_tablet();
  tablet->poll(x, y);
  tablet->begin_stroke();
  tablet->hold_back = true;
}

void c_ctools::lasso_drag(int x, int y, int) {
  c_tablet* tablet = view->get_tablet();
  tablet->poll(x, y);
  // Without a pen the pointer position is the only sample. With one, the queued packets are used
  // instead, which can add several points per drag or none.
  if (!view->pen_in_proximity) {
    lasso_add_point(x, y);
    return;
  }
  POINT origin{0, 0};
  if (view->window()) origin = view->window()->ClientOrigin();
  // Packet positions are relative to the screen, hence the client origin is taken off. A packet
  // whose pressure truncates to 0 is dropped, such as one at 0.6.
  while (tablet->next_packet())
    if (trunc_int(tablet->pressure) > 0) lasso_add_point(tablet->x - origin.x, tablet->y - origin.y);
}

void c_ctools::lasso_add_point(double x, double y) {
  // Once set, this stays set for the whole outline, so coming back to the start does not turn the
  // gesture into a click.
  if (std::hypot(x - lasso_press_x, y - lasso_press_y) > click_radius) lasso_moved = true;
  SubPath* s = picture->work_sub_path;
  if (!s || s->items.size() < 1) return;
  const c_path_item* last = s->items[s->items.size() - 1];
  // Taken before the append, while this item is still the last: the rectangle presented below
  // spans just the new segment, from here to (x, y).
  const c_dpoint b = view->canvas_to_view(last->anchor.x, last->anchor.y);
  append_anchor(s, view->view_to_canvas(x, y));
  report_last_segment(picture, s);
  show_lasso_outline(trunc_int(std::min(b.x, x)), trunc_int(std::min(b.y, y)), trunc_int(std::max(b.x, x)),
                     trunc_int(std::max(b.y, y)));
}

void c_ctools::lasso_release(int x, int y, int extra) {
  // The release point joins the outline through the normal drag path, before the tablet stroke
  // ends.
  lasso_drag(x, y, extra);
  view->get_tablet()->end_stroke();
  // The next lasso_move must append a point of its own; with this still true it would drag the
  // last drawn point along.
  lasso_rubber_band = false;
  const bool keep = get_param_int(shift_key_param) == 1 ? key_state.shift || is_lasso_finish_key_down()
                                                         : is_lasso_finish_key_down();
  if (!keep) {
    lasso_in_progress = false;
    if (!lasso_moved) {
      // A click: no outline, and the selection goes.
      static_cast<Pic*>(picture)->reset_path_b();
      view->clear_overlay_path();
      view->present_all();
      set_command(picture, 0);
      lasso_button_held = false;
      if (c_sgui_host* host = get_sgui_host()) host->execute_command(cmd::select_deselect);
      return;
    }
    lasso_finish();
  }
  // With the outline kept open, this lets lasso_move stretch its segment and lasso_key_up finish
  // the outline.
  lasso_button_held = false;
}

void c_ctools::lasso_move(int x, int y) {
  if (!lasso_in_progress || lasso_button_held) return;
  SubPath* s = picture->work_sub_path;
  if (!s || s->items.size() < 2) return;
  const c_dpoint c = view->view_to_canvas(x, y);
  // The rectangle to present starts as the pointer position and grows to take in the ends of the
  // segment.
  double left = x, top = y, right = x, bottom = y;
  auto widen = [&](c_dpoint p) {
    left = std::min(left, p.x), top = std::min(top, p.y);
    right = std::max(right, p.x), bottom = std::max(bottom, p.y);
  };
  const int n = s->items.size();
  if (!lasso_rubber_band) {
    // The band's own point, which the next press keeps as an outline point.
    lasso_rubber_band = true;
    const c_path_item* before = s->items[n - 1];
    widen(view->canvas_to_view(before->anchor.x, before->anchor.y));
    append_anchor(s, c);
    report_last_segment(picture, s);
  } else {
    c_path_item* band = s->items[n - 1];
    const c_path_item* before = s->items[n - 2];
    // The band's old position is included as well, or the segment drawn there would stay on the
    // window.
    widen(view->canvas_to_view(band->anchor.x, band->anchor.y));
    widen(view->canvas_to_view(before->anchor.x, before->anchor.y));
    // The handles move with the anchor; left behind, they would bend the segment.
    band->anchor = band->in_handle = band->out_handle = c_path_point{c.x, c.y};
    widen(view->canvas_to_view(c.x, c.y));
  }
  show_lasso_outline(trunc_int(left), trunc_int(top), trunc_int(right), trunc_int(bottom));
}

void c_ctools::lasso_key_up(int key) {
  // A key let go during a stroke is ignored here: lasso_release tests the keys itself and finishes
  // then.
  if (!lasso_in_progress || lasso_button_held) return;
  // Key 0 is excluded so that it cannot match a lasso_finish_key of 0. A rubber-band point still
  // at the end of the outline becomes part of it.
  if ((key != 0 && key == lasso_finish_key) || (get_param_int(shift_key_param) == 1 && key == vk_shift)) lasso_finish();
}

void c_ctools::lasso_finish() {
  lasso_in_progress = false;
  Pic* p = static_cast<Pic*>(picture);
  SubPath* s = picture->work_sub_path;
  if (!s || s->items.size() < 2) {
    set_command(picture, 0);
    return;
  }
  // The outline goes whatever the fill does.
  auto end = [&] {
    // s is the picture's work path, so the change is reported before reset_path_b drops it.
    p->sub_path_changed(s, -2, 1);
    p->reset_path_b();
    view->clear_overlay_path();
    view->present_all();
    set_command(picture, 0);
  };
  try {
    c_fill_path_data fill(view);
    fill.add_path(s);
    const int tool = lasso_tool_id;
    c_bitmap<unsigned char>* texture = tool == tool_lasso ? get_lasso_fill_texture() : get_lasso_fill_texture2();
    // Mode 2 makes selections, but only for the lasso: the lasso fill paints or erases in any
    // mode.
    if (lasso_mode != 2 || tool == tool_lasso_fill) {
      if (subtract_mode)
        fill.erase(lasso_erase_density(tool), lasso_antialias(tool), texture);
      else
        fill.fill(lasso_fill_density(tool), lasso_antialias(tool), texture, get_fill_blend_func());
    } else {
      const bool aa = get_param_bool(select_antialias_param);
      if (subtract_mode) {
        fill.subtract_selection(256, aa, texture);
      } else {
        const bool add = get_param_bool(add_param);
        // With the add setting off and Shift held, a setting of 0 gives replace = false, so the
        // selection grows; a setting of 1 gives true, since Shift there serves to keep the outline
        // open.
        const bool replace = get_param_int(shift_key_param) != 0 ? !add : !(add || key_state.shift);
        fill.fill_selection(256, aa, texture, replace);
      }
    }
  } catch (...) {
    // The outline and command are cleaned up before the exception goes on to the caller, so a
    // failed fill does not leave the outline on the canvas.
    end();
    throw;
  }
  end();
}

// --- move -----------------------------------------------------------------------

void c_ctools::move_press(int x, int y, int) {
  Pic* p = static_cast<Pic*>(picture);
  // This runs before the command and busy are set, so a refused press on a hidden layer leaves
  // neither behind.
  if (is_layer_op(view->press_tool_id) && !is_current_layer_visible(p)) {
    view->press_tool_id = 0;
    return;
  }
  set_command(picture, cmd::tool_move);
  // An object already floating is dragged on as it is. The pointer is tested again below because
  // it may still be null after the call.
  if (!p->floating) p->commit_layer_op();
  if (p->floating) {
    move_float_x = p->floating->x, move_float_y = p->floating->y;
    move_press_point = view->view_to_canvas(x, y);
  }
  view->busy = true;
}

void c_ctools::move_drag(int x, int y, int) {
  Pic* p = static_cast<Pic*>(picture);
  if (p->floating) {
    const c_dpoint q = view->view_to_canvas(x, y);
    // The position is worked out from the press each time, so truncation does not add up over
    // drags: an object at 10 pressed at 100 and dragged to 103.7 goes to 13, then at 104.2 to 14.
    p->set_object_bounds(trunc_int(move_float_x + q.x - move_press_point.x),
                         trunc_int(move_float_y + q.y - move_press_point.y));
  }
  set_command(picture, 0);
}

}  // namespace paint
