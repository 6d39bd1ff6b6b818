// The perspective grid: its lines from both constructions, divisions by count
// and by pattern (placed by perspective, checked against the projective map of
// the unit square onto the quadrilateral), patterns that must not hang or
// half-build, and the nearest line of the current set becoming the ruler.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "base/settings/tool_params.h"
#include "brush/engine/brush_engine.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "picture/ports/pic_listener.h"
#include "platform/core/errors.h"
#include "raster/tiles/services.h"
#include "tools/ports/canvas_ui.h"
#include "tools/grid.h"

using namespace paint;

namespace {

using pt = c_path_point;

// The projective map of the unit square onto the quadrilateral q0 … q3, with
// (0, 0) → q0, (1, 0) → q1, (1, 1) → q2, (0, 1) → q3.
struct square_to_quad {
  double a, b, c, d, e, f, g, h;
  square_to_quad(pt q0, pt q1, pt q2, pt q3) {
    const double sx = q0.x - q1.x + q2.x - q3.x, sy = q0.y - q1.y + q2.y - q3.y;
    const double dx1 = q1.x - q2.x, dx2 = q3.x - q2.x, dy1 = q1.y - q2.y, dy2 = q3.y - q2.y;
    const double den = dx1 * dy2 - dx2 * dy1;
    g = (sx * dy2 - dx2 * sy) / den;
    h = (dx1 * sy - sx * dy1) / den;
    a = q1.x - q0.x + g * q1.x;
    b = q3.x - q0.x + h * q3.x;
    c = q0.x;
    d = q1.y - q0.y + g * q1.y;
    e = q3.y - q0.y + h * q3.y;
    f = q0.y;
  }
  pt operator()(double u, double v) const {
    const double w = g * u + h * v + 1;
    return {(a * u + b * v + c) / w, (d * u + e * v + f) / w};
  }
};

const c_grid_sline& sline(const Grid& g, int set, int i) {
  return dynamic_cast<const c_grid_sline&>(*g.line_sets[set][i]);
}

double dist(pt p, pt q) { return std::hypot(p.x - q.x, p.y - q.y); }

// A quadrilateral without parallel sides, for kind 8.
const pt A{100, 100}, B{400, 120}, C{380, 330}, D{90, 300};

class GridTest : public ::testing::Test {
protected:
  void SetUp() override {
    params = services.add(std::make_unique<c_param_registry>());
    params->register_table({});
    use_division_patterns = false;
    division_pattern_1 = "2 3 2";
    division_pattern_2 = "4 4 4 4";
  }
  void TearDown() override {
    use_division_patterns = false;
    division_pattern_1 = "2 3 2";
    division_pattern_2 = "4 4 4 4";
  }
  void counts(int first, int second) {
    params->set_param_double(grid_division_1_param, first);
    params->set_param_double(grid_division_2_param, second);
  }

  c_services services;
  c_param_registry* params = nullptr;
};

TEST_F(GridTest, CountsDivideBothKindsIntoTwoSets) {
  struct row {
    int kind, count;
  } rows[] = {{7, 1}, {7, 4}, {8, 1}, {8, 4}};
  for (const row& r : rows) {
    SCOPED_TRACE(std::to_string(r.kind) + "/" + std::to_string(r.count));
    counts(r.count, r.count);
    std::unique_ptr<Grid> g = r.kind == 7 ? new_grid_from_three_points({250, -400}, {100, 300}, {400, 300}, {0, 200})
                                          : new_grid_from_quad(A, B, C, D);
    ASSERT_EQ(g->line_sets.size(), 2u);
    const size_t per_set = 2 + size_t(r.count - 1);
    EXPECT_EQ(g->line_sets[0].size(), per_set);
    EXPECT_EQ(g->line_sets[1].size(), per_set);
    ASSERT_EQ(g->path->sub_paths.size(), int(2 * per_set));
    for (SubPath* s : g->path->sub_paths) {
      ASSERT_EQ(s->items.size(), 2);
      EXPECT_EQ(s->items[0]->aux, 10.0);
      EXPECT_EQ(s->items[0]->weight, 4095.0);
    }
    EXPECT_EQ(g->current_set, 0);
  }
}

TEST_F(GridTest, QuadKeepsCornersVanishingPointsAndSides) {
  counts(1, 1);
  std::unique_ptr<Grid> g = new_grid_from_quad(A, B, C, D);
  const pt corners[] = {A, B, C, D};
  for (int i = 0; i < 4; i++) EXPECT_EQ(dist(g->corners[i], corners[i]), 0) << i;
  // vanishing1 lies on A–D and B–C, vanishing2 on A–B and C–D.
  auto on_line = [](pt p, pt a, pt b) {
    return std::fabs((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)) / dist(a, b) < 1e-6;
  };
  EXPECT_TRUE(on_line(g->vanishing1, A, D) && on_line(g->vanishing1, B, C));
  EXPECT_TRUE(on_line(g->vanishing2, A, B) && on_line(g->vanishing2, C, D));
  EXPECT_EQ(dist(sline(*g, 0, 0).p0, A) + dist(sline(*g, 0, 0).p1, D), 0);
  EXPECT_EQ(dist(sline(*g, 0, 1).p0, B) + dist(sline(*g, 0, 1).p1, C), 0);
  EXPECT_EQ(dist(sline(*g, 1, 0).p0, A) + dist(sline(*g, 1, 0).p1, B), 0);
  EXPECT_EQ(dist(sline(*g, 1, 1).p0, D) + dist(sline(*g, 1, 1).p1, C), 0);
}

TEST_F(GridTest, PatternsPlaceTheirLinesByPerspective) {
  use_division_patterns = true;
  std::unique_ptr<Grid> g = new_grid_from_quad(A, B, C, D);
  const square_to_quad map(A, B, C, D);
  // First division into set 0: lines from edge A–D (u 0) towards B–C (u 1).
  ASSERT_EQ(g->line_sets[0].size(), 4u);
  const double u[] = {2.0 / 7, 5.0 / 7};
  for (int i = 0; i < 2; i++) {
    const c_grid_sline& l = sline(*g, 0, 2 + i);
    EXPECT_LT(dist(l.p0, map(u[i], 0)), 0.05) << i;
    EXPECT_LT(dist(l.p1, map(u[i], 1)), 0.05) << i;
    // Not where an even split of the screen distance would put it.
    EXPECT_GT(dist(l.p0, pt{A.x + (B.x - A.x) * u[i], A.y + (B.y - A.y) * u[i]}), 1.0) << i;
  }
  // Second division into set 1: lines from edge A–B (v 0) towards D–C (v 1).
  ASSERT_EQ(g->line_sets[1].size(), 5u);
  for (int i = 0; i < 3; i++) {
    const c_grid_sline& l = sline(*g, 1, 2 + i);
    const double v = (i + 1) / 4.0;
    EXPECT_LT(dist(l.p0, map(0, v)), 0.05) << i;
    EXPECT_LT(dist(l.p1, map(1, v)), 0.05) << i;
  }
}

TEST_F(GridTest, PatternsThatAddNoLineOrEndTheConstruction) {
  use_division_patterns = true;
  division_pattern_2 = "1";
  struct row {
    const char* pattern;
    bool conversion_error;
  } rows[] = {
      {"0 0", false}, {"5", false}, {"-1 3", false}, {"1e308 1e308", false}, {"", false},
      {"3 -3", false}, {"2 x", true}, {" 2 3", true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.pattern);
    division_pattern_1 = r.pattern;
    if (r.conversion_error) {
      EXPECT_THROW(new_grid_from_quad(A, B, C, D), EConvertError);
      EXPECT_THROW(new_grid_from_three_points({250, -400}, {100, 300}, {400, 300}, {0, 200}), EConvertError);
    } else {
      std::unique_ptr<Grid> g = new_grid_from_quad(A, B, C, D);
      EXPECT_EQ(g->line_sets[0].size(), 2u);
      EXPECT_EQ(g->line_sets[1].size(), 2u);
    }
  }
  // A trailing space or tab run ends the last token, and a total below the
  // parts still places the lines that fall inside.
  division_pattern_1 = "1 \t1 ";
  EXPECT_EQ(new_grid_from_quad(A, B, C, D)->line_sets[0].size(), 3u);
  division_pattern_1 = "2 -1 3";  // 2/4 and 1/4
  EXPECT_EQ(new_grid_from_quad(A, B, C, D)->line_sets[0].size(), 4u);
}

TEST_F(GridTest, DegenerateCornersStillReturn) {
  counts(4, 4);
  const double nan = std::nan("");
  std::unique_ptr<Grid> g = new_grid_from_quad({nan, 0}, B, C, D);
  EXPECT_EQ(g->line_sets[0].size(), 5u);
  g = new_grid_from_quad({1e300, 1e300}, {-1e300, 1e300}, C, D);
  EXPECT_EQ(g->line_sets[1].size(), 5u);
  g = new_grid_from_quad(A, A, A, A);
  EXPECT_EQ(g->line_sets[0].size(), 5u);
}

// What a canvas view does with the overlay path.
struct recording_ui : CCanvasUI {
  std::vector<std::string> log;
  std::unique_ptr<SubPath> overlay;
  void clear_overlay_path() override {
    log.push_back("clear");
    overlay.reset();
  }
  void add_overlay_sub_path(SubPath* s) override {
    log.push_back("add");
    overlay.reset(s);
  }
  void present_all() override { log.push_back("present"); }
};

struct sub_path_log : PicListener {
  sub_path_log() : PicListener("log") {}
  std::vector<int> changes;
  void sub_path_changed(SubPath*, int change, uint8_t flag) override {
    changes.push_back(change * 10 + flag);
  }
};

// A kind 7 grid on a picture with an engine, for selecting lines.
class GridSelect : public GridTest {
protected:
  void SetUp() override {
    GridTest::SetUp();
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    engine = services.add(std::make_unique<BrushEngine>());
    pic = std::make_unique<Pic>(get_tile_mgr(), 500, 500);
    pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->add_listener(&listener);
  }
  void TearDown() override {
    if (pic) pic->remove_listener(&listener);
    GridTest::TearDown();
  }

  BrushEngine* engine = nullptr;
  std::unique_ptr<Pic> pic;
  sub_path_log listener;
  recording_ui ui;
};

TEST_F(GridSelect, SetOneOfAKind7GridOffersOnlyParallelLines) {
  counts(4, 4);
  const pt vanish{250, -400}, near0{100, 300}, near1{400, 300}, far{0, 200};
  std::unique_ptr<Grid> g = new_grid_from_three_points(vanish, near0, near1, far);
  g->current_set = 1;
  const double near_dir = std::atan2(near1.y - near0.y, near1.x - near0.x);
  for (int y = 0; y < 500; y += 37)
    for (int x = -50; x < 550; x += 41) {
      nearest_grid_in_current_set(g.get(), pic.get(), &ui, engine, x, y);
      ASSERT_EQ(engine->ruler_mode, 1);
      const double dir = std::atan2(engine->ruler_y2 - engine->ruler_y1, engine->ruler_x2 - engine->ruler_x1);
      EXPECT_NEAR(std::sin(dir - near_dir), 0, 1e-9) << x << "," << y;
    }
  // Set 0 runs through the vanishing point.
  for (auto& line : g->line_sets[0]) EXPECT_LT(line->distance(vanish.x, vanish.y), 1e-6);
}

TEST_F(GridSelect, SelectMakesTheLineTheRulerTheInputSubPathAndTheOverlay) {
  counts(1, 1);
  std::unique_ptr<Grid> g = new_grid_from_quad(A, B, C, D);
  pic->new_sub_path_a();  // a sub path the tools were building
  nearest_grid_in_current_set(g.get(), pic.get(), &ui, engine, 110, 210);  // nearest A–D
  EXPECT_EQ(engine->ruler_mode, 1);
  EXPECT_EQ(engine->ruler_x1, A.x);
  EXPECT_EQ(engine->ruler_y1, A.y);
  EXPECT_EQ(engine->ruler_x2, D.x);
  EXPECT_EQ(engine->ruler_y2, D.y);
  ASSERT_NE(pic->input_sub_path, nullptr);
  ASSERT_EQ(pic->input_sub_path->items.size(), 2);
  EXPECT_EQ(pic->input_sub_path->items[1]->anchor.y, D.y);
  EXPECT_EQ(pic->input_sub_path->items[0]->aux, 3.0);
  EXPECT_EQ(pic->input_path->sub_paths.size(), 1);
  EXPECT_EQ(listener.changes, (std::vector<int>{-20, 21}));
  EXPECT_EQ(ui.log, (std::vector<std::string>{"clear", "add", "present"}));
  ASSERT_NE(ui.overlay, nullptr);
  EXPECT_EQ(ui.overlay->items[0]->anchor.x, A.x);
  // The next line replaces it.
  nearest_grid_in_current_set(g.get(), pic.get(), &ui, engine, 395, 220);  // nearest B–C
  EXPECT_EQ(engine->ruler_x1, B.x);
  EXPECT_EQ(pic->input_path->sub_paths.size(), 1);
  EXPECT_EQ(pic->input_sub_path->items[0]->anchor.x, B.x);
  // A missing set or picture, engine and view are tolerated.
  g->current_set = 5;
  nearest_grid_in_current_set(g.get(), pic.get(), &ui, engine, 0, 0);
  EXPECT_EQ(engine->ruler_x1, B.x);
  g->current_set = 1;
  nearest_grid_in_current_set(g.get(), nullptr, nullptr, nullptr, 0, 0);
  nearest_grid_in_current_set(nullptr, pic.get(), &ui, engine, 0, 0);
}

TEST_F(GridSelect, ThePictureOwnsTheGridItIsHanded) {
  counts(2, 2);
  set_picture_grid(pic.get(), new_grid_from_quad(A, B, C, D));
  ASSERT_NE(pic->grid, nullptr);
  EXPECT_EQ(pic->grid->line_sets[0].size(), 3u);
  set_picture_grid(pic.get(), new_grid_from_quad(A, B, C, D));  // the first is deleted
  pic->remove_listener(&listener);
  pic.reset();  // and the second with the picture (the sanitised build checks)
}

}  // namespace
