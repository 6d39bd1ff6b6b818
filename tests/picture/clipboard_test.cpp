// Copy, cut, paste and the floating selection: the per-pixel rules, lifts and
// drops with undo and redo, folder drops, and a selection floating while
// other records are pushed under a small undo limit.
#include <array>
#include <cstring>
#include <functional>
#include <vector>

#include "picture/undo/layer_struct_records.h"
#include "picture/undo/move_records.h"
#include "picture/image_object.h"
#include "raster/surface/paper.h"
#include "undo_fixture.h"

namespace paint {
namespace {

class ClipboardTest : public UndoTest {
protected:
  ClipboardTest() { build(); }

  // The picture: "base" filled, "layer" painted at (10, 10, 100, 60), layer current.
  void build() {
    pic.reset();
    pic = new_pic(150, 100);
    base = add_layer(*pic, "base");
    layer = add_layer(*pic, "layer");
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    paint(*pic, {0, 0, 0, 150, 100, 1, 2, 3, 255});
    paint(*pic, {1, 10, 10, 100, 60, 200, 100, 50, 255});
  }

  void select(int x, int y, int w, int h, uint8_t value) {
    paint(*pic, {0, x, y, w, h, 0, 0, 0, value, false, true});
  }

  // Pixel (x, y) of a tile view as B, G, R, A.
  static std::array<int, 4> bgra_at(const t_tile_r<64, pixel_bytes>& v, int x, int y) {
    uint8_t p[4];
    pixel_format::to_bgra(p, v.data + (y * 64 + x) * pixel_bytes);
    return {p[0], p[1], p[2], p[3]};
  }

  int alpha(Layer* l, int x, int y) {
    unsigned char px[4];
    l->get_pixel(px, x, y);
    return px[3];
  }

  std::unique_ptr<Pic> pic;
  Layer* base = nullptr;
  Layer* layer = nullptr;
};

TEST_F(ClipboardTest, CopyAndClearFollowTheSelectionValue) {
  EXPECT_EQ(pic->copy_selection(), nullptr);
  select(20, 20, 30, 30, 128);
  select(60, 20, 10, 10, 255);
  std::unique_ptr<ClipObject> clip(pic->copy_selection());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->layer, layer);
  const t_tile<64, pixel_bytes>* tile = clip->tiles->tile_at(0, 0);
  t_tile_r<64, pixel_bytes> view(tile);
  EXPECT_EQ(bgra_at(view, 25, 25)[3], 128);
  EXPECT_EQ(bgra_at(view, 62, 25)[3], 255);
  EXPECT_EQ(bgra_at(view, 5, 5)[3], 0);
  EXPECT_EQ(bgra_at(view, 25, 25)[0], 50);  // colour kept (the blue, a grey pixel's grey)
  EXPECT_EQ(clip->tiles->tile_at(2, 1)->data, nullptr);  // no selection there

  const auto before = snapshot(*pic);
  std::unique_ptr<ClipObject> cut(pic->cut_selection());
  EXPECT_EQ(alpha(layer, 25, 25), 127);
  EXPECT_EQ(alpha(layer, 62, 25), 0);
  EXPECT_EQ(alpha(layer, 15, 15), 255);
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  EXPECT_TRUE(snapshot(*pic) == before);

  pic->current_layer = nullptr;
  EXPECT_THROW(pic->copy_selection(), std::exception);
  EXPECT_THROW(pic->clear_selected_area(), std::exception);
  EXPECT_THROW(pic->paste_as_layer(clip.get()), std::exception);
  pic->commit_layer_op();  // nothing without a current layer
  EXPECT_EQ(pic->floating, nullptr);
}

TEST_F(ClipboardTest, LiftSplitsTheAlphaAndUndoingTheLiftIsExact) {
  select(20, 20, 30, 30, 128);
  const auto before = snapshot(*pic);
  pic->commit_layer_op();
  ASSERT_NE(pic->floating, nullptr);
  ASSERT_NE(pic->pending_move, nullptr);
  EXPECT_EQ(pic->undo_stack.back(), static_cast<UndoData*>(pic->pending_move));
  t_tile_r<64, pixel_bytes> lifted(pic->floating->tiles->tile_at(0, 0));
  EXPECT_EQ(bgra_at(lifted, 25, 25)[3], 128);
  EXPECT_EQ(alpha(layer, 25, 25), 127);

  pic->set_object_bounds(0, 0);  // the current offset: nothing
  pic->commit_float();
  EXPECT_EQ(pic->floating, nullptr);
  EXPECT_EQ(pic->pending_move, nullptr);
  // 128 over 127 is not 255 again.
  EXPECT_GT(alpha(layer, 25, 25), 127);
  EXPECT_LT(alpha(layer, 25, 25), 255);
  EXPECT_EQ(pic->undo(), UndoMoveSelect::record_kind);
  EXPECT_TRUE(snapshot(*pic) == before);
}

TEST_F(ClipboardTest, MovingAndDroppingRedoesToTheSameState) {
  select(20, 20, 30, 30, 255);
  const auto before = snapshot(*pic);
  pic->commit_layer_op();
  pic->set_object_bounds(40, 5);
  EXPECT_EQ(pic->pending_move->x, 40);
  pic->commit_float();
  const auto moved = snapshot(*pic);
  EXPECT_EQ(alpha(layer, 25, 25), 0);
  EXPECT_EQ(alpha(layer, 65, 30), 255);
  unsigned char px[4];
  layer->get_pixel(px, 65, 30);
  EXPECT_EQ(px[0], pixel_format::colours == 1 ? 50 : 200);  // a grey pixel keeps the blue
  EXPECT_EQ(pic->undo(), UndoMoveSelect::record_kind);
  EXPECT_TRUE(snapshot(*pic) == before);
  EXPECT_EQ(pic->redo(), RedoMoveSelect::record_kind);
  EXPECT_EQ(pic->floating, nullptr);
  EXPECT_EQ(pic->pending_move, nullptr);
  EXPECT_TRUE(snapshot(*pic) == moved);
  EXPECT_EQ(pic->undo(), UndoMoveSelect::record_kind);
  EXPECT_TRUE(snapshot(*pic) == before);
}

TEST_F(ClipboardTest, LiftingWithoutASelectionTakesTheWholeLayer) {
  const auto before = snapshot(*pic);
  pic->commit_layer_op();
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) EXPECT_EQ(layer->get_tile(col, row)->data, nullptr);
  // Undo first drops the floating selection, then takes the lift back.
  EXPECT_EQ(pic->undo(), UndoMoveSelect::record_kind);
  EXPECT_EQ(pic->floating, nullptr);
  EXPECT_TRUE(snapshot(*pic) == before);
}

// The tiles along the bottom edge keep the rows a cut took off, past the
// canvas; they are no part of the layer. Moving the layer up, lifted whole or
// through a selection of everything (whose blocks reach past the edge too),
// brings in empty rows from there.
TEST_F(ClipboardTest, MovingBringsNothingInFromPastTheCanvasEdge) {
  pic->current_layer = base;
  ASSERT_TRUE(pic->add_margins(0, 0, 0, -10));
  ASSERT_EQ(pic->height, 90);
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected ? "all selected" : "no selection");
    if (selected) pic->select_all();
    pic->commit_layer_op();
    pic->set_object_bounds(0, -5);
    pic->commit_float();
    EXPECT_EQ(alpha(base, 20, 84), 255);
    for (int y = 85; y < 90; y++) EXPECT_EQ(alpha(base, 20, y), 0) << "row " << y;
    EXPECT_EQ(pic->undo(), UndoMoveSelect::record_kind);
    EXPECT_EQ(alpha(base, 20, 89), 255);
  }
}

TEST_F(ClipboardTest, AFloatingSelectionIsDroppedBeforeOtherRecordsUnderASmallLimit) {
  settings->undo_limit = 5;
  select(20, 20, 30, 30, 255);
  const auto before = snapshot(*pic);
  pic->commit_layer_op();
  pic->set_object_bounds(30, 0);
  for (int i = 0; i < 8; i++) {
    pic->layer_edit.set_opacity(i % 2 ? base : layer, 100 + i);
    EXPECT_EQ(pic->floating, nullptr);
    EXPECT_EQ(pic->pending_move, nullptr);
  }
  // The lift's record has been trimmed away; the history still works.
  while (pic->undo() != 0) {
  }
  while (pic->redo() != 0) {
  }
  EXPECT_EQ(alpha(layer, 55, 25), 255);
  EXPECT_FALSE(snapshot(*pic) == before);
}

// Moving the layer in the list and clipping it keep the selection floating
// over it, until the trimming under the limit would take the lift's record:
// the selection is dropped just before, its pixels where they were moved,
// and undoing and redoing everything that is left comes back to the same.
TEST_F(ClipboardTest, LayerMovesAndClippingKeepASelectionFloatingUntilTheLimitReachesTheLift) {
  settings->undo_limit = 5;
  select(20, 20, 30, 30, 255);
  pic->commit_layer_op();
  pic->set_object_bounds(30, 0);
  ASSERT_NE(pic->floating, nullptr);
  // The stack holds the sentinel and the lift; every edit below pushes a
  // record (a move and a clipping in turn never merge), and the sixth push
  // would trim the lift.
  for (int i = 0; i < 8; i++) {
    SCOPED_TRACE(i);
    if (i % 2 == 0)
      pic->layer_edit.move_layer(layer, pic->index_of_layer(layer) == 1 ? 0 : 1);
    else
      pic->layer_edit.set_group_prev(layer, layer->group_prev ? 0 : 1);
    if (i < 5) {
      ASSERT_NE(pic->floating, nullptr) << "still floating";
      EXPECT_EQ(pic->floating->layer, layer);
    } else {
      EXPECT_EQ(pic->floating, nullptr) << "dropped before its record went";
    }
  }
  EXPECT_EQ(alpha(layer, 25, 25), 0) << "dropped where it was moved to, not where it was lifted";
  EXPECT_EQ(alpha(layer, 55, 25), 255);
  const auto dropped = snapshot(*pic);
  while (pic->undo() != 0) {
  }
  while (pic->redo() != 0) {
  }
  EXPECT_TRUE(snapshot(*pic) == dropped);
}

// Forgetting the history while a selection floats drops the selection first,
// over a layer and over a folder: the moved pixels stay where they were
// moved, unsaved, and the next lift, move and drop work as ever.
TEST_F(ClipboardTest, ClearingTheHistoryDropsAFloatingSelectionFirst) {
  auto folder_pic = new_pic(150, 100);
  Pic& f = *folder_pic;
  add_layer(f, folder_end_name)->kind = layer_kind_folder_end;
  Layer* inside = add_layer(f, "inside");
  add_layer(f, "F")->kind = layer_kind_open_folder;
  f.rebuild_layer_tree();
  f.current_layer = f.get_layer(2);
  put_pixel(inside, 5, 5, 9, 9, 9, 255);

  struct row {
    const char* what;
    Pic* picture;
    Layer* moved;  // the layer whose pixel (5, 5) moves 30 to the right
  };
  put_pixel(layer, 5, 5, 7, 7, 7, 255);
  for (const row& r : {row{"layer", pic.get(), layer}, row{"folder", &f, inside}}) {
    SCOPED_TRACE(r.what);
    Pic& p = *r.picture;
    p.push_saved_marker();
    p.commit_layer_op();
    p.set_object_bounds(30, 0);
    p.clear_undo_history();
    EXPECT_EQ(p.floating, nullptr);
    EXPECT_EQ(p.pending_move, nullptr);
    EXPECT_EQ(alpha(r.moved, 35, 5), 255);
    EXPECT_EQ(alpha(r.moved, 5, 5), 0);
    EXPECT_FALSE(p.is_unchanged()) << "the move is not saved";
    EXPECT_EQ(p.undo_stack.size(), 1);
    EXPECT_FALSE(p.can_undo());

    p.commit_layer_op();
    p.set_object_bounds(-30, 0);
    p.commit_float();
    EXPECT_EQ(alpha(r.moved, 5, 5), 255);
    EXPECT_NE(p.undo(), 0);
    EXPECT_EQ(alpha(r.moved, 35, 5), 255);
  }
}

TEST_F(ClipboardTest, DroppingAFolderMovesEveryLayerInsideInOneSet) {
  // 0 A, 1 end of F, 2 B, 3 end of G, 4 C, 5 G, 6 F: F holds 1 … 5.
  auto folder_pic = new_pic(150, 100);
  Pic& p = *folder_pic;
  Layer* a = add_layer(p, "A");
  Layer* f_end = add_layer(p, folder_end_name);
  f_end->kind = layer_kind_folder_end;
  Layer* b = add_layer(p, "B");
  Layer* g_end = add_layer(p, folder_end_name);
  g_end->kind = layer_kind_folder_end;
  Layer* c = add_layer(p, "C");
  Layer* g = add_layer(p, "G");
  g->kind = layer_kind_open_folder;
  Layer* f = add_layer(p, "F");
  f->kind = layer_kind_open_folder;
  p.rebuild_layer_tree();
  put_pixel(a, 5, 5, 1, 1, 1, 255);
  put_pixel(b, 5, 5, 2, 2, 2, 255);
  put_pixel(c, 5, 5, 3, 3, 3, 255);
  p.current_layer = f;
  const auto before = snapshot(p);
  p.commit_layer_op();
  ASSERT_NE(p.floating, nullptr);
  const int records = p.undo_stack.size();
  p.set_object_bounds(10, 0);
  p.commit_float();
  ASSERT_EQ(p.undo_stack.size(), records + 1);
  auto* set = undo_record_as<UndoSet>(p.undo_stack.back());
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->records.size(), 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(set->records[i]->kind, c_undo_move_select2::record_kind);
    EXPECT_EQ(static_cast<c_undo_move_select2*>(static_cast<UndoData*>(set->records[i]))->layer, p.get_layer(i + 1));
  }
  EXPECT_EQ(alpha(b, 15, 5), 255);
  EXPECT_EQ(alpha(c, 15, 5), 255);
  EXPECT_EQ(alpha(a, 5, 5), 255);  // outside the folder
  EXPECT_EQ(alpha(a, 15, 5), 0);
  EXPECT_EQ(p.undo(), UndoSet::record_kind);
  EXPECT_TRUE(snapshot(p) == before);
  EXPECT_EQ(p.redo(), UndoSet::record_kind);
  EXPECT_EQ(alpha(c, 15, 5), 255);
  EXPECT_EQ(alpha(c, 5, 5), 0);
}

TEST_F(ClipboardTest, PastingKeepsWhatFitsAsANewCurrentLayer) {
  auto big = new_pic(300, 200);
  Layer* source = add_layer(*big, "source");
  big->current_layer = source;
  paint(*big, {0, 0, 0, 300, 200, 9, 8, 7, 255});
  paint(*big, {0, 0, 0, 300, 200, 0, 0, 0, 255, false, true});
  std::unique_ptr<ClipObject> clip(big->copy_selection());
  ASSERT_NE(clip, nullptr);
  EXPECT_EQ(clip->tiles->columns, 5);

  Layer* pasted = pic->paste_as_layer(clip.get());
  ASSERT_NE(pasted, nullptr);
  EXPECT_EQ(pic->index_of_layer(pasted), pic->index_of_layer(layer) + 1);
  EXPECT_EQ(pic->current_layer, pasted);
  EXPECT_EQ(alpha(pasted, 149, 99), 255);
  EXPECT_EQ(pasted->image->tiles->columns, pic->tile_cols);
  const int count = pic->get_layer_count();
  EXPECT_EQ(pic->undo(), 9);  // one step takes the new layer away
  EXPECT_EQ(pic->get_layer_count(), count - 1);
  EXPECT_EQ(pic->current_layer, layer);
}

// A selection moved out of the layer's painted area, (20, 20, 30, 30) by 40
// down, and then the layer merged down, duplicated or deleted: each edit
// drops it first, so its pixels go where they were moved to.
TEST_F(ClipboardTest, MergingDuplicatingAndDeletingDropTheFloatingSelectionFirst) {
  const int painted_b = pixel_format::colours == 1 ? 50 : 200;  // the layer's B (a grey pixel's grey)
  struct row {
    const char* name;
    std::function<void()> edit_and_check;
  };
  const row rows[] = {
      {"merge down",
       [&] {
         pic->layer_edit.merge_down(layer);
         unsigned char px[4];
         base->get_pixel(px, 25, 80);
         EXPECT_EQ(px[0], painted_b) << "the moved pixels are merged";
         unsigned char own[4];
         base->get_pixel(own, 140, 90);  // the layer below's own colour
         base->get_pixel(px, 25, 25);
         EXPECT_EQ(px[0], own[0]) << "where they were lifted from, the layer below shows";
       }},
      {"duplicate",
       [&] {
         Layer* copy = pic->layer_edit.duplicate_layer(layer);
         ASSERT_NE(copy, nullptr);
         EXPECT_EQ(alpha(copy, 25, 80), 255) << "the copy has the moved pixels";
         EXPECT_EQ(alpha(copy, 25, 25), 0);
         EXPECT_EQ(alpha(layer, 25, 80), 255);
       }},
      {"delete",
       [&] {
         pic->layer_edit.delete_layer(layer);
         EXPECT_EQ(pic->index_of_layer(layer), -1);
         EXPECT_EQ(pic->undo(), UndoDelLayer::record_kind);
         EXPECT_EQ(alpha(layer, 25, 80), 255) << "the layer comes back with the moved pixels";
         EXPECT_EQ(alpha(layer, 25, 25), 0);
       }},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    build();
    select(20, 20, 30, 30, 255);
    pic->commit_layer_op();
    pic->set_object_bounds(0, 40);
    ASSERT_NE(pic->floating, nullptr);
    ASSERT_EQ(alpha(layer, 25, 80), 0);
    r.edit_and_check();
    EXPECT_EQ(pic->floating, nullptr);
  }
}

// A selection of a one-bit layer dropped where the layer has no block yet:
// the tile it leaves is of the layer's kind, so the layer's colour is the
// moved pixels' colour, now and after the colour changes.
TEST_F(ClipboardTest, ADropIntoAOneBitLayerKeepsTheLayersKindAndColour) {
  layer->pixel_kind = pixel_kind_1bit;
  for (int row = 0; row < pic->tile_rows; row++)
    for (int col = 0; col < pic->tile_cols; col++) pic->tile_mgr->release_tile(layer->get_tile(col, row));
  layer->image->tiles->set_constant_color(int32_t(pixel_kind_1bit) | 10 << 8 | 20 << 16 | 30 << 24);
  {
    t_tile<64, pixel_bytes>* tile = layer->get_tile(0, 0);
    pic->tile_mgr->alloc_tile(tile);
    t_tile_w<64, pixel_bytes> w(tile);
    std::memset(w.data, 0, w.size);
    for (int y = 10; y < 40; y++)
      for (int x = 10; x < 50; x++) w.data[(y * 64 + x) * pixel_bytes + pixel_format::alpha] = 255;
  }
  ASSERT_EQ(layer->get_tile(1, 0)->data, nullptr);
  select(10, 10, 20, 30, 255);
  pic->commit_layer_op();
  pic->set_object_bounds(60, 0);  // into tile (1, 0)
  pic->commit_float();
  EXPECT_EQ(layer->get_tile(1, 0)->kind, tile_kind_bits);
  auto pixel = [&](int x, int y) {
    unsigned char px[4];
    layer->get_pixel(px, x, y);
    return std::vector<int>(px, px + 4);
  };
  ASSERT_EQ(pixel(45, 20)[3], 255);  // left where it was
  EXPECT_EQ(pixel(75, 20), pixel(45, 20));
  layer->image->tiles->set_constant_rgb(Rgb{200, 150, 100});
  EXPECT_EQ(pixel(75, 20), pixel(45, 20)) << "the moved pixels take the layer's new colour";
}

}  // namespace
}  // namespace paint
