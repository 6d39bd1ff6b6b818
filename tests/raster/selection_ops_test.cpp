// Combining masks into a picture's selection, against a small stand-in for the
// picture's interface.
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "raster/surface/paper.h"
#include "raster/surface/selection_ops.h"

namespace paint {
namespace {

// Offers the members that the selection functions use on a picture. Its block counts round up, so
// 200 × 100 pixels give 4 × 2 blocks of 64.
struct test_picture {
  int32_t width, height, tile_cols, tile_rows;
  uint8_t has_selection = 0;
  c_paper paper;
  // A multiset, so that saving the same block twice fails a comparison instead of going unseen.
  std::multiset<std::pair<int, int>> saved;

  test_picture(int w, int h)
      : width(w), height(h), tile_cols((w + 63) / 64), tile_rows((h + 63) / 64), paper(nullptr, w, h) {}
  c_bitmap_shift<unsigned char>* get_selection_mask() { return paper.mask; }
  c_paper* get_paper() { return &paper; }
  void save_selection_tile(int column, int row) { saved.insert({column, row}); }
  // Writes through this reference bypass save_selection_tile, so a test's setup leaves no entry in
  // saved.
  unsigned char& sel(int x, int y) { return paper.mask->row(y)[x]; }
};

// Starts at 0 everywhere, so only the pixels a test sets can change the selection.
struct mask_bitmap {
  c_bitmap<unsigned char> bitmap;
  mask_bitmap(int w, int h) : bitmap(w, h) { bitmap.fill_rect(0, 0, w, h, 0); }
};

TEST(SelectionOps, RuleTable) {
  enum mode { add, replace, subtract };
  // The mask value is scaled by opacity / 256 first. Add then stops at 255 and subtract at 0: 10 +
  // 200 · 128 / 256 = 110. Fractions are dropped: replacing with 201 at 128 gives 100, not 100.5.
  const struct { mode how; int opacity, s, m, want; } cases[] = {
      {add, 256, 200, 100, 255},     {add, 256, 10, 20, 30},       {add, 128, 10, 200, 110},
      {replace, 256, 77, 5, 5},      {replace, 128, 77, 201, 100}, {replace, 256, 77, 0, 0},
      {subtract, 256, 50, 80, 0},    {subtract, 256, 200, 50, 150}, {subtract, 128, 200, 200, 100},
  };
  for (const auto& c : cases) {
    test_picture pic(64, 64);
    mask_bitmap m(64, 64);
    pic.sel(3, 4) = uint8_t(c.s);
    m.bitmap.at(3, 4) = uint8_t(c.m);
    // With both flags false the call adds.
    selection_combine_bitmap(&pic, &m.bitmap, 0, 0, 64, 64, c.opacity, c.how == subtract, c.how == replace);
    EXPECT_EQ(pic.sel(3, 4), c.want) << c.how << ' ' << c.opacity << ' ' << c.s << ' ' << c.m;
    EXPECT_EQ(pic.has_selection, 1);
    EXPECT_EQ(pic.saved.size(), 1u);
  }
}

TEST(SelectionOps, ReplaceWithAnEmptyMaskClearsTheSelection) {
  test_picture pic(200, 100);  // 4 × 2 blocks
  pic.sel(5, 5) = 90;
  pic.sel(150, 80) = 30;
  mask_bitmap m(200, 100);
  // The rectangle is empty, yet replace still clears what lies outside it. Only the two blocks
  // that held a selection are saved: (150, 80) is in column 150 / 64 = 2, row 80 / 64 = 1.
  selection_combine_bitmap(&pic, &m.bitmap, 0, 0, 0, 0, 256, false, true);
  EXPECT_EQ(pic.sel(5, 5), 0);
  EXPECT_EQ(pic.sel(150, 80), 0);
  EXPECT_EQ(pic.saved, (std::multiset<std::pair<int, int>>{{0, 0}, {2, 1}}));
  EXPECT_EQ(pic.has_selection, 1);
}

TEST(SelectionOps, AddStaysInsideItsRectangleAndBlocks) {
  test_picture pic(200, 100);
  mask_bitmap m(120, 100);  // narrower than the canvas: columns past it count as 0
  m.bitmap.fill_rect(0, 0, 120, 100, 50);
  pic.sel(130, 10) = 7;
  // The numbers are left, top, right and bottom, with right and bottom exclusive. The top of -5 is
  // cut to row 0, and columns 10 to 69 touch blocks 0 and 1.
  selection_add_bitmap(&pic, &m.bitmap, 10, -5, 70, 30, 256, false);
  EXPECT_EQ(pic.sel(9, 0), 0);
  EXPECT_EQ(pic.sel(10, 0), 50);
  EXPECT_EQ(pic.sel(69, 29), 50);
  EXPECT_EQ(pic.sel(70, 29), 0);
  EXPECT_EQ(pic.sel(10, 30), 0);
  EXPECT_EQ(pic.saved, (std::multiset<std::pair<int, int>>{{0, 0}, {1, 0}}));

  pic.saved.clear();
  // Block 1 covers columns 64 to 127 and is reached by the mask; block 2 starts at 128, so the 7
  // at column 130 stays.
  selection_add_bitmap(&pic, &m.bitmap, 0, 0, 200, 100, 256, false);  // the mask ends at x = 120
  EXPECT_EQ(pic.sel(119, 50), 50);
  EXPECT_EQ(pic.sel(130, 10), 7);
  EXPECT_EQ(pic.saved.count({1, 1}), 1u);
  EXPECT_EQ(pic.saved.count({2, 0}), 0u);  // the mask has no column in block 2: untouched, not saved
}

TEST(SelectionOps, SubtractOverThePicture) {
  test_picture pic(200, 100);
  pic.sel(70, 10) = 100;
  pic.sel(10, 10) = 100;
  mask_bitmap m(200, 100);
  m.bitmap.at(70, 10) = 30;
  selection_subtract_bitmap(&pic, &m.bitmap);
  EXPECT_EQ(pic.sel(70, 10), 70);
  EXPECT_EQ(pic.sel(10, 10), 100);
  // Block (0, 0) has a selection but its mask is all 0, so nothing changes there and it is not
  // saved.
  EXPECT_EQ(pic.saved, (std::multiset<std::pair<int, int>>{{1, 0}}));

  // A typed null pointer, since the call takes its picture type from the argument.
  test_picture* none = nullptr;
  selection_subtract_bitmap(none, &m.bitmap);
  // Without a mask even replace leaves the selection alone, unlike replace with an empty
  // rectangle, which clears it.
  selection_combine(&pic, nullptr, 0, 0, 10, 10, 256, false, true);
  EXPECT_EQ(pic.sel(70, 10), 70);
}

}  // namespace
}  // namespace paint
