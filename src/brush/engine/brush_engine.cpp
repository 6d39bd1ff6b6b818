/*
 * Sets up the engine's shared state and answers the questions the stroke code asks of it: which
 * brush type, tip factory, pixel kernel and pressure table to use, and where a point lands on a
 * ruler. The constructor fills the type list and the starting tables. The kernel choice then reads
 * the tool, the transparent colour and the current brush anew at each call, so a change takes
 * effect at the next choice. Curve rulers are snapped to by a recursive nearest-point search whose
 * best distance is shared across all segments of a path. The service functions at the end fall
 * back to null, the normal kernel or no action when there is no engine.
 */
#include "brush/engine/brush_engine.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "base/settings/param_registry.h"
#include "base/services.h"
#include "base/math/spline.h"
#include "brush/record/brush.h"
#include "brush/ports/brush_env.h"
#include "brush/record/brush_mgr.h"
#include "brush/brush_settings.h"
#include "brush/types/bt_a1.h"
#include "brush/types/bt_letter.h"
#include "brush/types/bt_p4.h"
#include "brush/types/bt_particle.h"
#include "brush/types/bt_pattern.h"
#include "brush/types/bt_s1.h"
#include "brush/types/bt_sketch.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/kernel_row.h"
#include "brush/kernels/stroke_stamps.h"
#include "picture/cpicture.h"
#include "picture/vector/pic_path.h"
#include "platform/core/errors.h"

namespace paint {

namespace {

// The product is cut to a whole number: a largest brush size of 1001 gives 1501, not 1502.
int engine_capacity() { return int(1.5 * get_max_brush_size()); }

}  // namespace

// ---- construction ------------------------------------------------------------

BrushEngine::BrushEngine() : brush_data_(engine_capacity()), color_data_(engine_capacity()) {
  // With a single factory the index steps from 0 to 1 and wraps back to 0, so this leaves one
  // factory in place, selected.
  next_tip_factory();
  brush_types.push_back(new c_bt_normal);
  brush_types.push_back(new c_bt_p1);
  brush_types.push_back(new c_bt_p1b);
  brush_types.push_back(new c_bt_p2);
  brush_types.push_back(new c_bt_p3);
  brush_types.push_back(new c_bt_p4);
  brush_types.push_back(new c_bt_a1);
  brush_types.push_back(new c_bt_t1);
  brush_types.push_back(new c_bt_t3);
  brush_types.push_back(new c_bt_t4);
  brush_types.push_back(new c_bt_t5);
  brush_types.push_back(new c_bt_t6);
  brush_types.push_back(new c_bt_letter);
  brush_types.push_back(new c_bt_s1);
  brush_types.push_back(new c_bt_ST);
  brush_types.push_back(new c_bt_ST_line);
  // The types reach the engine through this pointer, so a type pushed after this loop would need
  // it set separately.
  for (int i = 0; i < brush_types.size(); ++i) brush_types[i]->engine = this;
  // Tables 0 to 2 start as the identity (1024 gives 1024) and tables 3 and 4 as zero. The bound is
  // inclusive because pressure 4096 is itself a valid index.
  for (int k = 0; k < 5; ++k)
    for (int i = 0; i <= 4096; ++i) pressure_tables[k][i] = k < 3 ? uint16_t(i) : 0;
  if (c_brush* b = get_current_brush(); b && b->tip && b->tip->tip) set_tip_bitmap(b->tip->tip.get());
}

// The list holds raw pointers, so the types are deleted here, while the engine's other members
// still exist.
BrushEngine::~BrushEngine() {
  for (int i = 0; i < brush_types.size(); ++i) delete brush_types[i];
}

// Hands out the factories in turn: with three of them and the index at 2, the step reaches 3 and
// wraps to 0. Each factory has its own allocation, so a returned pointer survives growth of the
// list.
BrushBitmap_factory* BrushEngine::next_tip_factory() {
  if (tip_factories.empty()) tip_factories.push_back(std::make_unique<BrushBitmap_factory>());
  if (++tip_index >= int(tip_factories.size())) tip_index = 0;
  return tip_factories[tip_index].get();
}

// Every factory gets the same source, so the turn taken in next_tip_factory does not change the
// tip. A null bitmap is ignored and the present source stays.
void BrushEngine::set_tip_bitmap(BrushBitmap* bitmap) {
  if (!bitmap) return;
  if (tip_factories.empty()) next_tip_factory();
  for (auto& f : tip_factories) f->set_src_bitmap(bitmap);
}

// Null is passed on here, unlike in set_tip_bitmap: abort_paint uses it to end a tip lent for an
// operation.
void BrushEngine::set_tip_override(BrushBitmap* bitmap, int value) {
  if (tip_factories.empty()) next_tip_factory();
  for (auto& f : tip_factories) f->set_override(bitmap, value);
}

void BrushEngine::make_ready() {
  if (tip_factories.empty()) next_tip_factory();
  for (auto& f : tip_factories) f->ensure_source();
}

// ---- state ---------------------------------------------------------------------

void BrushEngine::set_color(int packed) {
  // Each byte moves to the high half of its word: 0xFF8040 gives blue 0xFF00, green 0x8000 and red
  // 0x4000. The alpha word is left as it was.
  engine_color_[0] = uint16_t(((packed >> 16) & 255) << 8);
  engine_color_[1] = uint16_t(((packed >> 8) & 255) << 8);
  engine_color_[2] = uint16_t((packed & 255) << 8);
  keep_grey_words(engine_color_);
}

// The first match wins. With null, prepare_stroke leaves no current type and the samples that
// follow paint nothing.
c_brush_type* BrushEngine::find_brush_type(int type_id) {
  for (int i = 0; i < brush_types.size(); ++i)
    if (brush_types[i]->type_id == type_id) return brush_types[i];
  return nullptr;
}

c_brush* BrushEngine::current_brush() { return stroke_brush ? stroke_brush : get_current_brush(); }

// The row points at the live engine colour instead of holding a copy, so it must not outlive the
// engine.
void BrushEngine::set_dab_colour(kernel_row& row, uint16_t c0, uint16_t c1, uint16_t c2) {
  row.coverage = nullptr;
  row.pixels = nullptr;
  row.plane = nullptr;
  row.count = 0;
  row.color[0] = c0, row.color[1] = c1, row.color[2] = c2;
  row.color_source = engine_color_;
  row.color_stride = 0;
}

namespace {

// Steps 2 and 3 of the kernel choice, shared by both kernels.
brush_kernel choose_kernel(BrushEngine& e, bool second) {
  // Erasing comes before any brush setting. The target moves only from -2 to -1, so repeated calls
  // in one stroke do not disturb a value set since.
  if (e.tool_id == 3 || is_transparent_color()) {
    stroke_stamps.marking = false;
    if (e.shift_held && get_param_bool(line_eraser_param)) {
      if (stroke_stamps.target == -2) stroke_stamps.target = -1;
      return kernel_line_erase;
    }
    return kernel_erase;
  }
  c_brush* b = e.current_brush();
  if (!b) return kernel_normal;
  // The test reads kernel1 for both choices: a multiply brush at opacity 128 gets the normal
  // kernel as its second one too.
  if (b->params[bp::ps_opacity].value_u32 != 256 && (b->kernel1 == kernel_multiply || b->kernel1 == kernel_screen))
    return kernel_normal;
  brush_kernel k = second ? b->kernel2 : b->kernel1;
  return k ? k : kernel_normal;
}

}  // namespace

brush_kernel BrushEngine::select_first_kernel() {
  if (layer_mask_paint && (tool_id == 2 || tool_id == 8))
    return get_layer_mask_color() != 0 && !is_transparent_color() ? kernel_layer_mask : kernel_erase;
  return choose_kernel(*this, false);
}

brush_kernel BrushEngine::select_second_kernel() { return choose_kernel(*this, true); }

// Only tables whose text differs are rebuilt. The text is stored after the load, so a load that
// throws is tried again next time.
void BrushEngine::refresh_pressure_tables() {
  if (!stroke_brush) return;
  for (int k = 0; k < 5; ++k) {
    const std::string t = stroke_brush->get_string_param(int16_t(bp::prs_curve_size + k));
    if (t == curve_texts[k]) continue;
    load_pressure_table(pressure_tables[k].data(), t, table_caches[k]);
    curve_texts[k] = t;
  }
}

namespace {

double squared_distance(c_path_point a, c_path_point b) { return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y); }

c_path_point mid(c_path_point a, c_path_point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

// Deep enough to bring a segment across a 30000-pixel canvas under the leaf
// size; a bound for segments that never shrink (non-finite points).
constexpr int max_nearest_depth = 32;

}  // namespace

void nearest_point_on_bezier(c_path_point p0, c_path_point p1, c_path_point p2, c_path_point p3, c_path_point target,
                             double& best, c_path_point& found, int depth) {
  // Equal distances keep the earlier point, and a distance that is not a number fails the
  // comparison and changes nothing.
  if ((std::fabs(p3.y - p0.y) < 0.05 && std::fabs(p3.x - p0.x) < 0.05) || depth >= max_nearest_depth) {
    const double d = squared_distance(p0, target);
    if (d < best) {
      best = d;
      found = p0;
    }
    return;
  }
  // Halves the cubic by repeated midpoints; h lies on the curve and joins both halves. With x
  // values 0, 0, 8, 8 this gives a 0, c 4, e 8, d 2, g 6 and h 4.
  const c_path_point a = mid(p0, p1), c = mid(p1, p2), e = mid(p2, p3);
  const c_path_point d = mid(a, c), g = mid(c, e), h = mid(d, g);
  // Truncation loosens the test a little: 4.7 counts as 4 and still passes against a best of 4.5.
  const double d_start = std::trunc(squared_distance(p0, target));
  const double d_end = std::trunc(squared_distance(p3, target));
  // A half is worth a look while any of its points is nearer than the best
  // so far; the hull of a half holds the half.
  auto first = [&] {
    if (d_start < best || squared_distance(a, target) < best || squared_distance(d, target) < best ||
        squared_distance(h, target) < best)
      nearest_point_on_bezier(p0, a, d, h, target, best, found, depth + 1);
  };
  auto second = [&] {
    if (d_end < best || squared_distance(h, target) < best || squared_distance(g, target) < best ||
        squared_distance(e, target) < best)
      nearest_point_on_bezier(h, g, e, p3, target, best, found, depth + 1);
  };
  // Searching the half with the nearer end first lowers best early, so the other half can often be
  // skipped.
  if (d_start < d_end) {
    first();
    second();
  } else {
    second();
    first();
  }
}

void snap_to_sub_path(const SubPath* sub_path, double& x, double& y) {
  if (!sub_path || sub_path->items.size() < 2) return;
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  // best is a squared distance, so a path 100000 pixels away or farther leaves the point where it
  // is.
  double best = 1e10;
  const c_path_point target{x, y};
  c_path_point found = target;
  for (int i = 0; i + 1 < sub_path->items.size(); ++i) {
    const c_path_item* a = sub_path->items[i];
    const c_path_item* b = sub_path->items[i + 1];
    nearest_point_on_bezier(a->anchor, a->out_handle, b->in_handle, b->anchor, target, best, found, 0);
  }
  x = found.x;
  y = found.y;
}

void BrushEngine::snap_to_ruler(double& x, double& y) {
  if (!picture_ || !picture_->rulers_shown) return;
  if (ruler_mode == 5) {
    snap_to_sub_path(picture_->input_sub_path, x, y);
    return;
  }
  if (ruler_mode == 4 || ruler_mode == 6) {
    snap_to_sub_path(picture_->work_sub_path, x, y);
    return;
  }
  if (ruler_mode < 1 || ruler_mode > 3) return;
  // Upright and level rulers are handled apart, since the slope or its perpendicular would divide
  // by zero.
  if (ruler_x2 == ruler_x1) {
    x = ruler_x2;
  } else if (ruler_y2 == ruler_y1) {
    y = ruler_y2;
  } else {
    // Meets the ruler with its perpendicular through the point. For a ruler from (0, 0) to (10,
    // 10) and the point (4, 0): m 1, b 0, k -1, c 4, so the result is (2, 2). The line runs on
    // past both ruler points.
    const double m = (ruler_y2 - ruler_y1) / (ruler_x2 - ruler_x1), b = ruler_y1 - m * ruler_x1, k = -1 / m;
    const double c = y - k * x, nx = (c - b) / (m - k);
    x = nx;
    y = m * nx + b;
  }
}

// ---- services ------------------------------------------------------------------

BrushEngine* get_brush_engine() {
  c_services* s = get_services();
  return s ? s->find<BrushEngine>() : nullptr;
}

void brush_engine_idle_update() {
  if (BrushEngine* e = get_brush_engine()) e->refresh_pressure_tables();
}

brush_kernel get_brush_blend_func() {
  BrushEngine* e = get_brush_engine();
  return e ? e->select_second_kernel() : kernel_normal;
}

brush_kernel get_fill_blend_func() { return get_brush_blend_func(); }

void brush_hand_tip_to_engine(BrushBitmap* tip) {
  if (BrushEngine* engine = get_brush_engine()) engine->set_tip_bitmap(tip);
}

}  // namespace paint
