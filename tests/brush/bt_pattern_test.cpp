// The pattern brushes: where each places its dabs (a spy records every dab
// that reaches stamp_dab), and the five types painting through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/types/brush_host.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/record/brush_mgr.h"
#include "brush/types/bt_pattern.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/kernel_row.h"
#include "brush_test_util.h"
#include "bt_spy_host.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

constexpr double pi = 3.14159265358979323846;

struct dab {
  double x, y, r;
  brush_kernel kernel;
  double factor, opacity;
};

// A pattern type whose dabs are recorded instead of drawn.
template <class T>
struct spy : T {
  void stamp_dab(c_paper*, double x, double y, double r, const c_rgb&, brush_kernel) override {
    dabs.push_back({x, y, r, this->pixel_routine, this->opacity_factor, this->dab_opacity});
  }
  std::vector<dab> dabs;
};

template <class T>
class PatternBrush : public ::testing::Test {
protected:
  void SetUp() override {
    b.size = 10;
    b.pressure_mode = 0;
    b.antialias = true;
    b.params[2].value_u32 = 256;  // opacity
    b.params[3].value_f64 = 128;  // spacing: one radius
    b.params[12].value_i32 = 0;   // straight segments
    host.brush = &b;
    type.engine = &host;
    type.begin_paint();
  }

  // A straight stroke of one segment, without end_paint.
  void line(double x0, double y0, double x1, double y1, double p0 = 4096, double p1 = 4096) {
    type.stroke_begin(x0, y0, p0, 0);
    type.stroke_move(x1, y1, p1, 1);
    type.stroke_end(x1, y1, p1, 1);
  }

  c_brush b;
  test::spy_host host;
  spy<T> type;
};

using ScatterErase = PatternBrush<c_bt_t1>;
using Echo = PatternBrush<c_bt_t3>;
using Comb = PatternBrush<c_bt_t4>;
using Ring = PatternBrush<c_bt_t5>;
using GapSeeking = PatternBrush<c_bt_t6>;

// ---- t1 --------------------------------------------------------------------------

TEST_F(ScatterErase, ErasesMoreOftenAndHarderAtLowPressure) {
  struct row {
    double pressure;
    double min_erased, max_erased;  // share of 2000 dabs
  };
  const row rows[] = {{4096, 0, 0}, {999, 0, 0}, {500, 0.45, 0.55}, {0, 0.99, 1}};
  for (const row& c : rows) {
    type.random_state = 12345;
    type.dabs.clear();
    type.dab_pressure = c.pressure;
    for (int i = 0; i < 2000; ++i) type.draw_dab(host.paper(), 10, 20, 3, c_rgb());
    ASSERT_EQ(type.dabs.size(), 2000u);
    int erased = 0;
    for (const dab& d : type.dabs) {
      if (d.kernel == kernel_erase) {
        ++erased;
        EXPECT_DOUBLE_EQ(d.factor, (4096 - c.pressure) / 4096);
      } else {
        EXPECT_EQ(d.kernel, kernel_normal);
        EXPECT_EQ(d.factor, 1.0);
      }
    }
    EXPECT_GE(erased / 2000.0, c.min_erased) << c.pressure;
    EXPECT_LE(erased / 2000.0, c.max_erased) << c.pressure;
  }
}

TEST_F(ScatterErase, GoesStraightToTheSymmetryStepWithoutLatticeSnap) {
  b.params[35].value_f64 = 16;  // the lattice would move a framework dab
  b.params[36].value_f64 = 1.0;
  type.dab_pressure = 4096;
  type.draw_dab(host.paper(), 13.25, 7.5, 3, c_rgb());
  ASSERT_EQ(type.dabs.size(), 1u);
  EXPECT_EQ(type.dabs[0].x, 13.25);
  EXPECT_EQ(type.dabs[0].y, 7.5);
}

// ---- t3 --------------------------------------------------------------------------

TEST_F(Echo, AStrokeIsRepeatedSixTimesBesideItselfAtTheEnd) {
  // Opacity by pressure, so every dab carries its own opacity into its echoes.
  b.pressure_mode = pressure_opacity;
  line(0, 0, 100, 0, 4096, 1000);
  const std::vector<dab> strokes = type.dabs;
  const size_t n = strokes.size();
  ASSERT_GE(n, 10u);
  for (const dab& d : strokes) EXPECT_EQ(d.y, 0);
  EXPECT_NE(strokes.front().opacity, strokes.back().opacity);

  type.end_paint();
  ASSERT_EQ(type.dabs.size(), 7 * n);
  const int offsets[] = {-21, -14, -7, 7, 14, 21};
  for (int i = 0; i < 6; ++i)
    for (size_t k = 0; k < n; ++k) {
      const dab& e = type.dabs[n + i * n + k];
      EXPECT_NEAR(e.x, strokes[k].x, 1e-9);
      EXPECT_NEAR(e.y, offsets[i], 1e-9);
      EXPECT_EQ(e.r, strokes[k].r);
      EXPECT_EQ(e.opacity, strokes[k].opacity);
    }
  EXPECT_TRUE(type.recording.empty());

  // The echo happens once: the next end draws nothing.
  type.end_paint();
  EXPECT_EQ(type.dabs.size(), 7 * n);
}

TEST_F(Echo, ARecordingWithoutDirectionIsKeptForTheNextOperation) {
  type.end_paint();  // nothing recorded: nothing happens
  EXPECT_TRUE(type.dabs.empty());

  type.dab_opacity = 100;
  type.draw_dab(host.paper(), 5, 5, 2, c_rgb());
  type.draw_dab(host.paper(), 5, 5, 2, c_rgb());
  type.end_paint();
  EXPECT_EQ(type.dabs.size(), 2u);
  EXPECT_EQ(type.recording.size(), 2);

  type.begin_paint();
  type.dab_opacity = 200;
  type.draw_dab(host.paper(), 5, 25, 3, c_rgb());  // straight down: echoes step along x
  type.end_paint();
  ASSERT_EQ(type.dabs.size(), 3u + 6 * 3);
  // i = −3 first: x = 5 + (−3) × (−7).
  EXPECT_NEAR(type.dabs[3].x, 26, 1e-9);
  EXPECT_NEAR(type.dabs[3].y, 5, 1e-9);
  EXPECT_EQ(type.dabs[3].opacity, 100);
  EXPECT_NEAR(type.dabs[5].x, 26, 1e-9);
  EXPECT_NEAR(type.dabs[5].y, 25, 1e-9);
  EXPECT_EQ(type.dabs[5].r, 3);
  EXPECT_EQ(type.dabs[5].opacity, 200);
  EXPECT_NEAR(type.dabs.back().x, -16, 1e-9);
  EXPECT_TRUE(type.recording.empty());
}

// ---- t4 --------------------------------------------------------------------------

TEST_F(Comb, TheFirstDabOfEveryOperationDrawsNothingAndLaterOnesDrawACombOutAndBack) {
  b.size = 20;
  line(0, 0, 25, 0);  // walk dabs at x = 10 and 20, radius 10
  ASSERT_EQ(type.dabs.size(), 26u);
  // Travel along +x: the comb runs along y, 0.4 r = 4 apart, out and back.
  for (int i = 0; i < 26; ++i) {
    const int k = i < 13 ? -6 + i : 6 - (i - 13);
    EXPECT_NEAR(type.dabs[i].x, 20, 1e-9) << i;
    EXPECT_NEAR(type.dabs[i].y, -4.0 * k, 1e-9) << i;
    EXPECT_EQ(type.dabs[i].r, 10);
  }

  type.end_paint();
  type.begin_paint();
  type.dabs.clear();
  type.draw_dab(host.paper(), 40, 40, 5, c_rgb());
  EXPECT_TRUE(type.dabs.empty());
  type.draw_dab(host.paper(), 40, 40, 5, c_rgb());  // no direction: nothing
  EXPECT_TRUE(type.dabs.empty());
  type.draw_dab(host.paper(), 40, 50, 5, c_rgb());
  ASSERT_EQ(type.dabs.size(), 26u);
  EXPECT_NEAR(type.dabs[0].x, 40 - 12, 1e-9);  // travel along +y: the comb runs along x
  EXPECT_NEAR(type.dabs[0].y, 50, 1e-9);
}

// ---- t5 --------------------------------------------------------------------------

TEST_F(Ring, TheRingStartsTowardTheOriginThenTowardThePreviousDab) {
  type.draw_dab(host.paper(), 30, 40, 2, c_rgb());
  ASSERT_EQ(type.dabs.size(), 13u);
  // Brush size 10: the first dab is 10 toward (0, 0), the last repeats it.
  EXPECT_NEAR(type.dabs[0].x, 24, 1e-9);
  EXPECT_NEAR(type.dabs[0].y, 32, 1e-9);
  EXPECT_NEAR(type.dabs[12].x, 24, 1e-9);
  EXPECT_NEAR(type.dabs[12].y, 32, 1e-9);
  const double start = std::atan2(-40.0, -30.0);
  for (int j = 0; j < 13; ++j) {
    EXPECT_NEAR(type.dabs[j].x, 30 + 10 * std::cos(start + j * pi / 6), 1e-9) << j;
    EXPECT_NEAR(type.dabs[j].y, 40 + 10 * std::sin(start + j * pi / 6), 1e-9) << j;
    EXPECT_EQ(type.dabs[j].r, 10);
  }

  // The last point carries over into the next operation and stroke.
  type.end_paint();
  type.begin_paint();
  type.dabs.clear();
  type.draw_dab(host.paper(), 60, 40, 2, c_rgb());
  ASSERT_EQ(type.dabs.size(), 13u);
  EXPECT_NEAR(type.dabs[0].x, 50, 1e-9);
  EXPECT_NEAR(type.dabs[0].y, 40, 1e-9);
  EXPECT_NEAR(type.dabs[3].x, 60, 1e-9);  // a quarter turn on: (0, −10)
  EXPECT_NEAR(type.dabs[3].y, 30, 1e-9);
}

// ---- t6 --------------------------------------------------------------------------

TEST_F(GapSeeking, SeeksTheMostTransparentNearbyPixel) {
  struct row {
    const char* what;
    double x, y, r;
    int gap_x, gap_y;  // a transparent pixel in an opaque surface, or −1
    double want_x, want_y, want_r;
  };
  const row rows[] = {
      // All opaque: the centre pixel (dx = dy = 0 is on the scan grid).
      {"opaque", 50.5, 40.5, 20, -1, -1, 50, 40, 4},
      // Step 2 from −25 never meets 0: of the four nearest, the scan meets (−1, −1) first.
      {"opaque, odd grid", 50.5, 40.5, 25, -1, -1, 49, 39, 5},
      // A gap on the scan grid wins over the centre.
      {"gap", 50, 40, 20, 56, 36, 56, 36, 4},
      // A gap outside the radius does not count.
      {"gap beyond the radius", 50, 40, 20, 66, 52, 50, 40, 4},
      // No pixel of the picture within the radius: the dab stays where it was asked.
      {"outside", -30.5, 10, 20, -1, -1, -30.5, 10, 4},
      // The radius is trunc(2 trunc(r) / 10): 0 stays 0 here (the dab draws it as 1).
      {"small", 50, 40, 4.9, -1, -1, 50, 40, 0},
      {"radius 5", 50, 40, 5, -1, -1, 50, 40, 1},
      {"radius 19.9", 50, 40, 19.9, -1, -1, 50, 40, 3},
  };
  for (const row& c : rows) {
    host.fill_alpha(65535);
    if (c.gap_x >= 0) host.at(c.gap_x, c.gap_y).a = 0;
    type.dabs.clear();
    type.draw_dab(host.paper(), c.x, c.y, c.r, c_rgb());
    ASSERT_EQ(type.dabs.size(), 1u) << c.what;
    EXPECT_EQ(type.dabs[0].x, c.want_x) << c.what;
    EXPECT_EQ(type.dabs[0].y, c.want_y) << c.what;
    EXPECT_EQ(type.dabs[0].r, c.want_r) << c.what;
  }
}

TEST_F(GapSeeking, LowerAlphaOutweighsDistance) {
  host.fill_alpha(40000);
  host.at(52, 40).a = 30000;  // near, fairly opaque
  host.at(36, 30).a = 100;    // far, nearly clear
  type.draw_dab(host.paper(), 50, 40, 20, c_rgb());
  ASSERT_EQ(type.dabs.size(), 1u);
  EXPECT_EQ(type.dabs[0].x, 36);
  EXPECT_EQ(type.dabs[0].y, 30);
}

// ---- through the engine ------------------------------------------------------------

class PatternEngine : public ::testing::Test, protected test::engine_picture {
protected:
  PatternEngine() : engine_picture("pattern", 10, 200, 130) {}

  uint8_t alpha(int x, int y) {
    t_tile_r<64, 4> view(layer->get_tile(x / 64, y / 64));
    return view.data ? view.data[((y % 64) * 64 + x % 64) * 4 + 3] : 0;
  }
  std::vector<uint8_t> alphas() {
    std::vector<uint8_t> v;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) v.push_back(alpha(x, y));
    return v;
  }
  void stroke(double x0, double y0, double x1, double y1) {
    engine->begin_paint(pic.get(), nullptr, 2);
    const int n = 20;
    engine->stroke_begin(x0, y0, 4096, 0);
    for (int i = 1; i < n; ++i) engine->stroke_move(x0 + (x1 - x0) * i / n, y0 + (y1 - y0) * i / n, 4096, i * 8.0);
    engine->stroke_end(x1, y1, 4096, n * 8.0);
    engine->end_paint();
  }
};

TEST_F(PatternEngine, EveryPatternTypeIsFoundByItsIdAndPaintsOneUndoableOperation) {
  const int ids[] = {201, 203, 204, 205, 206};
  for (int id : ids) {
    c_brush_type* t = engine->find_brush_type(id);
    ASSERT_NE(t, nullptr) << id;
    EXPECT_EQ(t->type_id, id);
    EXPECT_EQ(t->engine, engine);

    brush.params[22].value_i32 = id;
    const std::vector<uint8_t> before = alphas();
    const int records = pic->undo_stack.size();
    stroke(40, 60, 140, 60);
    EXPECT_NE(alphas(), before) << id;
    EXPECT_EQ(pic->undo_stack.size(), records + 1) << id;
    EXPECT_NE(pic->undo(), 0);
    EXPECT_EQ(alphas(), before) << id;
  }
  EXPECT_NE(dynamic_cast<c_bt_t3*>(engine->find_brush_type(203)), nullptr);
}

TEST_F(PatternEngine, EchoesArePaintedBeforeTheOperationCloses) {
  brush.params[22].value_i32 = 203;
  stroke(40, 60, 140, 60);
  // The stroke itself and its six copies 7 pixels apart; nothing beyond.
  for (int dy : {-21, -14, -7, 0, 7, 14, 21}) EXPECT_GT(alpha(90, 60 + dy), 0) << dy;
  EXPECT_EQ(alpha(90, 60 + 30), 0);
  EXPECT_EQ(alpha(90, 60 - 30), 0);
  EXPECT_NE(pic->undo(), 0);
  EXPECT_EQ(alpha(90, 81), 0);  // the echoes belong to the stroke's one record
}

void throwing_kernel(kernel_row&) { throw_error("error"); }

TEST_F(PatternEngine, AnAbortedOperationIsNotEchoedByTheNextOne) {
  brush.params[22].value_i32 = 203;
  engine->begin_paint(pic.get(), nullptr, 2);
  engine->current_type->draw_dab(engine->paper(), 40, 60, 5, c_rgb(0, 0, 0));
  engine->current_type->draw_dab(engine->paper(), 140, 60, 5, c_rgb(0, 0, 0));
  brush.kernel1 = throwing_kernel;  // the next stroke's first dab fails
  EXPECT_THROW(
      {
        engine->stroke_begin(40, 100, 4096, 0);
        for (int i = 1; i <= 8; ++i) engine->stroke_move(40 + 5 * i, 100, 4096, 8 * i);
        engine->stroke_end(80, 100, 4096, 80);
      },
      kv_error);
  ASSERT_EQ(engine->picture(), nullptr);
  EXPECT_EQ(static_cast<c_bt_t3*>(engine->find_brush_type(203))->recording.size(), 0);
  brush.bind_kernels();
  stroke(100, 20, 100, 20.5);  // a stroke of its own: echoes across it only
  EXPECT_EQ(alpha(40, 60 + 7), 0);
}

}  // namespace
}  // namespace paint
