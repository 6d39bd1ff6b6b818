// The script functions that draw with the current brush: strokes and shapes.
//
// A stroke is one cubic segment whose control points sit on its ends, drawn
// through the brush engine inside a paint operation on the view's picture.
// The split form leaves the operation open across calls; the host remembers
// which view holds it and closes it when the run ends, fails or is aborted,
// so a script that never calls end_draw_line_ cannot leave the picture in an
// operation. A layer-structure edit meanwhile ends the operation first
// (Pic::finish_operation), keeping its pixels as one undo step; the stroke's
// later segments then paint in an operation of their own.
#include <cmath>

#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/engine/brush_engine.h"
#include "brush/fill/fill_textures.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "picture/edits/pic_set_cmd.h"
#include "script/script_api_adapters.h"
#include "script/script_host.h"
#include "canvas/canvas_view.h"
#include "view/fill_path_data.h"

namespace paint::kas {

namespace {

constexpr uint16_t kScriptPaintMode = 2;
constexpr double kFullPressure = 4096;
// The shape tools' settings, shared with the dragged shapes.
constexpr int kShapeLinePressureParam = 10501;  // percent
constexpr int kShapeOpacityParam = 10601;       // 0 … 256
constexpr int kShapeAntialiasParam = 10602;

// The canvas whose picture holds the paint operation a run opened, −1.
int open_paint_canvas = -1;


Pic* view_pic(CanvasView* v) { return v ? dynamic_cast<Pic*>(v->pic) : nullptr; }

void begin(CanvasView* v, Pic* p) {
  if (BrushEngine* e = get_brush_engine()) e->begin_paint(p, v, kScriptPaintMode);
}

void end() {
  if (BrushEngine* e = get_brush_engine()) e->end_paint();
}

void segment(Pic* p, kv_point a, double pa, kv_point b, double pb) {
  BrushEngine* e = get_brush_engine();
  if (!e) return;
  c_pic_set_cmd scope(p, cmd::option_script_stroke);
  e->draw_bezier_split(a.x, a.y, a.x, a.y, b.x, b.y, b.x, b.y, kFullPressure * pa, kFullPressure * (pa + pb) / 2,
                       kFullPressure * pb);
}

void stroke(kv_canvas canvas, kv_point a, double pa, kv_point b, double pb) {
  CanvasView* v = kas_view_from_id(canvas.id);
  Pic* p = view_pic(v);
  if (!p || open_paint_canvas >= 0 || !finite({a.x, a.y, pa, b.x, b.y, pb})) return;
  c_pic_set_cmd scope(p, cmd::option_script_stroke);
  begin(v, p);
  try {
    segment(p, a, pa, b, pb);
  } catch (...) {
    end();
    throw;
  }
  end();
}

}  // namespace

void kas_draw_line_prs(kv_canvas canvas, kv_point a, double pa, kv_point b, double pb) {
  stroke(canvas, a, pa, b, pb);
}

void kas_draw_line_p(kv_canvas canvas, kv_point a, kv_point b) { stroke(canvas, a, 1.0, b, 1.0); }

void kas_draw_line(kv_canvas canvas, double x0, double y0, double x1, double y1) {
  stroke(canvas, {x0, y0}, 1.0, {x1, y1}, 1.0);
}

void kas_begin_draw_line(kv_canvas canvas) {
  CanvasView* v = kas_view_from_id(canvas.id);
  Pic* p = view_pic(v);
  if (!p || open_paint_canvas >= 0 || !get_brush_engine()) return;
  begin(v, p);
  open_paint_canvas = canvas.id;
}

void kas_draw_line_prs_split(kv_canvas canvas, kv_point a, double pa, kv_point b, double pb) {
  // Only inside the stroke begin_draw_line_ opened on this canvas.
  if (canvas.id < 0 || canvas.id != open_paint_canvas) return;
  CanvasView* v = kas_view_from_id(canvas.id);
  Pic* p = view_pic(v);
  BrushEngine* e = get_brush_engine();
  if (!p || !e || !finite({a.x, a.y, pa, b.x, b.y, pb})) return;
  // A layer edit between the calls (the script's own command, a menu or a
  // plug-in while it waits for a click) ended the stroke's paint operation:
  // the rest goes on in a new one, on the layer current now.
  if (e->picture() != p) begin(v, p);
  segment(p, a, pa, b, pb);
}

void kas_end_draw_line(kv_canvas canvas) {
  if (canvas.id < 0 || canvas.id != open_paint_canvas) return;
  kas_end_open_paint();
}

void kas_end_open_paint() {
  if (open_paint_canvas < 0) return;
  open_paint_canvas = -1;
  end();
}

// ---- shapes ----

namespace {

enum shape_kind { shape_draw = 1, shape_fill = 2, shape_select = 3 };

// The shape is laid out upright in window pixels, then every point goes back
// to canvas pixels, so on a rotated view it stays upright on screen.
void shape(kv_canvas canvas, double x0, double y0, double x1, double y1, bool ellipse, shape_kind kind) {
  CanvasView* v = kas_view_from_id(canvas.id);
  Pic* p = view_pic(v);
  if (!p || !finite({x0, y0, x1, y1}) || x0 == x1 || y0 == y1) return;
  // A split stroke's operation is still open: no second one inside it.
  if (open_paint_canvas >= 0) return;
  const c_dpoint a = v->canvas_to_view(x0, y0);
  const c_dpoint b = v->canvas_to_view(x1, y1);
  auto back = [v](c_dpoint w) { return v->view_to_canvas(w.x, w.y); };
  // Cubic segments in window pixels: four sides, or four quarter arcs.
  struct seg {
    c_dpoint p0, p1, p2, p3;
  };
  std::vector<seg> segs;
  if (!ellipse) {
    const c_dpoint c[4] = {{a.x, a.y}, {b.x, a.y}, {b.x, b.y}, {a.x, b.y}};
    for (int i = 0; i < 4; ++i) {
      const c_dpoint s = c[i], t = c[(i + 1) % 4];
      segs.push_back({s, s, t, t});
    }
  } else {
    const double cx = (a.x + b.x) / 2, cy = (a.y + b.y) / 2;
    const double rx = (b.x - a.x) / 2, ry = (b.y - a.y) / 2;
    const double k = 4.0 / 3.0 * (std::sqrt(2.0) - 1);
    const c_dpoint top{cx, a.y}, right{b.x, cy}, bottom{cx, b.y}, left{a.x, cy};
    segs.push_back({top, {cx + rx * k, a.y}, {b.x, cy - ry * k}, right});
    segs.push_back({right, {b.x, cy + ry * k}, {cx + rx * k, b.y}, bottom});
    segs.push_back({bottom, {cx - rx * k, b.y}, {a.x, cy + ry * k}, left});
    segs.push_back({left, {a.x, cy - ry * k}, {cx - rx * k, a.y}, top});
  }
  for (seg& s : segs) s = {back(s.p0), back(s.p1), back(s.p2), back(s.p3)};

  if (kind != shape_draw) {
    // The closed outline: item i is segment i's start with the handle that
    // ends the segment before it and the one that leaves it.
    SubPath outline;
    auto at = [](c_dpoint q) { return c_path_point{q.x, q.y}; };
    for (size_t i = 0; i < segs.size(); ++i)
      outline.add_item(at(segs[(i + segs.size() - 1) % segs.size()].p2), at(segs[i].p0), at(segs[i].p1), 1.0, 2.0);
    c_fill_path_data fill(v);
    fill.add_path(&outline);
    const int opacity = get_param_int(kShapeOpacityParam);
    const bool antialias = get_param_bool(kShapeAntialiasParam);
    // The blend routine erases while the transparent colour is chosen.
    if (kind == shape_fill)
      fill.fill(opacity, antialias, get_fill_texture(), get_brush_blend_func());
    else
      fill.fill_selection(opacity, antialias, nullptr, false);
    v->redraw();
    return;
  }

  BrushEngine* e = get_brush_engine();
  if (!e) return;
  const double pressure = kFullPressure * get_param_int(kShapeLinePressureParam) / 100;
  begin(v, p);
  try {
    for (const seg& s : segs)
      draw_brush_bezier(e, s.p0.x, s.p0.y, s.p1.x, s.p1.y, s.p2.x, s.p2.y, s.p3.x, s.p3.y, pressure, pressure);
  } catch (...) {
    end();
    throw;
  }
  end();
  v->redraw();
}

}  // namespace

void kas_draw_rect(kv_canvas c, double x0, double y0, double x1, double y1) { shape(c, x0, y0, x1, y1, false, shape_draw); }
void kas_fill_rect(kv_canvas c, double x0, double y0, double x1, double y1) { shape(c, x0, y0, x1, y1, false, shape_fill); }
void kas_select_rect(kv_canvas c, double x0, double y0, double x1, double y1) {
  shape(c, x0, y0, x1, y1, false, shape_select);
}
void kas_draw_ellipse(kv_canvas c, double x0, double y0, double x1, double y1) {
  shape(c, x0, y0, x1, y1, true, shape_draw);
}
void kas_fill_ellipse(kv_canvas c, double x0, double y0, double x1, double y1) {
  shape(c, x0, y0, x1, y1, true, shape_fill);
}
void kas_select_ellipse(kv_canvas c, double x0, double y0, double x1, double y1) {
  shape(c, x0, y0, x1, y1, true, shape_select);
}

}  // namespace paint::kas
