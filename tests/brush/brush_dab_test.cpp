// The dab blit and the pressure-table caches.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/services.h"
#include "base/task_mgr.h"
#include "brush/record/brush.h"
#include "brush/types/brush_data.h"
#include "brush/types/brush_host.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/tips/brush_tip.h"
#include "brush/types/bt_normal.h"
#include "brush/kernels/kernel_row.h"
#include "brush/kernels/stroke_stamps.h"
#include "brush/engine/pressure_tables.h"
#include "platform/core/errors.h"
#include "platform/core/test_hooks.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"

namespace paint {
namespace {

// Just enough of an engine for blits: a work surface, coverage and colour.
struct blit_host : c_brush_host {
  c_paper* surface = nullptr;
  c_brush_data data{64};
  c_brush_color_data colors{256};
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

uint64_t fnv(uint64_t sum, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  for (size_t i = 0; i < n; ++i) sum = (sum ^ b[i]) * 1099511628211ull;
  return sum;
}

// How a blit is set up: the brush's mix mode and texture effect (modes 2 and
// 5 read and write the colour buffer per row), and an optional routine.
struct blit_setup {
  int mix = 1;
  int effect = 0;
  brush_kernel kernel = kernel_normal;
  brush_kernel routine = nullptr;
  int stamp = 0;  // the stroke stamp the dab marks its pixels with, 0 for no marking
};

// The tests' own pool threshold, whatever the engine's is set to: with pool,
// dabs taller than this share their rows out on the pool.
constexpr int pool_rows_above = 64;

// Blits one seeded dab of the given size at (left, top) into a fresh work
// surface of 128 × 128 pixels and returns a checksum of every pixel byte and,
// in the mixing modes, of the colour buffer.
uint64_t blit_checksum(int size, int left, int top, bool pool, const blit_setup& setup) {
  c_paper surface(nullptr, 100, 90);
  surface.create_bitmap(100, 90);
  const int W = surface.paper->width, H = surface.paper->height;  // whole tiles
  std::mt19937 rng(1234);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      be_pixel& p = surface.paper->at(x, y);
      p = be_pixel{};
      p.a = uint16_t(rng() % 65536), p.b = uint16_t(rng() % 65281), p.g = uint16_t(rng() % 65281),
      p.r = uint16_t(rng() % 65281);
    }
  blit_host host;
  host.surface = &surface;
  c_brush brush;
  brush.mix_mode = setup.mix;
  brush.params[21].value_i32 = setup.effect;
  brush.params[4].value_u32 = 90, brush.params[5].value_u32 = 60;    // mix, supplement
  brush.params[13].value_u32 = 120, brush.params[14].value_u32 = 30;
  c_bt_normal type;
  type.engine = &host;
  type.brush = &brush;
  type.pixel_routine = setup.kernel;
  type.inline_rows = pool ? pool_rows_above : c_brush_type::all_rows_inline;
  host.data.coverage = std::make_unique<BrushBitmap>(std::max(size, 1));
  host.data.coverage->size = size;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) host.data.coverage->row(y)[x] = uint16_t(rng() % 65536);
  for (uint16_t& v : host.colors.plane1) v = uint16_t(rng() % 65281);
  for (uint16_t& v : host.colors.plane2) v = uint16_t(rng() % 65536);
  host.colors.stroke_serial = 7;
  host.colors.set_window(size);
  const c_stroke_stamps saved = stroke_stamps;
  stroke_stamps.marking = setup.stamp != 0;
  stroke_stamps.counter = setup.stamp;
  type.blit_dab(&surface, left, top, c_rgb(0x1200, 0x3400, 0x5600), setup.routine, size);
  stroke_stamps = saved;
  uint64_t sum = 1469598103934665603ull;
  for (int y = 0; y < H; ++y) sum = fnv(sum, surface.paper->row(y), W * sizeof(be_pixel));
  if (setup.mix == 2 || setup.mix == 5) {
    sum = fnv(sum, host.colors.plane1.data(), host.colors.plane1.size() * sizeof(uint16_t));
    sum = fnv(sum, host.colors.plane2.data(), host.colors.plane2.size() * sizeof(uint16_t));
  }
  return sum;
}

// A services object and a pool of four threads, as on a small machine.
class BrushDabPool : public ::testing::Test {
protected:
  BrushDabPool() {
    test_hooks().processor_count = 4;
    add_raster_services(services);
  }
  // Pool batches run since the test began.
  int batches() {
    c_task_mgr* pool = get_task_mgr("drawbitmap2");
    return pool ? pool->batch_counter : 0;
  }
  scoped_test_hooks hooks;
  c_services services;
};

TEST_F(BrushDabPool, RowsOnThePoolGiveTheBytesOfInlineRows) {
  struct dab_case {
    int size, left, top;
  };
  const int n = pool_rows_above;
  // Whole; clipped at the left, the top, the right and bottom, at every edge
  // (larger than the surface); and at the threshold.
  const dab_case cases[] = {{n + 1, 10, 10}, {n + 8, -7, 30}, {n + 8, 50, -20}, {n + 6, 90, 85},
                            {2 * n + 9, -13, -11}, {140, -6, -5}, {n, 3, 3}};
  const blit_setup setups[] = {{1, 0, kernel_normal}, {1, 0, kernel_multiply}, {1, 0, kernel_erase},
                               {2, 0, kernel_normal},  {2, 2, kernel_normal},   {5, 0, kernel_normal}};
  for (const blit_setup& setup : setups)
    for (const dab_case& c : cases) {
      const uint64_t inline_sum = blit_checksum(c.size, c.left, c.top, false, setup);
      const int before = batches();
      EXPECT_EQ(blit_checksum(c.size, c.left, c.top, true, setup), inline_sum)
          << "size " << c.size << " at " << c.left << ", " << c.top << ", mix " << setup.mix;
      // Dabs taller than the threshold went through the pool, one batch each.
      EXPECT_EQ(batches() - before, c.size > n ? 1 : 0) << c.size;
      EXPECT_NE(inline_sum, blit_checksum(0, 0, 0, false, setup));  // the dab changed something
    }
}

// The normal kernel reached as another kernel would be: the blit takes the
// dab row by row through paint_row.
void normal_row_by_row(kernel_row& row) { kernel_normal(row); }

// A dab whose rows need nothing but the normal kernel and stamp marking goes
// to the block kernel: inline and on the pool, marking or not, whole and
// clipped, it gives the bytes of the same dab blitted row by row.
TEST_F(BrushDabPool, NormalDabsInBlocksGiveTheBytesOfRowByRow) {
  struct dab_case {
    int size, left, top;
  };
  const dab_case cases[] = {{11, 20, 30}, {17, -5, 3}, {pool_rows_above + 9, 10, 10}, {140, -6, -5}};
  for (int stamp : {0, 9})
    for (bool pool : {false, true})
      for (const dab_case& c : cases) {
        const uint64_t rows = blit_checksum(c.size, c.left, c.top, pool, {1, 0, normal_row_by_row, nullptr, stamp});
        EXPECT_EQ(blit_checksum(c.size, c.left, c.top, pool, {1, 0, kernel_normal, nullptr, stamp}), rows)
            << "size " << c.size << " stamp " << stamp << (pool ? " pool" : " inline");
      }
  // Marking changes the stamp bytes, so the comparison above saw them.
  EXPECT_NE(blit_checksum(11, 20, 30, false, {1, 0, kernel_normal, nullptr, 9}),
            blit_checksum(11, 20, 30, false, {1, 0, kernel_normal, nullptr, 0}));
}

// A routine that fails on one row and counts the rows it saw.
std::atomic<int> rows_seen{0};
int failing_row = -1;
void failing_routine(kernel_row& row) {
  ++rows_seen;
  if (row.y == failing_row) throw_error("error");
  kernel_normal(row);
}

TEST_F(BrushDabPool, AFailingRowLetsTheOtherRowsRunAndTheBlitThrows) {
  const int size = pool_rows_above + 20;
  for (int row : {0, 5, size - 1}) {
    rows_seen = 0;
    failing_row = row;
    const int before = batches();
    EXPECT_THROW(blit_checksum(size, 0, 0, true, {1, 0, kernel_normal, failing_routine}), kv_error) << row;
    EXPECT_EQ(rows_seen, size) << row;  // every row ran, the failing one too
    EXPECT_EQ(batches(), before + 1);
  }
  // The pool is ready for the next dab.
  failing_row = -1;
  const blit_setup plain{1, 0, kernel_normal, failing_routine};
  EXPECT_EQ(blit_checksum(size, 0, 0, true, plain), blit_checksum(size, 0, 0, false, plain));
}

TEST(BrushDab, ADabWhollyOutsideTheSurfaceDrawsNothing) {
  const blit_setup plain;
  EXPECT_EQ(blit_checksum(30, 200, 10, false, plain), blit_checksum(0, 0, 0, false, plain));
  EXPECT_EQ(blit_checksum(30, -30, 10, false, plain), blit_checksum(0, 0, 0, false, plain));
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
