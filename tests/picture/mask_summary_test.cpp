// The selection mask's block summary kept right by every writer of the mask
// in the picture: after each operation of a table, and before anything reads
// the mask again, every block the summary calls uniform is so, and once
// brought up to date it is what reading every block gives.
#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "picture/selection/selection_masks.h"
#include "raster/bitmap/bitmap.h"
#include "raster/surface/mask_summary.h"
#include "raster/surface/paper.h"
#include "raster/surface/selection_ops.h"
#include "raster/tiles/alpha_channel.h"
#include "undo_fixture.h"

namespace paint {
namespace {

// What a block of the bitmap holds, read byte by byte.
uint8_t read_block(const c_bitmap<unsigned char>& b, int bx, int by) {
  // Blocks at the right and bottom edge are cut to the bitmap, so a partial block counts as full
  // when the pixels it has are all 255. A middle level such as 7 sets both flags and makes the
  // block mixed.
  const int side = c_mask_summary::side;
  bool any_set = false, any_unset = false;
  for (int y = by * side; y < std::min(b.height, by * side + side); ++y)
    for (int x = bx * side; x < std::min(b.width, bx * side + side); ++x) {
      any_set |= b.at(x, y) != 0;
      any_unset |= b.at(x, y) != 255;
    }
  return !any_set ? c_mask_summary::zeros : !any_unset ? c_mask_summary::full : c_mask_summary::mixed;
}

// One picture with two painted layers, and a check that compares the summary of its mask with the
// mask bytes. check also refreshes the summary, so each step starts from an exact one and an error
// is pinned to the step that made it.
class MaskSummaryTest : public UndoTest {
protected:
  MaskSummaryTest() {
    pic = new_pic(300, 200);
    shape = add_layer(*pic, "shape");
    other = add_layer(*pic, "other");
    pic->rebuild_layer_tree();
    pic->current_layer = shape;
    // An opaque box with soft sides, and a second layer's disc.
    for (int y = 30; y < 170; ++y)
      for (int x = 20; x < 250; ++x) put_pixel(shape, x, y, 10, 20, 30, uint8_t(x < 40 ? 255 * (x - 20) / 20 : 255));
    // The disc reaches from x 91 to 209 and y 31 to 149, wholly within the opaque part of the box,
    // so subtracting it cuts a hole.
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        if ((x - 150) * (x - 150) + (y - 90) * (y - 90) < 60 * 60) put_pixel(other, x, y, 1, 2, 3, 255);
  }

  // The summary as it stands claims nothing untrue; brought up to date, it
  // is every block as read. The bring-up stands for a view pass between two
  // operations.
  void check(const std::string& what) {
    c_paper* paper = pic->get_paper();
    const c_bitmap<unsigned char>& bitmap = *paper->mask->bitmap;
    // The summary may be absent, and then nothing is claimed. A mixed mark is accepted over any
    // content, as it promises nothing; zeros and full must match the bytes.
    if (const c_mask_summary* s = paper->mask_summary())
      for (int by = 0; by < s->rows(); ++by)
        for (int bx = 0; bx < s->columns(); ++bx)
          if (s->at(bx, by) != c_mask_summary::mixed) {
            ASSERT_EQ(s->at(bx, by), read_block(bitmap, bx, by)) << what << ": block " << bx << "," << by;
          }
    // This comes second because it brings the summary up to date and would hide a false mark. From
    // here on mixed has to match as well.
    const c_mask_summary* s = paper->refreshed_mask_summary();
    ASSERT_NE(s, nullptr) << what;
    ASSERT_TRUE(s->describes(&bitmap)) << what;
    ASSERT_EQ(s->columns(), (bitmap.width + c_mask_summary::side - 1) / c_mask_summary::side) << what;
    ASSERT_EQ(s->rows(), (bitmap.height + c_mask_summary::side - 1) / c_mask_summary::side) << what;
    for (int by = 0; by < s->rows(); ++by)
      for (int bx = 0; bx < s->columns(); ++bx)
        ASSERT_EQ(s->at(bx, by), read_block(bitmap, bx, by)) << what << " (refreshed): block " << bx << "," << by;
  }

  // A bitmap of the selection window's size with boxes of 0, 255 and a
  // middle level.
  std::unique_ptr<c_bitmap<unsigned char>> boxes(int seed) {
    // The size is that of the mask at the time of the call; lasso below is made once and used only
    // before the canvas changes size.
    const c_bitmap_shift<unsigned char>& m = *pic->get_selection_mask();
    auto b = std::make_unique<c_bitmap<unsigned char>>(m.width, m.height, true);
    b->fill_rect(5 + seed, 7, 130, 90, 255);
    // Later boxes overwrite earlier ones, and the seed moves them, so seeds 0, 3 and 9 give three
    // different masks; for 3 the level is 123.
    b->fill_rect(100, 60 + seed, 150, 100, uint8_t(120 + seed));
    b->fill_rect(160, 120, 90, 60 + seed, 0);
    return b;
  }

  std::unique_ptr<Pic> pic;
  Layer* shape = nullptr;
  Layer* other = nullptr;
};

TEST_F(MaskSummaryTest, EveryWriterKeepsTheSummaryRight) {
  // Set by the step that makes the channel and read by later ones through the reference capture,
  // so that step has to come first.
  AlphaChannel* channel = nullptr;
  auto window = [&](c_bitmap<unsigned char>& b) {
    return std::make_unique<c_bitmap_shift<unsigned char>>(&b, 0, 0, b.width, b.height, false);
  };
  auto lasso = boxes(3);
  // The order matters: the steps share one picture, and each undo or redo works on what the steps
  // before it left on the stack.
  const std::vector<std::pair<std::string, std::function<void()>>> steps = {
      {"select all", [&] { pic->select_all(); }},
      {"deselect", [&] { pic->deselect(); }},
      {"undo deselect", [&] { pic->undo(); }},
      {"redo deselect", [&] { pic->redo(); }},
      {"select from a layer", [&] { pic->select_from_layer(shape, false); }},
      {"add a layer", [&] { pic->select_from_layer(other, true); }},
      {"subtract a layer", [&] { pic->subtract_layer_from_selection(other); }},
      {"invert", [&] { pic->invert_selection(); }},
      {"undo invert", [&] { pic->undo(); }},
      {"redo invert", [&] { pic->redo(); }},
      {"set a bitmap", [&] { pic->set_selection(boxes(0).get()); }},
      {"grow", [&] { pic->expand_selection(3); }},
      {"shrink", [&] { pic->contract_selection(5); }},
      {"undo shrink", [&] { pic->undo(); }},
      {"to a channel",
       [&] {
         channel = new AlphaChannel(pic.get(), pic->mask_tile_mgr, pic->tile_cols, pic->tile_rows);
         pic->channels.push_back(channel);
         pic->selection_to_channel(channel);
       }},
      {"select all again", [&] { pic->select_all(); }},
      {"channel to selection", [&] { pic->channel_to_selection(channel); }},
      {"add a channel", [&] { pic->add_channel_to_selection(channel); }},
      {"to a layer mask", [&] { pic->selection_to_layer_mask(other); }},
      {"deselect again", [&] { pic->deselect(); }},
      {"layer mask to selection", [&] { select_layer_mask(pic.get(), other); }},
      {"add a layer mask", [&] { add_layer_mask_to_selection(pic.get(), other); }},
      {"subtract a layer mask", [&] { subtract_layer_mask_from_selection(pic.get(), other); }},
      {"lasso add", [&] { selection_add(pic.get(), window(*lasso).get(), 0, 0, 300, 200, 256, false); }},
      {"lasso add, half strength", [&] { selection_add(pic.get(), window(*lasso).get(), 40, 10, 220, 150, 128, false); }},
      {"lasso subtract", [&] { selection_subtract_area(pic.get(), window(*lasso).get(), 0, 0, 200, 120, 256); }},
      {"lasso replace", [&] { selection_add(pic.get(), window(*lasso).get(), 0, 0, 300, 200, 256, true); }},
      {"subtract a bitmap", [&] { selection_subtract_bitmap(pic.get(), boxes(9).get()); }},
      {"abandoned edit",
       [&] {
         // Two writes and then an abort: the summary must be right for the mask as the abort
         // leaves it, not as the writes left it.
         pic->begin_selection_edit();
         selection_add(pic.get(), window(*lasso).get(), 0, 0, 300, 200, 256, true);
         selection_subtract_area(pic.get(), window(*lasso).get(), 30, 30, 90, 90, 256);
         pic->abort_operation();
       }},
      {"canvas grown", [&] { ASSERT_TRUE(pic->add_margins(7, 3, 70, 5)); }},
      {"select all on the grown canvas", [&] { pic->select_all(); }},
      {"canvas cut", [&] { ASSERT_TRUE(pic->add_margins(-20, -9, -30, 0)); }},
      {"undo cut", [&] { pic->undo(); }},
      {"undo select all", [&] { pic->undo(); }},
      {"undo growth", [&] { pic->undo(); }},
      {"redo growth", [&] { pic->redo(); }},
      {"undo to the start", [&] {
         // Stops on an empty stack or when undo returns 0, so a zero result ends the loop even
         // with records left.
         while (pic->undo_stack.size() > 0 && pic->undo() != 0) {
         }
       }},
  };
  check("a new picture");
  for (const auto& [what, step] : steps) {
    try {
      step();
    } catch (...) {
      FAIL() << what << " threw";
    }
    // A fatal failure only leaves the function it occurs in, a step or check, so the loop has to
    // test for it and stop.
    if (HasFatalFailure()) return;
    check(what);
    if (HasFatalFailure()) return;
  }
}

// The summary's own block operations on a bitmap: marks read again, fills
// and inversions knowing whole blocks, partial blocks at the bitmap's edges.
TEST(MaskSummary, FillsAndInversionsKnowWholeBlocksOnly) {
  c_bitmap<unsigned char> b(75, 41, true);
  c_mask_summary s;
  s.reset_zero(&b);
  auto same_as_read = [&](const char* what) {
    for (int by = 0; by < s.rows(); ++by)
      for (int bx = 0; bx < s.columns(); ++bx)
        if (s.at(bx, by) != c_mask_summary::mixed) {
          ASSERT_EQ(s.at(bx, by), read_block(b, bx, by)) << what;
        }
    s.refresh(&b);
    for (int by = 0; by < s.rows(); ++by)
      for (int bx = 0; bx < s.columns(); ++bx) ASSERT_EQ(s.at(bx, by), read_block(b, bx, by)) << what;
  };
  // The last block starts at (64, 32) and has only 11 by 9 pixels, so both counts are rounded up.
  EXPECT_EQ(s.columns(), 5);
  EXPECT_EQ(s.rows(), 3);
  struct op {
    const char* what;
    int kind;  // 0 fill, 1 invert, 2 plain write
    // The rectangle may reach past the bitmap; value is not used by an inversion.
    int x, y, w, h;
    uint8_t value;
  };
  const op ops[] = {
      {"fill all", 0, 0, 0, 75, 41, 255},        {"fill a part", 0, 5, 3, 40, 30, 0},
      {"fill past the edges", 0, 60, -4, 30, 90, 128}, {"invert all", 1, 0, 0, 75, 41, 0},
      {"invert a part", 1, 16, 16, 32, 17, 0},    {"write a byte", 2, 33, 18, 1, 1, 7},
      {"fill the last partial block", 0, 64, 32, 11, 9, 255}, {"invert from the middle", 1, 20, 10, 55, 31, 0},
  };
  for (const op& o : ops) {
    // Only the write to the bitmap is clipped here. The summary gets the raw rectangle, such as x
    // 60, y -4, 30 by 90, and has to cut it to 60..74 and 0..40 itself.
    const int x0 = std::max(o.x, 0), y0 = std::max(o.y, 0);
    const int x1 = std::min(o.x + o.w, b.width), y1 = std::min(o.y + o.h, b.height);
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) b.at(x, y) = o.kind == 1 ? uint8_t(255 - b.at(x, y)) : o.value;
    if (o.kind == 0) s.filled(o.x, o.y, o.w, o.h, o.value);
    if (o.kind == 1) s.inverted(o.x, o.y, o.w, o.h);
    // mark is not told the value, so the block must be read before it can be called uniform again.
    if (o.kind == 2) s.mark(o.x, o.y, o.w, o.h);
    same_as_read(o.what);
    if (HasFatalFailure()) return;
  }
  // Another bitmap, or the same one at another size, is read whole.
  c_bitmap<unsigned char> other(75, 41, true);
  other.fill_rect(0, 0, 75, 41, 255);
  // Equal size is not enough: the summary belongs to the bitmap it last read.
  EXPECT_FALSE(s.describes(&other));
  s.refresh(&other);
  EXPECT_TRUE(s.describes(&other));
  for (int by = 0; by < s.rows(); ++by)
    for (int bx = 0; bx < s.columns(); ++bx) EXPECT_EQ(s.at(bx, by), c_mask_summary::full);
}

}  // namespace
}  // namespace paint
