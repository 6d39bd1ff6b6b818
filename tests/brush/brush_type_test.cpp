// The brush type framework with a recording host: where dabs fall along a
// stroke, how they are repeated, and that provisional drawing rolls back.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "brush/record/brush.h"
#include "brush/types/brush_host.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/types/brush_type.h"
#include "brush/kernels/kernel_row.h"
#include "brush/types/stroke_math.h"
#include "base/services.h"
#include "picture/ports/view_values.h"
#include "raster/surface/paper.h"
#include "bt_spy_host.h"

using namespace paint;

namespace {

// The active view's guides.
struct guides : c_view_values {
  c_dpoint symmetry_center() override { return center; }
  c_dpoint mirror_axis_point() override { return axis; }
  double mirror_axis_angle() override { return angle; }
  c_dpoint center, axis;
  double angle = 0;
};

struct dab {
  double x, y, r;
  brush_kernel routine;
  double pressure;
};

// Records every dab; optionally paints it into the host's surface as one pixel.
struct recording_type : c_brush_type {
  recording_type() : c_brush_type(1) {}
  void stamp_dab(c_paper*, double x, double y, double r, const c_rgb&, brush_kernel routine) override {
    dabs.push_back({x, y, r, routine, dab_pressure});
    if (paint) {
      test::spy_host* h = static_cast<test::spy_host*>(engine);
      int px = int(x), py = int(y);
      if (px >= 0 && py >= 0 && px < h->width && py < h->height) {
        be_pixel& p = h->at(px, py);
        p.a = 65535, p.b ^= 0x5555;
      }
    }
  }
  std::vector<dab> dabs;
  bool paint = false;
};

class BrushType : public ::testing::Test {
protected:
  void SetUp() override {
    b.size = 20;
    b.pressure_mode = 0;
    b.antialias = true;
    b.params[2].value_u32 = 256;   // opacity
    b.params[3].value_f64 = 128;   // spacing: one radius
    b.params[12].value_i32 = 0;    // straight segments unless a test asks for curves
    b.params[36].value_f64 = 1.0;  // lattice snap
    b.params[37].value_f64 = 4.0;  // border width
    auto g = std::make_unique<guides>();
    view = g.get();
    services.add<c_view_values>(std::move(g));
    host.brush = &b;
    type.engine = &host;
    type.begin_paint();
  }

  std::vector<double> xs() const {
    std::vector<double> v;
    for (auto& d : type.dabs) v.push_back(d.x);
    return v;
  }

  c_services services;
  guides* view = nullptr;
  c_brush b;
  test::spy_host host;
  recording_type type;
};

void expect_near_all(const std::vector<double>& got, const std::vector<double>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], 1e-9) << i;
}

// ---- the spacing walk ----------------------------------------------------

TEST_F(BrushType, DabsFallOneRadiusApartAndCarryAcrossSegments) {
  type.stroke_begin(0, 10, 4096, 0);
  type.stroke_move(25, 10, 4096, 1);
  expect_near_all(xs(), {10, 20});
  type.stroke_move(50, 10, 4096, 2);  // 5 px carried over: the next dab at 30
  expect_near_all(xs(), {10, 20, 30, 40});
  for (auto& d : type.dabs) EXPECT_EQ(d.y, 10);
  EXPECT_DOUBLE_EQ(type.dab_opacity, 256);
}

TEST_F(BrushType, PressureSpacingCreditsDistanceByPressure) {
  // Half pressure credits half the distance per increment.
  b.params[42].value_i32 = 1;
  type.stroke_begin(0, 0, 2048, 0);
  type.stroke_move(50, 0, 2048, 1);
  expect_near_all(xs(), {20, 40});
}

TEST_F(BrushType, PressureMapsSizeAndOpacityThroughTheTables) {
  b.pressure_mode = pressure_size | pressure_opacity;
  b.params[28].value_f64 = 50;  // min size 50 %
  host.tables[1].assign(4097, 2048);
  type.stroke_begin(0, 0, 0, 0);
  type.stroke_move(30, 0, 0, 1);
  ASSERT_FALSE(type.dabs.empty());
  EXPECT_DOUBLE_EQ(type.dabs[0].r, 5);      // half of radius 10 at zero pressure
  EXPECT_NEAR(type.dabs[0].x, 5, 1e-9);    // and the step follows the radius
  EXPECT_DOUBLE_EQ(type.dab_opacity, 128);  // 256 × 2048 / 4095
}

TEST_F(BrushType, StampModeDrawsTheFirstDabAtOnceWithTheEndPressure) {
  host.stamp = true;
  host.first = true;
  type.stroke_begin(3, 4, 100, 0);
  type.stroke_move(8, 4, 3000, 1);
  ASSERT_EQ(type.dabs.size(), 1u);
  EXPECT_EQ(type.dabs[0].x, 3);
  EXPECT_EQ(type.dabs[0].pressure, 3000);
  EXPECT_FALSE(host.first);
}

TEST_F(BrushType, OneSampleStrokeDrawsNothing) {
  type.stroke_begin(5, 5, 4096, 0);
  type.stroke_end(5, 5, 4096, 0);
  EXPECT_TRUE(type.dabs.empty());
}

TEST_F(BrushType, PressureIndexIsClampedAndNaNIsZero) {
  EXPECT_EQ(pressure_index(std::nan("")), 0);
  EXPECT_EQ(pressure_index(-5), 0);
  EXPECT_EQ(pressure_index(4095.9), 4095);
  EXPECT_EQ(pressure_index(1e9), 4096);
  EXPECT_EQ(pressure_index(std::numeric_limits<double>::infinity()), 4096);
  b.pressure_mode = pressure_size | pressure_opacity;
  type.stroke_begin(0, 0, 1e9, 0);
  type.stroke_move(30, 0, std::nan(""), 1);  // indexes stay inside the tables
  EXPECT_FALSE(type.dabs.empty());
}

TEST_F(BrushType, SprayDrawsByTime) {
  b.params[23].value_i32 = 1;
  b.params[3].value_f64 = 50;  // next dab after max(1, 50 × 10 × 0.01) = 5 ms
  type.stroke_begin(0, 0, 4096, 100);
  type.stroke_move(20, 0, 4096, 120);
  expect_near_all(xs(), {0, 5, 10, 15});
}

TEST_F(BrushType, SprayWalksAtMostOneMinuteBetweenSamples) {
  b.params[23].value_i32 = 1;
  b.params[3].value_f64 = 10;  // a dab every max(1, 10 × 10 × 0.01) = 1 ms
  struct gap_case {
    const char* what;
    double t0, t1;
  };
  // Times from damaged or hostile stroke files: a longer gap is walked as its
  // last minute, dabs still spread over the whole segment, and the walk ends
  // also where a millisecond no longer changes the time.
  const gap_case cases[] = {
      {"a minute and a half", 100, 100 + 90000},
      {"a hundred million ms", 100, 1e8},
      {"past 2^53 ms", 0x1p60, 0x1p60 + 1e6},
      {"across the double range", -1.7e308, 1.7e308},
  };
  for (const gap_case& c : cases) {
    SCOPED_TRACE(c.what);
    type.dabs.clear();
    type.stroke_begin(0, 0, 4096, c.t0);
    type.stroke_move(60, 0, 4096, c.t1);
    ASSERT_LE(type.dabs.size(), size_t(c_brush_type::max_walk_ms) + 1);
    if (c.t1 - c.t0 < 1e300) {
      ASSERT_GE(type.dabs.size(), 59000u);
      EXPECT_EQ(type.dabs.front().x, 0);
      EXPECT_NEAR(type.dabs.back().x, 60, 0.01);
    }
  }
  // A gap of up to a minute is walked millisecond by millisecond as before.
  type.dabs.clear();
  type.stroke_begin(0, 0, 4096, 100);
  type.stroke_move(60, 0, 4096, 100 + 60000);
  EXPECT_EQ(type.dabs.size(), 60000u);
  EXPECT_NEAR(type.dabs[30000].x, 30, 1e-6);
}

TEST(StrokeMath, SizeByPressure) {
  EXPECT_EQ(size_by_pressure(10, 0, 0, false), 0.5);
  EXPECT_EQ(size_by_pressure(10, 0, 0, true), 0);
  EXPECT_EQ(size_by_pressure(10, 4096, 0, false), 10);
  EXPECT_EQ(size_by_pressure(10, 0, 50, false), 5);
}

TEST(StrokeMath, ReflectionAcrossTheBisector) {
  c_point2 p = mirror_point_across_bisector(0, 0, 10, 0, 20, 3);
  EXPECT_NEAR(p.x, -10, 1e-9);
  EXPECT_NEAR(p.y, 3, 1e-9);
  p = mirror_point_across_bisector(0, 0, 0, 10, 4, 12);
  EXPECT_NEAR(p.x, 4, 1e-9);
  EXPECT_NEAR(p.y, -2, 1e-9);
  p = mirror_point_across_bisector(1, 2, 1, 2, 3, 4);  // coinciding ends
  EXPECT_EQ(p.x, 1 - 6);
  EXPECT_EQ(p.y, 2 - 8);
}

// ---- the pixel line ------------------------------------------------------

TEST_F(BrushType, OnePixelStaircaseHasNoCornerPixels) {
  b.antialias = false;
  const int steps[][2] = {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}};
  for (auto& s : steps) type.draw_dab(nullptr, s[0] + 0.3, s[1] + 0.6, 0.5, c_rgb());
  std::vector<std::pair<int, int>> got;
  for (auto& d : type.dabs) got.push_back({int(d.x), int(d.y)});
  // The first pixel is drawn at once and again when it stops being pending.
  std::vector<std::pair<int, int>> want = {{0, 0}, {0, 0}, {1, 1}, {2, 2}};
  EXPECT_EQ(got, want);

  type.end_paint();  // freehand: the last pending pixel stays undrawn
  EXPECT_EQ(type.dabs.size(), 4u);
  host.shape_mode = 2;
  type.end_paint();  // a shape stroke draws it
  ASSERT_EQ(type.dabs.size(), 5u);
  EXPECT_EQ(type.dabs.back().x, 3);
  EXPECT_EQ(type.dabs.back().y, 3);
}

// ---- lattice -------------------------------------------------------------

TEST_F(BrushType, LatticeShiftsAndSnapsDabs) {
  struct {
    double lattice, snap, x, y, want_x, want_y;
  } table[] = {
      {10, 0, 7, 3, 9.5, 5.5},      // pitch 5: shifted by half the pitch
      {1, 1, 7.3, 3.1, 7.3, 3.1},   // pitch 0: no effect
      {10, 1, 0, 0, 0, 0},          // on a lattice point
      {10, 1, 1, -1, 0, 0},         // (3.5, 1.5) rotated lies in the cell of the origin
      {10, 1, 6, 1, 3.5355339, 3.5355339},
  };
  for (auto& t : table) {
    b.params[35].value_f64 = t.lattice;
    b.params[36].value_f64 = t.snap;
    type.dabs.clear();
    type.draw_dab(nullptr, t.x, t.y, 3, c_rgb());
    ASSERT_EQ(type.dabs.size(), 1u);
    EXPECT_NEAR(type.dabs[0].x, t.want_x, 1e-6) << t.lattice << " " << t.x;
    EXPECT_NEAR(type.dabs[0].y, t.want_y, 1e-6) << t.lattice << " " << t.y;
  }
}

// ---- symmetry ------------------------------------------------------------

TEST_F(BrushType, RotationalSymmetryWithMirror) {
  host.symmetry = 4;
  host.mirror = true;
  view->center = c_dpoint(50, 40);
  type.draw_dab(nullptr, 60, 30, 2, c_rgb());
  const double want[][2] = {{60, 30}, {40, 30}, {60, 50}, {40, 50}, {40, 50}, {60, 50}, {40, 30}, {60, 30}};
  ASSERT_EQ(type.dabs.size(), 8u);
  for (int i = 0; i < 8; ++i) {
    EXPECT_NEAR(type.dabs[i].x, want[i][0], 1e-9) << i;
    EXPECT_NEAR(type.dabs[i].y, want[i][1], 1e-9) << i;
  }
  host.symmetry = 6;
  type.dabs.clear();
  type.draw_dab(nullptr, 70, 40, 2, c_rgb());
  ASSERT_EQ(type.dabs.size(), 12u);
  for (int i = 0; i < 12; i += 2) {  // each mirrored across the vertical through the centre
    EXPECT_NEAR(type.dabs[i + 1].x, 100 - type.dabs[i].x, 1e-9);
    EXPECT_NEAR(type.dabs[i + 1].y, type.dabs[i].y, 1e-9);
    EXPECT_NEAR(std::hypot(type.dabs[i].x - 50, type.dabs[i].y - 40), 20, 1e-9);
  }
  host.symmetry = 60;
  host.mirror = false;
  type.dabs.clear();
  type.draw_dab(nullptr, 70, 40, 2, c_rgb());
  EXPECT_EQ(type.dabs.size(), 60u);
}

TEST_F(BrushType, MirrorAcrossTheViewsAxis) {
  host.mirror = true;
  struct {
    double ax, ay, angle, x, y, want_x, want_y;
  } table[] = {
      {50, 0, 0, 60, 20, 40, 20},                  // vertical axis x = 50
      {0, 30, M_PI / 2, 60, 20, 60, 40},          // horizontal axis y = 30
      {0, 0, M_PI / 4, 10, 0, 0, 10},
  };
  for (auto& t : table) {
    view->axis = c_dpoint(t.ax, t.ay), view->angle = t.angle;
    type.dabs.clear();
    type.draw_dab(nullptr, t.x, t.y, 2, c_rgb());
    ASSERT_EQ(type.dabs.size(), 2u);
    EXPECT_NEAR(type.dabs[0].x, t.x, 1e-9);
    EXPECT_NEAR(type.dabs[1].x, t.want_x, 1e-9) << t.angle;
    EXPECT_NEAR(type.dabs[1].y, t.want_y, 1e-9) << t.angle;
  }
}

// ---- division ------------------------------------------------------------

std::vector<std::pair<double, double>> positions(const recording_type& t) {
  std::vector<std::pair<double, double>> v;
  for (auto& d : t.dabs) v.push_back({d.x, d.y});
  return v;
}

TEST_F(BrushType, DivisionCopies) {
  using P = std::vector<std::pair<double, double>>;
  host.division = 1;  // 100 × 80: cells 50 × 40
  type.draw_dab(nullptr, 70, 50, 2, c_rgb());
  EXPECT_EQ(positions(type), (P{{20, 10}, {20, 50}, {70, 10}, {70, 50}}));

  host.division = 2;  // cells 25 × 20, rows offset by half a cell
  type.dabs.clear();
  type.draw_dab(nullptr, 30, 25, 2, c_rgb());
  P got = positions(type);
  ASSERT_EQ(got.size(), 16u);
  EXPECT_EQ(P(got.begin(), got.begin() + 4), (P{{18, 5}, {30, 25}, {43, 45}, {55, 65}}));
  EXPECT_EQ(P(got.begin() + 12, got.end()), (P{{93, 5}, {5, 25}, {18, 45}, {30, 65}}));

  host.division = 3;  // mirrored cells
  type.dabs.clear();
  type.draw_dab(nullptr, 30, 25, 2, c_rgb());
  got = positions(type);
  ASSERT_EQ(got.size(), 16u);
  EXPECT_EQ(P(got.begin(), got.begin() + 4), (P{{70, 55}, {70, 65}, {70, 15}, {70, 25}}));
  P first_row;
  for (int i = 0; i < 4; ++i) first_row.push_back(got[i * 4]);
  EXPECT_EQ(first_row, (P{{70, 55}, {80, 55}, {20, 55}, {30, 55}}));

  // A dab a million pixels away, whole periods of each mode from the ones
  // above, lands in the same cells (and is found without stepping there).
  struct far_case {
    int mode;
    double x, y, far_x, far_y;
  };
  const far_case cases[] = {
      {1, 70, 50, 70 + 50 * 20000, 50 + 40 * 25000},
      {2, 30, 25, 30 + 25 * 40000, 25 + 20 * 50000},  // 50000 rows shift x by 24000 cells
      {3, 30, 25, 30 + 25 * 40000, 25 + 20 * 50000},  // even cell counts: not mirrored
  };
  for (const far_case& c : cases) {
    host.division = c.mode;
    type.dabs.clear();
    type.draw_dab(nullptr, c.x, c.y, 2, c_rgb());
    const P near = positions(type);
    type.dabs.clear();
    type.draw_dab(nullptr, c.far_x, c.far_y, 2, c_rgb());
    EXPECT_EQ(positions(type), near) << "mode " << c.mode;
  }
}

TEST_F(BrushType, DivisionOnTinyCanvasesDrawsTheDabAlone) {
  for (int mode = 1; mode <= 3; ++mode)
    for (int side = 1; side <= 3; ++side) {
      host.division = mode;
      host.width = side, host.height = side;
      type.dabs.clear();
      type.draw_dab(nullptr, 2, -1, 1, c_rgb());
      EXPECT_GE(type.dabs.size(), 1u) << mode << " " << side;
    }
}

TEST_F(BrushType, BorderKernelDrawsAnInnerAndAnOuterDab) {
  type.pixel_routine = kernel_border;
  type.draw_dab(nullptr, 10, 10, 10, c_rgb());
  ASSERT_EQ(type.dabs.size(), 2u);
  EXPECT_EQ(type.dabs[0].routine, kernel_border_inner);
  EXPECT_EQ(type.dabs[0].r, 6);  // max(0.4 × 10, 10 − 4)
  EXPECT_EQ(type.dabs[1].routine, nullptr);
  EXPECT_EQ(type.dabs[1].r, 10);
}

// ---- curves --------------------------------------------------------------

TEST_F(BrushType, CurveStrokeStartsAtTheThirdSampleAndEndsAtTheLast) {
  b.params[12].value_i32 = 1;
  b.params[3].value_f64 = 12.8;  // a dab every pixel
  type.stroke_begin(0, 5, 4096, 0);
  type.stroke_move(10, 5, 4096, 1);
  EXPECT_TRUE(type.dabs.empty());
  type.stroke_move(20, 5, 4096, 2);
  ASSERT_FALSE(type.dabs.empty());
  double last = 0;
  for (auto& d : type.dabs) {
    EXPECT_NEAR(d.y, 5, 1e-9);
    EXPECT_LE(d.x, 10 + 1e-9);
    last = d.x;
  }
  EXPECT_NEAR(last, 10, 1.01);
  type.stroke_move(30, 5, 4096, 3);
  type.stroke_end(30, 5, 4096, 4);
  EXPECT_NEAR(type.dabs.back().x, 30, 1.01);
  EXPECT_EQ(type.stroke.point_count, 0);
  EXPECT_EQ(host.invalidations, 1);
}

struct segment_type : c_brush_type {
  segment_type() : c_brush_type(1) {}
  bool draw_line_segment(double x0, double y0, double, double x1, double y1, double, double, double) override {
    if (segs.size() < 10000) segs.push_back({x0, y0, x1, y1});
    ++count;
    return true;
  }
  std::vector<std::array<double, 4>> segs;
  size_t count = 0;
};

TEST_F(BrushType, CurveSubdivisionEndsOnHostileCoordinates) {
  segment_type t;
  t.engine = &host;
  t.begin_paint();
  t.draw_bezier(0, 0, 10, 20, 30, 20, 40, 0, 4096, 4096, 0, 1);
  ASSERT_FALSE(t.segs.empty());
  EXPECT_EQ(t.segs.front()[0], 0);
  EXPECT_EQ(t.segs.back()[2], 40);
  for (size_t i = 1; i < t.segs.size(); ++i) EXPECT_EQ(t.segs[i][0], t.segs[i - 1][2]);  // a chain

  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  t.segs.clear();
  t.count = 0;
  t.draw_bezier(0, 0, inf, 0, 10, 10, 20, 20, 0, 0, 0, 1);
  t.draw_bezier(0, 0, 5, nan, 10, 10, 20, 20, 0, 0, 0, 1);
  EXPECT_EQ(t.count, 0u);

  // Finite, but the halving overflows to +inf and −inf and then yields NaN
  // points that no test can cull or call short; the depth cap ends it.
  t.draw_bezier(1.7e308, 40, 1.7e308, 40, -1.7e308, 40, -1.7e308, 40, 0, 0, 0, 1);
  EXPECT_GT(t.count, 0u);
  EXPECT_LE(t.count, size_t(1) << c_brush_type::max_curve_depth);
}

// ---- provisional drawing ---------------------------------------------------

TEST_F(BrushType, SaveDrawRestoreFlushLeavesTheSurfaceUntouched) {
  host.resize(130, 70);
  std::mt19937 rng(99);
  {
    be_bitmap& b = *host.surface->paper;
    for (int y = -1; y <= b.height; ++y) {
      uint8_t* row = reinterpret_cast<uint8_t*>(b.row(y) - 1);
      for (size_t i = 0; i < size_t(b.row_length) * sizeof(be_pixel); ++i) row[i] = uint8_t(rng());
    }
  }
  const std::vector<uint8_t> original = host.pixels();
  type.paint = true;

  type.stroke_begin(5, 5, 4096, 0);
  type.stroke_move(40, 20, 4096, 1);  // confirmed dabs
  const std::vector<uint8_t> confirmed = host.pixels();
  ASSERT_NE(confirmed, original);
  const double walked = type.stroke.walked;

  type.save_stroke_state();
  type.stroke_move(120, 60, 4096, 2);  // provisional dabs across four blocks
  type.save_stroke_state();            // a second save keeps the first snapshot
  type.stroke_move(125, 65, 4096, 3);
  ASSERT_NE(host.pixels(), confirmed);
  type.restore_stroke_state();
  EXPECT_FALSE(type.snapshot_active);
  EXPECT_EQ(type.stroke.walked, walked);
  EXPECT_EQ(type.stroke.bx, 40);
  type.flush_tiles();
  EXPECT_EQ(host.pixels(), confirmed);  // bit for bit

  // Nothing to restore or flush: nothing changes.
  host.updates.clear();
  type.restore_stroke_state();
  type.flush_tiles();
  EXPECT_TRUE(host.updates.empty());
  EXPECT_EQ(host.pixels(), confirmed);
  for (int r = 0; r < host.surface->tile_rows; ++r)
    for (int c = 0; c < host.surface->tile_cols; ++c) EXPECT_EQ(host.surface->canvas_tile(c, r)->block, nullptr);
}

TEST_F(BrushType, RestoreCompletesTheProvisionalCurve) {
  b.params[12].value_i32 = 1;
  b.params[3].value_f64 = 12.8;
  type.stroke_begin(0, 0, 4096, 0);
  type.stroke_move(10, 0, 4096, 1);
  type.stroke_move(20, 0, 4096, 2);
  type.save_stroke_state();
  type.stroke_move(30, 0, 4096, 3);
  size_t before = type.dabs.size();
  type.restore_stroke_state();  // draws on to the pending point (30, 0)
  EXPECT_GT(type.dabs.size(), before);
  EXPECT_NEAR(type.dabs.back().x, 30, 1.01);
  EXPECT_EQ(type.stroke.point_count, 3);
  EXPECT_EQ(type.stroke.cx, 20);  // the saved history is back
}

}  // namespace
