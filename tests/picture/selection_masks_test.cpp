// The selection replaced, grown and shrunk, and moved to and from alpha
// channels and layer masks, each with undo and redo.
#include <random>

#include "picture/undo/alpha_save_record.h"
#include "picture/selection/selection_masks.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/bitmap/bitmap.h"
#include "raster/surface/paper.h"
#include "undo_fixture.h"

namespace paint {
namespace {

// Runs selection operations on a 150 by 100 picture with one current layer and compares the mask,
// a channel's grid or the layer's mask with worked values, then steps through undo and redo. State
// is set up with select(), which paints a value over a rectangle, so painting 0 over the canvas
// clears what an earlier step left. In the channel and layer mask tests the steps build on each
// other: what one writes is the next one's input, so their order matters.
class SelectionMasksTest : public UndoTest {
protected:
  SelectionMasksTest() {
    pic = new_pic(150, 100);
    layer = add_layer(*pic, "layer");
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  }

  c_bitmap_shift<unsigned char>& sel() { return *pic->paper->mask; }
  void select(int x, int y, int w, int h, uint8_t value) {
    paint(*pic, {0, x, y, w, h, 0, 0, 0, value, false, true});
  }
  std::vector<uint8_t> selection_bytes() {
    std::vector<uint8_t> out;
    for (int y = 0; y < sel().height; y++) out.insert(out.end(), sel().row(y), sel().row(y) + sel().width);
    return out;
  }
  // Puts the channel straight into the list instead of calling new_channel, so no creation record
  // lands on the undo stack ahead of the operation under test.
  AlphaChannel* add_channel() {
    auto* channel = new AlphaChannel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
    pic->channels.push_back(channel);
    return channel;
  }
  // Returns the fill when the tile has no block. Passing a fill that no byte can have, such as -1,
  // shows whether a block exists.
  static int grid_value(const ScTiles& grid, int x, int y, int fill) {
    t_tile_r<64, 1> view(grid.tile_at(x / 64, y / 64));
    return view.data ? view.data[(y % 64) * 64 + x % 64] : fill;
  }

  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
};

TEST_F(SelectionMasksTest, SetSelectionSavesOnlyTheBlocksThatDiffer) {
  // The bitmap must match the mask's size; the 10 by 10 one further down is refused with an
  // exception.
  c_bitmap<unsigned char> b(sel().width, sel().height);
  b.fill_rect(0, 0, b.width, b.height, 0);
  b.fill_rect(70, 70, 3, 3, 200);
  pic->set_selection(&b);
  EXPECT_TRUE(pic->has_selection);
  EXPECT_EQ(sel().at(71, 71), 200);
  auto* record = undo_record_as<UndoSelectData>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) EXPECT_EQ(record->saved(col, row), col == 1 && row == 1);
  pic->set_selection(&b);  // unchanged: a record without tiles
  record = undo_record_as<UndoSelectData>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  EXPECT_FALSE(record->saved(1, 1));
  EXPECT_EQ(pic->undo(), UndoSelectData::record_kind);
  // The first undo takes back the record without tiles and leaves the mask alone; this second one
  // restores tile (1, 1) and the cleared flag.
  EXPECT_EQ(pic->undo(), UndoSelectData::record_kind);
  EXPECT_EQ(sel().at(71, 71), 0);
  EXPECT_FALSE(pic->has_selection);
  c_bitmap<unsigned char> wrong(10, 10);
  EXPECT_THROW(pic->set_selection(&wrong), std::exception);
  // The exception must not leave an operation open.
  EXPECT_EQ(pic->operation_id, 0);
}

TEST_F(SelectionMasksTest, GrowingOnePixelGivesThePlusShape) {
  const int before = pic->undo_stack.size();
  pic->expand_selection(1);  // nothing selected: nothing happens
  EXPECT_EQ(pic->undo_stack.size(), before);
  select(70, 30, 1, 1, 255);
  pic->expand_selection(1);
  for (int y = 28; y <= 32; y++)
    for (int x = 68; x <= 72; x++) {
      // A radius of 1 reaches the four side neighbours of (70, 30) but not the diagonals, so (71,
      // 30) is 255 and (71, 31) stays 0.
      const bool plus = (x == 70 && y >= 29 && y <= 31) || (y == 30 && x >= 69 && x <= 71);
      EXPECT_EQ(sel().at(x, y), plus ? 255 : 0) << x << "," << y;
    }
  EXPECT_EQ(pic->undo(), UndoSelectData::record_kind);
  EXPECT_EQ(sel().at(71, 30), 0);
}

TEST_F(SelectionMasksTest, GrowingNeverLowersAndShrinkingNeverRaises) {
  std::mt19937 rng(7);
  for (int i = 0; i < 12; i++) {
    std::uniform_int_distribution<int> x(0, 140), y(0, 90), v(0, 255), s(1, 20);
    // Rectangles may overlap and run over the canvas edge: x = 140 with width 20 ends at 160, past
    // 150. The numbers drawn can differ between standard libraries, so the checks below compare
    // before and after instead of fixed values.
    select(x(rng), y(rng), s(rng), s(rng), uint8_t(v(rng)));
  }
  const auto start = selection_bytes();
  pic->expand_selection(3);
  const auto grown = selection_bytes();
  pic->contract_selection(2);
  const auto shrunk = selection_bytes();
  const int w = sel().width;
  bool changed = false;
  for (int y = 0; y < pic->height; y++)
    for (int x = 0; x < pic->width; x++) {
      // Rows in the copied bytes are as long as the mask is wide, so the index uses the mask's
      // width and not the canvas's.
      const size_t i = size_t(y) * w + x;
      ASSERT_GE(grown[i], start[i]);
      ASSERT_LE(shrunk[i], grown[i]);
      changed |= grown[i] != start[i];
    }
  // Without this, an expansion that did nothing would pass the comparisons above.
  EXPECT_TRUE(changed);
  // The canvas border does not erode, and nothing reaches past the canvas.
  for (int y = pic->height; y < sel().height; y++) EXPECT_EQ(shrunk[size_t(y) * w], 0);
}

TEST_F(SelectionMasksTest, ChannelsRoundTripWithUndoAndRedo) {
  AlphaChannel* channel = add_channel();
  pic->channel_to_selection(channel);  // empty channel: empty selection, still present
  EXPECT_TRUE(pic->has_selection);
  EXPECT_EQ(sel().at(10, 10), 0);

  select(10, 10, 20, 20, 180);
  // Kept to compare identity: saving the selection gives the channel another grid, and undo must
  // hand back this one, not an equal copy.
  const ScTiles* old_grid = channel->tiles.get();
  pic->selection_to_channel(channel);
  EXPECT_EQ(grid_value(*channel->tiles, 15, 15, 0), 180);
  EXPECT_EQ(grid_value(*channel->tiles, 100, 80, -1), 0);  // every tile has a block
  EXPECT_EQ(pic->undo(), UndoAlphaSaveSelect::record_kind);
  EXPECT_EQ(channel->tiles.get(), old_grid);
  EXPECT_EQ(pic->redo(), UndoAlphaSaveSelect::record_kind);
  EXPECT_EQ(grid_value(*channel->tiles, 15, 15, 0), 180);

  select(0, 0, 150, 100, 0);
  select(25, 25, 20, 20, 90);
  pic->add_selection_to_channel(channel);
  EXPECT_EQ(grid_value(*channel->tiles, 15, 15, 0), 180);
  // Here the channel's 180 meets the selection's 90 and the larger value wins; a capped sum would
  // give 255. At (40, 40) the channel was 0, so 90 goes in.
  EXPECT_EQ(grid_value(*channel->tiles, 27, 27, 0), 180);
  EXPECT_EQ(grid_value(*channel->tiles, 40, 40, 0), 90);

  select(0, 0, 150, 100, 0);
  select(100, 10, 5, 5, 250);
  pic->add_channel_to_selection(channel);
  EXPECT_EQ(sel().at(15, 15), 180);
  EXPECT_EQ(sel().at(101, 11), 250);
  pic->channel_to_selection(channel);
  EXPECT_EQ(sel().at(101, 11), 0);
  EXPECT_EQ(pic->undo(), UndoSelectData::record_kind);
  EXPECT_EQ(sel().at(101, 11), 250);
}

TEST_F(SelectionMasksTest, LayerMasksRoundTripWithUndoAndRedo) {
  select_layer_mask(pic.get(), layer);  // no mask: nothing
  EXPECT_FALSE(pic->has_selection);
  layer->mask = new LayerMask(layer);
  select_layer_mask(pic.get(), layer);  // a mask without blocks reads as its fill value
  EXPECT_EQ(sel().at(0, 0), 255);
  EXPECT_EQ(sel().at(sel().width - 1, sel().height - 1), 255);

  select(0, 0, 150, 100, 0);
  select(10, 10, 30, 30, 160);
  const auto before = snapshot(*pic);
  pic->selection_to_layer_mask(layer);
  EXPECT_EQ(layer->mask_value_at(20, 20), 160);
  // The mask had no blocks and read as 255 everywhere. Outside the selected rectangle it now holds
  // the selection's 0.
  EXPECT_EQ(layer->mask_value_at(100, 80), 0);
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  // The snapshot was taken after the selection was painted, so undo has to bring back the state
  // just before the mask was written.
  EXPECT_TRUE(snapshot(*pic) == before);
  EXPECT_EQ(pic->redo(), UndoPaintData::record_kind);
  EXPECT_EQ(layer->mask_value_at(20, 20), 160);

  // A record is still pushed for an unchanged mask, but it holds no saved mask tiles.
  pic->selection_to_layer_mask(layer);  // already equal: restores nothing
  auto* record = undo_record_as<UndoPaintData>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) EXPECT_FALSE(record->mask_saved(col, row));

  select(0, 0, 150, 100, 0);
  select(30, 30, 20, 20, 220);
  pic->add_selection_to_layer_mask(layer);
  EXPECT_EQ(layer->mask_value_at(20, 20), 160);
  EXPECT_EQ(layer->mask_value_at(35, 35), 220);
  pic->subtract_selection_from_layer_mask(layer);
  // Subtracting takes 220 from 220 here. At (20, 20) the selection is 0, so 160 stays.
  EXPECT_EQ(layer->mask_value_at(35, 35), 0);
  EXPECT_EQ(layer->mask_value_at(20, 20), 160);

  select(0, 0, 150, 100, 200);
  subtract_layer_mask_from_selection(pic.get(), layer);
  // 200 - 160 = 40 inside the masked rectangle; outside it the mask is 0 and 200 stays. Adding the
  // mask back then gives the larger of 40 and 160, not their sum of 200.
  EXPECT_EQ(sel().at(20, 20), 40);
  EXPECT_EQ(sel().at(100, 90), 200);
  add_layer_mask_to_selection(pic.get(), layer);
  EXPECT_EQ(sel().at(20, 20), 160);
}

// A mask stroke leaves a copy of the mask in the work surface. Writing the
// selection into the mask makes that copy stale: the next mask stroke there
// loads the tile again and paints over the new mask, not the old one.
TEST_F(SelectionMasksTest, AMaskStrokeAfterTheSelectionWentIntoTheMaskKeepsIt) {
  layer->mask = new LayerMask(layer);
  flags->layer_mask_paint_mode = 1;
  auto mask_stroke = [&](int x, int y, int value) {
    pic->begin_paint_operation(nullptr, 2);
    pic->prepare_paper_tile(x / 64, y / 64);
    // The surface holds 16 bits a channel and a mask stroke carries its value in alpha, so the
    // byte goes into the high half: 77 becomes 19712.
    pic->paper->paper->at(x, y).a = uint16_t(value << 8);
    pic->end_operation();
  };
  mask_stroke(5, 5, 77);
  ASSERT_EQ(layer->mask_value_at(5, 5), 77);
  select(0, 0, 150, 100, 0);
  select(10, 10, 30, 30, 160);
  pic->selection_to_layer_mask(layer);
  // (50, 50) lies in tile (0, 0), the tile the first stroke loaded. A stale copy would bring the
  // 77 back at (5, 5), where the selection wrote 0.
  mask_stroke(50, 50, 99);
  EXPECT_EQ(layer->mask_value_at(50, 50), 99);
  EXPECT_EQ(layer->mask_value_at(20, 20), 160);
  EXPECT_EQ(layer->mask_value_at(5, 5), 0);
  flags->layer_mask_paint_mode = 0;
}

}  // namespace
}  // namespace paint
