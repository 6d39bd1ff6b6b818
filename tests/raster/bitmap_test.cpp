// Mask bitmaps, windows onto them, and the grey-scale mask operations.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/errors.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/tiles/tile_prop.h"

namespace paint {
namespace {

using bitmap = c_bitmap<unsigned char>;
using window = c_bitmap_shift<unsigned char>;

// Tests call this on a new bitmap before setting single pixels, rather than rely on what the
// constructor leaves in it.
void clear(bitmap& b) { b.fill_rect(0, 0, b.width, b.height, 0); }

// Only the width × height pixels are visited, so the spare row in the block doesn't affect the
// count.
int count_nonzero(const bitmap& b) {
  int n = 0;
  for (int y = 0; y < b.height; ++y)
    for (int x = 0; x < b.width; ++x) n += b.at(x, y) != 0;
  return n;
}

TEST(Bitmap, LayoutFillPasteAndBlocks) {
  bitmap b(100, 70);
  EXPECT_EQ(b.data, b.block + 100);  // one spare row above row 0
  EXPECT_EQ(b.row_bytes, 100);
  // Blocks are 64 pixels wide and high, and a partial one counts: 100 columns and 70 rows each
  // need two.
  EXPECT_EQ(b.block_columns(), 2);
  EXPECT_EQ(b.block_rows(), 2);
  clear(b);
  b.fill_rect(90, 60, 50, 50, 7);  // clipped at the right and bottom
  EXPECT_EQ(count_nonzero(b), 10 * 10);
  EXPECT_TRUE(b.is_block_empty(0, 0));
  EXPECT_FALSE(b.is_block_empty(1, 0));  // (90..99, 60..63)
  EXPECT_FALSE(b.is_block_empty(1, 1));
  b.clear_block(1, 1);  // the cut block 64..99 × 64..69
  EXPECT_TRUE(b.is_block_empty(1, 1));
  // Of the ten rows 60..69, clearing the lower block removed 64..69, which leaves 60..63 at ten
  // pixels each.
  EXPECT_EQ(count_nonzero(b), 10 * 4);

  bitmap src(8, 4);
  // Each source pixel gets a nonzero value of its own, so a pasted value tells which source pixel
  // it came from.
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) src.at(x, y) = uint8_t(10 * y + x + 1);
  clear(b);
  b.paste(-3, -1, src);  // source columns 3… and rows 1… land at (0, 0)
  EXPECT_EQ(b.at(0, 0), 10 * 1 + 3 + 1);
  EXPECT_EQ(b.at(4, 2), 10 * 3 + 7 + 1);
  EXPECT_EQ(b.at(5, 0), 0);
  // The offset cuts three of the eight columns and one of the four rows.
  EXPECT_EQ(count_nonzero(b), 5 * 3);
  b.paste(97, 68, src);  // cut at the right and bottom edges
  // Target (99, 69) lies (2, 1) from the paste position, and that source pixel holds 13.
  EXPECT_EQ(b.at(99, 69), 10 * 1 + 2 + 1);
  EXPECT_THROW(bitmap(-1, 3), kv_error);
}

TEST(Bitmap, DiscShape) {
  auto disc = bitmap::make_disc(2);
  ASSERT_EQ(disc->width, 5);
  // The side is 2 × 2 + 1. By dx² + dy² <= 4 the middle row has 5 pixels, the rows beside it 3
  // each and the outer ones 1 each, 13 in all.
  EXPECT_EQ(count_nonzero(*disc), 13);
  EXPECT_EQ(disc->at(0, 0), 0);
  EXPECT_EQ(disc->at(0, 2), 1);
  EXPECT_EQ(disc->at(1, 1), 1);
}

TEST(Bitmap, DilatingOnePixelGivesTheDisc) {
  // From (63, 64) the disc covers columns 61..65 and rows 62..66, so it crosses a block border in
  // both directions.
  for (auto [px, py] : {std::pair{50, 40}, std::pair{63, 64}}) {  // inside a block, across four blocks
    bitmap b(130, 100), scratch(130, 100);
    clear(b);
    b.at(px, py) = 200;
    b.dilate(2, scratch);
    EXPECT_EQ(count_nonzero(b), 13);
    for (int y = 0; y < b.height; ++y)
      for (int x = 0; x < b.width; ++x) {
        const int dx = x - px, dy = y - py;
        ASSERT_EQ(b.at(x, y), dx * dx + dy * dy <= 4 ? 200 : 0) << x << ',' << y;
      }
  }
}

TEST(Bitmap, DilationSpreadsOnlyOverLowerPixels) {
  bitmap b(40, 30), scratch(40, 30);
  clear(b);
  b.at(10, 10) = 100;
  b.at(11, 10) = 200;
  b.dilate(2, scratch);
  // Each pixel takes the highest value whose disc reaches it. (9, 10) is within 2 of both pixels
  // and gets 200; (8, 10) is 3 from the brighter one and gets 100. (10, 8) is at squared distance
  // 1 + 4 = 5 from it, so that stays at 100 too.
  const struct { int x, y, v; } want[] = {
      {8, 10, 100},  {9, 10, 200},  {10, 10, 200}, {11, 10, 200}, {12, 10, 200}, {13, 10, 200},
      {14, 10, 0},   {10, 8, 100},  {11, 8, 200},  {10, 12, 100}, {7, 10, 0},    {12, 11, 200},
  };
  for (const auto& w : want) EXPECT_EQ(b.at(w.x, w.y), w.v) << w.x << ',' << w.y;
}

TEST(Bitmap, DilateRectAndDilateFromWorkOnTheirBlocks) {
  bitmap b(256, 64), scratch(256, 64);
  clear(b);
  b.at(10, 10) = 50;
  b.at(200, 10) = 60;
  b.dilate_rect(1, scratch, 0, 0, 64, 64);  // block 0 only: the far pixel is dropped
  EXPECT_EQ(b.at(11, 10), 50);
  EXPECT_EQ(b.at(200, 10), 0);
  EXPECT_EQ(count_nonzero(b), 5);

  bitmap src(256, 64), other(10, 10);
  clear(src);
  src.at(130, 20) = 90;
  b.fill_rect(0, 0, 256, 64, 33);
  EXPECT_THROW(b.dilate_from(other, 1, 0, 0, 256, 64), kv_error);
  EXPECT_EQ(b.at(5, 5), 33);  // unchanged
  // The rectangle only selects blocks, and a selected block is redone whole: the source pixel at
  // row 20 is spread although the rectangle ends at row 10.
  b.dilate_from(src, 1, 128, 0, 130, 10);  // blocks 2 (128 div 64) … 2
  EXPECT_EQ(b.at(130, 20), 90);
  EXPECT_EQ(b.at(131, 20), 90);
  EXPECT_EQ(b.at(140, 40), 0);  // block 2 cleared
  EXPECT_EQ(b.at(100, 40), 33);  // other blocks kept
  EXPECT_EQ(b.at(200, 40), 33);
}

TEST(Bitmap, ErodeRect) {
  bitmap b(256, 64), scratch(256, 64);
  clear(b);
  b.fill_rect(0, 0, 64, 64, 200);
  b.at(32, 32) = 0;
  b.erode_rect(1, scratch, 0, 0, 192, 64);  // blocks 0 … 2
  EXPECT_EQ(b.at(10, 10), 200);
  EXPECT_EQ(b.at(32, 32), 0);
  EXPECT_EQ(b.at(33, 32), 0);   // the 0 spread over the plus-shaped disc
  // The diagonal neighbour is at squared distance 2, outside a disc of radius 1, so the hole
  // doesn't reach it.
  EXPECT_EQ(b.at(33, 33), 200);
  EXPECT_EQ(b.at(63, 10), 0);   // eaten from the empty block beside it
  EXPECT_EQ(b.at(62, 10), 200);
  EXPECT_EQ(b.at(100, 10), 0);  // near content, eroded
  EXPECT_EQ(b.at(150, 10), 0);  // nothing near: cleared
  // This pixel was 0 before the call, so blocks outside the range are not kept: they come back as
  // 255, whereas dilate_rect leaves them at 0.
  EXPECT_EQ(b.at(200, 10), 255);  // outside the block range
}

TEST(Bitmap, AntialiasOfOnePixel) {
  bitmap s(30, 30), o(30, 30);
  clear(s);
  s.at(5, 5) = 255;
  // The output starts at 9 everywhere, so a final count of five shows that the remaining pixels,
  // diagonals included, were overwritten with 0.
  o.fill_rect(0, 0, 30, 30, 9);
  o.antialias_edges(s, 0, 0, 30, 30);
  EXPECT_EQ(o.at(5, 5), 255);
  for (auto [x, y] : {std::pair{4, 5}, {6, 5}, {5, 4}, {5, 6}}) EXPECT_EQ(o.at(x, y), 127) << x << ',' << y;
  EXPECT_EQ(count_nonzero(o), 5);
}

TEST(Bitmap, AntialiasOfASquareRampsEachSide) {
  bitmap s(40, 40), o(40, 40);
  clear(s);
  s.fill_rect(10, 10, 10, 10, 255);
  o.antialias_edges(s, 0, 0, 40, 40);
  // The ramp climbs in steps of 46 from both ends of the side to 5 × 46 = 230 in the middle.
  const int ramp[10] = {46, 92, 138, 184, 230, 230, 184, 138, 92, 46};  // 510 div 11 = 46
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(o.at(10 + i, 9), ramp[i]) << "top " << i;
    EXPECT_EQ(o.at(10 + i, 20), ramp[i]) << "bottom " << i;
    EXPECT_EQ(o.at(9, 10 + i), ramp[i]) << "left " << i;
    EXPECT_EQ(o.at(20, 10 + i), ramp[i]) << "right " << i;
  }
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 20; ++x) ASSERT_EQ(o.at(x, y), 255);
  EXPECT_EQ(o.at(9, 9), 0);
  // The square's 100 pixels plus ten along each of four sides; the corners outside it stay 0.
  EXPECT_EQ(count_nonzero(o), 100 + 40);
}

TEST(Bitmap, TilePropAnyNear) {
  TileProp t(4, 3);
  t.set(2, 1, 5);
  // Near means at most one column and one row away, diagonals included: (1, 0) counts, (0, 1) is
  // two columns off. The last three positions lie outside the 4 × 3 grid and must still be
  // accepted.
  const struct { int c, r; bool near; } cases[] = {
      {2, 1, true}, {1, 0, true}, {3, 2, true}, {0, 1, false}, {3, 0, true}, {-1, 1, false}, {4, 1, false}, {2, 3, false},
  };
  for (const auto& c : cases) EXPECT_EQ(tile_prop_any_near(c.c, c.r, t), c.near) << c.c << ',' << c.r;
}

TEST(BitmapShift, WindowScansAndCopies) {
  auto* b = new bitmap(150, 100);
  clear(*b);
  window w(b, 1, 1, 128, 90, true);  // deletes b
  // The window shares the bitmap's pixels and starts one row and one column in, so the writes
  // through b below are seen by w at coordinates one lower.
  EXPECT_EQ(w.data, b->data + b->width + 1);
  EXPECT_EQ(w.first_used_row(), -1);
  EXPECT_EQ(w.first_used_column(), -1);
  EXPECT_EQ(w.last_used_row(), -1);
  EXPECT_EQ(w.last_used_column(), -1);
  EXPECT_TRUE(w.is_block_empty(0, 0));

  b->at(0, 0) = 99;     // outside the window
  // This is window column 129, past the last column 127, so the scans must not report it.
  b->at(130, 50) = 99;  // right of the window
  b->at(11, 21) = 7;    // window (10, 20)
  b->at(71, 81) = 8;    // window (70, 80)
  EXPECT_EQ(w.first_used_row(), 20);
  EXPECT_EQ(w.last_used_row(), 80);
  EXPECT_EQ(w.first_used_column(), 10);
  EXPECT_EQ(w.last_used_column(), 70);
  EXPECT_TRUE(w.block_has_pixels(0, 0));
  EXPECT_TRUE(w.block_has_pixels(1, 1));
  EXPECT_TRUE(w.is_block_empty(1, 0));

  // The target is smaller than the window, so only the overlap is transferred and the pixel at
  // window (70, 80) has no place in it.
  bitmap t(20, 30);
  t.fill_rect(0, 0, 20, 30, 5);
  // The larger value wins here: 7 replaces 5, while an empty window pixel leaves the 5. The plain
  // copy afterwards writes the zeros as well.
  w.max_into(t);
  EXPECT_EQ(t.at(10, 20), 7);
  EXPECT_EQ(t.at(0, 0), 5);
  w.copy_to(t);
  EXPECT_EQ(t.at(0, 0), 0);
  EXPECT_EQ(t.at(10, 20), 7);
}

}  // namespace
}  // namespace paint
