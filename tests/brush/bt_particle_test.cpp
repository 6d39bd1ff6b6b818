// The particle brushes: where each places its particles (a spy records every
// dab that reaches stamp_dab with the colour it paints), how particle colours
// are made and kept, and the types chosen and painting through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/types/bt_particle.h"
#include "brush/types/bt_sketch.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/kernel_row.h"
#include "brush_test_util.h"
#include "bt_spy_host.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/undo/undo_paint_data.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

using test::spy;
using test::spy_dab;

template <class T>
class ParticleBrush : public ::testing::Test {
protected:
  void SetUp() override {
    test::plain_brush(b, 20);  // radius 10, dabs 10 pixels apart
    host.brush = &b;
    type.engine = &host;
    type.begin_paint();
  }
  // One straight segment, without end_paint.
  void line(double x0, double y0, double x1, double y1) {
    type.stroke_begin(x0, y0, 4096, 0);
    type.stroke_move(x1, y1, 4096, 1);
    type.stroke_end(x1, y1, 4096, 1);
  }
  std::set<const void*> currents() const {
    std::set<const void*> s;
    for (const spy_dab& d : type.dabs) s.insert(d.current);
    return s;
  }

  c_brush b;
  test::spy_host host;
  spy<T> type;
};

using P1 = ParticleBrush<c_bt_p1>;
using P1b = ParticleBrush<c_bt_p1b>;
using P2 = ParticleBrush<c_bt_p2>;
using P3 = ParticleBrush<c_bt_p3>;
using ParticleBase = ParticleBrush<c_bt_particle>;

void expect_at(const spy_dab& d, double x, double y, const char* what, int i) {
  EXPECT_NEAR(d.x, x, 1e-9) << what << " dab " << i;
  EXPECT_NEAR(d.y, y, 1e-9) << what << " dab " << i;
}

constexpr double half_root2 = 0.70710678118654752;

// ---- p1 --------------------------------------------------------------------------

TEST_F(P1, SixParticlesAcrossTheTravelDirectionTheFirstTwoEqual) {
  struct row {
    const char* what;
    double x0, y0, x1, y1;  // the segment; it holds one dab
    double dx, dy;          // where that dab falls
    double ux, uy;          // one radius across the travel direction
  };
  const row rows[] = {
      {"rightwards", 0, 40, 15, 40, 10, 40, 0, 1},
      {"downwards", 50, 0, 50, 15, 50, 10, -1, 0},
      {"diagonal", 0, 0, 10, 10, 10 * half_root2, 10 * half_root2, -half_root2, half_root2},
  };
  const double offsets[] = {0, 0, 1, -1, 2, -2};
  for (const row& c : rows) {
    type.dabs.clear();
    type.stroke.walked = 0;  // no distance carried over from the previous case
    line(c.x0, c.y0, c.x1, c.y1);
    ASSERT_EQ(type.dabs.size(), 6u) << c.what;
    for (int i = 0; i < 6; ++i) {
      expect_at(type.dabs[i], c.dx + offsets[i] * 10 * c.ux, c.dy + offsets[i] * 10 * c.uy, c.what, i);
      EXPECT_EQ(type.dabs[i].r, 10);
      EXPECT_EQ(type.dabs[i].current, type.particles[i]) << c.what << " dab " << i;
    }
  }
  EXPECT_EQ(type.particles.size(), 6);  // made once
}

TEST_F(P1, ANewParticleBlendsTheDabColourWithTheEngineColourByParameter14) {
  // Dab colour R, G, B; engine colour B, G, R.
  const c_rgb dab(0xC800, 0x6400, 0x3200);
  host.color[0] = 0x1000, host.color[1] = 0x2000, host.color[2] = 0x3000;
  struct row {
    uint32_t s;
    uint16_t b, g, r;
  };
  const row rows[] = {
      {256, 0x3200, 0x6400, 0xC800},  // the pure dab colour
      {0, 0x1000, 0x2000, 0x3000},    // the engine colour
      {128, 0x2100, 0x4200, 0x7C00},  // half of each
  };
  for (const row& c : rows) {
    spy<c_bt_p1> fresh;
    fresh.engine = &host;
    b.params[14].value_u32 = c.s;
    fresh.begin_paint();
    fresh.draw_dab(host.paper(), 30, 30, 5, dab);
    ASSERT_EQ(fresh.dabs.size(), 6u);
    for (const spy_dab& d : fresh.dabs) {
      EXPECT_EQ(d.mix[0], c.b) << c.s;
      EXPECT_EQ(d.mix[1], c.g) << c.s;
      EXPECT_EQ(d.mix[2], c.r) << c.s;
      EXPECT_EQ(d.color.r, dab.r);  // the dab itself still gets the dab colour
    }
  }
}

TEST_F(P1, ParticlesPaintTheirOwnColourAndKeepIt) {
  type.draw_dab(host.paper(), 30, 30, 5, c_rgb(0xFF00, 0, 0));
  c_particle* side = type.particles[2];
  side->color[0] = 0x0100;  // as a pick-up would change one particle

  // The dab's colour source is the current particle's colour.
  type.current = side;
  kernel_row row;
  type.prepare_dab_context(row, c_rgb(1, 2, 3));
  EXPECT_EQ(row.color_source, side->color);
  EXPECT_EQ(row.color[0], 1);
  EXPECT_EQ(type.engine_color(), side->color);

  // Begin paint leaves no particle current: the engine colour again.
  type.begin_paint();
  EXPECT_EQ(type.current, nullptr);
  EXPECT_EQ(type.engine_color(), host.color);
  kernel_row plain;
  type.prepare_dab_context(plain, c_rgb(1, 2, 3));
  EXPECT_EQ(plain.color_source, host.color);

  // A later dab of another colour paints with the colours the particles have.
  type.dabs.clear();
  type.draw_dab(host.paper(), 60, 30, 5, c_rgb(0, 0, 0xFF00));
  ASSERT_EQ(type.dabs.size(), 6u);
  EXPECT_EQ(type.dabs[0].mix[2], 0xFF00);
  EXPECT_EQ(type.dabs[0].mix[0], 0);
  EXPECT_EQ(type.dabs[2].mix[0], 0x0100);
}

// ---- p1b -------------------------------------------------------------------------

TEST_F(P1b, ACentreParticleAndTwoSideParticles) {
  line(0, 40, 15, 40);
  ASSERT_EQ(type.dabs.size(), 3u);
  expect_at(type.dabs[0], 10, 40, "centre", 0);
  expect_at(type.dabs[1], 10, 55, "side", 1);
  expect_at(type.dabs[2], 10, 25, "side", 2);
  EXPECT_EQ(type.particles[0]->side, 0);
  EXPECT_EQ(type.particles[1]->side, 1);
  EXPECT_EQ(type.particles[2]->side, 1);
  EXPECT_EQ(currents().size(), 3u);
}

TEST_F(P1b, TheCentreIsFiveValueStepsDarkerAndBlackStaysBlack) {
  struct row {
    Rgb in, centre;
  };
  const row rows[] = {
      {Rgb(0, 0, 0), Rgb(0, 0, 0)},
      {Rgb(3, 3, 3), Rgb(0, 0, 0)},
      {Rgb(100, 100, 100), Rgb(95, 95, 95)},
      {Rgb(255, 255, 255), Rgb(250, 250, 250)},
      {Rgb(255, 0, 0), Rgb(250, 0, 0)},
      {Rgb(0, 0, 200), Rgb(0, 0, 195)},
  };
  for (const row& c : rows) {
    type.dabs.clear();
    const c_rgb in = rgb16(c.in);
    type.draw_dab(host.paper(), 20, 20, 4, in);
    ASSERT_EQ(type.dabs.size(), 3u);
    const c_rgb want = rgb16(c.centre);
    EXPECT_EQ(type.dabs[0].color.r, want.r) << int(c.in.r);
    EXPECT_EQ(type.dabs[0].color.g, want.g) << int(c.in.g);
    EXPECT_EQ(type.dabs[0].color.b, want.b) << int(c.in.b);
    for (int i = 1; i < 3; ++i) {
      EXPECT_EQ(type.dabs[i].color.r, in.r);
      EXPECT_EQ(type.dabs[i].color.g, in.g);
      EXPECT_EQ(type.dabs[i].color.b, in.b);
    }
  }
}

// ---- p2 --------------------------------------------------------------------------

TEST_F(P2, AFountainOfUpToTwentyParticlesNeverFartherThanEightRadii) {
  const double r = 2, cx = 50, cy = 40;
  type.random_state = 20240611;
  std::vector<double> last(20, -1);  // each particle's distance at its previous dab
  bool reached_far = false;
  for (int k = 0; k < 40; ++k) {
    type.dabs.clear();
    type.draw_dab(host.paper(), cx, cy, r, c_rgb());
    const size_t n = std::min(k + 1, 20);
    ASSERT_EQ(type.dabs.size(), n) << k;
    for (size_t i = 0; i < n; ++i) {
      const spy_dab& d = type.dabs[i];
      EXPECT_EQ(d.current, type.particles[int(i)]);
      EXPECT_EQ(d.r, r);
      const double dist = std::hypot(d.x - cx, d.y - cy);
      EXPECT_LE(dist, 8 * r + 1e-9) << k << " " << i;
      // A particle flies on by one radius a dab and restarts at the centre
      // once it would be beyond eight radii (rounding may take it at eight).
      if (k == 0) EXPECT_EQ(dist, 0);  // the first dab of the operation resets every particle
      else if (last[i] < 0) EXPECT_NEAR(dist, r, 1e-9);  // born this dab
      else if (last[i] >= 7 * r - 1e-9 && dist < 1e-9) reached_far = true;
      else EXPECT_NEAR(dist, last[i] + r, 1e-9) << k << " " << i;
      last[i] = dist;
    }
  }
  EXPECT_TRUE(reached_far);
  EXPECT_EQ(type.dab_count, 40);

  // A dab far away restarts every particle at its centre.
  type.dabs.clear();
  type.draw_dab(host.paper(), cx + 100, cy, r, c_rgb());
  ASSERT_EQ(type.dabs.size(), 20u);
  for (const spy_dab& d : type.dabs) expect_at(d, cx + 100, cy, "far", 0);
}

TEST_F(P2, TheFirstDabOfAPaintOperationResetsEveryParticleWithTheNewColour) {
  for (int k = 0; k < 25; ++k) type.draw_dab(host.paper(), 30, 30, 3, c_rgb(0xFF00, 0, 0));
  type.begin_paint();
  EXPECT_EQ(type.dab_count, 0);
  type.dabs.clear();
  type.draw_dab(host.paper(), 70, 20, 3, c_rgb(0, 0xFF00, 0));
  ASSERT_EQ(type.dabs.size(), 20u);
  for (const spy_dab& d : type.dabs) {
    expect_at(d, 70, 20, "reset", 0);
    EXPECT_EQ(d.mix[1], 0xFF00);  // green
    EXPECT_EQ(d.mix[2], 0);
  }
}

// ---- p3 --------------------------------------------------------------------------

class P3Walls : public P3 {
protected:
  // Two dabs of radius 2 travelling right: (20, y0), then (22, y0).
  void two_dabs(double y0) {
    type.travel_angle = 0;
    type.draw_dab(host.paper(), 20, y0, 2, c_rgb());
    type.dabs.clear();
    type.draw_dab(host.paper(), 22, y0, 2, c_rgb());
    ASSERT_EQ(type.dabs.size(), 20u);
  }
  double target_y(int i, double y0) const { return y0 + type.particles[i]->vx * 2; }
  void wall_rows_from(int y, uint8_t value) {
    for (int row = y; row < host.height; ++row)
      for (int x = 0; x < host.width; ++x) host.at(x, row).aux = value;
  }
};

TEST_F(P3Walls, ParticlesStartAtTheCentreAndReachTheirTargets) {
  type.travel_angle = 0;
  type.draw_dab(host.paper(), 20, 40, 2, c_rgb());
  ASSERT_EQ(type.dabs.size(), 20u);
  for (int i = 0; i < 20; ++i) {
    expect_at(type.dabs[i], 20, 40, "start", i);
    EXPECT_EQ(type.particles[i]->vx, (i % 2 ? -1 : 1) * (i / 2));  // offsets 0, -0, 1, -1 … 9, -9
  }
  wall_rows_from(50, 50);  // byte 10 at 50 is no wall
  type.dabs.clear();
  type.draw_dab(host.paper(), 22, 40, 2, c_rgb());
  for (int i = 0; i < 20; ++i) expect_at(type.dabs[i], 22, target_y(i, 40), "walked", i);
}

TEST_F(P3Walls, ParticlesStopInFrontOfPaintAndStayUntilTheNextOperation) {
  wall_rows_from(50, 51);
  two_dabs(40);
  std::vector<double> stopped(20, 0);
  for (int i = 0; i < 20; ++i) {
    const double ty = target_y(i, 40);
    // The tested pixel lies one radius less one above and left of the step's end.
    if (ty < 51) {
      expect_at(type.dabs[i], 22, ty, "free", i);
    } else {
      EXPECT_LT(type.dabs[i].y, 51) << i;
      EXPECT_GE(type.dabs[i].y, 50) << i;
      stopped[i] = type.dabs[i].y;
    }
  }
  // Later dabs keep the stopped particles at the edge.
  type.dabs.clear();
  type.draw_dab(host.paper(), 24, 40, 2, c_rgb());
  for (int i = 0; i < 20; ++i)
    if (stopped[i] != 0) {
      EXPECT_LT(type.dabs[i].y, 51) << i;
      EXPECT_GE(type.dabs[i].y, stopped[i]) << i;
    }
  // A new paint operation starts every particle at the first dab's centre.
  type.begin_paint();
  type.dabs.clear();
  type.draw_dab(host.paper(), 60, 30, 2, c_rgb());
  for (int i = 0; i < 20; ++i) expect_at(type.dabs[i], 60, 30, "restart", i);
}

TEST_F(P3Walls, OffTheSurfaceTheFirstPixelDecides) {
  // Particle 5 (offset -2) walks from (20, 1) to (22, -3), off the surface.
  for (uint8_t corner : {uint8_t(0), uint8_t(200)}) {
    host.at(0, 0).aux = corner;
    type.begin_paint();  // both dabs afresh
    two_dabs(1);
    const double y = type.dabs[5].y;
    if (corner == 0)
      EXPECT_NEAR(y, -3, 1e-9);
    else
      EXPECT_GT(y, -1);
  }
}

// ---- the base particle type --------------------------------------------------------

TEST_F(ParticleBase, ThreeParticlesInARowAtTheBrushSize) {
  type.draw_dab(host.paper(), 5, 6, 10, c_rgb());
  ASSERT_EQ(type.dabs.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    expect_at(type.dabs[i], (20 - i) * 3 + 5, 6, "base", i);
    EXPECT_EQ(type.dabs[i].r, 20);
  }
  EXPECT_TRUE(type.has_particle_colour);
}

// ---- through the engine --------------------------------------------------------------

class ParticleEngine : public ::testing::Test, protected test::engine_picture {
protected:
  ParticleEngine() : engine_picture("particle", 8, 160, 100) {
    brush.params[2].value_u32 = 256;
  }
  void line(double x0, double y0, double x1, double y1) {
    engine->begin_paint(pic.get(), nullptr, 2);
    engine->stroke_begin(x0, y0, 4096, 0);
    for (int i = 1; i <= 10; ++i)
      engine->stroke_move(x0 + (x1 - x0) * i / 10, y0 + (y1 - y0) * i / 10, 4096, i * 8.0);
    engine->stroke_end(x1, y1, 4096, 88);
    engine->end_paint();
  }
  // B, G, R, A of a layer pixel.
  std::vector<uint8_t> pixel(int x, int y) {
    t_tile_r<64, 4> view(layer->get_tile(x / 64, y / 64));
    if (!view.data) return {0, 0, 0, 0};
    const uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  std::vector<uint8_t> all_pixels() {
    std::vector<uint8_t> v;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        std::vector<uint8_t> p = pixel(x, y);
        if (!p[3]) p = {0, 0, 0, 0};
        v.insert(v.end(), p.begin(), p.end());
      }
    return v;
  }
};

TEST_F(ParticleEngine, Parameter22ChoosesTheTypeAndAnUnknownIdPaintsNothing) {
  struct row {
    int id;
    bool (*is)(c_brush_type*);
  };
  const row rows[] = {
      {10, [](c_brush_type* t) { return dynamic_cast<c_bt_p1*>(t) != nullptr; }},
      {100, [](c_brush_type* t) { return dynamic_cast<c_bt_p1b*>(t) != nullptr; }},
      {11, [](c_brush_type* t) { return dynamic_cast<c_bt_p2*>(t) != nullptr; }},
      {12, [](c_brush_type* t) { return dynamic_cast<c_bt_p3*>(t) != nullptr; }},
      {300, [](c_brush_type* t) { return dynamic_cast<c_bt_ST*>(t) != nullptr; }},
      {301, [](c_brush_type* t) { return dynamic_cast<c_bt_ST_line*>(t) != nullptr; }},
  };
  int previous = engine->brush_types.index_of(engine->find_brush_type(1));
  EXPECT_EQ(previous, 0);
  for (const row& c : rows) {
    c_brush_type* t = engine->find_brush_type(c.id);
    ASSERT_NE(t, nullptr) << c.id;
    EXPECT_TRUE(c.is(t)) << c.id;
    EXPECT_EQ(t->engine, static_cast<c_brush_host*>(engine));
    const int at = engine->brush_types.index_of(t);  // in list order
    EXPECT_GT(at, previous) << c.id;
    previous = at;

    brush.params[22].value_i32 = c.id;
    line(20, 50, 60, 50);
    EXPECT_EQ(engine->current_type, t) << c.id;
  }

  // No type has id 6: the operation still pushes its record, but nothing is painted.
  EXPECT_EQ(engine->find_brush_type(6), nullptr);
  const std::vector<uint8_t> before = all_pixels();
  const int records = pic->undo_stack.size();
  brush.params[22].value_i32 = 6;
  line(20, 80, 140, 80);
  EXPECT_EQ(engine->current_type, nullptr);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoPaintData::record_kind);
  EXPECT_EQ(all_pixels(), before);
}

TEST_F(ParticleEngine, P1PaintsWithItsParticlesColoursAcrossOperations) {
  brush.params[22].value_i32 = 10;
  colors->current = Rgb(255, 0, 0);
  line(20, 30, 60, 30);
  const std::vector<uint8_t> red = pixel(40, 30);  // the centre row
  EXPECT_EQ(red[3], 255);
  EXPECT_EQ(red[2], 255);
  EXPECT_EQ(red[0], 0);
  // The side particles paint beside the stroke, one and two radii away.
  EXPECT_EQ(pixel(40, 34)[3], 255);
  EXPECT_EQ(pixel(40, 38)[3], 255);
  EXPECT_EQ(pixel(40, 44)[3], 0);

  // The particles were made red and stay red when the drawing colour changes.
  colors->current = Rgb(0, 0, 255);
  line(20, 70, 60, 70);
  const std::vector<uint8_t> later = pixel(40, 70);
  EXPECT_EQ(later[2], 255);
  EXPECT_EQ(later[0], 0);

  // Undo takes the particle stroke back like any stroke.
  EXPECT_NE(pic->undo(), 0);
  EXPECT_EQ(pixel(40, 70)[3], 0);
  EXPECT_EQ(pixel(40, 30)[3], 255);
}

}  // namespace
}  // namespace paint
