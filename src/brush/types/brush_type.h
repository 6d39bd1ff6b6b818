// The brush type framework: the stroke machinery every dab generator shares.
//
// A brush type turns the pen samples of one stroke into dabs. The engine owns
// one object of each type and calls, per paint operation, begin_paint; per
// stroke stroke_begin, stroke_move for each further sample and stroke_end; then
// end_paint. Between samples it may take a snapshot of the stroke state, draw
// samples that may still change (stroke correction), roll back and flush the
// work surface to undo those provisional dabs.
//
// Between samples the base class walks straight segments or cubic curves at the
// brush's spacing, maps pressure to size, opacity and colour, snaps dabs to the
// lattice, draws one-pixel brushes as a pixel-exact line, and repeats every dab
// for rotational and mirror symmetry and for the canvas division mode. Concrete
// types usually replace draw_dab and the begin/end hooks; stamp_dab draws the
// dab itself.
//
// Colours handed between the slots are red, green, blue, each the 8-bit value
// × 256 (the engine's own colour keeps blue, green, red).
#pragma once

#include <cstdint>

#include "base/math/color.h"
#include "brush/record/brush_kernel.h"
#include "picture/ports/view_values.h"

namespace paint {

class c_brush;
class c_brush_host;
class c_paper;
class CLayer;
class PicView;
struct kernel_row;

class c_brush_type {
public:
  explicit c_brush_type(int type_id);
  virtual ~c_brush_type();
  c_brush_type(const c_brush_type&) = delete;
  c_brush_type& operator=(const c_brush_type&) = delete;

  // ---- virtual operations ----
  // The colour manager's current colour.
  virtual Rgb fetch_color();
  // Prepares a kernel row for a dab of this colour (the engine's colour source).
  virtual void prepare_dab_context(kernel_row& row, const c_rgb& color);
  // One dab with the pixel routine, or with routine when that is not null.
  virtual void stamp_dab(c_paper* paper, double x, double y, double r, const c_rgb& color, brush_kernel routine);
  // The copies of the canvas division mode, each through stamp_dab.
  virtual void draw_divided(c_paper* paper, double x, double y, double r, const c_rgb& color);
  // The rotational and mirror symmetry copies, each through draw_divided.
  virtual void draw_symmetric(c_paper* paper, double x, double y, double r, const c_rgb& color);
  // Lattice snap and the pixel line, then draw_symmetric.
  virtual void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color);
  // A straight segment with the spacing walk (or the timed walk of a spray).
  virtual bool draw_line_segment(double x0, double y0, double p0, double x1, double y1, double p1, double t0,
                                 double t1);
  // Curve interpolation: draws the cubic up to the previous sample.
  virtual void draw_curve_segment(double x, double y, double p, double t);
  virtual void stroke_begin(double x, double y, double p, double t);
  virtual void stroke_move(double x, double y, double p, double t);
  // Finishes a curve's tail; the sample itself is not drawn.
  virtual void stroke_end(double x, double y, double p, double t);
  // As stroke_end, and the point count is cleared whenever interpolation is on.
  virtual void stroke_end_reset(double x, double y, double p, double t);
  virtual void begin_paint();
  // Draws the pending pixel of the pixel line for shape strokes.
  virtual void end_paint();
  virtual uint16_t* engine_color();
  virtual void timer_tick();
  virtual void layer_cleared(CLayer* layer);
  // The engine took the running operation back after a failure; end_paint
  // will not come. State gathered for the operation's end must go.
  virtual void paint_aborted() {}

  // ---- the active view, as the dab reads it ----
  // The active view and the views' answers are services found by name: a
  // paint operation looks them up once (begin_paint) instead of for every
  // dab, and end_paint and abort_paint let them go. Outside an operation each
  // question looks them up.
  void hold_views();
  void release_views();
  // The operation has ended or was taken back: the views and the brush it
  // lent go. The brush may be a stored stroke's, which goes with its layer.
  void release_operation();
  PicView* brush_view();
  double view_angle();
  bool view_mirror();
  double view_scale();

  // ---- called by the engine ----
  // Brings the rectangle up to date for painting and, inside a snapshot, backs
  // up the work-surface blocks it touches (once per block between flushes, in
  // the surface's per-tile slots). Always true.
  bool prepare_area(int x, int y, int w, int h);
  // One cubic segment (P0, C1, C2, P3), split until its pieces are under half
  // a pixel long and drawn as straight segments.
  void draw_bezier(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3, double y3,
                   double p0, double p3, double t0, double t3);
  // A straight line whose dab diameter runs from size0 to size1 (shape tools).
  bool draw_straight_line(double x0, double y0, double size0, double x1, double y1, double size1);
  void save_stroke_state();
  void restore_stroke_state();
  void flush_tiles();

  // ---- the dab (brush_dab.cpp) ----
  // Blits the engine's coverage plane of size × size at (left, top) into the
  // work surface; a few kept pool tasks share out the rows when the dab is
  // taller than inline_rows and a pool exists. Throws the first failure of a
  // row after all rows ran. asked: rows from the box's top whose pixels the
  // caller has already asked the memory for (they are not asked for again).
  void blit_dab(c_paper* paper, int left, int top, const c_rgb& color, brush_kernel routine, int size,
                int asked = 0);
  // The smudge blur (parameter 18) over the last dab's box.
  void blur_dab(c_paper* paper, int left, int top);
  // Updates the colour of the type (slot engine_color) at the dab centre, then jitters it.
  void pick_up_color(c_paper* paper, int x, int y, const c_rgb& color);
  // A fresh value of the 31-bit and the 15-bit random generators (one stream).
  uint32_t random31();
  uint32_t random15() { return random31() & 0x7FFF; }

  // Dabs of up to this many rows are blitted inline: below it, handing rows
  // to the pool (a microsecond or two before the workers have their tasks,
  // and rows that run slower side by side, the memory being the limit) saves
  // nothing. Set from brush_engine_bench's pool gain figures, measured on an
  // idle machine (the benchmark prints the value they call for); a dab of
  // radius r is about 2 r + 2 rows tall. all_rows_inline keeps every dab off
  // the pool. On an idle eight-core machine the pool gained at most 1.3 x
  // (radius 150-200) and lost below radius 100, short of the 1.5 x that
  // would pay for the workers' memory traffic, so no dab uses it. Measured
  // again with the block kernel (sixteen pixels a step, kernel_normal_rows),
  // which leaves the rows still less work to share: on a loaded eight-core
  // machine (load average 8-11) the pool lost at every radius up to 100
  // along a stroke (0.54-0.76 x; scattered 0.82-1.48 x) and reached 1.5-1.7 x
  // only at 150-200 along a stroke, unsteadily, so the threshold stays.
  static constexpr int all_rows_inline = 1 << 30;
  static constexpr int dab_rows_inline = all_rows_inline;
  // This type's threshold: dab_rows_inline, all_rows_inline, or 0 to put
  // every dab on the pool (to measure what the pool gains at each size).
  int inline_rows = dab_rows_inline;
  uint32_t random_state = 1;
  // The staged colour reservoir of mix modes 3 and 4: S0 (canvas side) … S7
  // (drawing colour side), three colour values and a fourth value each.
  uint16_t mix_stages[8][4] = {};

  // ---- state ----
  struct curve_state {
    double walked = 0;
    int point_count = 0;
    double ax = 0, ay = 0;  // the point before the previous one
    double bx = 0, by = 0;  // the previous point
    double cx = 0, cy = 0;  // the pending point
    double prev_time = 0, pending_time = 0;
    double prev_pressure = 0;
  };

  bool snapshot_active = false;
  bool has_particle_colour = false;
  double cur_x = 0, cur_y = 0, cur_pressure = 0;  // the last sample received
  int32_t area_left = 0, area_top = 0, area_right = 0, area_bottom = 0;
  curve_state stroke;    // walked, point count and the curve history
  curve_state snapshot;  // their copy while a snapshot is active
  // Rotation of the dab (read by the dab, radians unless said).
  double rot_cos_phase = 0, rot_sin_phase = 0, travel_angle = 0, rot_accum = 0, rot_p_degrees = 0;
  bool interpolate = false;
  bool spray = false;
  double next_dab_time = 0;
  brush_kernel pixel_routine = nullptr;
  int type_id;
  c_brush_host* engine = nullptr;
  c_brush* brush = nullptr;  // the stroke brush, from begin_paint until the operation ends
  double dab_pressure = 0;
  double opacity_factor = 1.0;
  double dab_opacity = 255.0;
  // The pixel line of one-pixel brushes.
  bool first_pixel = true;
  int last_px = 0, last_py = 0, pend_px = 0, pend_py = 0;
  double last_pr = 0, pend_pr = 0;
  bool first_mix_dab = false;
  int dab_count = 0;

  // The views held by hold_views; values null for the "no view" answers.
  struct held_views {
    bool held = false;
    PicView* view = nullptr;
    c_view_values* values = nullptr;
  };
  held_views views;
  c_view_values no_views;

  // Curves are split at most this deep; deeper pieces are drawn straight.
  static constexpr int max_curve_depth = 20;
  // The longest time a spray walks between two samples, in milliseconds: a
  // pen held still for a minute is the longest pause a real stroke has, and
  // times from stroke files and scripts are not otherwise bounded.
  static constexpr int max_walk_ms = 60000;

private:
  // The dab radius at pressure p: the size curve mapped through size_by_pressure
  // when the brush's pressure-size bit is set.
  double radius_at(double base, double p);
  void distance_walk(double x0, double y0, double p0, double x1, double y1, double p1);
  void timed_walk(double x0, double y0, double p0, double x1, double y1, double p1, double t0, double t1);
  // Opacity and dab_pressure for a dab at pressure p.
  void set_dab_opacity(double p);
  void draw_bezier_at(double x0, double y0, double c1x, double c1y, double c2x, double c2y, double x3, double y3,
                      double p0, double p3, double t0, double t3, int depth);
  // One copy of draw_divided, as a border pair when the routine is the border kernel.
  void stamp_copy(c_paper* paper, double x, double y, double r, const c_rgb& color);

  // What every row of one dab shares (brush_dab.cpp): the kernel row's colour
  // fields and the engine's answers, asked once per dab instead of per row.
  struct dab_rows;
  void plan_rows(dab_rows& plan, const c_rgb& color, brush_kernel routine);
  void plan_paint(dab_rows& plan, brush_kernel routine);  // the kernel dispatch part
  // One row of a dab: fills the kernel row and runs the kernels.
  void blit_row(const dab_rows& plan, c_paper* paper, int y, int x0, int x1, int left, int top);
  // Rows [y0, y1) of a dab: in one block where the plan allows (asking for the
  // pixels prefetch rows ahead, from row y0 + asked on), else row by row, every row even when one
  // throws (the first failure is rethrown after the last row).
  void blit_block(const dab_rows& plan, c_paper* paper, int y0, int y1, int x0, int x1, int left, int top,
                  int prefetch, int asked);
  // The per-row kernel dispatch.
  void paint_row(kernel_row& row, const dab_rows& plan);
};

// The colour of an 8-bit colour as the slots pass it: each component × 256.
inline c_rgb rgb16(Rgb c) { return c_rgb(uint16_t(c.r << 8), uint16_t(c.g << 8), uint16_t(c.b << 8)); }

}  // namespace paint
