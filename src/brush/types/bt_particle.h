// The particle brushes: each dab becomes several particles, small dabs at
// positions of their own that carry their own running colour.
//
// The dab mixes colour through engine_color and paints with the colour source
// that prepare_dab_context sets; pointing both at the current particle's colour
// makes pick-up, supplement and colour jitter act per particle, so side
// particles keep their own paint. The particle list is made at the first dab a
// type object ever draws and kept for the life of the object; only positions
// (and, for p2, resets) are renewed per dab, so colours carry from one stroke
// and one paint operation to the next.
//
//   p1  (id 10)   six particles across the travel direction, offsets 0, 0, ±1, ±2 radii
//   p1b (id 100)  a centre particle a little darker and two side particles at ±1.5 radii
//   p2  (id 11)   a fountain of up to 20 particles flying out from the dab
//   p3  (id 12)   twenty particles across the travel direction that stop at painted pixels
#pragma once

#include <cstdint>

#include "base/ptrvector.h"
#include "brush/types/brush_type.h"

namespace paint {

class c_particle {
public:
  virtual ~c_particle() = default;
  double vx = 0;  // the offset across the travel direction (p1, p1b, p3), or the x velocity (p2)
  double vy = 0;  // the y velocity (p2)
  double tx = 0, ty = 0;  // the target of the walk (p3)
  double x = 0, y = 0;    // position
  double r = 0;           // radius
  bool restart = false;   // the next dab puts the particle at the dab centre (p3)
  uint16_t color[3] = {0, 0, 0};  // blue, green, red, each the 8-bit value × 256
  int side = 0;                   // 1 for the side particles of p1b
};

class c_bt_particle : public c_brush_type {
public:
  explicit c_bt_particle(int type_id = 10);
  ~c_bt_particle() override;

  // The base context, with the colour source at the current particle's colour.
  void prepare_dab_context(kernel_row& row, const c_rgb& color) override;
  // Three particles at ((brush size − i) × 3 + x, y), radius the brush size.
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
  void begin_paint() override;
  void end_paint() override;
  // The current particle's colour, else the engine's.
  uint16_t* engine_color() override;

  ptrvector<c_particle> particles;  // owned
  c_particle* current = nullptr;    // the particle being drawn; one of particles

protected:
  // A particle appended with offset k, at (x, y), radius r and a new colour.
  c_particle* add_particle(double k, double x, double y, double r, const c_rgb& color);
  // The colour of a new particle, blue, green, red: the dab colour blended with
  // the engine colour by parameter 14 ("supplement s"; 256 = the dab colour).
  void new_particle_color(const c_rgb& color, uint16_t out[3]);
  // (x, y) moved k radii across the travel direction of the last segment.
  void offset_point(double x, double y, double r, double k, double& ox, double& oy) const;
  // Makes the particle current and draws it through the symmetry copies.
  void draw_particle(c_paper* paper, c_particle* p, double r, const c_rgb& color);
};

class c_bt_p1 : public c_bt_particle {
public:
  c_bt_p1() : c_bt_particle(10) {}
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
};

class c_bt_p1b : public c_bt_particle {
public:
  c_bt_p1b() : c_bt_particle(100) {}
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
};

class c_bt_p2 : public c_bt_particle {
public:
  static constexpr int max_particles = 20;
  c_bt_p2() : c_bt_particle(11) {}
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;

private:
  // A new colour, the dab centre, radius r and a random direction at speed r.
  void reset(c_particle* p, double x, double y, double r, const c_rgb& color);
};

class c_bt_p3 : public c_bt_particle {
public:
  // A walk stops in front of a work-surface pixel whose byte 10 is above this.
  static constexpr int wall = 50;
  c_bt_p3() : c_bt_particle(12) {}
  void draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) override;
  // Every particle restarts at the first dab of the paint operation.
  void begin_paint() override;

private:
  // Steps the particle towards its target until a painted pixel is in the way.
  void walk(c_paper* paper, c_particle* p);
};

}  // namespace paint
