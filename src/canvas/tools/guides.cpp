// The gradation tool and the comic-panel guide tool: both drag an inverted
// line from a start point to an end point (Shift keeps it to 45° steps); the
// gradation fills the layer along it, the guide tool adds it as a guide line.
#include <cmath>

#include "base/math/geometry.h"
#include "base/ids/cmd_ids.h"
#include "brush/engine/brush_engine.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "picture/edits/pic_set_cmd.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "canvas/tools/koma_guide.h"
#include "tools/tool_data.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

// The gradation paints under the straight-line tool's command id; gradation_release hands it to
// c_pic_set_cmd, whose object lives until the end of the fill block.
constexpr int gradation_command = cmd::tool_shape_line;

}  // namespace

// --- guide data ---------------------------------------------------------------

void c_koma_guide_data::add_line(c_dpoint start, c_dpoint end) {
  lines.push_back(std::make_unique<c_koma_guide_line>(c_koma_guide_line{start, end}));
  update_points();
}

// Emptying the list first keeps a second call from storing crossings twice. With n lines up to n(n
// − 1)/2 pairs add a point, so four slanted lines give at most six.
void c_koma_guide_data::update_points() {
  points.clear();
  for (size_t i = 0; i < lines.size(); ++i)
    for (size_t j = i + 1; j < lines.size(); ++j) add_intersection(*lines[i], *lines[j]);
}

void c_koma_guide_data::add_intersection(const c_koma_guide_line& a, const c_koma_guide_line& b) {
  // The tests compare coordinates exactly: a line that is off by a fraction of a pixel counts as
  // slanted and goes through the equations below.
  const bool a_vertical = a.start.x == a.end.x, a_horizontal = a.start.y == a.end.y;
  const bool b_vertical = b.start.x == b.end.x, b_horizontal = b.start.y == b.end.y;
  if ((a_vertical && b_vertical) || (a_horizontal && b_horizontal)) return;
  // An upright line with a level one needs no equation: x = 100 and y = 40 cross at exactly (100,
  // 40).
  if (a_vertical && b_horizontal) return add_point(a.start.x, b.start.y);
  if (a_horizontal && b_vertical) return add_point(b.start.x, a.start.y);
  const c_line_equation la = line_from_points(a.start.x, a.start.y, a.end.x, a.end.y);
  const c_line_equation lb = line_from_points(b.start.x, b.start.y, b.end.x, b.end.y);
  // Parallel slanted guides never meet; the line solver would answer a
  // point on the y axis for them.
  if (!la.vertical && !lb.vertical && la.slope == lb.slope) return;
  const c_dpoint p = line_intersection(la, lb);
  add_point(p.x, p.y);
}

void c_koma_guide_data::add_point(double x, double y) { points.push_back(std::make_unique<c_dpoint>(x, y)); }

// Distances are measured in window pixels through the view as it is now, so the same guides keep
// snapping correctly after a scroll or zoom.
void c_koma_guide_data::snap_point(const PicView& view, int& x, int& y) const {
  if (points.empty()) return;
  c_dpoint best;
  double best_d = INFINITY;
  for (const auto& p : points) {
    const c_dpoint w = view.canvas_to_view(p->x, p->y);
    const double d = std::hypot(w.x - x, w.y - y);
    if (d < best_d) best = w, best_d = d;
  }
  // An infinite or NaN distance fails d < best_d, so best_d is still infinite if no point had a
  // finite one. The caller's x and y then stay as they were, and best, never assigned, is not
  // used.
  if (!std::isfinite(best_d)) return;
  x = trunc_int(best.x);
  y = trunc_int(best.y);
}

void c_ctools::snap_to_koma_guides(int& x, int& y) {
  if (koma_guides && view) koma_guides->snap_point(*view, x, y);
}

void c_ctools::clear_koma_guides() {
  if (koma_guides) koma_guides->clear();
  if (!view) return;
  // The view draws the guides from its own path, which add_koma_guide_line fills separately, so
  // emptying the snap data alone would leave them on screen.
  view->clear_guide_path();
  view->present_all();
}

void CanvasView::add_koma_guide_line(double x0, double y0, double x1, double y1) {
  add_guide_sub_path(new_segment_sub_path(c_path_point{x0, y0}, c_path_point{x1, y1}, 2.0));
  present_all();
  tools->koma_guides->add_line(c_dpoint(x0, y0), c_dpoint(x1, y1));
}

// --- the shared line gesture ------------------------------------------------

void c_ctools::gradation_press(int x, int y, int) {
  view->busy = true;
  // The press is kept twice: in window pixels for the Shift constraint, in canvas coordinates for
  // the band's start.
  band_press = c_dpoint(x, y);
  band_start = view->view_to_canvas(x, y);
  band_end = band_start;
  // With no band on the window yet, the first drag's erase_band must do nothing, as drawing a
  // figure there would add one.
  band_drawn = false;
}

void c_ctools::gradation_drag(int x, int y, int) {
  // The constraint works on window points, so the 45° steps are those seen on screen even in a
  // rotated view.
  octant_constraint(trunc_int(band_press.x), trunc_int(band_press.y), x, y);
  // This comes before draw_shape_band, which overwrites band_figure, the record needed to take the
  // old band off.
  erase_band();
  band_end = view->view_to_canvas(x, y);
  draw_shape_band(shape_line);
}

void c_ctools::gradation_release(int x, int y, int) {
  octant_constraint(trunc_int(band_press.x), trunc_int(band_press.y), x, y);
  erase_band();
  // Only a drag changes band_end, so a press and release with no drag between them fills nothing.
  if (band_start.x != band_end.x || band_start.y != band_end.y) {
    Pic* p = dynamic_cast<Pic*>(picture);
    c_pic_set_cmd command(p, gradation_command);
    // Both ends are converted through the view as it stands at release; band_start dates from the
    // press.
    const c_dpoint s = view->view_to_canvas(band_press.x, band_press.y);
    const c_dpoint e = view->view_to_canvas(x, y);
    BrushEngine* engine = get_brush_engine();
    // Within one canvas pixel there is no direction to fill along.
    if (engine && p && (trunc_int(s.x) != trunc_int(e.x) || trunc_int(s.y) != trunc_int(e.y))) {
      engine->begin_paint(picture, view, op_command_paint);
      if (gradation_mode == 2)
        engine->fill_radial_gradient(s.x, s.y, e.x, e.y);
      else
        engine->fill_linear_gradient(s.x, s.y, e.x, e.y);
      engine->end_paint();
      engine->invalidate_picture();
    }
  }
  view->busy = false;
}

void c_ctools::koma_guide_press(int x, int y, int extra) { gradation_press(x, y, extra); }
void c_ctools::koma_guide_drag(int x, int y, int extra) { gradation_drag(x, y, extra); }

void c_ctools::koma_guide_release(int x, int y, int) {
  octant_constraint(trunc_int(band_press.x), trunc_int(band_press.y), x, y);
  erase_band();
  // The guide ends where the last drag left band_end, in canvas coordinates, so a plain click adds
  // none.
  if (band_start.x != band_end.x || band_start.y != band_end.y)
    view->add_koma_guide_line(band_start.x, band_start.y, band_end.x, band_end.y);
  view->busy = false;
}

}  // namespace paint
