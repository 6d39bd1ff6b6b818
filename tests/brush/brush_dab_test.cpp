// The dab blit and the pressure-table caches.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/services.h"
#include "base/task_mgr.h"
#include "brush/brush.h"
#include "brush/brush_data.h"
#include "brush/brush_host.h"
#include "brush/brush_kernels.h"
#include "brush/brush_tip.h"
#include "brush/bt_normal.h"
#include "brush/kernel_row.h"
#include "brush/pressure_tables.h"
#include "raster/paper.h"
#include "raster/services.h"

namespace paint {
namespace {

// Just enough of an engine for blits: a work surface, coverage and colour.
struct blit_host : c_brush_host {
  c_paper* surface = nullptr;
  c_brush_data data{64};
  c_brush_color_data colors{64};
  uint16_t color[4] = {0x1200, 0x3400, 0x5600, 65025};
  uint16_t table[4097] = {};
  c_brush* current_brush() override { return nullptr; }
  brush_kernel select_first_kernel() override { return kernel_normal; }
  bool first_dab() override { return false; }
  void clear_first_dab() override {}
  bool stroke_finishing() override { return false; }
  const uint16_t* pressure_table(int) override { return table; }
  void set_dab_colour(kernel_row& row, uint16_t c0, uint16_t c1, uint16_t c2) override {
    row.color[0] = c0, row.color[1] = c1, row.color[2] = c2;
    row.color_source = color;
    row.color_stride = 0;
  }
  uint16_t* engine_color() override { return color; }
  void add_curve_point(double, double, double, double) override {}
  void invalidate_picture() override {}
  c_paper* paper() override { return surface; }
  int picture_width() override { return surface->paper->width; }
  int picture_height() override { return surface->paper->height; }
  void region_update(int, int, int, int) override {}
  int division_mode() override { return 0; }
  bool stamp_mode() override { return false; }
  int symmetry_count() override { return 1; }
  bool mirror_drawing() override { return false; }
  int brush_shape_mode() override { return 1; }
  c_brush_data* brush_data() override { return &data; }
  c_brush_color_data* color_data() override { return &colors; }
};

// Blits one seeded dab of the given size at (left, top) into a fresh surface
// and returns a checksum of every pixel byte.
uint64_t blit_checksum(int size, int left, int top, bool pool, brush_kernel kernel) {
  c_paper surface(nullptr, 100, 90);
  surface.create_bitmap(100, 90);
  std::mt19937 rng(1234);
  for (int y = 0; y < 90; ++y)
    for (int x = 0; x < 100; ++x) {
      be_pixel& p = surface.paper->at(x, y);
      p = be_pixel{};
      p.a = uint16_t(rng() % 65536), p.b = uint16_t(rng() % 65281), p.g = uint16_t(rng() % 65281),
      p.r = uint16_t(rng() % 65281);
    }
  blit_host host;
  host.surface = &surface;
  c_brush brush;
  c_bt_normal type;
  type.engine = &host;
  type.brush = &brush;
  type.pixel_routine = kernel;
  type.use_pool = pool;
  host.data.coverage = std::make_unique<BrushBitmap>(size);
  host.data.coverage->size = size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) host.data.coverage->row(y)[x] = uint16_t(rng() % 65536);
  type.blit_dab(&surface, left, top, c_rgb(0x1200, 0x3400, 0x5600), nullptr, size);
  uint64_t sum = 1469598103934665603ull;
  for (int y = 0; y < 90; ++y) {
    const uint8_t* b = reinterpret_cast<const uint8_t*>(surface.paper->row(y));
    for (size_t i = 0; i < 100 * sizeof(be_pixel); ++i) sum = (sum ^ b[i]) * 1099511628211ull;
  }
  return sum;
}

TEST(BrushDab, RowsOnThePoolGiveTheBytesOfInlineRows) {
  c_services services;
  add_raster_services(services);
  struct dab_case {
    int size, left, top;
  };
  const dab_case cases[] = {{19, 10, 10}, {40, -7, 60}, {64, 50, -20}, {18, 3, 3}};
  for (brush_kernel k : {kernel_normal, kernel_multiply, kernel_erase})
    for (const dab_case& c : cases) {
      const uint64_t inline_sum = blit_checksum(c.size, c.left, c.top, false, k);
      EXPECT_EQ(blit_checksum(c.size, c.left, c.top, true, k), inline_sum) << c.size;
      EXPECT_NE(inline_sum, blit_checksum(0, 0, 0, false, k));  // the dab changed something
    }
}

TEST(BrushDab, ADabWhollyOutsideTheSurfaceDrawsNothing) {
  EXPECT_EQ(blit_checksum(30, 200, 10, false, kernel_normal), blit_checksum(0, 0, 0, false, kernel_normal));
  EXPECT_EQ(blit_checksum(30, -30, 10, false, kernel_normal), blit_checksum(0, 0, 0, false, kernel_normal));
}

TEST(PressureTables, TwentyOneCurvesEvictTheOldestAndReuseTheRest) {
  c_prs_table_cache_list cache;
  std::vector<uint16_t> table(4097);
  auto text = [](int i) { return "0 0 " + std::to_string(1000 + i * 100) + " 4096"; };
  for (int i = 0; i < 21; ++i) EXPECT_TRUE(load_pressure_table(table.data(), text(i), cache)) << i;
  // Curve 0 was used longest ago and is gone; 1 … 20 are served from the cache.
  for (int i = 20; i >= 1; --i) EXPECT_FALSE(load_pressure_table(table.data(), text(i), cache)) << i;
  EXPECT_TRUE(load_pressure_table(table.data(), text(0), cache));
  // Reusing 1 … 20 made 20 the oldest, so loading 0 evicted it.
  EXPECT_TRUE(load_pressure_table(table.data(), text(20), cache));
  EXPECT_FALSE(load_pressure_table(table.data(), text(1), cache));
}

TEST(PressureTables, ValuesFollowTheCurve) {
  c_prs_table_cache_list cache;
  std::vector<uint16_t> table(4097, 7);
  load_pressure_table(table.data(), "0 0 4096 0", cache);  // flat at zero
  for (uint16_t v : table) ASSERT_EQ(v, 0);
  load_pressure_table(table.data(), "", cache);  // the identity
  EXPECT_EQ(table[0], 0);
  EXPECT_EQ(table[2048], 2048);
  EXPECT_EQ(table[4096], 4096);
  std::vector<uint16_t> again(4097);
  EXPECT_FALSE(load_pressure_table(again.data(), "0 0 4096 0", cache));
  for (uint16_t v : again) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace paint
