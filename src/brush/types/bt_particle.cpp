/*
 * Draws each dab as a group of particles, each with its own position and colour. The base class
 * owns the list and draws through draw_particle, which sets current so that the colour hooks
 * answer with that particle's colour while its dab is made. The derived types fill the list on
 * their first dabs and differ in how they move the particles: at fixed offsets across the travel
 * direction, flying outwards, or walking until blocked. begin_paint resets current but keeps the
 * particles, so they carry over into the next operation.
 */
#include "brush/types/bt_particle.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/math/color.h"
#include "brush/record/brush.h"
#include "brush/types/brush_host.h"
#include "brush/kernels/kernel_row.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

using std::numbers::pi;

}  // namespace

// ---- the shared particle machinery -----------------------------------------

c_bt_particle::c_bt_particle(int id) : c_brush_type(id) { has_particle_colour = true; }

// The list holds plain pointers and owns them.
c_bt_particle::~c_bt_particle() {
  for (c_particle* p : particles) delete p;
}

void c_bt_particle::prepare_dab_context(kernel_row& row, const c_rgb& color) {
  c_brush_type::prepare_dab_context(row, color);
  // Runs after the base class has filled the row, so the particle's colour replaces the source set
  // there.
  if (current) row.color_source = current->color;
}

// The last particle drawn stays current after its dab, so its colour is the answer until
// begin_paint clears current.
uint16_t* c_bt_particle::engine_color() { return current ? current->color : c_brush_type::engine_color(); }

void c_bt_particle::begin_paint() {
  c_brush_type::begin_paint();
  current = nullptr;
}

void c_bt_particle::end_paint() { c_brush_type::end_paint(); }

void c_bt_particle::new_particle_color(const c_rgb& color, uint16_t out[3]) {
  // The second colour of the blend is the engine's running colour.
  const int64_t s = brush ? brush->params[bp::supplement_s].value_u32 : 256;
  const uint16_t* X = engine->engine_color();
  // Put into the engine's blue, green, red order to match X.
  const uint16_t dab[3] = {color.b, color.g, color.r};
  // s = 256 keeps the dab colour alone. With s = 64, a dab value of 40000 and an engine value of
  // 20000 give (2560000 + 3840000) / 256 = 25000. The clamp matters for s above 256, where the
  // engine's weight turns negative.
  for (int i = 0; i < 3; ++i)
    out[i] = uint16_t(std::clamp<int64_t>((dab[i] * s + X[i] * (256 - s)) / 256, 0, 65535));
}

c_particle* c_bt_particle::add_particle(double k, double x, double y, double r, const c_rgb& color) {
  auto* p = new c_particle;
  // vx holds the offset factor for the types that call offset_point; p2 uses the same field as a
  // velocity.
  p->vx = k;
  p->x = x, p->y = y;
  p->r = r;
  new_particle_color(color, p->color);
  particles.push_back(p);
  return p;
}

void c_bt_particle::offset_point(double x, double y, double r, double k, double& ox, double& oy) const {
  // A travel angle of 0 puts the point at (x, y + k r), an angle of pi / 2 at (x + k r, y).
  const double a = pi / 2 - travel_angle;
  ox = x + std::cos(a) * k * r;
  oy = y + std::sin(a) * k * r;
}

void c_bt_particle::draw_particle(c_paper* paper, c_particle* p, double r, const c_rgb& color) {
  // Must come before the draw, which reaches the colour hooks that read current.
  current = p;
  draw_symmetric(paper, p->x, p->y, r, color);
}

void c_bt_particle::draw_dab(c_paper* paper, double x, double y, double, const c_rgb& color) {
  const double size = brush ? brush->size : 0;
  if (particles.empty())
    for (int i = 0; i < 3; ++i) add_particle(0, x, y, size, color);
  for (int i = 0; i < particles.size(); ++i) {
    c_particle* p = particles[i];
    // The passed radius is ignored in favour of the brush size: size 10 places the three particles
    // 30, 27 and 24 to the right of x.
    p->x = (size - i) * 3 + x, p->y = y;
    p->r = size;
    draw_particle(paper, p, size, color);
  }
}

// ---- p1: six particles across the travel direction ---------------------------

void c_bt_p1::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  if (particles.empty())
    for (int i = 0; i < 3; ++i) {
      // Factors 0, 0, 1, -1, 2, -2: two particles share the centre, and the outermost lie 2 r
      // away.
      add_particle(+i, x, y, r, color);
      add_particle(-i, x, y, r, color);
    }
  for (int i = 0; i < particles.size(); ++i) {
    c_particle* p = particles[i];
    offset_point(x, y, r, p->vx, p->x, p->y);
    p->r = r;
    draw_particle(paper, p, r, color);
  }
}

// ---- p1b: a darker centre and two side particles -------------------------------

void c_bt_p1b::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  if (particles.empty()) {
    add_particle(0, x, y, r, color)->side = 0;
    add_particle(+1.5, x, y, r, color)->side = 1;
    add_particle(-1.5, x, y, r, color)->side = 1;
  }
  // The centre's colour: five steps of value darker, black staying black.
  Hsv hsv = rgb_to_hsv(Rgb(uint8_t(color.r >> 8), uint8_t(color.g >> 8), uint8_t(color.b >> 8)));
  // Subtracted as int, since a value below 5 would wrap round in eight bits.
  hsv.v = uint8_t(std::max(0, int(hsv.v) - 5));
  const c_rgb darker = rgb16(hsv_to_rgb_exact(hsv));
  for (int i = 0; i < particles.size(); ++i) {
    c_particle* p = particles[i];
    offset_point(x, y, r, p->vx, p->x, p->y);
    p->r = r;
    draw_particle(paper, p, r, p->side ? color : darker);
  }
}

// ---- p2: a fountain ---------------------------------------------------------------

void c_bt_p2::reset(c_particle* p, double x, double y, double r, const c_rgb& color) {
  new_particle_color(color, p->color);
  p->x = x, p->y = y;
  p->r = r;
  const double phi = 2 * pi * random15() / 32767;
  // The speed is one dab radius per dab, in a random direction.
  p->vx = r * std::cos(phi);
  p->vy = r * std::sin(phi);
}

void c_bt_p2::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  // The fountain fills by one particle per dab until the limit is reached.
  if (particles.size() < max_particles) {
    auto* p = new c_particle;
    particles.push_back(p);
    reset(p, x, y, r, color);
  }
  for (int i = 0; i < particles.size(); ++i) {
    c_particle* p = particles[i];
    p->x += p->vx, p->y += p->vy;
    p->r = r;
    const double dx = p->x - x, dy = p->y - y;
    // Restarts a particle more than 8 r from the current dab, for example beyond 40 pixels at r =
    // 5, so those left behind by a moving pen are reused too. While dab_count is 0 the particle is
    // put back on the dab itself after its step.
    if (dab_count == 0 || dx * dx + dy * dy > 64 * r * r) reset(p, x, y, r, color);
    draw_particle(paper, p, r, color);
  }
  ++dab_count;
}

// ---- p3: particles that flow around painted areas ----------------------------------

void c_bt_p3::begin_paint() {
  c_bt_particle::begin_paint();
  // Particles kept from the last operation would otherwise walk across the canvas from where they
  // stopped.
  for (c_particle* p : particles) p->restart = true;
}

void c_bt_p3::walk(c_paper* paper, c_particle* p) {
  const double dx = p->tx - p->x, dy = p->ty - p->y;
  const double dist = std::sqrt(dx * dx + dy * dy);
  // A target that is not finite leaves the particle where it is.
  if (!std::isfinite(dist)) return;
  const be_bitmap* b = paper ? paper->paper : nullptr;
  // Four tests a pixel; no walk on a real canvas (at most 30000 a side) comes
  // near the cap, which only keeps the count an int.
  const int n = int(std::clamp(4 * std::trunc(dist), 1.0, 4.0 * 65536));
  // A distance of 10.7 gives 40 steps of about 0.27 pixels. q is still the radius of the previous
  // dab, because draw_dab updates r after the walk.
  const double sx = dx / n, sy = dy / n, q = p->r;
  for (int i = 0; i < n; ++i) {
    if (b) {
      // The pixel ahead, measured from the dab box's corner; outside the
      // surface the first pixel stands in.
      int px = int(std::trunc(p->x - q + 1 + sx)), py = int(std::trunc(p->y - q + 1 + sy));
      if (px < 0 || py < 0 || px >= b->width || py >= b->height) px = 0, py = 0;
      // Stops before the step is taken, so the particle waits in front of the wall and tries again
      // from there at the next dab.
      if (b->width > 0 && b->height > 0 && b->at(px, py).aux > wall) return;
    }
    p->x += sx, p->y += sy;
  }
  // Lands exactly on the target, dropping the rounding gathered over the steps.
  p->x = p->tx, p->y = p->ty;
}

void c_bt_p3::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  if (particles.empty())
    for (int i = 0; i < 10; ++i) {
      // Particles made here missed begin_paint's marking, so they are marked now. The factors run
      // from -9 to 9, with 0 twice.
      add_particle(+i, x, y, r, color)->restart = true;
      add_particle(-i, x, y, r, color)->restart = true;
    }
  for (int i = 0; i < particles.size(); ++i) {
    c_particle* p = particles[i];
    offset_point(x, y, r, p->vx, p->tx, p->ty);
    if (p->restart) {
      // Starts at the dab centre, not at its target, so the first dab draws all particles on one
      // point and they spread from the second on.
      p->x = x, p->y = y;
      p->restart = false;
    } else {
      walk(paper, p);
    }
    p->r = r;
    draw_particle(paper, p, r, color);
  }
}

}  // namespace paint
