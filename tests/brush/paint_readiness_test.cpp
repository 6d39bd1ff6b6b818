// Readiness to paint: a picture made ready paints the same bytes, its stroke
// takes its new layer tiles from the readied stock, the budget decides which
// planes are backed, and the pool's workers run before the first stroke.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include "base/dib/dib.h"
#include "base/task_mgr.h"
#include "brush/engine/paint_readiness.h"
#include "brush_test_util.h"
#include "platform/core/kv_alloc.h"
#include "raster/surface/be_bitmap.h"
#include "raster/surface/paper.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

// A pool of three workers, as on a four-processor machine, and a picture of
// 300 × 200 (5 × 4 tiles) with one layer.
class PaintReadiness : public ::testing::Test {
protected:
  scoped_test_hooks hooks;
  bool four_processors = (test_hooks().processor_count = 4, true);
  test::engine_picture env{"ready", 24, 300, 200};

  std::unique_ptr<Pic> new_picture() {
    auto p = std::make_unique<Pic>(get_tile_mgr(), 300, 200);
    p->current_layer = p->layers->new_layer(0);
    p->rebuild_layer_tree();
    return p;
  }

  // Every layer tile's bytes (none for a tile without pixels), then the
  // flattened image's, all tiles composed.
  static std::vector<uint8_t> painted_bytes(Pic& p) {
    std::vector<uint8_t> out;
    for (int row = 0; row < p.tile_rows; ++row)
      for (int col = 0; col < p.tile_cols; ++col) {
        t_tile_r<64, pixel_bytes> view(p.current_layer->get_tile(col, row));
        out.push_back(view.data ? 1 : 0);
        if (view.data) out.insert(out.end(), view.data, view.data + 64 * 64 * pixel_bytes);
      }
    p.compose_unwritten();
    const c_dib24& flat = *p.flat_image;
    out.insert(out.end(), flat.bits, flat.bits + size_t(flat.stride) * size_t(flat.height));
    return out;
  }

  static std::size_t plane_bytes(const Pic& p) {
    const be_bitmap& plane = *p.paper->paper;
    return sizeof(be_pixel) * size_t(plane.row_length) * size_t(plane.row_count);
  }
  static std::size_t flat_bytes(const Pic& p) { return size_t(p.flat_image->stride) * size_t(p.flat_image->height); }
};

TEST_F(PaintReadiness, AReadyPictureTakesItsTilesFromTheStockAndPaintsTheSameBytes) {
  TileMgr* mgr = get_tile_mgr();
  std::unique_ptr<Pic> ready = new_picture();
  // The brush has no tip of its own: the engine's factory has no source yet.
  ASSERT_EQ(env.engine->tip_factories.at(0)->source(), nullptr);
  const int stocked_before = mgr->free_raw.size();
  make_ready_to_paint(ready.get());
  EXPECT_NE(env.engine->tip_factories.at(0)->source(), nullptr);
  ASSERT_EQ(mgr->free_raw.size(), std::max(stocked_before, ready->tile_cols * ready->tile_rows));
  std::set<const unsigned char*> stock;
  for (int i = 0; i < mgr->free_raw.size(); ++i) stock.insert(mgr->free_raw.at(i));

  test::paint_stroke(env.engine, ready.get(), test::recorded_stroke());
  int painted = 0;
  for (int row = 0; row < ready->tile_rows; ++row)
    for (int col = 0; col < ready->tile_cols; ++col)
      if (const unsigned char* data = ready->current_layer->get_tile(col, row)->data) {
        ++painted;
        EXPECT_EQ(stock.count(data), 1u) << col << ", " << row;
      }
  EXPECT_GE(painted, 3);  // the stroke crosses tiles

  // The same stroke on a picture nobody readied: the same bytes.
  test::paint_stroke(env.engine, env.pic.get(), test::recorded_stroke());
  EXPECT_EQ(painted_bytes(*ready), painted_bytes(*env.pic));
  // The stroke's record gives the layer back as it was: empty.
  EXPECT_NE(ready->undo(), 0);
  for (int row = 0; row < ready->tile_rows; ++row)
    for (int col = 0; col < ready->tile_cols; ++col)
      EXPECT_EQ(ready->current_layer->get_tile(col, row)->data, nullptr) << col << ", " << row;
}

TEST_F(PaintReadiness, TheBudgetDecidesWhatIsBacked) {
  TileMgr* mgr = get_tile_mgr();
  const std::size_t plane = plane_bytes(*env.pic), flat = flat_bytes(*env.pic);
  const std::size_t tile_block = t_tile_mgr<64, pixel_bytes>::raw_alloc;
  const int tiles = env.pic->tile_cols * env.pic->tile_rows;
  struct budget_case {
    const char* what;
    std::size_t budget;
    std::size_t at_least, below;  // the bytes backed
    int stock;                    // free colour blocks afterwards
  };
  const budget_case cases[] = {
      {"nothing", 0, 0, 1, 0},
      {"less than the work surface: the images and the stock", plane - 1, flat + tiles * tile_block, plane, tiles},
      {"the work surface alone", plane, plane, plane + flat, 0},
      {"everything", paint_ready_budget, plane + flat + tiles * tile_block, paint_ready_budget, tiles},
  };
  for (const budget_case& c : cases) {
    while (!mgr->free_raw.empty()) {
      kv_free(mgr->free_raw.back());
      mgr->free_raw.pop_back();
    }
    std::unique_ptr<Pic> fresh = new_picture();
    const std::size_t backed = make_ready_to_paint(fresh.get(), c.budget);
    EXPECT_GE(backed, c.at_least) << c.what;
    EXPECT_LT(backed, c.below) << c.what;
    EXPECT_EQ(mgr->free_raw.size(), c.stock) << c.what;
  }
  // Again (the picture becomes active after its open made it ready): the
  // stock is full and every plane is backed, so nothing is gone over again.
  const std::size_t first = make_ready_to_paint(env.pic.get());
  EXPECT_GE(first, plane + flat);
  EXPECT_LT(first, plane + 2 * flat);  // the reduced copies are a third of the flattened image
  const int stocked = mgr->free_raw.size();
  EXPECT_GE(stocked, tiles);
  EXPECT_EQ(make_ready_to_paint(env.pic.get()), 0u);
  EXPECT_EQ(mgr->free_raw.size(), stocked);
  // A picture that lost its work surface (another became active) gets a new
  // one, backed alone; new images (the canvas made anew) are backed too.
  env.pic->timed_paper_pass();
  ASSERT_EQ(env.pic->paper->paper, nullptr);
  const std::size_t renewed = make_ready_to_paint(env.pic.get());
  EXPECT_GE(renewed, plane);
  EXPECT_LT(renewed, plane + flat);
  EXPECT_NE(env.pic->paper->paper, nullptr);
  env.pic->create_flat_image();
  const std::size_t images = make_ready_to_paint(env.pic.get());
  EXPECT_GE(images, flat);
  EXPECT_LT(images, 2 * flat);
  EXPECT_EQ(make_ready_to_paint(nullptr), 0u);
}

TEST_F(PaintReadiness, ThePoolsWorkersRunBeforeTheFirstStroke) {
  c_task_mgr* pool = get_task_mgr("blend");
  ASSERT_NE(pool, nullptr);
  ASSERT_EQ(pool->workers.size(), 3);
  for (int i = 0; i < pool->workers.size(); ++i) EXPECT_EQ(pool->workers.at(i)->handle, nullptr) << i;
  make_ready_to_paint(env.pic.get());
  for (int i = 0; i < pool->workers.size(); ++i) EXPECT_NE(pool->workers.at(i)->handle, nullptr) << i;
  EXPECT_EQ(pool->batch_counter, 1);
}

}  // namespace
}  // namespace paint
