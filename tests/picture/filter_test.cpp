/*
 * Checks that pixel filters on a layer can be previewed in steps, redone with new tables,
 * cancelled or committed as one undo step. A fixture builds a small picture in which some tiles
 * have pixels and others have none, and drives time through a clock hook. The tests copy the tile
 * bytes before a filter is built, set its lookup tables, run it, and compare the layer with that
 * copy. Snapshots are in row order, so tile (c, r) sits at index r * 4 + c.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "picture/edits/filter.h"
#include "picture/undo/undo_paint_data.h"
#include "picture_fixture.h"
#include "platform/core/test_hooks.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"

namespace paint {
namespace {

using Block = std::vector<uint8_t>;

// A picture of 4 × 3 tiles whose layer has random pixels in three tiles.
class FilterTest : public PictureTest {
protected:
  FilterTest() {
    // Each reading advances the time by clock_step. At the default step of 0 time stands still, so
    // previews use up none of their budget.
    test_hooks().clock = [this] { return now += clock_step; };
    pic = new_pic(256, 192);
    layer = add_layer(*pic, "a");
    pic->current_layer = layer;
    // The fixed seed gives the same pixels on each run.
    std::mt19937 gen(99);
    for (auto [c, r] : {std::pair{0, 0}, std::pair{2, 1}, std::pair{3, 2}}) {
      t_tile<64, 4>* t = layer->get_tile(c, r);
      // A new layer's tiles have no pixel memory, so it must be allocated before the write view is
      // filled.
      get_tile_mgr()->alloc_tile(t);
      t_tile_w<64, 4> w(t);
      for (int i = 0; i < 64 * 64 * 4; i++) w.data[i] = uint8_t(gen());
    }
  }

  // Returns an empty block for a tile without pixels, which keeps it distinct from an allocated
  // tile of zeros.
  Block tile_bytes(int c, int r) {
    t_tile_r<64, 4> v(layer->get_tile(c, r));
    return v.data ? Block(v.data, v.data + 64 * 64 * 4) : Block();
  }
  std::vector<Block> all_tiles() {
    std::vector<Block> out;
    for (int r = 0; r < pic->tile_rows; r++)
      for (int c = 0; c < pic->tile_cols; c++) out.push_back(tile_bytes(c, r));
    return out;
  }
  // Expects the pass to finish in one call. ASSERT_TRUE returns only from this helper, so after a
  // failure the calling test still runs on.
  void preview_all(Filter& f) {
    int budget = 1000;
    bool finished = true;
    f.preview_step(budget, finished);
    ASSERT_TRUE(finished);
  }

  // Declared first, so it exists before the constructor body sets the clock and is destroyed after
  // pic.
  scoped_test_hooks hooks;
  uint32_t now = 0, clock_step = 0;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
};

TEST_F(FilterTest, IdentityCommitRecordsEveryTileWithPixels) {
  const std::vector<Block> before = all_tiles();
  const int depth = pic->undo_stack.size();
  {
    Filter f(layer);
    f.commit();
  }
  EXPECT_EQ(all_tiles(), before);
  ASSERT_EQ(pic->undo_stack.size(), depth + 1);
  auto* record = dynamic_cast<UndoPaintData*>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->layer, layer);
  for (int r = 0; r < pic->tile_rows; r++) {
    for (int c = 0; c < pic->tile_cols; c++) {
      const bool had = !before[r * pic->tile_cols + c].empty();
      EXPECT_EQ(record->saved(c, r), had) << c << "," << r;
      EXPECT_EQ(record->tiles->tile_at(c, r)->data != nullptr, had);
    }
  }
  // The record holds the unfiltered tiles: undo brings them back.
  t_tile_r<64, 4> kept(record->tiles->tile_at(2, 1));
  EXPECT_EQ(Block(kept.data, kept.data + 64 * 64 * 4), before[1 * 4 + 2]);
}

TEST_F(FilterTest, CommitIsOneUndoStep) {
  const std::vector<Block> before = all_tiles();
  Filter f(layer);
  for (int i = 0; i < 256; i++) f.tone.master[i] = uint8_t(255 - i);
  f.commit();
  const std::vector<Block> filtered = all_tiles();
  EXPECT_NE(filtered, before);
  // Pixel bytes run blue, green, red, alpha, so offset 2 is red. A value of 40 must become 215.
  const uint8_t u = before[0][2], got = filtered[0][2];
  EXPECT_EQ(got, 255 - u);  // R through red (identity) and master
  pic->undo();
  EXPECT_EQ(all_tiles(), before);
  pic->redo();
  EXPECT_EQ(all_tiles(), filtered);
}

TEST_F(FilterTest, CancelRestoresEveryTileBitForBit) {
  const std::vector<Block> before = all_tiles();
  Filter f(layer);
  for (int i = 0; i < 256; i++) {
    f.tone.red[i] = uint8_t(i / 3);
    f.tone.alpha[i] = 255;
  }
  preview_all(f);
  EXPECT_NE(all_tiles(), before);
  for (int i = 0; i < 256; i++) f.tone.master[i] = uint8_t(i ^ 0x55);
  // The master table changed after a preview, so the tiles shown are out of date until the next
  // pass.
  f.invalidate();
  preview_all(f);
  f.revert();
  EXPECT_EQ(all_tiles(), before);
  // Tiles without pixels were never given any, though black would turn opaque.
  EXPECT_EQ(layer->get_tile(1, 0)->data, nullptr);
  EXPECT_EQ(pic->undo_stack.size(), 1);
}

TEST_F(FilterTest, InvalidateRecomputesFromTheSavedTiles) {
  const std::vector<Block> before = all_tiles();
  Filter f(layer);
  for (int i = 0; i < 256; i++) f.tone.master[i] = uint8_t(255 - i);
  preview_all(f);
  const std::vector<Block> once = all_tiles();
  f.invalidate();
  // 40 becomes 215 in both passes; working on the previewed pixels would turn 215 back into 40.
  preview_all(f);  // the same tables again: inverting the inverted would give the original
  EXPECT_EQ(all_tiles(), once);
  EXPECT_NE(once, before);
  f.revert();
}

TEST_F(FilterTest, PreviewStepStopsWithinTheBudgetAndResumes) {
  const std::vector<Block> before = all_tiles();
  Filter f(layer);
  for (int i = 0; i < 256; i++) f.tone.green[i] = 0;
  clock_step = 1;  // every tile costs one millisecond
  int budget = 13;  // 10 of it stay with the idle step
  // Starts true because preview_step clears it only when it stops early.
  bool finished = true;
  f.preview_step(budget, finished);
  EXPECT_EQ(budget, 0);
  EXPECT_FALSE(finished);
  int previewed = 0;
  // Adds the flags as 0 or 1, which counts the tiles done.
  for (int i = 0; i < f.tiles_info->count; i++) previewed += f.tiles_info->records[i].previewed;
  EXPECT_EQ(previewed, 4);  // stopped after the tile that passed 3 ms
  EXPECT_EQ(tile_bytes(0, 0)[1], 0);      // previewed
  EXPECT_EQ(tile_bytes(3, 2), before[11]);  // not reached yet

  budget = 1000;
  finished = true;
  f.preview_step(budget, finished);
  EXPECT_TRUE(finished);
  EXPECT_EQ(budget, 1000);  // a finished pass leaves budget and flag alone
  EXPECT_EQ(tile_bytes(3, 2)[1], 0);
  f.revert();
  EXPECT_EQ(all_tiles(), before);
}

TEST_F(FilterTest, SelectionLimitsTheFilter) {
  const std::vector<Block> before = all_tiles();
  // Columns 0 … 31 of tile (0, 0) fully selected, the rest of the picture not.
  c_bitmap_shift<unsigned char>* mask = pic->paper->mask;
  // The mask has one byte per pixel, so 32 bytes of 255 select the left half of a tile row.
  for (int y = 0; y < 64; y++) std::memset(mask->row(y), 255, 32);
  pic->has_selection = 1;
  Filter f(layer);
  for (int i = 0; i < 256; i++) f.tone.blue[i] = 7;
  f.commit();
  const Block t = tile_bytes(0, 0);
  for (int y = 0; y < 64; y++) {
    for (int x = 0; x < 64; x++) {
      const int k = (y * 64 + x) * 4;
      if (x < 32) {
        ASSERT_EQ(t[k], 7);
      } else {
        ASSERT_EQ(t[k], before[0][k]);
      }
      ASSERT_EQ(t[k + 1], before[0][k + 1]);
    }
  }
  // Tile (2, 1) has index 1 * 4 + 2 = 6.
  EXPECT_EQ(tile_bytes(2, 1), before[6]);  // no selected pixel in its block
}

TEST_F(FilterTest, HueSaturationKeepsAlpha) {
  const std::vector<Block> before = all_tiles();
  c_filter_hsv f(layer);
  // Turns hues half a circle and wraps at 360: 200 becomes 380 % 360 = 20.
  for (int h = 0; h < 360; h++) f.hsv.hue[h] = (h + 180) % 360;
  for (int s = 0; s < 256; s++) f.hsv.saturation[s] = 255;
  f.commit();
  const std::vector<Block> after = all_tiles();
  int colour_changes = 0;
  for (size_t t = 0; t < after.size(); t++) {
    // Equal sizes show that empty tiles stayed empty and keep the indexing of before in range.
    ASSERT_EQ(after[t].size(), before[t].size());
    for (size_t k = 0; k < after[t].size(); k += 4) {
      ASSERT_EQ(after[t][k + 3], before[t][k + 3]);
      // Counts pixels whose blue byte changed, out of 3 * 4096 = 12288. Some may keep their value,
      // so the test asks only for more than 1000.
      colour_changes += after[t][k] != before[t][k];
    }
  }
  EXPECT_GT(colour_changes, 1000);
}

}  // namespace
}  // namespace paint
