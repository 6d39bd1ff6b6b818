/*
 * Turns pen samples into dabs on the work surface. A stroke runs begin_paint, stroke_begin,
 * stroke_move for the samples, stroke_end, then end_paint, which draws a pixel still pending.
 * Samples become straight segments or Bézier pieces cut into short segments; a walk along each
 * segment places dabs by distance or by time, and each dab passes through lattice snapping,
 * symmetry and canvas division before it is stamped. Spacing, curve points and pressure live in
 * the stroke state, so they carry over from one segment to the next. Provisional drawing saves
 * that state and the touched 64 × 64 tiles, and puts them back afterwards.
 */
#include "brush/types/brush_type.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/types/brush_host.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/kernel_row.h"
#include "brush/types/stroke_math.h"
#include "picture/ports/view_values.h"
#include "platform/core/kv_alloc.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

using std::numbers::pi;
constexpr int block = 64;
constexpr size_t block_bytes = size_t(block) * block * sizeof(be_pixel);  // 49152

bool finite(double a, double b, double c, double d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// R(θ) (dx, dy) = (cos θ dx − sin θ dy, sin θ dx + cos θ dy).
void rotate(double theta, double& x, double& y) {
  // Both results are computed before either is stored, because x and y are inputs as well as
  // outputs.
  double c = std::cos(theta), s = std::sin(theta);
  double rx = c * x - s * y, ry = s * x + c * y;
  x = rx;
  y = ry;
}

struct vec2 {
  double x, y;
};

double length(vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }
// A null vector stays null instead of dividing by zero; the curve code relies on this for repeated
// points.
vec2 unit(vec2 v) {
  double l = length(v);
  return l > 0 ? vec2{v.x / l, v.y / l} : vec2{0, 0};
}

// The angle between two directions, folded into [0, π]; 0 when either is null.
double fold_angle(vec2 u, vec2 v) {
  if (length(u) == 0 || length(v) == 0) return 0;
  // The raw difference can reach 2π: directions of 170° and −170° differ by 340°, which folds to
  // 20°.
  double a = std::fabs(std::atan2(v.y, v.x) - std::atan2(u.y, u.x));
  return a > pi ? 2 * pi - a : a;
}

// The loop `while (v > 0 && v > step) v -= step, ++count` in constant time.
// Positions stay far below 2^53, where each of those differences is exact, so
// taking count × step off at once leaves the same value; the correction steps
// only undo the rounding of the quotient.
double fold_down(double v, double step, double& count) {
  // A value at or below the step comes back unchanged with count 0, negative ones included. Above
  // it the result lies in (0, step]: 250 with step 100 gives 50 and count 2, while 200 gives 100
  // and count 1, since the comparison is strict.
  count = 0;
  if (!(v > step)) return v;
  count = std::ceil(v / step) - 1;
  v -= count * step;
  while (v > step) v -= step, count += 1;
  while (v <= 0) v += step, count -= 1;
  return v;
}

// The loop `while (v < 0) v += step` in constant time, as fold_down.
double fold_up(double v, double step) {
  // Only negative values move, and they land in [0, step): −30 with step 100 gives 70 and −200
  // gives 0.
  if (!(v < 0)) return v;
  v += std::ceil(-v / step) * step;
  while (v < 0) v += step;
  while (v >= step) v -= step;
  return v;
}

}  // namespace

c_brush_type::c_brush_type(int id) : type_id(id) {}

c_brush_type::~c_brush_type() = default;

// ---- colour and dab hooks -----------------------------------------------

Rgb c_brush_type::fetch_color() { return get_select_color(); }

void c_brush_type::prepare_dab_context(kernel_row& row, const c_rgb& color) {
  engine->set_dab_colour(row, color.r, color.g, color.b);
}

uint16_t* c_brush_type::engine_color() { return engine->engine_color(); }

void c_brush_type::timer_tick() {}

void c_brush_type::layer_cleared(CLayer*) {}

// ---- paint operation and stroke ------------------------------------------

void c_brush_type::hold_views() {
  // Held is cleared while the two pointers are replaced, so until both are set the accessors below
  // ask for the brush view afresh.
  views.held = false;
  views.view = get_brush_view();
  c_services* services = get_services();
  views.values = services ? services->find<c_view_values>() : nullptr;
  views.held = true;
}

void c_brush_type::release_views() { views = held_views{}; }

// After this brush is null. The segment entry points test for that, but radius_at, set_dab_opacity
// and the two walks use brush unchecked and must be reached through those entry points.
void c_brush_type::release_operation() {
  release_views();
  brush = nullptr;
}

PicView* c_brush_type::brush_view() { return views.held ? views.view : get_brush_view(); }

double c_brush_type::view_angle() {
  if (!views.held) return view_get_angle(get_brush_view());
  // While views are held, the view and its value service are the ones found at begin_paint;
  // without a service no_views answers instead.
  return (views.values ? *views.values : no_views).angle(views.view);
}

bool c_brush_type::view_mirror() {
  if (!views.held) return view_get_mirror(get_brush_view());
  return (views.values ? *views.values : no_views).mirror(views.view);
}

double c_brush_type::view_scale() {
  if (!views.held) return pic_view_get_scale(get_brush_view());
  return (views.values ? *views.values : no_views).scale(views.view);
}

// Must run before the first stroke_begin, which reads the brush set here to choose curve and spray
// drawing.
void c_brush_type::begin_paint() {
  hold_views();
  brush = engine->current_brush();
  first_pixel = true;
  pixel_routine = engine->select_first_kernel();
  first_mix_dab = true;
  dab_count = 0;
}

void c_brush_type::end_paint() {
  // first_pixel is true when no one-pixel line is in progress, so nothing is pending. In freehand
  // mode the pending pixel is not drawn here.
  if (first_pixel || engine->brush_shape_mode() == 1) return;
  draw_symmetric(engine->paper(), pend_px, pend_py, pend_pr, rgb16(fetch_color()));
}

void c_brush_type::stroke_begin(double x, double y, double p, double t) {
  cur_x = x, cur_y = y, cur_pressure = p;
  // The earlier point is set off from the first sample by one pixel each way, because
  // draw_curve_segment advances to its second stage only when the two differ.
  stroke.ax = x - 1, stroke.ay = y - 1;
  stroke.bx = x, stroke.by = y;
  stroke.prev_pressure = p;
  stroke.prev_time = t;
  stroke.point_count = 1;
  interpolate = brush && brush->params[bp::bezier].value_i32 != 0;
  spray = brush && brush->params[bp::spray].value_i32 != 0;
  // The first timed dab is due at the very first sample.
  next_dab_time = t;
  pixel_routine = engine->select_first_kernel();
}

void c_brush_type::stroke_move(double x, double y, double p, double t) {
  cur_x = x, cur_y = y, cur_pressure = p;
  // A curve piece needs the sample after its end to find its tangent, so curved drawing lags one
  // sample behind the pen.
  if (interpolate) {
    draw_curve_segment(x, y, p, t);
    return;
  }
  draw_line_segment(stroke.bx, stroke.by, stroke.prev_pressure, x, y, p, stroke.prev_time, t);
  stroke.bx = x, stroke.by = y;
  stroke.prev_pressure = p;
  stroke.prev_time = t;
}

void c_brush_type::stroke_end(double, double, double, double t) {
  // A count of 3 means that a curve piece has already been drawn and the one up to the last sample
  // is still owed. The position and pressure passed in are not used.
  if (!interpolate || stroke.point_count <= 2) return;
  // Extend the curve past the last sample by reflecting the point before it.
  c_point2 v = mirror_point_across_bisector(stroke.cx, stroke.cy, stroke.bx, stroke.by, stroke.ax, stroke.ay);
  // The reflected point serves only as the look-ahead that shapes the final piece, from b to c.
  // Pressure falls to 1 of 4096 over that piece.
  draw_curve_segment(v.x, v.y, 1.0, t);
  stroke.point_count = 0;
  engine->invalidate_picture();
}

void c_brush_type::stroke_end_reset(double x, double y, double p, double t) {
  stroke_end(x, y, p, t);
  // stroke_end leaves the count alone for short curves. At 0, draw_curve_segment ignores further
  // samples until the next stroke_begin.
  if (interpolate) stroke.point_count = 0;
}

// ---- curves ----------------------------------------------------------------

void c_brush_type::draw_curve_segment(double x, double y, double p, double t) {
  curve_state& s = stroke;
  // Count 1: the second sample is only stored as c, since no tangent can be found yet.
  if (s.point_count == 1) {
    s.cx = x, s.cy = y;
    s.pending_time = t;
    if (!(s.ax == s.bx && s.ay == s.by)) s.point_count = 2;
    return;
  }
  // Count 2: the third sample has arrived. A point before b is made by reflection, so that the
  // first piece has a tangent at its start, and control falls through to draw that piece in the
  // same call.
  if (s.point_count == 2) {
    c_point2 a = mirror_point_across_bisector(s.bx, s.by, s.cx, s.cy, x, y);
    s.ax = a.x, s.ay = a.y;
    s.point_count = 3;
  }
  if (s.point_count != 3) return;

  // The piece drawn runs from b to c; a and the new sample (x, y) only give the directions at its
  // two ends.
  vec2 w0{s.bx - s.ax, s.by - s.ay}, w1{s.cx - s.bx, s.cy - s.by}, w2{x - s.cx, y - s.cy};
  vec2 e0 = unit(w0), e1 = unit(w1), e2 = unit(w2);
  // The tangent at a joint bisects the incoming and outgoing directions. Neighbouring pieces
  // compute the same one, so the curve passes through the joint without a kink.
  vec2 t0 = unit({e0.x + e1.x, e0.y + e1.y});
  vec2 t1 = unit({e1.x + e2.x, e1.y + e2.y});
  // The shorter neighbour limits the handle, so that a long chord beside a short one cannot make
  // the curve overshoot: chords of 10 and 30 give 3.889.
  double h0 = 0.3889 * std::min(length(w0), length(w1));
  double h1 = 0.3889 * std::min(length(w1), length(w2));
  // Sharp corners pull the control points in.
  double a0 = fold_angle({s.ax - s.bx, s.ay - s.by}, {s.cx - s.bx, s.cy - s.by});
  double a1 = fold_angle({x - s.cx, y - s.cy}, {s.bx - s.cx, s.by - s.cy});
  // The angle is π on a straight run and small at a sharp turn. At 45° the handle is halved; from
  // 90° upwards it keeps its full length.
  if (a0 > 0 && a0 < pi / 2) h0 = h0 * a0 / (pi / 2);
  if (a1 > 0 && a1 < pi / 2) h1 = h1 * a1 / (pi / 2);
  draw_bezier(s.bx, s.by, s.bx + h0 * t0.x, s.by + h0 * t0.y, s.cx - h1 * t1.x, s.cy - h1 * t1.y, s.cx, s.cy,
              s.prev_pressure, p, s.prev_time, s.pending_time);
  // The window slides by one sample; c becomes the start of the next piece.
  s.ax = s.bx, s.ay = s.by;
  s.bx = s.cx, s.by = s.cy;
  s.cx = x, s.cy = y;
  s.prev_time = s.pending_time;
  s.pending_time = t;
  s.prev_pressure = p;
}

void c_brush_type::draw_bezier(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3,
                               double y3, double p0, double p3, double t0, double t3) {
  // A curve with a non-finite point could never be split to half a pixel.
  if (!finite(x0, y0, c1x, c1y) || !finite(c2x, c2y, x3, y3)) return;
  draw_bezier_at(x0, y0, c1x, c1y, c2x, c2y, x3, y3, p0, p3, t0, t3, 0);
}

void c_brush_type::draw_bezier_at(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3,
                                  double y3, double p0, double p3, double t0, double t3, int depth) {
  double s = brush ? brush->size : 0;
  double lo = std::trunc(-s);
  double right = std::trunc(engine->picture_width() + s), bottom = std::trunc(engine->picture_height() + s);
  // A Bézier curve stays within the hull of its four points, so a piece with all four beyond the
  // same edge, by more than the brush size, cannot touch the canvas. Such a piece leaves the
  // spacing state untouched.
  if ((x0 < lo && c1x < lo && c2x < lo && x3 < lo) || (y0 < lo && c1y < lo && c2y < lo && y3 < lo) ||
      (x0 > right && c1x > right && c2x > right && x3 > right) ||
      (y0 > bottom && c1y > bottom && c2y > bottom && y3 > bottom))
    return;
  // The depth limit ends the recursion even where the ends never come within half a pixel.
  if ((std::fabs(y3 - y0) < 0.5 && std::fabs(x3 - x0) < 0.5) || depth >= max_curve_depth) {
    // Provisional pieces are taken back later, so their points are not handed to the engine for
    // recording.
    if (!snapshot_active) engine->add_curve_point(x0, y0, p0, t0);
    draw_line_segment(x0, y0, p0, x3, y3, p3, t0, t3);
    return;
  }
  // de Casteljau at 0.5.
  double ax = (x0 + c1x) / 2, ay = (y0 + c1y) / 2;
  double bx = (c1x + c2x) / 2, by = (c1y + c2y) / 2;
  double cx = (c2x + x3) / 2, cy = (c2y + y3) / 2;
  double dx = (ax + bx) / 2, dy = (ay + by) / 2;
  double ex = (bx + cx) / 2, ey = (by + cy) / 2;
  double mx = (dx + ex) / 2, my = (dy + ey) / 2;
  double pm = (p0 + p3) / 2, tm = (t0 + t3) / 2;
  // The halves are drawn in stroke order, because the distance walked and the pending pixel pass
  // from the first to the second.
  draw_bezier_at(x0, y0, ax, ay, dx, dy, mx, my, p0, pm, t0, tm, depth + 1);
  draw_bezier_at(mx, my, ex, ey, cx, cy, x3, y3, pm, p3, tm, t3, depth + 1);
}

// ---- straight segments and the spacing walk --------------------------------

double c_brush_type::radius_at(double base, double p) {
  if (!(brush->pressure_mode & pressure_size)) return base;
  double prs = engine->pressure_table(0)[pressure_index(p)];
  return size_by_pressure(base, prs, brush->params[bp::min_size].value_f64, brush->antialias);
}

void c_brush_type::set_dab_opacity(double p) {
  uint32_t o = brush->params[bp::opacity].value_u32;
  if (brush->pressure_mode & pressure_opacity) {
    // With opacity 256 a table value of 2048 gives 128. The cap below keeps a table value above
    // 4095 from raising the opacity over the brush's own.
    uint32_t scaled = o * engine->pressure_table(1)[pressure_index(p)] / 4095;
    o = std::min(o, scaled);
  }
  // The minimum is a percentage of the brush's opacity: 200 with a minimum of 25 never falls below
  // 50.
  dab_opacity =
      std::max(double(o), brush->params[bp::opacity].value_u32 * brush->params[bp::min_opacity].value_f64 * 0.01);
  dab_pressure = p;
}

bool c_brush_type::draw_line_segment(double x0, double y0, double p0, double x1, double y1, double p1, double t0,
                                     double t1) {
  if (!brush || !finite(x0, y0, x1, y1)) return true;
  // The area uses the raw end pressures, not the size curve.
  double base = brush->size / 2;
  // Without size by pressure both ends count as full pressure, 4096.
  bool by_size = brush->pressure_mode & pressure_size;
  double r0 = size_by_pressure(base, by_size ? p0 : 4096, brush->params[bp::min_size].value_f64, brush->antialias);
  double r1 = size_by_pressure(base, by_size ? p1 : 4096, brush->params[bp::min_size].value_f64, brush->antialias);
  int left = int(std::trunc(std::min(x0 - r0, x1 - r1) - 3));
  int right = int(std::trunc(std::max(x0 + r0, x1 + r1) + 3));
  int top = int(std::trunc(std::min(y0 - r0, y1 - r1) - 3));
  int bottom = int(std::trunc(std::max(y0 + r0, y1 + r1) + 3));
  double dx = x1 - x0, dy = y1 - y0, len = std::sqrt(dx * dx + dy * dy);
  // Canvas y grows downwards, so the sign is flipped to make angles counterclockwise on screen: a
  // stroke straight down gives −π/2.
  if (len > 0)
    travel_angle = dy >= 0 ? -std::acos(dx / len) : std::acos(dx / len);
  else
    travel_angle = 0;
  // This must come before the dabs: it updates the surface and, during provisional drawing, saves
  // the tiles before they are painted on.
  prepare_area(left, top, right - left, bottom - top);
  area_left = left, area_top = top, area_right = right, area_bottom = bottom;
  if (spray && t0 != 0)
    timed_walk(x0, y0, p0, x1, y1, p1, t0, t1);
  else
    distance_walk(x0, y0, p0, x1, y1, p1);
  return true;
}

void c_brush_type::distance_walk(double x0, double y0, double p0, double x1, double y1, double p1) {
  const c_rgb fg = rgb16(fetch_color());
  const c_rgb bg = rgb16(get_back_color());
  const double S = std::trunc(brush->params[bp::spacing].value_f64);
  const double R = brush->size / 2;
  const double len = std::hypot(x1 - x0, y1 - y0);
  if (len == 0) return;

  double r = radius_at(R, p0);
  // Dab distance follows the radius: spacing 32 with radius 16 gives a step of 4, probed in
  // increments of 0.125. A spacing or radius of zero gives step 0 and ends the walk.
  double step = S * r / 128;
  if (step == 0) return;
  double inc = std::max(0.01, step / 32);
  double ix = (x1 - x0) * inc / len, iy = (y1 - y0) * inc / len, ip = (p1 - p0) * inc / len;

  double x = x0, y = y0, p = p0;
  for (double d = 0; d < len; d += inc, x += ix, y += iy, p += ip) {
    // The first stamp must appear at once, so the distance is set as already walked and the
    // pressure of the segment's end is used.
    if (engine->stamp_mode() && engine->first_dab()) {
      stroke.walked = step;
      engine->clear_first_dab();
      p = p1;
    }
    // The distance walked outlives the segment, so spacing stays even across many short segments.
    if (stroke.walked >= step) {
      r = radius_at(R, p);
      set_dab_opacity(p);
      // The table value is the background's share out of 4096: at 1024, channels of 1000 and 2000
      // mix to 1250. It must not exceed 4096, or the unsigned subtraction wraps.
      uint32_t t = engine->pressure_table(3)[pressure_index(p)];
      c_rgb color(uint16_t((fg.r * (4096 - t) + bg.r * t) / 4096), uint16_t((fg.g * (4096 - t) + bg.g * t) / 4096),
                  uint16_t((fg.b * (4096 - t) + bg.b * t) / 4096));
      draw_dab(engine->paper(), x, y, r, color);
      stroke.walked = 0;
      step = S * r / 128;
      if (step == 0) return;
      inc = std::max(0.01, step / 32);
      ix = (x1 - x0) * inc / len, iy = (y1 - y0) * inc / len, ip = (p1 - p0) * inc / len;
    }
    // With pressure spacing the distance counts in proportion to pressure, so at 2048 dabs lie
    // twice as far apart. Capping at len − d keeps the last increment from counting distance past
    // the segment's end.
    if (brush->params[bp::prs_spacing].value_i32 != 0)
      stroke.walked += std::min(len - d, inc * p / 4096);
    else
      stroke.walked += std::min(len - d, inc);
  }
}

void c_brush_type::timed_walk(double x0, double y0, double p0, double x1, double y1, double p1, double t0,
                              double t1) {
  if (!std::isfinite(t0) || !std::isfinite(t1)) return;
  const c_rgb fg = rgb16(fetch_color());
  const double S = std::trunc(brush->params[bp::spacing].value_f64);
  const double R = brush->size / 2;
  // A longer gap is walked as the last minute before the later sample; its
  // dabs still spread over the whole segment.
  if (!(t1 - t0 <= max_walk_ms)) t0 = t1 - max_walk_ms;
  const double gap = std::min(t1 - t0, double(max_walk_ms));  // rounding of huge times aside
  double u = std::trunc(gap);
  // Increments are per millisecond. A gap shorter than one millisecond has zero increments and can
  // place a dab only at the start point.
  double ix = u != 0 ? (x1 - x0) / u : 0, iy = u != 0 ? (y1 - y0) / u : 0, ip = u != 0 ? (p1 - p0) / u : 0;
  double x = x0, y = y0, p = p0;
  // The step count ends the walk too: where a millisecond no longer changes
  // the time (past 2^53 ms) the walk stops at the later sample.
  const double steps = std::ceil(gap);
  double tau = t0;
  for (int k = 0; k <= steps && tau < t1; ++k, tau += 1, x += ix, y += iy, p += ip) {
    if (tau < next_dab_time) continue;
    double r = radius_at(R, p);
    set_dab_opacity(p);
    draw_dab(engine->paper(), x, y, r, fg);
    // The wait grows with spacing and radius: 32 and 10 give 3.2 ms, so the next dab falls on the
    // fourth tick. It is kept across segments.
    next_dab_time = tau + std::max(1.0, S * r * 0.01);
  }
}

bool c_brush_type::draw_straight_line(double x0, double y0, double size0, double x1, double y1, double size1) {
  if (!brush || !finite(x0, y0, x1, y1) || !std::isfinite(size0) || !std::isfinite(size1)) return true;
  // The sizes are diameters; this line type interpolates the radius between them directly and
  // reads no pressure table.
  double m = std::max(size0, size1) / 2;
  int left = int(std::trunc(std::trunc(std::min(x0, x1)) - m - 2));
  int top = int(std::trunc(std::trunc(std::min(y0, y1)) - m - 2));
  int width = int(std::trunc(std::trunc(std::max(x0, x1)) + 2 * m + 4)) - left;
  int height = int(std::trunc(std::trunc(std::max(y0, y1)) + 2 * m + 4)) - top;
  prepare_area(left, top, width, height);

  const c_rgb fg = rgb16(fetch_color());
  const double S = std::trunc(brush->params[bp::spacing].value_f64);
  const double len = std::hypot(x1 - x0, y1 - y0);
  if (len == 0) return true;
  const double r0 = size0 / 2, r1 = size1 / 2;

  double r = r0;
  double step = S * r / 128;
  if (step == 0) return true;
  double inc = std::max(0.01, step / 32);
  double ix = (x1 - x0) * inc / len, iy = (y1 - y0) * inc / len, ir = (r1 - r0) * inc / len;

  double x = x0, y = y0;
  for (double d = 0; d < len; d += inc, x += ix, y += iy, r += ir) {
    if (engine->stamp_mode() && engine->first_dab()) {
      stroke.walked = step;
      engine->clear_first_dab();
    }
    if (stroke.walked > step) {
      dab_opacity = brush->params[bp::opacity].value_u32;
      draw_dab(engine->paper(), x, y, r, fg);
      stroke.walked = 0;
      step = S * r / 128;
      if (step == 0) return true;
      inc = std::max(0.01, step / 32);
      ix = (x1 - x0) * inc / len, iy = (y1 - y0) * inc / len, ir = (r1 - r0) * inc / len;
    }
    stroke.walked += std::min(len - d, inc);
  }
  return true;
}

// ---- the dab entry: lattice, pixel line, symmetry, division ----------------

void c_brush_type::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  const double ux = x, uy = y;  // unsnapped, for the pixel line
  if (brush) {
    int L = int(std::trunc(brush->params[bp::lattice].value_f64 * 0.5));
    if (brush->params[bp::prs_lattice].value_i32 != 0) L = int(std::trunc(clamp_pressure(dab_pressure) / 4096 * L));
    if (L >= 1) {
      // The lattice is turned by 45°: the shifted point is rotated, floored to multiples of L and
      // rotated back. With L = 10, (3, 0) shifts to (8, 5) and snaps to (0, 0); a snap factor of
      // 0.5 gives (4, 2.5).
      double xs = x + L * 0.5, ys = y + L * 0.5;
      double sx = xs, sy = ys;
      rotate(pi / 4, sx, sy);
      sx = std::floor(sx / L) * L;
      sy = std::floor(sy / L) * L;
      rotate(-pi / 4, sx, sy);
      double k = brush->params[bp::lattice_snap].value_f64;
      x = (1 - k) * xs + k * sx;
      y = (1 - k) * ys + k * sy;
    }
  }
  // Hard tips of at most one pixel are drawn as a line that runs one pixel late, so that corners
  // can be dropped. For (0, 0), (1, 0), (1, 1), the middle pixel is still pending when the third
  // arrives and is replaced, leaving a clean diagonal.
  if (brush && !brush->antialias && r <= 0.5) {
    int px = int(std::trunc(ux)), py = int(std::trunc(uy));
    if (first_pixel) {
      draw_symmetric(paper, px, py, r, color);
      first_pixel = false;
      last_px = pend_px = px, last_py = pend_py = py;
      last_pr = pend_pr = r;
    } else if (px == pend_px && py == pend_py) {
      // already pending
    } else if (std::abs(px - last_px) == 1 && std::abs(py - last_py) == 1 && (px == pend_px || py == pend_py)) {
      // The pending pixel would be the corner of an L-shaped step: skip it.
      pend_px = px, pend_py = py, pend_pr = r;
    } else {
      draw_symmetric(paper, pend_px, pend_py, pend_pr, color);
      last_px = pend_px, last_py = pend_py, last_pr = pend_pr;
      pend_px = px, pend_py = py, pend_pr = r;
    }
    return;
  }
  draw_symmetric(paper, x, y, r, color);
  // A larger dab ends the pixel line, so the next one-pixel dab starts afresh instead of joining
  // an old pending pixel.
  first_pixel = true;
}

void c_brush_type::draw_symmetric(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  const int n = engine->symmetry_count();
  const bool mirror = engine->mirror_drawing();
  // With rotation the mirror is a vertical line through the symmetry centre, giving 2n dabs; the
  // separate mirror axis below applies only without rotation.
  if (n > 1) {
    c_dpoint center;
    get_symmetry_center(center);
    const double cx = center.x, cy = center.y;
    for (int i = 0; i < n; ++i) {
      double dx = x - cx, dy = y - cy;
      rotate(2 * pi * i / n, dx, dy);
      double px = cx + dx, py = cy + dy;
      draw_divided(paper, px, py, r, color);
      if (mirror) draw_divided(paper, 2 * cx - px, py, r, color);
    }
    return;
  }
  draw_divided(paper, x, y, r, color);
  if (mirror) {
    c_dpoint axis;
    get_mirror_axis_point(axis);
    const double ax = axis.x, ay = axis.y, phi = get_mirror_axis_angle();
    double u = x - ax, v = y - ay;
    // Turning by phi brings the mirror axis upright, so the reflection is a change of sign in u
    // before turning back.
    rotate(phi, u, v);
    u = -u;
    rotate(-phi, u, v);
    draw_divided(paper, ax + u, ay + v, r, color);
  }
}

void c_brush_type::stamp_copy(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  // A border brush stamps twice, the inner disc first. Its radius is at least 0.4 of the outer:
  // with r = 10 a border of 3 gives 7, and one of 8 gives 4.
  if (pixel_routine == kernel_border && brush) {
    double b = brush->params[bp::border_width].value_f64;
    if (brush->params[bp::prs_border_width].value_i32 != 0) b = b * dab_pressure / 4096;
    stamp_dab(paper, x, y, std::max(0.4 * r, r - b), color, kernel_border_inner);
  }
  stamp_dab(paper, x, y, r, color, nullptr);
}

void c_brush_type::draw_divided(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  const int mode = engine->division_mode();
  const int W = engine->picture_width(), H = engine->picture_height();
  const int cw = mode == 1 ? W / 2 : W / 4, ch = mode == 1 ? H / 2 : H / 4;
  // Canvases too small for a cell (cw or ch of 0) get the dab alone: the cell
  // walks below would never end.
  if (mode < 1 || mode > 3 || cw <= 0 || ch <= 0) {
    stamp_copy(paper, x, y, r, color);
    return;
  }
  // The cells are found by arithmetic, not by stepping cell by cell: a dab a
  // million pixels off the canvas would take a million steps.
  double kx = 0, ky = 0;
  if (mode == 1) {
    // On a canvas 1000 wide, x = 620 folds to 120 and is repeated at 120 and 620.
    x = fold_down(x, cw, kx);
    y = fold_down(y, ch, ky);
    for (int i = 0; i < 2; ++i) {
      double X = i * cw + x;
      if (X > W) X -= W;
      for (int j = 0; j < 2; ++j) stamp_copy(paper, X, j * ch + y, r, color);
    }
    return;
  }
  if (mode == 2) {  // rows offset by half a cell
    x = fold_down(x, cw, kx);
    y = fold_down(y, ch, ky);
    // Each row is shifted by half a cell, so the shift of the dab's own row is removed here and
    // each copy adds its row's shift again. With cells of 100, (120, 130) becomes (70, 30), and
    // the copy in row 1 lands back on (120, 130).
    x -= ky * (cw / 2);
    x = fold_up(x, cw);
    for (int i = 0; i < 4; ++i)
      for (int j = 0; j < 4; ++j) {
        double X = i * cw + x + (j * cw) / 2;
        if (X > W) X -= W;
        stamp_copy(paper, X, j * ch + y, r, color);
      }
    return;
  }
  // Mode 3: every other cell mirrored.
  x = fold_up(fold_down(x, cw, kx), cw);
  y = fold_up(fold_down(y, ch, ky), ch);
  // With cells of 100 on a width of 400, x = 130 folds to 30 in cell 1 and becomes 270. The loop
  // then yields 270, 330, 70 and 130: the original position and its mirror images.
  if (std::fmod(kx, 2) != 0) x = 3 * cw - x;
  if (std::fmod(ky, 2) != 0) y = 3 * ch - y;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j) {
      double X = i * cw + x, Y = j * ch + y;
      if (X > W) X -= W;
      if (Y > H) Y -= H;
      if (cw < X && X < 2 * cw) X = 3 * cw - X;
      if (3 * cw < X && X < 4 * cw) X = 7 * cw - X;
      if (ch < Y && Y < 2 * ch) Y = 3 * ch - Y;
      if (3 * ch < Y && Y < 4 * ch) Y = 7 * ch - Y;
      stamp_copy(paper, X, Y, r, color);
    }
}

// ---- provisional drawing -----------------------------------------------------

bool c_brush_type::prepare_area(int x, int y, int w, int h) {
  engine->region_update(x, y, w, h);
  c_paper* paper = engine->paper();
  if (!snapshot_active || !paper || !paper->paper) return true;
  const int W = engine->picture_width(), H = engine->picture_height();
  auto clip = [](int v, int hi) { return std::clamp(v, 0, hi); };
  // Tile ranges are inclusive: x = 60 with width 10 covers columns 0 and 1. The limit to the last
  // tile matters when the area ends beyond the tile grid.
  int c0 = clip(x, W) / block, c1 = std::min((clip(x + w, W) - 1) / block, paper->tile_cols - 1);
  int r0 = clip(y, H) / block, r1 = std::min((clip(y + h, H) - 1) / block, paper->tile_rows - 1);
  for (int row = r0; row <= r1; ++row)
    for (int col = c0; col <= c1; ++col) {
      CanvasTile* slot = paper->canvas_tile(col, row);
      // A tile already saved must not be saved again, because the surface may by now hold
      // provisional paint.
      if (!slot || slot->block) continue;
      // The slot owns this copy until flush_tiles writes it back and frees it.
      slot->block = static_cast<unsigned char*>(kv_alloc(block_bytes));
      for (int i = 0; i < block; ++i)
        std::memcpy(slot->block + size_t(i) * block * sizeof(be_pixel), paper->paper->row(row * block + i) + col * block,
                    block * sizeof(be_pixel));
    }
  return true;
}

void c_brush_type::save_stroke_state() {
  // A repeated call keeps the first snapshot, the state from before any provisional drawing.
  if (snapshot_active) return;
  snapshot_active = true;
  snapshot = stroke;
}

void c_brush_type::restore_stroke_state() {
  if (!snapshot_active) return;
  // This runs before the state is put back and while the snapshot is still active, so the extra
  // pieces use the provisional points, save their tiles and are not recorded.
  if (interpolate && !engine->stroke_finishing()) {
    // Let the provisional curve reach the pending point.
    for (int i = 0; i < 3; ++i) draw_curve_segment(stroke.cx, stroke.cy, stroke.prev_pressure, stroke.pending_time);
  }
  // Only the stroke state returns here; the pixels come back through flush_tiles.
  stroke = snapshot;
  snapshot_active = false;
}

void c_brush_type::flush_tiles() {
  c_paper* paper = engine->paper();
  if (!paper) return;
  for (int row = 0; row < paper->tile_rows; ++row)
    for (int col = 0; col < paper->tile_cols; ++col) {
      CanvasTile* slot = paper->canvas_tile(col, row);
      if (!slot || !slot->block) continue;
      // The area is brought up to date before the saved pixels overwrite it.
      engine->region_update(col * block, row * block, block, block);
      if (paper->paper)
        for (int i = 0; i < block; ++i)
          std::memcpy(paper->paper->row(row * block + i) + col * block, slot->block + size_t(i) * block * sizeof(be_pixel),
                      block * sizeof(be_pixel));
      // The copy is released even when there is no surface to write to, and the null pointer lets
      // the next provisional drawing save the tile anew.
      kv_free(slot->block);
      slot->block = nullptr;
    }
}

}  // namespace paint
