// The picture's selection edits (all, from a layer, subtract, deselect,
// invert, bounds) and alpha channels (names, insert, remove, rename), each
// with its undo.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "picture/undo/channel_records.h"
#include "picture/undo/move_records.h"
#include "picture/ports/pic_listener.h"
#include "picture/undo/undo_paint_data.h"
#include "picture_fixture.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"

namespace paint {
namespace {

// Drives a picture through its edits and compares the mask bytes, the has_selection flag, the undo
// stack and the listener calls. The selection tests mostly write starting bytes straight into the
// paper's mask, run an edit, then read the live mask and often the block saved by the newest
// record, so a wrong result can be told from a wrong record. The channel tests hold on to channel
// pointers, because undoing a deletion must bring back the same object. Listeners are local to a
// test and are taken off the picture before they go out of scope.
class SelectionChannelTest : public PictureTest {
protected:
  // The mask byte the newest selection record saved at (x, y).
  static int saved_at(Pic& pic, int x, int y) {
    auto* record = undo_record_as<UndoSelectData>(pic.undo_stack.back());
    // Returns -1 when the newest record is of another kind or did not save this tile, which keeps
    // "not saved" apart from a saved 0.
    if (!record || !record->saved(x / 64, y / 64)) return -1;
    t_tile_r<64, 1> v(record->tiles->tile_at(x / 64, y / 64));
    // The tile is 64 bytes wide, so (99, 69) is column 35 of row 5 in tile (1, 1), at offset 5 *
    // 64 + 35 = 355.
    return v.data[(y % 64) * 64 + x % 64];
  }

  static int mask_at(Pic& pic, int x, int y) { return pic.paper->mask->at(x, y); }
  // Writes past the undo stack and leaves has_selection as it was, so a test can have mask bytes
  // set while the flag is still 0.
  static void set_mask(Pic& pic, int x, int y, int v) { pic.paper->mask->row(y)[x] = uint8_t(v); }
  // Counts the edges that agree, so 4 means a full match. Right and bottom are exclusive: a single
  // pixel at (37, 12) gives 37, 12, 38, 13.
  static int bounds_sum_check(Pic& pic, int l, int t, int r, int b) {
    return (pic.selection_left() == l) + (pic.selection_top() == t) +
           (pic.selection_right() == r) + (pic.selection_bottom() == b);
  }
};

TEST_F(SelectionChannelTest, Bounds) {
  auto pic = new_pic(100, 70);
  EXPECT_EQ(bounds_sum_check(*pic, -1, -1, -1, -1), 4);
  set_mask(*pic, 37, 12, 1);
  EXPECT_EQ(bounds_sum_check(*pic, 37, 12, 38, 13), 4);
  set_mask(*pic, 99, 69, 255);
  set_mask(*pic, 3, 40, 9);
  // The box joins the three pixels: left 3 comes from (3, 40), top 12 from (37, 12), and right 100
  // and bottom 70 from (99, 69). Values as low as 1 count as selected.
  EXPECT_EQ(bounds_sum_check(*pic, 3, 12, 100, 70), 4);
}

TEST_F(SelectionChannelTest, SelectAllAndDeselectSaveWhatTheyReplaceAndUndo) {
  auto pic = new_pic(100, 70);
  set_mask(*pic, 50, 50, 7);
  pic->select_all();
  EXPECT_EQ(pic->has_selection, 1);
  EXPECT_EQ(mask_at(*pic, 99, 69), 255);
  EXPECT_EQ(saved_at(*pic, 50, 50), 7);
  // The tile at the far corner held no selection, yet it is saved too, because filling it with 255
  // changed it.
  EXPECT_EQ(saved_at(*pic, 99, 69), 0);
  pic->deselect();
  EXPECT_EQ(pic->has_selection, 0);
  EXPECT_EQ(pic->selection_left(), -1);
  EXPECT_EQ(saved_at(*pic, 50, 50), 255);
  // The record keeps the flag as it was before the edit, which is how the undo below brings it
  // back to 1.
  EXPECT_EQ(undo_record_as<UndoSelectData>(pic->undo_stack.back())->has_selection, 1);
  EXPECT_EQ(pic->undo(), UndoSelectData::record_kind);
  EXPECT_EQ(pic->has_selection, 1);
  EXPECT_EQ(mask_at(*pic, 99, 69), 255);
  pic->undo();
  // The flag returns to 0 although the mask again holds the 7, since set_mask never raised it.
  EXPECT_EQ(pic->has_selection, 0);
  EXPECT_EQ(mask_at(*pic, 50, 50), 7);
  EXPECT_EQ(mask_at(*pic, 99, 69), 0);
}

TEST_F(SelectionChannelTest, SelectFromLayerAddsReplacesAndSubtracts) {
  auto pic = new_pic(130, 64);
  Layer* l = add_layer(*pic, "l");
  put_pixel(l, 5, 5, 0, 0, 0, 200);
  set_mask(*pic, 6, 5, 100);    // same tile as the layer's pixels
  set_mask(*pic, 100, 10, 50);  // a tile where the layer has none

  struct row {
    const char* name;
    std::function<void(Pic&)> edit;
    int at_5, at_6, at_100;
  } rows[] = {
      {"add", [&](Pic& p) { p.select_from_layer(l, true); }, 200, 100, 50},
      {"replace", [&](Pic& p) { p.select_from_layer(l, false); }, 200, 0, 0},
      {"subtract", [&](Pic& p) { p.subtract_layer_from_selection(l); }, 0, 100, 50},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    r.edit(*pic);
    EXPECT_EQ(mask_at(*pic, 5, 5), r.at_5);
    EXPECT_EQ(mask_at(*pic, 6, 5), r.at_6);
    EXPECT_EQ(mask_at(*pic, 100, 10), r.at_100);
    // Puts the starting mask back so that each row begins with 0, 100 and 50 at the three points.
    // Without it, the subtract row would start from the replaced mask.
    pic->undo();
    EXPECT_EQ(mask_at(*pic, 5, 5), 0);
    EXPECT_EQ(mask_at(*pic, 6, 5), 100);
    EXPECT_EQ(mask_at(*pic, 100, 10), 50);
  }
  // Replacing from an empty layer clears the selection tile by tile.
  Layer* empty = add_layer(*pic, "empty");
  pic->select_from_layer(empty, false);
  EXPECT_EQ(pic->selection_left(), -1);
  auto* record = undo_record_as<UndoSelectData>(pic->undo_stack.back());
  ASSERT_NE(record, nullptr);
  EXPECT_TRUE(record->saved(0, 0));
  EXPECT_TRUE(record->saved(1, 0));
  // The 130 pixel width needs a third tile column. Neither the selection nor the layer had
  // anything there, so the tile did not change and is not saved, while tile (1, 0) is saved for
  // its 50.
  EXPECT_FALSE(record->saved(2, 0));
  pic->select_from_layer(nullptr, true);  // nothing for a null layer
  // The same pointer on top shows that the null layer pushed no record at all.
  EXPECT_EQ(pic->undo_stack.back(), record);
}

// Notes the operation running whenever the picture tells it something.
struct operation_listener : PicListener {
  // Both callbacks log the operation id at the moment of the call, so an entry of 0 means the
  // picture spoke outside an operation. Which callback fired is not kept.
  explicit operation_listener(Pic* pic) : PicListener("operations"), pic(pic) {}
  void picture_invalidated() override { seen.push_back(pic->operation_id); }
  void undo_pushed() override { seen.push_back(pic->operation_id); }
  Pic* pic;
  std::vector<int> seen;
};

// Select all, from a layer and subtracting a layer are selection operations
// (35) with one record; deselect runs without one. Each first drops the
// floating selection into its layer, whose lift record stays under the edit's.
TEST_F(SelectionChannelTest, WholePictureSelectionEditsAreOneOperationAndOneRecord) {
  struct row {
    const char* name;
    // The layer is a parameter because the loop builds a new picture and layer for each row, so
    // there is none to capture here.
    void (*edit)(Pic&, Layer*);
    std::vector<int> seen;  // operation ids the listener sees, in order
  } rows[] = {
      {"select all", [](Pic& p, Layer*) { p.select_all(); }, {35, 0}},
      {"select from layer", [](Pic& p, Layer* l) { p.select_from_layer(l, false); }, {35, 0}},
      {"add layer to selection", [](Pic& p, Layer* l) { p.select_from_layer(l, true); }, {35, 0}},
      {"subtract layer", [](Pic& p, Layer* l) { p.subtract_layer_from_selection(l); }, {35, 0}},
      {"deselect", [](Pic& p, Layer*) { p.deselect(); }, {0}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    auto pic = new_pic(100, 70);
    Layer* l = add_layer(*pic, "l");
    put_pixel(l, 5, 5, 10, 20, 30, 200);
    pic->rebuild_layer_tree();
    pic->current_layer = l;
    set_mask(*pic, 5, 5, 255);
    pic->has_selection = 1;
    // Lifts the selected pixel into a floating selection and leaves an UndoMoveSelect record. The
    // current layer, the mask and the flag are set up beforehand.
    pic->commit_layer_op();
    ASSERT_NE(pic->floating, nullptr);
    // Counted after the lift, so the check for one more record below covers the edit alone.
    // Dropping the floating selection must not add another.
    const int records = pic->undo_stack.size();
    operation_listener listener(pic.get());
    pic->add_listener(&listener);
    r.edit(*pic, l);
    pic->remove_listener(&listener);
    EXPECT_EQ(pic->floating, nullptr);
    EXPECT_EQ(pic->operation_id, 0);
    EXPECT_EQ(listener.seen, r.seen);
    ASSERT_EQ(pic->undo_stack.size(), records + 1);
    EXPECT_EQ(pic->undo_stack.back()->kind, UndoSelectData::record_kind);
    EXPECT_EQ(pic->undo_stack[records - 1]->kind, UndoMoveSelect::record_kind);
  }
}

TEST_F(SelectionChannelTest, InvertingWithoutSelectionFillsTheMaskAndKeepsTheFlag) {
  auto pic = new_pic(70, 70);
  const int counter = pic->get_tile_counter(1, 1);
  pic->invert_selection();
  EXPECT_EQ(pic->has_selection, 0);
  EXPECT_EQ(mask_at(*pic, 69, 69), 255);
  // A 70 by 70 picture reaches 6 pixels into tile (1, 1). Its counter goes up exactly once for the
  // inversion.
  EXPECT_EQ(pic->get_tile_counter(1, 1), counter + 1);
  EXPECT_EQ(pic->undo(), UndoSelectReverse::record_kind);
  EXPECT_EQ(mask_at(*pic, 69, 69), 0);
  EXPECT_EQ(pic->redo(), UndoSelectReverse::record_kind);
  EXPECT_EQ(mask_at(*pic, 0, 0), 255);
}

struct channel_listener : PicListener {
  channel_listener() : PicListener("channels") {}
  void channel_added(AlphaChannel* c) override { log.push_back("added " + c->name); }
  void channel_removed(AlphaChannel* c) override { log.push_back("removed " + c->name); }
  void channel_renamed(AlphaChannel* c) override { log.push_back("renamed " + c->name); }
  // The current channel can be null, as after deleting it, and is then logged as a dash.
  void current_channel_changed(AlphaChannel* c, AlphaChannel*) override {
    log.push_back("current " + (c ? c->name : std::string("-")));
  }
  std::vector<std::string> log;
};

TEST_F(SelectionChannelTest, ChannelNamesTakeTheSmallestFreeNumber) {
  auto pic = new_pic(64, 64);
  AlphaChannel* one = pic->new_channel();
  AlphaChannel* two = pic->new_channel();
  AlphaChannel* three = pic->new_channel();
  EXPECT_EQ(one->name, "アルファ1");
  EXPECT_EQ(three->name, "アルファ3");
  // Deleting the middle channel frees number 2, which the next new channel takes instead of 4.
  pic->delete_channel(two);
  EXPECT_EQ(pic->new_channel()->name, "アルファ2");
  EXPECT_THROW(pic->set_channel_name(nullptr, "x"), kv_error);
}

TEST_F(SelectionChannelTest, ChannelEditsUndoAndRedo) {
  auto pic = new_pic(64, 64);
  channel_listener listener;
  pic->add_listener(&listener);
  AlphaChannel* a = pic->new_channel();
  AlphaChannel* b = pic->new_channel();  // after the current one
  EXPECT_EQ(pic->channels.index_of(b), 1);
  EXPECT_EQ(pic->current_channel, b);
  pic->rename_channel(a, "mask");
  pic->delete_channel(b);
  EXPECT_EQ(pic->current_channel, nullptr);
  EXPECT_EQ(pic->channels.size(), 1);

  pic->undo();  // the deletion
  EXPECT_EQ(pic->channels.size(), 2);
  // The undo puts the very same object back at its old index, not a copy, and makes it current
  // again.
  EXPECT_EQ(pic->channels[1], b);
  EXPECT_EQ(pic->current_channel, b);
  pic->undo();  // the rename
  EXPECT_EQ(a->name, "アルファ1");
  pic->redo();
  EXPECT_EQ(a->name, "mask");
  // Takes back the redone rename first, because b's creation lies beneath it on the undo stack.
  pic->undo();
  pic->undo();  // b's creation
  EXPECT_EQ(pic->channels.size(), 1);
  pic->redo();
  EXPECT_EQ(pic->channels.size(), 2);
  EXPECT_EQ(listener.log.front(), "added アルファ1");
  EXPECT_EQ(listener.log[1], "current アルファ1");
  pic->remove_listener(&listener);
}

}  // namespace
}  // namespace paint
