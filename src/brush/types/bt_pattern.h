// Pattern brushes: each turns one dab of the spacing walk into a small pattern
// of ordinary dabs, all drawn through the framework's dab entry (lattice snap,
// pixel line, symmetry) or straight through its symmetry step.
//
//   t1 (201)  one dab that paints or, at random and more often at low
//             pressure, erases;
//   t3 (203)  ordinary dabs, recorded; at the end of the paint operation the
//             whole recorded stroke is repeated six times beside itself;
//   t4 (204)  a comb of 13 dabs across the direction of travel, drawn twice;
//   t5 (205)  a ring of 13 dabs around the point;
//   t6 (206)  one small dab at the most transparent pixel nearby.
#pragma once

#include "base/math/color.h"
#include "base/ptrvector.h"
#include "brush/types/brush_type.h"

namespace paint {

// Scatter-erase: a dab at pressure p erases with probability about
// (999 − p) / 1000, at strength (4096 − p) / 4096; otherwise it paints with
// the stroke's own kernel at full strength.
class c_bt_t1 : public c_brush_type {
public:
  c_bt_t1() : c_brush_type(201) {}
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
};

// One recorded dab of the echo brush.
struct c_bt_point {
  double x = 0, y = 0, radius = 0, opacity = 0;
};

// Echo: every dab is drawn and recorded; end_paint repeats the recording at
// ±1, ±2, ±3 steps of 0.7 × brush size across the line from the first to the
// last recorded dab, then forgets it. A recording whose first and last dab
// coincide has no direction: it is kept and echoed with the next operation.
class c_bt_t3 : public c_brush_type {
public:
  c_bt_t3() : c_brush_type(203) {}
  ~c_bt_t3() override;
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
  void end_paint() override;
  // The dabs of a stroke that was taken back are not echoed later.
  void paint_aborted() override { clear_recording(); }

  c_rgb echo_color;                 // the colour of the last dab
  c_paper* echo_paper = nullptr;    // the surface of the last dab; not owned
  ptrvector<c_bt_point> recording;  // owned

private:
  void clear_recording();
};

// Comb: from the second dab of a paint operation on, 13 dabs 0.4 r apart
// across the direction from the previous dab, drawn out and back (26 dabs).
// The first dab only sets the direction's start.
class c_bt_t4 : public c_brush_type {
public:
  c_bt_t4() : c_brush_type(204) {}
  void begin_paint() override;
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;

  bool first_comb_dab = false;
  double last_x = 0, last_y = 0;
};

// Ring: 13 dabs of the brush size at 30° steps on a circle of the brush size
// around the point, starting toward the previous dab (which carries over from
// one stroke to the next; (0, 0) before the first).
class c_bt_t5 : public c_brush_type {
public:
  c_bt_t5() : c_brush_type(205) {}
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;

  double last_x = 0, last_y = 0;
};

// Gap-seeking: one dab of a fifth of the radius at the pixel within the
// radius whose alpha plus squared distance is least, so strokes fill the
// transparent gaps near their path first.
class c_bt_t6 : public c_brush_type {
public:
  c_bt_t6() : c_brush_type(206) {}
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
};

}  // namespace paint
