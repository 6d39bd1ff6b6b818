// The sketch-line brushes: which earlier samples a new sample connects to (a
// spy records every straight segment; the connecting lines are those drawn
// with time 0), what each type remembers, and ST painting through the engine.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/types/bt_sketch.h"
#include "brush/ports/color_mgr.h"
#include "brush_test_util.h"
#include "bt_spy_host.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

using test::spy;
using test::spy_segment;

STLayerData& memory(c_bt_ST& t) { return *t.points; }
STLayerData& memory(c_bt_ST_line& t) { return t.points; }

struct line_to {
  double x0, y0, x1, y1, p1;
};

template <class T>
class SketchBrush : public ::testing::Test {
protected:
  void SetUp() override {
    test::plain_brush(b, 4);
    host.brush = &b;
    type.engine = &host;
    type.random_state = 77;
    type.begin_paint();
    // Every pixel painted, so ST's test of the pixel under a point passes.
    for (int y = 0; y < host.height; ++y)
      for (int x = 0; x < host.width; ++x) host.at(x, y).a = 65535;
  }
  void radius_and_density(double r, double d) {
    b.params[60].value_f64 = r;
    b.params[61].value_f64 = d;
  }
  // The connecting lines drawn so far (time 0, of some length).
  std::vector<line_to> lines() const {
    std::vector<line_to> v;
    for (const spy_segment& s : type.segments)
      if (s.t0 == 0 && s.t1 == 0 && (s.x0 != s.x1 || s.y0 != s.y1)) v.push_back({s.x0, s.y0, s.x1, s.y1, s.p1});
    return v;
  }
  int stroke_segments() const {
    int n = 0;
    for (const spy_segment& s : type.segments) n += s.t1 != 0;
    return n;
  }
  struct pt {
    double x, y, p;
  };
  // A stroke: the first sample begins it, each further one moves (times 1, 2, …).
  void stroke(const std::vector<pt>& s) {
    type.stroke_begin(s[0].x, s[0].y, s[0].p, 1);
    for (size_t i = 1; i < s.size(); ++i) type.stroke_move(s[i].x, s[i].y, s[i].p, double(i + 1));
    type.stroke_end(s.back().x, s.back().y, s.back().p, double(s.size() + 1));
  }

  c_brush b;
  test::spy_host host;
  spy<T> type;
};

using SketchTypes = ::testing::Types<c_bt_ST, c_bt_ST_line>;
TYPED_TEST_SUITE(SketchBrush, SketchTypes);

TYPED_TEST(SketchBrush, DensityOrRadiusZeroDrawsNoLinesButTheStroke) {
  const double cases[][2] = {{40, 0}, {0, 100}};  // parameter 60, parameter 61
  for (const auto& c : cases) {
    this->type.segments.clear();
    this->radius_and_density(c[0], c[1]);
    std::vector<typename TestFixture::pt> zigzag;
    for (int i = 0; i < 14; ++i) zigzag.push_back({10.0 + 4 * i, 30.0 + (i % 2) * 6, 4096});
    this->stroke(zigzag);
    EXPECT_TRUE(this->lines().empty()) << c[0] << " " << c[1];
    EXPECT_EQ(this->stroke_segments(), 13);
    EXPECT_FALSE(this->type.dabs.empty());
  }
}

TYPED_TEST(SketchBrush, WithAmpleDensityEveryPointWithinReachIsConnected) {
  // Density 100 exceeds any count of near points: every point within the reach
  // p × R / 4096 is connected, and no random draw can refuse it.
  this->radius_and_density(15, 1000);
  this->stroke({{10, 40, 4096},
                {20, 40, 4096},    // A: nothing earlier (the first sample is not remembered)
                {30, 40, 4096},    // B: A 10 away
                {32, 48, 4096},    // C: A 14.4 and B 8.2 away
                {60, 40, 2048},    // D: reach 7.5, nothing within
                {64, 40, 2048}});  // E: D 4 away
  const std::vector<line_to> want = {
      {30, 40, 20, 40, 4096}, {32, 48, 20, 40, 4096}, {32, 48, 30, 40, 4096}, {64, 40, 60, 40, 2048}};
  const std::vector<line_to> got = this->lines();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].x0, want[i].x0) << i;
    EXPECT_EQ(got[i].y0, want[i].y0) << i;
    EXPECT_EQ(got[i].x1, want[i].x1) << i;
    EXPECT_EQ(got[i].y1, want[i].y1) << i;
    EXPECT_EQ(got[i].p1, want[i].p1) << i;  // the line ends with the earlier sample's pressure
  }
  EXPECT_EQ(memory(this->type).points.size(), 5);
}

TYPED_TEST(SketchBrush, DenseNeighbourhoodsGetFewerLines) {
  // Density 1: each of c near points is connected with chance 1 / c, so a
  // cluster of 60 samples gets about one line per sample, far fewer than pairs.
  this->radius_and_density(50, 10);
  std::vector<typename TestFixture::pt> cluster;
  for (int i = 0; i < 61; ++i) cluster.push_back({40.0 + (i * 7) % 11, 30.0 + (i * 5) % 9, 4096});
  this->stroke(cluster);
  const size_t n = this->lines().size();
  EXPECT_GT(n, 20u);
  EXPECT_LT(n, 150u);  // all pairs would be about 1800
}

using STLine = SketchBrush<c_bt_ST_line>;
using ST = SketchBrush<c_bt_ST>;

TEST_F(STLine, RemembersOnlyTheRunningPaintOperation) {
  radius_and_density(30, 1000);
  // The first move of the operation finds no earlier point: only its own segment.
  stroke({{10, 40, 4096}, {20, 40, 4096}});
  EXPECT_TRUE(lines().empty());
  EXPECT_EQ(stroke_segments(), 1);
  ASSERT_EQ(type.points.points.size(), 1);
  EXPECT_EQ(type.points.points[0]->x, 20);

  // A second stroke of the same operation connects to the first.
  stroke({{22, 44, 4096}, {25, 44, 4096}});
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].x1, 20);

  // The next operation starts empty.
  type.begin_paint();
  EXPECT_EQ(type.points.points.size(), 0);
  type.segments.clear();
  stroke({{22, 44, 4096}, {25, 44, 4096}});
  EXPECT_TRUE(lines().empty());
}

TEST_F(ST, ConnectsOnlyToPaintedPixelsOrOffTheCanvas) {
  radius_and_density(40, 1000);
  struct row {
    double qx, qy;
    uint16_t alpha;  // of the pixel under the point, when on the surface
    bool line;
  };
  const row rows[] = {
      {30, 40, 65535, true}, {30, 40, 300, true}, {30, 40, 299, false}, {30, 40, 0, false},
      {-3, 40, 0, true},     // off the canvas: connected whatever lies at the edge
      {30.7, 40.9, 300, true},  // the pixel under a point is found by truncation
  };
  for (const row& c : rows) {
    spy<c_bt_ST> st;
    st.engine = &host;
    st.begin_paint();
    for (int y = 0; y < host.height; ++y)
      for (int x = 0; x < host.width; ++x) host.at(x, y).a = 0;
    if (c.qx >= 0) host.at(int(c.qx), int(c.qy)).a = c.alpha;
    st.points->add(c.qx, c.qy, 4096);
    st.stroke_begin(20, 40, 4096, 1);
    st.stroke_move(24, 40, 4096, 2);
    int n = 0;
    for (const spy_segment& s : st.segments) n += s.t1 == 0 && s.x1 == c.qx && s.y1 == c.qy;
    EXPECT_EQ(n, c.line ? 1 : 0) << c.qx << " " << c.alpha;
  }
}

TEST_F(ST, RemembersAcrossOperationsUntilTheLayerIsCleared) {
  radius_and_density(30, 1000);
  stroke({{10, 40, 4096}, {20, 40, 4096}});
  type.end_paint();
  type.begin_paint();
  type.segments.clear();
  stroke({{22, 44, 4096}, {25, 44, 4096}});
  ASSERT_EQ(lines().size(), 1u);  // to the previous operation's point
  EXPECT_EQ(lines()[0].x1, 20);
  EXPECT_EQ(type.points->points.size(), 2);

  // Through the base class, as the clear command calls it.
  static_cast<c_brush_type&>(type).layer_cleared(nullptr);
  EXPECT_EQ(type.points->points.size(), 0);
  type.segments.clear();
  stroke({{22, 44, 4096}, {25, 44, 4096}});
  EXPECT_TRUE(lines().empty());
}

// ---- through the engine --------------------------------------------------------------

class SketchEngine : public ::testing::Test, protected test::engine_picture {
protected:
  SketchEngine() : engine_picture("sketch", 4, 120, 60) {
    brush.params[2].value_u32 = 256;
    brush.params[12].value_i32 = 0;
    brush.params[22].value_i32 = 300;
    brush.params[60].value_f64 = 30;
  }
  void line(double y) {
    engine->begin_paint(pic.get(), nullptr, 2);
    engine->stroke_begin(20, y, 4096, 1);
    for (int i = 1; i <= 8; ++i) engine->stroke_move(20 + 10 * i, y, 4096, 1 + i);
    engine->stroke_end(100, y, 4096, 10);
    engine->end_paint();
  }
  uint8_t alpha(int x, int y) {
    t_tile_r<64, 4> view(layer->get_tile(x / 64, y / 64));
    return view.data ? view.data[((y % 64) * 64 + x % 64) * 4 + 3] : 0;
  }
  // Painted pixels strictly between the rows of the two strokes.
  int painted_between() {
    int n = 0;
    for (int y = 24; y <= 36; ++y)
      for (int x = 0; x < pic->width; ++x) n += alpha(x, y) != 0;
    return n;
  }
};

TEST_F(SketchEngine, ASecondStrokeConnectsToTheFirstOnlyWithDensity) {
  auto* st = dynamic_cast<c_bt_ST*>(engine->find_brush_type(300));
  ASSERT_NE(st, nullptr);
  for (double density : {0.0, 100.0}) {
    st->layer_cleared(layer);
    brush.params[61].value_f64 = density;
    line(20);
    line(40);
    EXPECT_EQ(painted_between() > 0, density > 0) << density;
    EXPECT_EQ(st->points->points.size(), 16);
    pic->undo();
    pic->undo();
  }
}

}  // namespace
}  // namespace paint
