// The pending click-built shape and how it is finished.
#include "canvas/tools/command.h"

#include <memory>

#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/engine/brush_engine.h"
#include "brush/ports/color_mgr.h"
#include "brush/fill/fill_textures.h"
#include "picture/layer.h"
#include "picture/vector/pen_points.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "picture/vec_object.h"
#include "picture/vector/vec_path.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "view/fill_path_data.h"

namespace paint {

using namespace ctool_terms;

namespace {

// Strokes one anchor pressure and three samples along each segment; the
// taper runs over the first and the last segment.
void record_vector_path(c_pen_points* record, const SubPath& s, double base) {
  // The record holds its path through a raw pointer, so the old path is freed before a new one
  // takes its place.
  delete record->path;
  record->path = new vec::Path;
  const int n = s.items.size();
  for (int i = 0; i < n; ++i) {
    const c_path_item* item = s.items[i];
    auto v = std::make_unique<vec::c_path_item>();
    v->in_handle = item->in_handle;
    v->out_handle = item->out_handle;
    v->anchor = item->anchor;
    v->anchor_pressure = base;
    for (double& p : v->pressure_samples) p = base;
    // With base 4096 the first anchor gets 40.96 and the samples after it 1024, 2048 and 3072. The
    // last segment starts at item n - 2, so its falling samples are stored there and not on the
    // final item.
    if (i == 0) {
      v->anchor_pressure = 0.01 * base;
      v->pressure_samples[0] = 0.25 * base;
      v->pressure_samples[1] = 0.5 * base;
      v->pressure_samples[2] = 0.75 * base;
    } else if (i == n - 2) {
      v->pressure_samples[0] = 0.75 * base;
      v->pressure_samples[1] = 0.5 * base;
      v->pressure_samples[2] = 0.25 * base;
    }
    if (i == n - 1) v->anchor_pressure = 0.01 * base;
    // The path takes over the item here; until this call the unique_ptr frees it.
    record->path->items.push_back(v.release());
  }
}

// Needs at least two items, which commit has checked, because both ends are indexed directly.
void stroke_sub_path(Pic* p, CanvasView* view, int tool, SubPath& s) {
  BrushEngine* engine = get_brush_engine();
  if (!engine) return;
  // The division is done in integers before the result becomes a double: 50 percent gives 2048,
  // and 33 percent gives 1351, not 1351.68.
  const double base = 4096 * get_param_int(shape_pressure_param) / 100;
  engine->begin_paint(p, view, uint16_t(tool));
  // A borrowed pointer, read only once begin_paint has run. It may be null, and then the stroke is
  // drawn without a record.
  c_pen_points* record = engine->vector_record.get();
  if (record) record_vector_path(record, s, base);
  const int n = s.items.size();
  // Thins both ends of the drawn stroke by changing the caller's items in place: at base 4096 an
  // end is drawn with 40.96. The record is unaffected, since it takes its taper from base alone.
  s.items[0]->weight = 0.01;
  s.items[n - 1]->weight = 0.01;
  for (int i = 0; i + 1 < n; ++i) {
    const c_path_item* a = s.items[i];
    const c_path_item* b = s.items[i + 1];
    // Each pair of neighbours makes one cubic, from the out handle of the first to the in handle
    // of the second, so n items give n - 1 curves.
    draw_brush_bezier(engine, a->anchor.x, a->anchor.y, a->out_handle.x, a->out_handle.y, b->in_handle.x,
                      b->in_handle.y, b->anchor.x, b->anchor.y, base * a->weight, base * b->weight);
  }
  // The record's points follow its path, not the dabs the engine laid.
  if (record) record->points_from_path();
  engine->invalidate_picture();
  engine->end_paint();
  // The new stroke goes to the vector pressure editor; the engine frees the
  // record instead when there was no layer to keep it.
  Layer* layer = p->get_current_layer();
  // After end_paint the record may already be gone, so its address is first looked up among the
  // layer's strokes and goes to the host only when found there.
  if (record && layer && layer->pen_strokes.index_of(record) >= 0)
    if (c_canvas_host* host = get_canvas_host()) host->set_vec_prs_target(record, view);
}

void fill_sub_path(CanvasView* view, const SubPath& s) {
  c_fill_path_data fill(view);
  fill.add_path(&s);
  const int opacity = get_param_int(shape_opacity_param);
  const bool aa = get_param_bool(shape_antialias_param);
  // Modes 6, 8 and 10 paint pixels, 5, 7 and 9 go to the selection, and any other mode leaves both
  // alone.
  const int mode = get_tool_mode(tool_shape);
  // Both halves of the family (fill or select) ignore the subtract switch.
  if (mode == 6 || mode == 8 || mode == 10)
    fill.fill(opacity, aa, get_fill_texture(), get_brush_blend_func());
  else if (mode == 5 || mode == 7 || mode == 9)
    fill.fill_selection(opacity, aa, get_fill_texture(), false);
}

void make_vector_object(Pic* p, CanvasView* view, const SubPath& s) {
  Layer* layer = p->get_current_layer();
  if (!layer) return;
  auto object = std::make_unique<c_vec_object>(p);
  c_fill_path_data fill(view);
  fill.add_path(&s);
  const Rgb c = get_select_color();
  // The colour is packed with red in the low byte: 10, 20, 30 becomes 0x1E140A.
  fill.render_to_tiles(object->tiles, uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16, 256, true);
  // The object needs its own copy, because commit drops the work sub path right afterwards.
  object->outline = s.clone();
  layer->add_vec_object(object.release());
  p->invalidate_all();
}

}  // namespace

bool is_curve_command_id(int id) {
  return id == cmd::tool_shape_polyline || id == cmd::tool_shape_curve || id == cmd::tool_shape_bezier;
}

// A null view leaves the picture null too, and commit then returns at its first check.
c_curve_command::c_curve_command(CanvasView* view_) : view(view_), picture(view_ ? view_->pic : nullptr) {}

// Reached through next_command when the picture gets another command. Moving between curve ids
// keeps the shape pending; any other id, 0 included, finishes it.
void c_curve_command::execute(int id) {
  if (!is_curve_command_id(id)) commit();
}

void c_curve_command::commit() {
  Pic* p = dynamic_cast<Pic*>(picture);
  if (!p) return;
  // Whatever finishes the curve, the image-fitted Bézier's next click starts
  // a new one.
  if (owner) owner->clicked_sub_path.reset();
  SubPath* s = p->work_sub_path;
  // A single anchor has no segment to draw, so the shape is dropped without touching pixels.
  if (!s || s->items.size() < 2) {
    p->reset_path_b();
    p->set_command(0, nullptr);
    return;
  }
  if (as_path) {
    // The flag serves one commit only; left set, the next curve would be stored as a path instead
    // of painted.
    as_path = false;
    p->add_sub_path_copy_a(s);
    p->reset_path_b();
    p->set_command(0, nullptr);
    return;
  }
  // The current tool decides the result. If no branch matches, nothing is drawn, yet the shape is
  // still cleared below.
  const int tool = get_current_tool_id();
  if (is_brush_tool(tool))
    stroke_sub_path(p, view, tool, *s);
  else if (tool == tool_shape)
    fill_sub_path(view, *s);
  else if (tool == tool_vector && get_tool_mode(tool_vector) == 6)
    make_vector_object(p, view, *s);

  // Must come before reset_path_b, which drops the sub path that s points to.
  p->sub_path_changed(s, -2, 1);
  p->reset_path_b();
  if (view) {
    view->clear_overlay_path();
    view->present_all();
  }
  // Comes after reset_path_b because the picture may still have this object as its watcher, as
  // when a tool's finish calls commit directly. The call can then lead back through execute into
  // commit, which finds no work sub path and does not paint the shape twice.
  p->set_command(0, nullptr);
  if (owner) {
    // These pointers are borrowed from strokes, so they are only cleared, not deleted; the history
    // entries are owned and freed.
    owner->trace.stroke = nullptr;
    owner->trace.point = nullptr;
    owner->trace.last_stroke = nullptr;
    owner->traces.clear();
  }
}

}  // namespace paint
