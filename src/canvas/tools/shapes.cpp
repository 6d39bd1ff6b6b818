// The dragged shapes: straight lines, rectangles and ellipses. The brush-like
// tools stroke them with the current brush; the shape tool fills them or makes
// selections of them through the outline scan fill; the vector tool turns them
// into filled vector objects. While the pointer moves, an inverted rubber band
// on the window shows the shape; drawing it a second time removes it.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/engine/brush_engine.h"
#include "brush/ports/color_mgr.h"
#include "brush/fill/fill_textures.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "picture/vec_object.h"
#include "platform/gui/gdi.h"
#include "platform/gui/vcl/graphics.h"
#include "sgui/sgui_host.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "canvas/tools/rubber_band.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "canvas/canvas_view.h"
#include "view/fill_path_data.h"

namespace paint {

using namespace ctool_terms;

namespace {

constexpr int shape_erase_opacity_param = 10605;

// Pressure of stroked shapes: the engine's levels times the percentage.
double shape_pressure() { return 4096 * get_param_int(shape_pressure_param) / 100; }

// A straight cubic into the running operation.
void stroke_line(BrushEngine* engine, c_dpoint a, c_dpoint b, double pressure) {
  draw_brush_bezier(engine, a.x, a.y, a.x, a.y, b.x, b.y, b.x, b.y, pressure, pressure);
}

// The inverted figure of a rubber band; drawing it twice leaves the window
// as it was.
void draw_band_figure(TCanvas* canvas, const c_ctools::c_band_figure& f) {
  switch (f.kind) {
    case c_ctools::shape_line: draw_xor_line(canvas, f.x0, f.y0, f.x1, f.y1); break;
    case c_ctools::shape_rect: draw_xor_rect(canvas, f.x0, f.y0, f.x1, f.y1); break;
    default:
      draw_xor_ellipse(canvas, std::min(f.x0, f.x1), std::min(f.y0, f.y1), std::max(f.x0, f.x1),
                       std::max(f.y0, f.y1));
      break;
  }
}

uint32_t current_colour() {
  const Rgb c = get_select_color();
  return uint32_t(c.r) | uint32_t(c.g) << 8 | uint32_t(c.b) << 16;
}

}  // namespace

// --- constraints --------------------------------------------------------------

void square_constraint(int sx, int sy, int& x, int& y) {
  if (!key_state.shift) return;
  const int dx = std::abs(x - sx), dy = std::abs(y - sy);
  if (dy < dx)
    x = sx < x ? sx + dy : sx - dy;
  else
    y = sy < y ? sy + dx : sy - dx;
}

void octant_constraint(int sx, int sy, int& x, int& y) {
  if (!key_state.shift) return;
  const double dx = x - sx, dy = y - sy;
  const double r = std::sqrt(double(int64_t(x - sx) * (x - sx) + int64_t(y - sy) * (y - sy)));
  const double s = r * std::sin(M_PI / 4);
  const c_dpoint candidates[8] = {{sx - r, double(sy)}, {sx - s, sy - s}, {double(sx), sy - r}, {sx + s, sy - s},
                                  {sx + r, double(sy)}, {sx + s, sy + s}, {double(sx), sy + r}, {sx - s, sy + s}};
  c_dpoint best = candidates[0];
  double best_d = std::hypot(best.x - sx - dx, best.y - sy - dy);
  for (int i = 1; i < 8; ++i) {
    const double d = std::hypot(candidates[i].x - sx - dx, candidates[i].y - sy - dy);
    if (d < best_d) best = candidates[i], best_d = d;
  }
  x = trunc_int(best.x);
  y = trunc_int(best.y);
}

// --- rubber bands ---------------------------------------------------------------

void c_ctools::draw_shape_band(int kind) {
  const c_dpoint a = view->canvas_to_view(band_start.x, band_start.y);
  const c_dpoint b = view->canvas_to_view(band_end.x, band_end.y);
  band_figure = {kind, trunc_int(a.x), trunc_int(a.y), trunc_int(b.x), trunc_int(b.y)};
  draw_band_figure(canvas, band_figure);
  band_drawn = true;
}

// The band comes off by drawing what was drawn: recomputing it from its
// points would miss it wherever the view has moved or snapped since.
void c_ctools::erase_band() {
  if (!band_drawn) return;
  draw_band_figure(canvas, band_figure);
  band_drawn = false;
}

void c_ctools::restore_band_in(int x, int y, int w, int h) {
  if (!band_drawn || !canvas || w <= 0 || h <= 0) return;
  HDC dc = canvas->Handle();
  if (!dc) return;
  // Inverting only inside the presented rectangle: outside it the window
  // still holds the band.
  const int saved = SaveDC(dc);
  IntersectClipRect(dc, x, y, x + w, y + h);
  draw_band_figure(canvas, band_figure);
  RestoreDC(dc, saved);
}

// --- the gesture --------------------------------------------------------------

void c_ctools::shape_press(int x, int y, int command) {
  set_command(picture, command);
  snap_to_koma_guides(x, y);
  view->busy = true;
  shape_start_window = c_dpoint(x, y);
  band_start = view->view_to_canvas(x, y);
  band_end = band_start;
  band_drawn = false;
}

void c_ctools::shape_drag(int kind, int x, int y) {
  if (kind == shape_line)
    octant_constraint(trunc_int(shape_start_window.x), trunc_int(shape_start_window.y), x, y);
  else
    square_constraint(trunc_int(shape_start_window.x), trunc_int(shape_start_window.y), x, y);
  snap_to_koma_guides(x, y);
  erase_band();
  band_end = view->view_to_canvas(x, y);
  draw_shape_band(kind);
}

void c_ctools::shape_done() {
  view->busy = false;
  set_command(picture, 0);
}

void c_ctools::line_press(int x, int y, int) { shape_press(x, y, cmd::tool_shape_line); }
void c_ctools::line_drag(int x, int y, int) { shape_drag(shape_line, x, y); }

void c_ctools::line_release(int, int, int) {
  erase_band();
  BrushEngine* engine = get_brush_engine();
  // The line ends where the last drag left it, whatever the release point.
  if (engine && (band_end.x != band_start.x || band_end.y != band_start.y)) {
    engine->begin_paint(picture, view, view->press_tool_id);
    stroke_line(engine, band_start, band_end, shape_pressure());
    engine->end_paint();
    engine->invalidate_picture();
  }
  shape_done();
}

void c_ctools::rect_press(int x, int y, int) {
  rect_moved = false;
  rect_press_point = c_dpoint(x, y);
  shape_press(x, y, cmd::tool_shape_rect);
}

void c_ctools::rect_drag(int x, int y, int) {
  if (std::hypot(x - rect_press_point.x, y - rect_press_point.y) > click_radius) rect_moved = true;
  shape_drag(shape_rect, x, y);
}

void c_ctools::ellipse_press(int x, int y, int) {
  ellipse_moved = false;
  ellipse_press_point = c_dpoint(x, y);
  shape_press(x, y, cmd::tool_shape_ellipse);
}

void c_ctools::ellipse_drag(int x, int y, int) {
  if (std::hypot(x - ellipse_press_point.x, y - ellipse_press_point.y) > click_radius) ellipse_moved = true;
  shape_drag(shape_ellipse, x, y);
}

void c_ctools::fill_shape_outline(const SubPath& outline, int tool, int mode) {
  if (tool == tool_shape) {
    c_fill_path_data fill(view);
    fill.add_path(&outline);
    const bool aa = get_param_bool(shape_antialias_param);
    const int opacity = get_param_int(shape_opacity_param), erase = get_param_int(shape_erase_opacity_param);
    c_bitmap<unsigned char>* texture = get_fill_texture();
    if (mode % 2 == 0) {
      if (subtract_mode)
        fill.erase(erase, aa, texture);
      else
        fill.fill(opacity, aa, texture, get_brush_blend_func());
    } else if (subtract_mode) {
      fill.subtract_selection(erase, aa, texture);
    } else {
      fill.fill_selection(opacity, aa, texture, false);
    }
    return;
  }
  // The vector tool: a new object holding the coverage at half alpha. It
  // keeps no outline.
  Pic* p = dynamic_cast<Pic*>(picture);
  Layer* layer = p ? p->get_current_layer() : nullptr;
  if (!layer) return;
  auto object = std::make_unique<c_vec_object>(picture);
  c_fill_path_data fill(view);
  fill.add_path(&outline);
  fill.render_to_tiles(object->tiles, current_colour(), 128, true);
  layer->add_vec_object(object.release());
  p->invalidate_all();
}

// Whether a release makes a shape for the gesture's tool (the brush-like
// tools, the shape tool, the vector tool's fill modes).
static bool makes_shape(int tool, int mode, int vector_fill_mode) {
  if (is_brush_tool(tool) || tool == tool_shape) return true;
  return tool == tool_vector && mode == vector_fill_mode;
}

void c_ctools::rect_release(int x, int y, int) {
  const int tool = view->press_tool_id;
  const int mode = get_tool_mode(tool);
  if (!rect_moved && tool == tool_shape && mode == 3) {
    // A click with the rectangle selection deselects.
    erase_band();
    shape_done();
    if (c_sgui_host* host = get_sgui_host()) host->execute_command(cmd::select_deselect);
    return;
  }
  square_constraint(trunc_int(shape_start_window.x), trunc_int(shape_start_window.y), x, y);
  snap_to_koma_guides(x, y);
  erase_band();
  const c_dpoint w0 = view->canvas_to_view(band_start.x, band_start.y);
  const double x0 = w0.x, y0 = w0.y, x1 = x, y1 = y;
  if (band_start.x != band_end.x && band_start.y != band_end.y && makes_shape(tool, mode, 4)) {
    // Upright on the screen, whatever the view's angle and mirroring.
    const c_dpoint a = view->view_to_canvas(x1, y1), b = view->view_to_canvas(x1, y0);
    const c_dpoint c = view->view_to_canvas(x0, y0), d = view->view_to_canvas(x0, y1);
    if (is_brush_tool(tool)) {
      if (BrushEngine* engine = get_brush_engine()) {
        const double pressure = shape_pressure();
        engine->begin_paint(picture, view, uint16_t(tool));
        stroke_line(engine, a, b, pressure);
        stroke_line(engine, b, c, pressure);
        stroke_line(engine, c, d, pressure);
        stroke_line(engine, d, a, pressure);
        engine->end_paint();
        engine->invalidate_picture();
      }
    } else {
      SubPath outline;
      for (c_dpoint q : {a, b, c, d, a}) outline.add_item(at(q), at(q), at(q), 1.0, 2.0);
      fill_shape_outline(outline, tool, mode);
    }
  }
  shape_done();
}

void c_ctools::ellipse_release(int x, int y, int) {
  const int tool = view->press_tool_id;
  const int mode = get_tool_mode(tool);
  if (!ellipse_moved && tool == tool_shape && mode == 1) {
    erase_band();
    shape_done();
    if (c_sgui_host* host = get_sgui_host()) host->execute_command(cmd::select_deselect);
    return;
  }
  square_constraint(trunc_int(shape_start_window.x), trunc_int(shape_start_window.y), x, y);
  snap_to_koma_guides(x, y);
  erase_band();
  const c_dpoint w0 = view->canvas_to_view(band_start.x, band_start.y);
  if (band_start.x != band_end.x && band_start.y != band_end.y && makes_shape(tool, mode, 2)) {
    const double left = std::min(w0.x, double(x)), right = std::max(w0.x, double(x));
    const double top = std::min(w0.y, double(y)), bottom = std::max(w0.y, double(y));
    const double k = 2 * (std::sqrt(2.0) - 1) / 3;
    const double dx = (right - left) * k, dy = (bottom - top) * k;
    const double cx = (left + right) / 2, cy = (top + bottom) / 2;
    auto c = [&](double wx, double wy) { return view->view_to_canvas(wx, wy); };
    // The four quarters T→L, L→B, B→R, R→T: anchor, control, control, anchor.
    const c_dpoint q[4][4] = {
        {c(cx, top), c(cx - dx, top), c(left, cy - dy), c(left, cy)},
        {c(left, cy), c(left, cy + dy), c(cx - dx, bottom), c(cx, bottom)},
        {c(cx, bottom), c(cx + dx, bottom), c(right, cy + dy), c(right, cy)},
        {c(right, cy), c(right, cy - dy), c(cx + dx, top), c(cx, top)},
    };
    if (is_brush_tool(tool)) {
      if (BrushEngine* engine = get_brush_engine()) {
        const double pressure = shape_pressure();
        engine->begin_paint(picture, view, uint16_t(tool));
        for (const auto& s : q)
          draw_brush_bezier(engine, s[0].x, s[0].y, s[1].x, s[1].y, s[2].x, s[2].y, s[3].x, s[3].y, pressure,
                            pressure);
        engine->end_paint();
        engine->invalidate_picture();
      }
    } else {
      // Item i is the anchor of quarter i with the control before it (from
      // the quarter ending there) and after it; R closes back to T.
      SubPath outline;
      for (int i = 0; i < 4; ++i) outline.add_item(at(q[(i + 3) % 4][2]), at(q[i][0]), at(q[i][1]), 1.0, 2.0);
      fill_shape_outline(outline, tool, mode);
    }
  }
  shape_done();
}

}  // namespace paint
