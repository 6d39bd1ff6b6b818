// Canvas size: the margin limits, layers, masks, the selection and the
// channels following a change and coming back exactly on undo, and nothing of
// what lies past the canvas's edge showing when the canvas grows.
#include <functional>
#include <string>

#include "picture/undo/canvas_size_records.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/surface/paper.h"
#include "undo_fixture.h"

namespace paint {
namespace {

class CanvasSizeTest : public UndoTest {
protected:
  std::unique_ptr<Pic> make(int w, int h) {
    auto pic = new_pic(w, h);
    add_layer(*pic, "a");
    add_layer(*pic, "b");
    pic->rebuild_layer_tree();
    pic->current_layer = pic->get_layer(1);
    return pic;
  }

  // The picture's pixels, masks, selection and channels as one byte string.
  static std::vector<uint8_t> full_snapshot(Pic& pic) {
    // Width and height follow as one byte each, which is enough for the sizes compared here, at
    // most 100 a side.
    std::vector<uint8_t> out = snapshot(pic);
    out.push_back(uint8_t(pic.width));
    out.push_back(uint8_t(pic.height));
    for (int i = 0; i < pic.channels.size(); i++)
      for (int y = 0; y < pic.height; y++)
        for (int x = 0; x < pic.width; x++) out.push_back(channel_value(*pic.channels[i], x, y));
    return out;
  }
  // Tiles are 64 by 64 with one byte a pixel: (70, 5) is in tile (1, 0) at index 5 * 64 + 6 = 326.
  // A tile without data reads as 0, the channel's empty value.
  static uint8_t channel_value(const AlphaChannel& c, int x, int y) {
    t_tile_r<64, 1> view(c.tiles->tile_at(x / 64, y / 64));
    return view.data ? view.data[(y % 64) * 64 + x % 64] : 0;
  }
};

TEST_F(CanvasSizeTest, MarginsOutsideTheLimitsAreRefused) {
  auto pic = make(100, 100);
  struct margin_case {
    int l, t, r, b;
    bool accepted;
  } cases[] = {
      {0, 0, 0, 0, false},   {-100, 0, 0, 0, false}, {0, -100, 0, 0, false}, {-50, 0, -50, 0, false},
      {0, 0, 0, -100, false}, {29901, 0, 0, 0, false}, {0, 0, 0, 29901, false},
      {-99, 0, 0, 0, true},
  };
  // The accepted row comes last because it changes the picture; the refused rows are judged
  // against 100 by 100. There 29901 more would make 30001, one past the limit, -50 on both sides
  // would leave 0, and -99 leaves the smallest width, 1. All zeros is refused as well, with no
  // record made.
  for (const margin_case& c : cases) {
    const int records = pic->undo_stack.size();
    EXPECT_EQ(pic->add_margins(c.l, c.t, c.r, c.b), c.accepted) << c.l << " " << c.t << " " << c.r << " " << c.b;
    EXPECT_EQ(pic->undo_stack.size(), records + (c.accepted ? 1 : 0));
  }
  EXPECT_EQ(pic->width, 1);
  EXPECT_EQ(pic->height, 100);
  EXPECT_EQ(pic->undo(), UndoCanvasSize::record_kind);
  EXPECT_EQ(pic->width, 100);

  auto wide = new_pic(29990, 1);
  // 29990 + 11 is 30001 and refused; 29990 + 10 is exactly the limit.
  EXPECT_FALSE(wide->add_margins(0, 0, 11, 0));
  EXPECT_TRUE(wide->add_margins(0, 0, 10, 0));
  EXPECT_EQ(wide->width, 30000);
  // 30000 / 64 is 468.75, so the last column is only partly used.
  EXPECT_EQ(wide->tile_cols, 469);
}

TEST_F(CanvasSizeTest, CroppingAndUndoRestoreEveryRasterExactly) {
  auto pic = make(100, 100);
  paint(*pic, {0, 0, 0, 100, 100, 10, 20, 30, 255});
  paint(*pic, {1, 3, 5, 40, 80, 200, 100, 50, 99});
  paint(*pic, {1, 60, 60, 40, 40, 1, 2, 3, 4});
  add_mask(pic->get_layer(1));
  paint(*pic, {1, 0, 0, 20, 20, 0, 0, 0, 77, true});  // mask
  paint(*pic, {0, 5, 5, 30, 70, 0, 0, 0, 150, false, true});  // selection
  auto* channel = new AlphaChannel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
  pic->channels.push_back(channel);
  put_mask_value(pic->get_layer(0), 95, 95, 12);
  {
    ScTiles& g = *channel->tiles;
    // The channel's tiles start without data, so one has to be allocated before it is filled.
    get_sc_tile_mgr()->alloc_tile(g.tile_at(0, 0));
    fill_mask_tile(g.tile_at(0, 0), 33);
  }
  const auto before = full_snapshot(*pic);
  ASSERT_TRUE(pic->add_margins(-10, 0, 0, 0));
  EXPECT_EQ(pic->width, 90);
  unsigned char px[4];
  pic->get_layer(1)->get_pixel(px, 0, 10);
  EXPECT_EQ(px[3], 99);  // pixel (10, 10) now at (0, 10)
  // Everything shifts left by 10: the mask's last painted column, 19, lands on 9, and column 10
  // reads the default 255. In the same way the selection's (10, 10) is read at (0, 10), and the
  // channel's last filled column, 63, at 53.
  EXPECT_EQ(pic->get_layer(1)->mask_value_at(9, 5), 77);
  EXPECT_EQ(pic->get_layer(1)->mask_value_at(10, 5), 255);
  EXPECT_EQ(pic->paper->mask->at(0, 10), 150);
  EXPECT_EQ(pic->paper->mask->at(25, 10), 0);
  EXPECT_EQ(channel_value(*channel, 53, 0), 33);
  EXPECT_EQ(channel_value(*channel, 54, 0), 0);

  auto* record = undo_record_as<UndoCanvasSize>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  ASSERT_EQ(record->layer_data.size(), 2);
  // The ten cut columns lie in tile column 0, so only that column is saved, in both rows since the
  // painted area runs from y 5 to 84.
  for (int row = 0; row < 2; row++)
    for (int col = 0; col < 2; col++)
      EXPECT_EQ(record->layer_data[1]->cut_tiles->tile_at(col, row)->data != nullptr, col == 0);
  // The cut took part of the selection, which starts at x 5, so it is saved too.
  EXPECT_NE(record->saved_selection, nullptr);

  EXPECT_EQ(pic->undo(), UndoCanvasSize::record_kind);
  pic->check_size(100, 100);
  EXPECT_TRUE(full_snapshot(*pic) == before);
  // Redo and a second undo check that the records made along the way still restore the same bytes.
  EXPECT_EQ(pic->redo(), RedoCanvasSize::record_kind);
  EXPECT_EQ(pic->width, 90);
  EXPECT_EQ(pic->undo(), UndoCanvasSize::record_kind);
  EXPECT_TRUE(full_snapshot(*pic) == before);
}

TEST_F(CanvasSizeTest, GrowingByATileMovesWholeTilesAndUndoNeedsNoSavedTiles) {
  auto pic = make(100, 70);
  paint(*pic, {1, 0, 0, 100, 70, 5, 6, 7, 200});
  add_mask(pic->get_layer(1));
  paint(*pic, {1, 0, 0, 10, 10, 0, 0, 0, 50, true});
  auto* channel = new AlphaChannel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
  pic->channels.push_back(channel);
  // The filled tile starts at (64, 64); margins of 64 and 3 move that corner to (128, 67), which
  // is read below.
  get_sc_tile_mgr()->alloc_tile(channel->tiles->tile_at(1, 1));
  fill_mask_tile(channel->tiles->tile_at(1, 1), 9);
  const auto before = full_snapshot(*pic);
  uint8_t* block = pic->get_layer(1)->get_tile(0, 0)->data;
  ASSERT_TRUE(pic->add_margins(64, 3, 0, 0));
  EXPECT_EQ(pic->width, 164);
  EXPECT_EQ(pic->height, 73);
  unsigned char px[4];
  pic->get_layer(1)->get_pixel(px, 63, 10);
  EXPECT_EQ(px[3], 0);
  pic->get_layer(1)->get_pixel(px, 64, 3);
  EXPECT_EQ(px[3], 200);
  EXPECT_EQ(pic->get_layer(1)->mask_value_at(64, 3), 50);
  EXPECT_EQ(pic->get_layer(1)->mask_value_at(63, 3), 255);  // new mask area shows the layer
  EXPECT_EQ(channel_value(*channel, 128, 67), 9);
  EXPECT_EQ(channel_value(*channel, 127, 67), 0);
  auto* record = undo_record_as<UndoCanvasSize>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->saved_selection, nullptr);
  // Growing cuts nothing off, so the record holds no tiles.
  for (int row = 0; row < 2; row++)
    for (int col = 0; col < 2; col++) EXPECT_EQ(record->layer_data[1]->cut_tiles->tile_at(col, row)->data, nullptr);
  // The 3 new rows on top are not a whole tile, so the content shifts within the tiles and does
  // not keep its old block.
  EXPECT_NE(pic->get_layer(1)->get_tile(1, 0)->data, block);  // pasted, not moved
  EXPECT_EQ(pic->undo(), UndoCanvasSize::record_kind);
  EXPECT_TRUE(full_snapshot(*pic) == before);
}

// A cut leaves what it cuts in the tiles along the new right and bottom
// edges, past the canvas. Growing the canvas again, as an edit of its own,
// must not bring it back: beyond the old edge every raster shows its empty
// value (no pixels, the mask's default, no selection, a channel's 0).
TEST_F(CanvasSizeTest, GrowingShowsNothingACutLeftPastTheEdge) {
  auto pic = make(100, 70);
  Layer* layer = pic->get_layer(1);
  paint(*pic, {1, 0, 0, 100, 70, 5, 6, 7, 200});
  add_mask(layer);
  paint(*pic, {1, 0, 0, 100, 70, 0, 0, 0, 50, true});          // mask
  paint(*pic, {0, 0, 0, 100, 70, 0, 0, 0, 150, false, true});  // selection
  auto* channel = new AlphaChannel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
  pic->channels.push_back(channel);
  // Filled to x 127 and y 63, so the columns about to be cut really hold a 9.
  for (int col = 0; col < 2; col++) {
    get_sc_tile_mgr()->alloc_tile(channel->tiles->tile_at(col, 0));
    fill_mask_tile(channel->tiles->tile_at(col, 0), 9);
  }
  ASSERT_TRUE(pic->add_margins(0, 0, -10, -10));
  ASSERT_EQ(pic->width, 90);
  // A second edit and not an undo: the 10 columns and rows are new area and must come up empty.
  ASSERT_TRUE(pic->add_margins(0, 0, 10, 10));
  ASSERT_EQ(pic->width, 100);
  ASSERT_EQ(pic->height, 70);

  struct raster {
    const char* name;
    std::function<int(int, int)> value;
    int kept, empty;  // inside the 90 × 60 that stayed, and beyond it
  };
  const raster rasters[] = {
      {"layer alpha",
       [&](int x, int y) {
         unsigned char px[4];
         layer->get_pixel(px, x, y);
         return int(px[3]);
       },
       200, 0},
      {"mask", [&](int x, int y) { return layer->mask_value_at(x, y); }, 50, 255},
      {"selection", [&](int x, int y) { return int(pic->paper->mask->at(x, y)); }, 150, 0},
      {"channel", [&](int x, int y) { return int(channel_value(*channel, x, y)); }, 9, 0},
  };
  for (const raster& r : rasters) {
    SCOPED_TRACE(r.name);
    // The last pixel that stayed. Without this check a growth that cleared everything would pass.
    EXPECT_EQ(r.value(89, 59), r.kept);
    // The first pixel beyond the part that stayed that is not empty.
    std::string first;
    // Walks the L-shaped area past 90 by 60: rows 0 to 59 from x 90, rows 60 to 69 over the full
    // width. Both loops stop at the first wrong pixel, so one message names it.
    for (int y = 0; y < 70 && first.empty(); y++)
      for (int x = y < 60 ? 90 : 0; x < 100 && first.empty(); x++)
        if (r.value(x, y) != r.empty)
          first = "(" + std::to_string(x) + ", " + std::to_string(y) + ") holds " + std::to_string(r.value(x, y));
    EXPECT_EQ(first, "");
  }
}

TEST_F(CanvasSizeTest, AFloatingSelectionIsDroppedBeforeTheChange) {
  auto pic = make(100, 100);
  paint(*pic, {1, 10, 10, 20, 20, 5, 6, 7, 255});
  pic->commit_layer_op();
  pic->set_object_bounds(20, 0);
  ASSERT_TRUE(pic->add_margins(0, 0, -5, 0));
  EXPECT_EQ(pic->floating, nullptr);
  unsigned char px[4];
  // The square painted at x 10 to 29 was moved 20 to the right and covers 30 to 49. Pixel 35 is
  // filled only if the square was put down at its moved place, not at the old one.
  pic->get_layer(1)->get_pixel(px, 35, 15);
  EXPECT_EQ(px[3], 255);
}

}  // namespace
}  // namespace paint
