// Operations: the pending record, work-surface tiles, rectangle passes, an
// operation taken back after an exception, clear layer and line art.
#include <stdexcept>

#include "picture/layer_tiles_info.h"
#include "picture/edits/line_art.h"
#include "picture/edits/operation_guard.h"
#include "picture/compose/stroke_opacity.h"
#include "raster/surface/paper.h"
#include "undo_fixture.h"

namespace paint {
namespace {

// Drives a picture of two layers through whole operations and compares full snapshots before and
// after. An operation is begun, tiles of the work surface are prepared, which moves the layer's
// pixels into the pending record, pixels are painted on the surface, and ending merges them into
// the layer and leaves the record on the undo stack. Aborting, or leaving a guard's scope by an
// exception, puts the saved contents back instead. The constructor gives all tests the same start:
// an opaque top layer as the current one, above a base layer with a half-transparent rectangle.
class OperationsTest : public UndoTest {
protected:
  OperationsTest() {
    pic = new_pic(150, 100);
    base = add_layer(*pic, "base");
    top = add_layer(*pic, "top");
    pic->rebuild_layer_tree();
    pic->current_layer = top;
    paint(*pic, {1, 0, 0, 150, 100, 10, 20, 30, 255});
    paint(*pic, {0, 20, 10, 60, 50, 200, 100, 50, 128});
  }

  // The work-surface tile's state as the tests use it: 0 is not loaded, 1 is saved and painted on
  // by the running operation, 2 is loaded for viewing without being saved.
  int state(int col, int row) { return pic->paper->tiles_info->at(col, row).state; }

  // Paints one work-surface pixel as the brush engine would.
  void paint_paper(int x, int y, uint16_t b, uint16_t g, uint16_t r, uint16_t a) {
    // Writes straight to the surface and prepares nothing, so a test that wants the pixel merged
    // must prepare its tile first. Channels are 8-bit values times 256: 255 * 256 reads back from
    // the layer as 255.
    be_pixel& p = pic->paper->paper->at(x, y);
    p.b = b, p.g = g, p.r = r, p.a = a;
  }

  std::unique_ptr<Pic> pic;
  // Plain pointers to layers of pic; nothing here deletes them.
  Layer* base = nullptr;
  Layer* top = nullptr;
};

TEST_F(OperationsTest, PreparingATileTwiceSavesItOnceAndAStrokeUndoesExactly) {
  const auto before = snapshot(*pic);
  pic->begin_paint_operation(nullptr, 2);
  ASSERT_NE(pic->pending_paint, nullptr);
  EXPECT_EQ(pic->pending_record, static_cast<UndoData*>(pic->pending_paint));
  // Taken before the tile is prepared, since preparing leaves the layer's own pointer null.
  uint8_t* block = top->get_tile(1, 0)->data;
  pic->prepare_paper_tile(1, 0);
  EXPECT_TRUE(pic->pending_paint->saved(1, 0));
  EXPECT_EQ(pic->pending_paint->tiles->tile_at(1, 0)->data, block);  // moved, not copied
  EXPECT_EQ(top->get_tile(1, 0)->data, nullptr);
  EXPECT_EQ(state(1, 0), 1);
  // Moves the count on, so that the new stamp can be told from the one the first call left.
  pic->operation_count += 5;  // a second touch re-stamps only
  pic->prepare_paper_tile(1, 0);
  EXPECT_EQ(pic->paper->tiles_info->at(1, 0).stamp, pic->operation_count);
  EXPECT_EQ(pic->pending_paint->tiles->tile_at(1, 0)->data, block);

  // With tiles of 64 pixels, 70 / 64 = 1 and 5 / 64 = 0: the pixel lies in tile (1, 0), the one
  // prepared above.
  paint_paper(70, 5, 0, 0, 255 * 256, 255 * 256);
  pic->end_operation();
  EXPECT_EQ(pic->operation_id, 0);
  EXPECT_EQ(pic->pending_record, nullptr);
  EXPECT_EQ(pic->undo_stack.back()->kind, UndoPaintData::record_kind);
  unsigned char px[4];
  top->get_pixel(px, 70, 5);
  EXPECT_EQ(px[0], pixel_format::colours == 1 ? 0 : 255);  // R; a grey pixel keeps the blue
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  EXPECT_TRUE(snapshot(*pic) == before);
}

TEST_F(OperationsTest, ALoadedTileIsNotReloadedButStillSaved) {
  // Loads the tile outside an operation, so there is no record yet to save it in. The stroke that
  // follows must do the saving although the loading is already done.
  pic->paper_selection_pass(0, 0, 10, 10);
  EXPECT_EQ(state(0, 0), 2);
  paint_paper(3, 3, 1, 2, 3, 4 * 256);  // marks what a reload would overwrite
  pic->begin_paint_operation(nullptr, 3);
  pic->prepare_paper_tile(0, 0);
  // The layer is opaque here, so a reload would have put its full alpha in place of this mark.
  EXPECT_EQ(pic->paper->paper->at(3, 3).a, 4 * 256);
  EXPECT_TRUE(pic->pending_paint->saved(0, 0));
  EXPECT_EQ(state(0, 0), 1);
  pic->abort_operation();
}

// A pass that loads tiles for a view (the layer view draws from the work
// surface) meets a tile the running stroke painted: the tile stays to be
// merged, and the stroke reaches the layer when the operation ends.
TEST_F(OperationsTest, APassOverATileTheStrokePaintedKeepsTheStroke) {
  pic->begin_paint_operation(nullptr, 2);
  pic->prepare_paper_tile(0, 0);
  paint_paper(3, 3, 0, 0, 255 * 256, 255 * 256);
  pic->paper_selection_pass(0, 0, 10, 10);
  // The same pass leaves 2 on an untouched tile, as the test above shows; over a tile being
  // painted the 1 has to survive.
  EXPECT_EQ(state(0, 0), 1);
  pic->end_operation();
  unsigned char px[4];
  top->get_pixel(px, 3, 3);
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(px[0], pixel_format::colours == 1 ? 0 : 255);  // R; a grey pixel keeps the blue
}

TEST_F(OperationsTest, MisuseThrowsAndLeavesThePictureUsable) {
  pic->begin_paint_operation(nullptr, 2);
  // A begin during a running operation throws without disturbing it: the end below still succeeds.
  EXPECT_THROW(pic->begin_operation(nullptr, 1), std::exception);
  EXPECT_THROW(pic->begin_paint_operation(nullptr, 2), std::exception);
  pic->end_operation();
  EXPECT_THROW(pic->begin_paint_operation(nullptr, 40), std::exception);  // neither class
  pic->abort_operation();
  pic->begin_operation(nullptr, 1);
  // No edit followed the begin here, and the end is refused. The abort is what brings operation_id
  // back to 0.
  EXPECT_THROW(pic->end_operation(), std::exception);
  pic->abort_operation();
  EXPECT_EQ(pic->operation_id, 0);
  EXPECT_TRUE(pic->can_undo());
}

TEST_F(OperationsTest, AnExceptionInsideAnOperationPutsEverythingBack) {
  const auto before = snapshot(*pic);
  const int records = pic->undo_stack.size();
  try {
    c_operation_guard operation(pic.get(), nullptr, 2);
    pic->region_update(0, 0, 150, 100);
    // The diagonal crosses tiles (0, 0) and (1, 1), so more than one tile has to be put back.
    for (int y = 0; y < 100; y++) paint_paper(y, y, 0, 0, 0, 255 * 256);
    pic->end_stroke();  // part of the stroke already merged into the layer
    throw std::runtime_error("brush failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(pic->operation_id, 0);
  EXPECT_EQ(pic->pending_record, nullptr);
  EXPECT_EQ(pic->pending_paint, nullptr);
  EXPECT_EQ(pic->undo_stack.size(), records);
  EXPECT_TRUE(snapshot(*pic) == before);

  // The same for a selection operation, then a normal edit and its undo.
  try {
    c_operation_guard operation(pic.get(), nullptr, 35);
    // Saving must come before the mask is written, or the record would hold the changed mask.
    // Pixels 70 to 79 of row 70 lie in tile (1, 1), which spans 64 to 127 both ways.
    pic->save_selection_tile(1, 1);
    std::memset(pic->paper->mask->row(70) + 70, 255, 10);
    pic->has_selection = 1;
    throw std::runtime_error("wand failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(snapshot(*pic) == before);
  {
    // The inner scope destroys the guard before the undo. After end() its destructor has to leave
    // the finished operation alone, so the record is still there to undo.
    c_operation_guard operation(pic.get(), nullptr, 34);
    pic->prepare_paper_tile(0, 0);
    paint_paper(1, 1, 0, 0, 0, 255 * 256);
    operation.end();
  }
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  EXPECT_TRUE(snapshot(*pic) == before);
}

TEST_F(OperationsTest, RectanglePassesVisitTheTilesTheRuleNames) {
  // The tile ranges include both ends. 150 × 100 pixels make 3 columns and 2 rows; a rectangle
  // from x = 63, 2 wide, covers pixels 63 and 64 and so columns 0 and 1.
  struct pass_case {
    int x, y, w, h;
    int col0, col1, row0, row1;
  } cases[] = {
      {0, 0, 150, 100, 0, 2, 0, 1},
      {-50, 10, 20, 5, 0, 0, 0, 0},    // entirely left of the canvas: column 0
      {64, 64, 1, 1, 1, 1, 1, 1},
      {63, 0, 2, 1, 0, 1, 0, 0},
      {140, 90, 500, 500, 2, 2, 1, 1},  // cut at the canvas edge
  };
  for (const pass_case& c : cases) {
    // Each case gets its own operation, since saved() would otherwise still report the tiles of
    // the case before.
    pic->begin_paint_operation(nullptr, 2);
    pic->region_update(c.x, c.y, c.w, c.h);
    for (int row = 0; row < pic->tile_rows; row++)
      for (int col = 0; col < pic->tile_cols; col++) {
        const bool inside = col >= c.col0 && col <= c.col1 && row >= c.row0 && row <= c.row1;
        EXPECT_EQ(pic->pending_paint->saved(col, row), inside) << c.x << "," << c.y << " tile " << col << "," << row;
      }
    pic->abort_operation();
  }
}

TEST_F(OperationsTest, RegionUpdateReloadsTheSubCurrentLayersAlphaWhenItChanged) {
  pic->sub_layer = base;
  pic->begin_paint_operation(nullptr, 2);
  pic->region_update(0, 0, 64, 64);
  // The base layer's alpha of 128 at this pixel, held as a plain 8-bit value and not times 256
  // like the colour channels.
  EXPECT_EQ(pic->paper->paper->at(20, 10).aux, 128);
  EXPECT_EQ(pic->tiles_info->at(0, 0).loaded_layer, base);
  pic->abort_operation();
}

TEST_F(OperationsTest, StrokeOpacityStartsOnATransparentSurfaceAndForgetsItAfterwards) {
  struct half_brush : c_stroke_brush {
    int ps_opacity() override { return 128; }
    int kernel() override { return stroke_kernel_normal; }
  };
  // Must be registered before the operation begins, because merge_with_opacity is already settled
  // when the begin returns.
  services.add<c_stroke_brush>(std::make_unique<half_brush>());
  pic->begin_paint_operation(nullptr, 2);
  EXPECT_TRUE(pic->merge_with_opacity);
  pic->prepare_paper_tile(0, 0);
  EXPECT_EQ(pic->paper->paper->at(20, 10).a, 0);  // the layer's pixel is not loaded
  pic->end_operation();
  // A tile still marked as loaded would not be reloaded, and later passes would take the
  // transparent surface for the layer's pixels.
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) EXPECT_EQ(state(col, row), 0);
  pic->begin_paint_operation(nullptr, 3);  // not the brush
  EXPECT_FALSE(pic->merge_with_opacity);
  pic->abort_operation();
}

TEST_F(OperationsTest, ClearLayerMovesEveryTileIntoOneRecordAndUndoIsExact) {
  const auto before = snapshot(*pic);
  // Pushing the record is itself the clearing: the blocks move into it and the layer's tiles are
  // left without data.
  pic->push_layer_paint_undo(top);
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) EXPECT_EQ(top->get_tile(col, row)->data, nullptr);
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  EXPECT_TRUE(snapshot(*pic) == before);
  EXPECT_EQ(pic->redo(), UndoPaintData::record_kind);
  EXPECT_EQ(top->get_tile(0, 0)->data, nullptr);

  // A layer without pixels still gets a record, but one with no tile saved in it.
  Layer* empty = add_layer(*pic, "empty");
  pic->push_layer_paint_undo(empty);
  auto* record = undo_record_as<UndoPaintData>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) EXPECT_FALSE(record->saved(col, row));
}

TEST_F(OperationsTest, LineArtTurnsLightnessIntoAlphaWithUndo) {
  Layer* layer = add_layer(*pic, "ink");
  pic->rebuild_layer_tree();
  put_pixel(layer, 1, 1, 255, 255, 255, 255);
  put_pixel(layer, 2, 1, 0, 0, 0, 255);
  put_pixel(layer, 3, 1, 200, 100, 50, 200);
  const auto before = snapshot(*pic);
  extract_line(pic.get(), layer);
  unsigned char px[4];
  layer->get_pixel(px, 1, 1);
  EXPECT_EQ(px[3], 0);
  layer->get_pixel(px, 2, 1);
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(px[0] | px[1] | px[2], 0);
  layer->get_pixel(px, 3, 1);
  // The luminance; a grey pixel holds the blue component, 50, as its grey.
  const int l = pixel_format::colours == 1 ? 50 : (77 * 200 + 150 * 100 + 29 * 50) >> 8;
  EXPECT_EQ(px[3], 200 * (255 - l) / 255);
  EXPECT_EQ(px[0] | px[1] | px[2], 0);
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  EXPECT_TRUE(snapshot(*pic) == before);
}

}  // namespace
}  // namespace paint
