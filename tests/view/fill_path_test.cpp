// The outline scan fill: masks of known outlines, the small mask against the
// full canvas-sized one over random outlines, the antialiased edges, and each
// output operation on a small picture with its one undo record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "../brush/brush_test_util.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/settings/tool_params.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_kernel.h"
#include "brush/record/brush_mgr.h"
#include "brush/ports/color_mgr.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "view/fill_path_data.h"
#include "view/pic_view.h"

namespace paint {
namespace {

using pts = std::vector<c_path_point>;

// A polygon: every item a corner (both handles on the anchor).
std::unique_ptr<SubPath> polygon(const pts& points) {
  auto s = std::make_unique<SubPath>();
  for (const c_path_point& p : points) s->add_item(p, p, p, 1.0, 2.0);
  return s;
}

pts box(double x0, double y0, double x1, double y1) { return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}; }

class FillPathTest : public ::testing::Test {
protected:
  FillPathTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    services.add<c_color_mgr>(std::make_unique<test::test_colors>());
    services.add(std::make_unique<c_main_config>());
    params = services.add(std::make_unique<c_param_registry>());
    params->register_table({});
    mgr = std::make_unique<c_brush_mgr>();
    mgr->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    make_picture(100, 70);
  }
  ~FillPathTest() override {
    view.reset();
    pic.reset();
    services.remove<BrushEngine>();
    mgr.reset();
  }
  void make_picture(int w, int h) {
    view.reset();
    pic.reset();
    pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    view = std::make_unique<PicView>(nullptr, nullptr, pic.get());
  }

  // The mask as first laid out: (width + 2) × (height + 2) bytes, canvas
  // pixel (x, y) at (x + 1, y + 1), all 0.
  std::unique_ptr<c_bitmap_shift<unsigned char>> full_mask() {
    auto* b = new c_bitmap<unsigned char>(pic->width + 2, pic->height + 2);
    std::memset(b->data, 0, size_t(b->width) * size_t(b->height));
    return std::make_unique<c_bitmap_shift<unsigned char>>(b, 1, 1, pic->width, pic->height, true);
  }
  // Every canvas byte of a mask; bytes a small mask does not back are 0.
  std::vector<int> bytes(const c_bitmap_shift<unsigned char>& m) {
    std::vector<int> v;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) v.push_back(m.covers(x, y) ? m.at(x, y) : 0);
    return v;
  }
  std::vector<int> selection() { return bytes(*pic->get_selection_mask()); }
  // B, G, R, A of a layer pixel.
  std::vector<int> pixel(int x, int y) {
    t_tile_r<64, 4> r(layer->get_tile(x / 64, y / 64));
    if (!r.data) return {0, 0, 0, 0};
    const uint8_t* p = r.data + ((y % 64) * 64 + x % 64) * 4;
    return {p[0], p[1], p[2], p[3]};
  }
  std::vector<std::vector<int>> all_pixels() {
    std::vector<std::vector<int>> v;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) v.push_back(pixel(x, y));
    return v;
  }

  c_services services;
  c_param_registry* params = nullptr;
  c_brush brush;
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  std::unique_ptr<PicView> view;
};

// Masks of known outlines, without antialiasing; each is also rasterized
// into the small mask the output operations use, which must agree byte for
// byte with the canvas-sized one.
TEST_F(FillPathTest, MaskGoldens) {
  make_picture(40, 30);
  struct golden {
    std::string name;
    std::vector<pts> outlines;
    std::function<bool(int, int)> inside;
  };
  const std::vector<golden> table = {
      {"square: spans in rows 6 to 14, outline pixels in rows 5 and 15",
       {box(0, 5, 10, 15)},
       [](int x, int y) { return x <= 10 && y >= 5 && y <= 15; }},
      {"nested squares make a frame",
       {box(2, 2, 17, 17), box(6, 6, 13, 13)},
       [](int x, int y) {
         const bool outer = x >= 2 && x <= 17 && y >= 2 && y <= 17;
         const bool hole = x >= 7 && x <= 12 && y >= 7 && y <= 12;
         return outer && !hole;
       }},
      {"one anchor fills nothing", {{{5, 5}}}, [](int, int) { return false; }},
      {"an outline above row -1 fills nothing", {box(5, -10, 15, -3)}, [](int, int) { return false; }},
      {"clipped at the canvas's top-left corner",
       {box(-5, -5, 8, 8)},
       [](int x, int y) { return x <= 8 && y <= 8; }},
      {"clipped at the bottom-right corner",
       {box(30, 20, 60, 50)},
       [](int x, int y) { return x >= 30 && y >= 20; }},
  };
  for (const golden& g : table) {
    SCOPED_TRACE(g.name);
    c_fill_path_data fill(view.get());
    for (const pts& o : g.outlines) fill.add_path(polygon(o).get());
    auto mask = full_mask();
    fill.rasterize(*mask, false);
    const std::vector<int> got = bytes(*mask);
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x)
        ASSERT_EQ(got[size_t(y * pic->width + x)], g.inside(x, y) ? 255 : 0) << x << "," << y;
    auto small = fill.make_mask();
    fill.rasterize(*small, false);
    EXPECT_EQ(bytes(*small), got);
  }
}

TEST_F(FillPathTest, RunsOfASquareTellCrossingsFromTouches) {
  c_fill_path_data fill(view.get());
  fill.add_path(polygon(box(0, 5, 10, 15)).get());
  auto mask = full_mask();
  fill.rasterize(*mask, false);
  // The top edge lies along row 5: its runs turn back into row 6 at both
  // ends, so they only touch the row.
  ASSERT_FALSE(fill.runs_of_row(5).empty());
  for (const c_fill_path_points* run : fill.runs_of_row(5)) EXPECT_FALSE(run->crosses());
  // A middle row: the two sides cross it, left one starting the span.
  const c_fill_path_line& mid = fill.runs_of_row(10);
  ASSERT_EQ(mid.size(), 2u);
  EXPECT_EQ(mid[0]->role, 1);
  EXPECT_EQ(mid[1]->role, 2);
  EXPECT_EQ(fill.run_min_column(*mid[0]), 0);
  EXPECT_EQ(fill.run_max_column(*mid[1]), 10);
  // Outside the canvas's rows nothing is kept.
  c_fill_path_data above(view.get());
  above.add_path(polygon(box(5, -10, 15, -3)).get());
  for (int r = -1; r <= pic->height; ++r) EXPECT_TRUE(above.runs_of_row(r).empty()) << r;
}

// The rows' run lists follow outlines added after a rasterize: the second
// pass sees both outlines (the overlap a hole under the even-odd rule), as a
// set given both at once does, with and without antialias.
TEST_F(FillPathTest, AnOutlineAddedAfterARasterizeCountsInTheNext) {
  const pts first = box(4, 4.5, 40.25, 30), second = box(20.5, 12, 60, 50.75);
  for (bool aa : {false, true}) {
    c_fill_path_data late(view.get()), both(view.get());
    late.add_path(polygon(first).get());
    auto mask = full_mask();
    late.rasterize(*mask, aa);
    late.add_path(polygon(second).get());
    late.rasterize(*mask, aa);
    both.add_path(polygon(first).get());
    both.add_path(polygon(second).get());
    auto want = full_mask();
    both.rasterize(*want, aa);
    EXPECT_EQ(bytes(*mask), bytes(*want)) << "aa " << aa;
    EXPECT_EQ(mask->at(30, 20), 0);  // the overlap
    EXPECT_EQ(late.runs_of_row(20).size(), 4u);
  }
}

// Control points from files and scripts may be anything: a NaN or an
// infinity ends the segment's halving at once, a huge coordinate at a
// bounded depth, and the mask stays two-valued.
TEST_F(FillPathTest, NonFiniteAndHugeControlPointsReturn) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  for (double bad : {nan, inf, -inf, 1e300}) {
    SCOPED_TRACE(bad);
    auto s = polygon(box(5, 5, 30, 30));
    s->items[1]->out_handle = {bad, 10};
    s->items[2]->in_handle = {20, bad};
    c_fill_path_data fill(view.get());
    fill.add_path(s.get());
    auto mask = fill.make_mask();
    fill.rasterize(*mask, false);
    for (int v : bytes(*mask)) ASSERT_TRUE(v == 0 || v == 255);
    EXPECT_LE(fill.max_x, pic->width + 5) << "the bounding box stays near the canvas";
    EXPECT_GE(fill.min_y, -5);
  }
}

// Random outlines of several pieces, partly off the canvas: the small mask
// equals the canvas-sized one, rasterizing twice changes nothing, and only
// the antialiased form has values between 0 and 255.
TEST_F(FillPathTest, SmallMaskEqualsTheCanvasMaskOverRandomOutlines) {
  make_picture(90, 70);
  std::mt19937 rng(37);
  std::uniform_real_distribution<double> coord(-20, 110);
  uint64_t checksum = 0;
  for (int round = 0; round < 40; ++round) {
    c_fill_path_data fill(view.get());
    std::vector<std::unique_ptr<SubPath>> keep;
    for (int k = 0; k < 1 + round % 3; ++k) {
      auto s = std::make_unique<SubPath>();
      for (int i = 0; i < 3 + int(rng() % 6); ++i) {
        const c_path_point a{coord(rng), coord(rng)}, h1{coord(rng), coord(rng)}, h2{coord(rng), coord(rng)};
        s->add_item(round % 2 ? h1 : a, a, round % 2 ? h2 : a, 1.0, 2.0);
      }
      fill.add_path(s.get());
      keep.push_back(std::move(s));
    }
    for (bool aa : {false, true}) {
      auto full = full_mask();
      fill.rasterize(*full, aa);
      const std::vector<int> want = bytes(*full);
      auto small = fill.make_mask();
      fill.rasterize(*small, aa);
      ASSERT_EQ(bytes(*small), want) << round << " aa " << aa;
      fill.rasterize(*full, aa);
      ASSERT_EQ(bytes(*full), want) << "repeatable";
      bool between = false;
      for (int v : want) {
        between |= v != 0 && v != 255;
        checksum = checksum * 31 + uint64_t(v);
      }
      if (!aa) {
        ASSERT_FALSE(between);
      }
    }
  }
  EXPECT_NE(checksum, 0u);
}

// The faster halving and row sort against their plain forms over seeded
// outlines: curves and polygons partly off the canvas, stars whose rows hold
// many runs, handles far outside that run halving to its depth limit. The
// runs must be the same, their sums equal to the bit, and both masks equal;
// the checksum takes in every compared value.
TEST_F(FillPathTest, FasterFormsMatchThePlainOnes) {
  make_picture(120, 90);
  std::mt19937 rng(71);
  std::uniform_real_distribution<double> coord(-30, 150), unit(0, 1);
  uint64_t checksum = 0;
  auto mix = [&](uint64_t v) { checksum = checksum * 1000003 + v; };
  auto bits = [](double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
  };
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    c_fill_path_data plain(view.get()), fast(view.get());
    plain.plain_forms = true;
    for (int k = 0; k < 1 + round % 3; ++k) {
      auto s = std::make_unique<SubPath>();
      if (round % 4 == 3) {
        const int n = 100 + int(rng() % 200);
        for (int i = 0; i < n; ++i) {
          const double a = 2 * M_PI * i / n, r = (i % 2 ? 55 : 15) * (0.8 + 0.2 * unit(rng));
          const c_path_point p{60 + r * std::cos(a), 45 + r * std::sin(a)};
          s->add_item(p, p, p, 1.0, 2.0);
        }
      } else {
        for (int i = 0; i < 3 + int(rng() % 8); ++i) {
          const c_path_point a{coord(rng), coord(rng)}, h1{coord(rng), coord(rng)}, h2{coord(rng), coord(rng)};
          s->add_item(round % 2 ? h1 : a, a, round % 2 ? h2 : a, 1.0, 2.0);
        }
        if (round % 5 == 2) s->items[1]->out_handle = {1e7, -3e6};
      }
      plain.add_path(s.get());
      fast.add_path(s.get());
    }
    for (bool aa : {false, true}) {
      auto want = plain.make_mask(), got = fast.make_mask();
      plain.rasterize(*want, aa);
      fast.rasterize(*got, aa);
      const std::vector<int> a = bytes(*want), b = bytes(*got);
      ASSERT_EQ(a, b) << "aa " << aa;
      for (int v : a) mix(uint64_t(v));
    }
    for (int r = -1; r <= pic->height; ++r) {
      const c_fill_path_line &p = plain.runs_of_row(r), &f = fast.runs_of_row(r);
      ASSERT_EQ(p.size(), f.size()) << "row " << r;
      for (size_t i = 0; i < p.size(); ++i) {
        ASSERT_EQ(p[i]->start_column, f[i]->start_column);
        ASSERT_EQ(p[i]->prev_row, f[i]->prev_row);
        ASSERT_EQ(p[i]->next_row, f[i]->next_row);
        ASSERT_EQ(p[i]->role, f[i]->role);
        // The plain form takes a run's extent from its cells, the fast one
        // keeps it as the cells are made.
        ASSERT_EQ(plain.run_min_column(*p[i]), fast.run_min_column(*f[i]));
        ASSERT_EQ(plain.run_max_column(*p[i]), fast.run_max_column(*f[i]));
        const c_fill_path_cells pc = plain.cells_of(*p[i]), fc = fast.cells_of(*f[i]);
        ASSERT_EQ(pc.size(), fc.size());
        mix(uint64_t(p[i]->start_column + p[i]->role + p[i]->prev_row * 7 + p[i]->next_row * 13));
        for (size_t j = 0; j < pc.size(); ++j) {
          const c_fill_path_point &u = pc.begin()[j], &v = fc.begin()[j];
          ASSERT_EQ(bits(u.sum_x), bits(v.sum_x));
          ASSERT_EQ(bits(u.sum_y), bits(v.sum_y));
          ASSERT_EQ(u.count, v.count);
          ASSERT_EQ(u.column, v.column);
          mix(bits(u.sum_x) ^ bits(u.sum_y) ^ uint64_t(u.count) ^ uint64_t(u.column) << 40);
        }
      }
    }
  }
  EXPECT_EQ(checksum, 2592313554601133038u) << "the checksum of this seed";
}

// Rasterizing a band of rows at a time against the whole pass, on a picture
// several bands tall: outlines that cross the bands' edges many times, turn
// back or lie along rows next to those edges, leave the canvas at the top and
// bottom and come back elsewhere, and begin and end in one row at an edge.
// Masks must agree byte for byte, with and without antialias; the checksum
// takes in every byte.
TEST_F(FillPathTest, BandsMatchTheWholePass) {
  make_picture(130, 330);
  std::mt19937 rng(4099);
  std::uniform_real_distribution<double> unit(0, 1);
  auto star = [&](double cx, double cy, double r0, double r1, int n) {
    pts v;
    for (int i = 0; i < n; ++i) {
      const double a = 2 * M_PI * i / n, r = (i % 2 ? r1 : r0) * (0.85 + 0.15 * unit(rng));
      v.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return v;
  };
  // Corners on and next to the rows where bands meet (every 64 rows).
  auto zigzag = [&](double x0, double step) {
    pts v;
    const double ys[] = {63.0, 64.0, 63.999, 64.5, 62.5, 65.2, 127.0, 128.0, 129.0, 126.4, 192.0, 191.3, 63.2};
    double x = x0;
    for (double y : ys) v.push_back({x += step, y});
    v.push_back({x, 300}), v.push_back({x0, 300});
    return v;
  };
  struct shape {
    std::string name;
    std::function<std::vector<std::unique_ptr<SubPath>>()> make;
  };
  auto curves = [&](double lo, double hi, int n) {
    auto s = std::make_unique<SubPath>();
    std::uniform_real_distribution<double> x(-20, 150), y(lo, hi);
    for (int i = 0; i < n; ++i) s->add_item({x(rng), y(rng)}, {x(rng), y(rng)}, {x(rng), y(rng)}, 1.0, 2.0);
    return s;
  };
  auto one = [](std::unique_ptr<SubPath> s) {
    std::vector<std::unique_ptr<SubPath>> v;
    v.push_back(std::move(s));
    return v;
  };
  const std::vector<shape> table = {
      {"a star of many spikes over every band", [&] { return one(polygon(star(65, 165, 20, 160, 240))); }},
      {"stars overlapping, one a hole", [&] {
         std::vector<std::unique_ptr<SubPath>> v;
         v.push_back(polygon(star(60, 120, 10, 110, 90)));
         v.push_back(polygon(star(70, 200, 15, 100, 70)));
         return v;
       }},
      {"curves leaving at the top and bottom", [&] { return one(curves(-120, 450, 12)); }},
      {"curves near the top rows", [&] { return one(curves(-40, 8, 20)); }},
      {"curves near the bottom rows", [&] { return one(curves(322, 370, 20)); }},
      {"corners along the bands' edges", [&] { return one(polygon(zigzag(3, 9))); }},
      {"begins and ends in the row above an edge", [&] {
         return one(polygon({{10, 63.7}, {40, 10}, {80, 63.2}, {90, 140}, {20, 63.9}}));
       }},
      {"begins and ends in the first row of a band", [&] {
         return one(polygon({{10, 64.3}, {40, 200}, {80, 64.6}, {90, 20}, {20, 64.1}}));
       }},
      {"begins above the canvas", [&] { return one(polygon({{30, -30}, {100, 90}, {20, 250}, {60, -0.5}, {5, -0.8}})); }},
      {"one row only, at an edge", [&] { return one(polygon({{5, 128.2}, {120, 128.7}, {60, 128.9}})); }},
  };
  uint64_t checksum = 0;
  for (const shape& sh : table) {
    SCOPED_TRACE(sh.name);
    for (int round = 0; round < 3; ++round) {
      const std::vector<std::unique_ptr<SubPath>> outlines = sh.make();
      c_fill_path_data plain(view.get()), fast(view.get());
      plain.plain_forms = true;
      for (const auto& o : outlines) plain.add_path(o.get()), fast.add_path(o.get());
      for (bool aa : {false, true}) {
        auto want = plain.make_mask(), got = fast.make_mask();
        plain.rasterize(*want, aa);
        fast.rasterize(*got, aa);
        const std::vector<int> a = bytes(*want);
        ASSERT_EQ(bytes(*got), a) << "round " << round << " aa " << aa;
        for (int v : a) checksum = checksum * 1000003 + uint64_t(v);
      }
    }
  }
  EXPECT_EQ(checksum, 16893833294776899265u) << "the checksum of this seed";
}

// Boxes whose edges lie along rows at the sizes where the run and cell
// stores and the bands change: a run of a row's edge holds a cell a column,
// and the first run of a store starts at its first cell, so a box from
// column 0 to column n − 1 gives a run of n cells there (1024 fill the first
// chunk; one more once wrote past the second, which is no larger); edges in
// the row above a band (which the next band keeps as well), in a band's
// first and last rows and the canvas's last; a box drawn from its bottom
// edge; one wider than the canvas. Each in bands, in the whole pass (an
// outline far above with a segment too long for bands) and in the plain
// forms, hard and soft: every pixel the mask backs is 255 inside, 0 outside,
// and an antialiased edge pixel keeps the inner share of its side (corners
// aside), as in the test above.
TEST_F(FillPathTest, BoxesAtTheStoresAndBandsSizesFillExactly) {
  make_picture(4200, 200);
  struct box_case {
    std::string name;
    double x0, y0, x1, y1;  // fractions .25, .75, .5, .5: edge shares 191, 63, 127, 127
    bool from_bottom;       // the outline starts at the bottom-left corner
    size_t first_run_cells; // of the run along the first edge; 0: not checked
  };
  const std::vector<box_case> table = {
      {"1024 cells fill the first chunk", 0.25, 0.75, 1023.5, 40.5, false, 1024},
      {"1025 cells: one past the first chunk", 0.25, 0.75, 1024.5, 40.5, false, 1025},
      {"1026 cells", 0.25, 0.75, 1025.5, 40.5, false, 1026},
      {"2048 cells fill the chunk taking them", 0.25, 0.75, 2047.5, 40.5, false, 2048},
      {"2049 cells", 0.25, 0.75, 2048.5, 40.5, false, 2049},
      {"4097 cells", 0.25, 0.75, 4096.5, 40.5, false, 4097},
      {"top edge in band 0's last row, band 1's row above", 10.25, 63.75, 1200.5, 150.5, false, 1191},
      {"top edge in band 1's first row, bottom in its last", 10.25, 64.75, 1200.5, 127.5, false, 1191},
      {"drawn from its bottom edge, in band 2's first row", 7.25, 5.75, 1300.5, 128.5, true, 1294},
      {"two rows", 3.25, 100.75, 1500.5, 101.5, false, 1498},
      {"bottom edge in the canvas's last row", 5.25, 135.75, 1100.5, 199.5, false, 1096},
      {"wider than the canvas, from above it", -3.75, -5.25, 4202.5, 65.5, false, 0},
  };
  const int top = 63, bottom = 127, left = 191, right = 127;
  for (const box_case& c : table) {
    const pts corners = c.from_bottom ? pts{{c.x0, c.y1}, {c.x1, c.y1}, {c.x1, c.y0}, {c.x0, c.y0}}
                                      : box(c.x0, c.y0, c.x1, c.y1);
    const int tx0 = int(std::floor(c.x0)), ty0 = int(std::floor(c.y0));
    const int tx1 = int(std::floor(c.x1)), ty1 = int(std::floor(c.y1));
    for (const char* mode : {"bands", "whole pass", "plain forms"}) {
      for (bool aa : {false, true}) {
        SCOPED_TRACE(c.name + ", " + mode + (aa ? ", soft" : ", hard"));
        c_fill_path_data fill(view.get());
        fill.plain_forms = std::string(mode) == "plain forms";
        fill.add_path(polygon(corners).get());
        if (std::string(mode) == "whole pass") fill.add_path(polygon({{0, -3e6}, {50, -1e6}, {100, -3e6}}).get());
        auto mask = fill.make_mask();
        fill.rasterize(*mask, aa);
        // Over the canvas pixels the mask backs.
        const int bx0 = std::max(0, -mask->x), bx1 = std::min(pic->width, mask->bitmap->width - mask->x);
        const int by0 = std::max(0, -mask->y), by1 = std::min(pic->height, mask->bitmap->height - mask->y);
        int wrong = 0;
        std::string first_wrong;
        for (int y = by0; y < by1; ++y)
          for (int x = bx0; x < bx1; ++x) {
            const bool inside = x >= tx0 && x <= tx1 && y >= ty0 && y <= ty1;
            int want = inside ? 255 : 0;
            if (inside && aa) {
              // Corners take other rows of the table, and may become 0,
              // which their neighbours then see as out; so do edge pixels
              // whose neighbour beyond the canvas counts as out.
              auto near = [](int v, int a, int b, int last) {
                return std::abs(v - a) <= 1 || std::abs(v - b) <= 1 || v == 0 || v == last;
              };
              if (near(x, tx0, tx1, pic->width - 1) && near(y, ty0, ty1, pic->height - 1)) continue;
              want = y == ty0 ? top : y == ty1 ? bottom : x == tx0 ? left : x == tx1 ? right : 255;
            }
            if (mask->at(x, y) != want && wrong++ == 0)
              first_wrong = std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(mask->at(x, y)) +
                            " for " + std::to_string(want);
          }
        EXPECT_EQ(wrong, 0) << "first at " << first_wrong;
        // It backs at least the box and its ring within the canvas.
        EXPECT_LE(bx0, std::max(tx0 - 1, 0));
        EXPECT_GE(bx1, std::min(tx1 + 2, pic->width));
        EXPECT_LE(by0, std::max(ty0 - 1, 0));
        EXPECT_GE(by1, std::min(ty1 + 2, pic->height));
        if (c.first_run_cells) {
          size_t most = 0;
          for (const c_fill_path_points* run : fill.runs_of_row(c.from_bottom ? ty1 : ty0))
            most = std::max(most, fill.cells_of(*run).size());
          EXPECT_EQ(most, c.first_run_cells);
        }
      }
    }
  }
}

// A rectangle with fractional sides: each side's inner pixels keep the share
// of the pixel on the inside of the edge (the neighbour table's one-out rows).
TEST_F(FillPathTest, AntialiasKeepsTheInnerShareOfEdgePixels) {
  c_fill_path_data fill(view.get());
  fill.add_path(polygon(box(2.25, 2.75, 10.125, 9.5)).get());
  auto mask = full_mask();
  fill.rasterize(*mask, true);
  EXPECT_EQ(mask->at(5, 2), 63);   // up out: (1 - 0.75) × 255
  EXPECT_EQ(mask->at(5, 9), 127);  // down out: 0.5 × 255
  EXPECT_EQ(mask->at(2, 5), 191);  // left out: (1 - 0.25) × 255
  EXPECT_EQ(mask->at(10, 5), 31);  // right out: 0.125 × 255
  EXPECT_EQ(mask->at(5, 5), 255);
  EXPECT_EQ(mask->at(1, 5), 0);
  EXPECT_EQ(mask->at(5, 10), 0);
}

// The neighbour table, row by row: (up, down, left, right) "in", and the
// value as factors of fx and fy (0: 1, 1: f, 2: 1 − f) times 255.
struct aa_row {
  bool up, down, left, right;
  int fx, fy;
};
const aa_row neighbour_table[12] = {
    {false, true, true, true, 0, 2},   {true, false, true, true, 0, 1},   {true, true, false, true, 2, 0},
    {true, true, true, false, 1, 0},   {true, false, true, false, 1, 1},  {false, true, true, false, 1, 2},
    {false, true, false, true, 2, 2},  {true, false, false, true, 2, 1},  {true, false, false, false, 0, 1},
    {false, false, true, false, 1, 0}, {false, true, false, false, 0, 2}, {false, false, false, true, 2, 0},
};

// Random outlines, thin and crossing, give every row of the table; each
// antialiased pixel must be what its row says, taken in the order of the
// pass (a value written earlier counts as a neighbour).
TEST_F(FillPathTest, AntialiasFollowsEveryRowOfTheNeighbourTable) {
  make_picture(60, 50);
  std::mt19937 rng(2037);
  std::uniform_real_distribution<double> coord(-3, 63);
  int hits[12] = {};
  for (int round = 0; round < 60; ++round) {
    c_fill_path_data fill(view.get());
    auto s = std::make_unique<SubPath>();
    for (int i = 0; i < 3 + int(rng() % 5); ++i) {
      const c_path_point a{coord(rng), coord(rng)};
      s->add_item(a, a, a, 1.0, 2.0);
    }
    fill.add_path(s.get());
    auto want = full_mask();
    fill.rasterize(*want, false);
    for (int y = 0; y < pic->height; ++y)
      for (const c_fill_path_points* run : fill.runs_of_row(y))
        for (const c_fill_path_point& cell : fill.cells_of(*run)) {
          const int x = cell.column;
          if (x < 0 || x >= pic->width) continue;
          const bool up = want->at(x, y - 1), down = want->at(x, y + 1);
          const bool left = want->at(x - 1, y), right = want->at(x + 1, y);
          const double fx = cell.sum_x / cell.count - x, fy = cell.sum_y / cell.count - y;
          for (int k = 0; k < 12; ++k) {
            const aa_row& r = neighbour_table[k];
            if (r.up != up || r.down != down || r.left != left || r.right != right) continue;
            const double a = r.fx == 0 ? 1 : r.fx == 1 ? fx : 1 - fx, b = r.fy == 0 ? 1 : r.fy == 1 ? fy : 1 - fy;
            want->row(y)[x] = static_cast<unsigned char>(static_cast<int>(std::trunc(a * b * 255)));
            ++hits[k];
          }
        }
    auto got = full_mask();
    fill.rasterize(*got, true);
    ASSERT_EQ(bytes(*got), bytes(*want)) << round;
  }
  for (int k = 0; k < 12; ++k) EXPECT_GT(hits[k], 0) << "table row " << k;
}

TEST_F(FillPathTest, TextureMultipliesTiledFromTheCanvasOrigin) {
  make_picture(7, 5);
  c_bitmap<unsigned char> texture(3, 2);
  const unsigned char t[6] = {0, 100, 255, 37, 200, 1};
  std::memcpy(texture.data, t, 6);
  auto mask = full_mask();
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) mask->row(y)[x] = static_cast<unsigned char>(200 + x + y);
  multiply_mask_by_texture(*mask, texture);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 7; ++x) {
      const unsigned m = 200 + x + y, tv = t[(y % 2) * 3 + x % 3];
      EXPECT_EQ(mask->at(x, y), int((m * tv * 257 + 1024) >> 16)) << x << "," << y;
    }
  EXPECT_EQ(mask->at(0, 0), 0);
  EXPECT_EQ(mask->at(2, 0), 202) << "white keeps the coverage";
}

TEST_F(FillPathTest, FillAndEraseMakeOneRecordEachAndUndoExactly) {
  const auto empty = all_pixels();
  const size_t records = pic->undo_stack.size();
  {
    c_fill_path_data fill(view.get());
    fill.add_path(polygon(box(10, 10, 40, 30)).get());
    fill.fill(256, false, nullptr, kernel_normal);
  }
  EXPECT_EQ(pic->undo_stack.size(), records + 1);
  EXPECT_EQ(pixel(10, 10), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(40, 30), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(41, 20)[3], 0);
  EXPECT_EQ(pixel(20, 9)[3], 0);
  const auto filled = all_pixels();
  {
    c_fill_path_data hole(view.get());
    hole.add_path(polygon(box(20, 15, 30, 25)).get());
    hole.erase(256, false, nullptr);
  }
  EXPECT_EQ(pic->undo_stack.size(), records + 2);
  EXPECT_EQ(pixel(25, 20)[3], 0);
  EXPECT_EQ(pixel(15, 20)[3], 255);
  ASSERT_GT(pic->undo(), 0);
  EXPECT_EQ(all_pixels(), filled);
  ASSERT_GT(pic->undo(), 0);
  EXPECT_EQ(all_pixels(), empty);
}

TEST_F(FillPathTest, SelectionOperationsAddReplaceAndSubtract) {
  auto select = [&](const pts& outline, const char* how) {
    c_fill_path_data fill(view.get());
    fill.add_path(polygon(outline).get());
    const std::string h = how;
    if (h == "subtract") {
      fill.subtract_selection(256, false, nullptr);
    } else {
      fill.fill_selection(256, false, nullptr, h == "replace");
    }
  };
  auto at = [&](int x, int y) { return pic->get_selection_mask()->at(x, y); };
  const size_t records = pic->undo_stack.size();
  select(box(5, 5, 20, 20), "add");
  const auto first = selection();
  EXPECT_EQ(at(5, 5), 255);
  EXPECT_EQ(at(21, 10), 0);
  EXPECT_TRUE(pic->has_selection);
  select(box(60, 40, 90, 60), "add");
  EXPECT_EQ(at(10, 10), 255) << "adding keeps what was selected";
  EXPECT_EQ(at(70, 50), 255);
  const auto both = selection();
  select(box(80, 5, 95, 20), "replace");
  EXPECT_EQ(at(10, 10), 0) << "replacing drops the rest";
  EXPECT_EQ(at(70, 50), 0);
  EXPECT_EQ(at(90, 10), 255);
  select(box(85, 5, 95, 20), "subtract");
  EXPECT_EQ(at(90, 10), 0);
  EXPECT_EQ(at(82, 10), 255);
  EXPECT_EQ(pic->undo_stack.size(), records + 4);
  ASSERT_GT(pic->undo(), 0);
  ASSERT_GT(pic->undo(), 0);
  EXPECT_EQ(selection(), both);
  ASSERT_GT(pic->undo(), 0);
  EXPECT_EQ(selection(), first);
}

TEST_F(FillPathTest, RenderToTilesSkipsEmptyBlocks) {
  Tiles grid(get_tile_mgr(), pic->tile_cols, pic->tile_rows);
  // Tile (1, 0) holds something already; the outline lies in tile (0, 0).
  get_tile_mgr()->alloc_tile(grid.tile_at(1, 0));
  fill_tile(grid.tile_at(1, 0), 1, 2, 3, 4);
  c_fill_path_data fill(view.get());
  fill.add_path(polygon(box(10, 10, 30, 20)).get());
  fill.render_to_tiles(&grid, 0x00C08040, 128, false);
  auto px = [&](int tx, int x, int y) {
    t_tile_r<64, 4> r(grid.tile_at(tx, 0));
    const uint8_t* p = r.data + (y * 64 + x) * 4;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  EXPECT_EQ(px(0, 15, 15), (std::vector<int>{0xC0, 0x80, 0x40, 127}));  // B, G, R, 128 × 255 >> 8
  EXPECT_EQ(px(0, 5, 5), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(px(1, 0, 0), (std::vector<int>{3, 2, 1, 4})) << "a tile under an empty block keeps its pixels";
  EXPECT_FALSE((t_tile<64, 4>::has_data(grid.tile_at(0, 1))));

  // The grey edition's two-byte pixels: grey from the blue byte, then alpha.
  uint8_t block[64 * 64 * 2] = {};
  auto mask = full_mask();
  mask->row(3)[4] = 200;
  write_coverage_pixels<2>(block, 0, 0, 4, 3, 5, 4, *mask, 0x00C08040, 256);
  EXPECT_EQ(block[(3 * 64 + 4) * 2], 0xC0);
  EXPECT_EQ(block[(3 * 64 + 4) * 2 + 1], 200);
}

}  // namespace
}  // namespace paint
