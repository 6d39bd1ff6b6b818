// Transfers between grids and DIBs, tile pastes and displaced copies, the
// displaced composition of an object, and content bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "base/dib/dib.h"
#include "platform/core/errors.h"
#include "raster/blend/blend_modes.h"
#include "raster/tiles/masked_tile.h"
#include "raster/tiles/tile_bounds.h"
#include "raster/tiles/tile_paste.h"
#include "raster/tiles/tile_transfer.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

// Holds the tile managers and pixel helpers for the tests below. The managers are fixture members,
// so they outlive the grids and tiles that a test body declares and that point back to them.
struct grid_fixture : ::testing::Test {
  TileMgr mgr;
  ScTileMgr sc_mgr;

  // Counts tiles that own a block, whatever their pixels hold. This tells a tile that was never
  // created from one that was created but is transparent, which px() reports alike as 0.
  int blocks(const t_tiles<64, 4>& g) {
    int n = 0;
    for (int r = 0; r < g.rows; ++r)
      for (int c = 0; c < g.columns; ++c) n += g.tile_at(c, r)->data != nullptr;
    return n;
  }
  // Pixel (x, y) of a grid, 0 for a tile without a block.
  static const uint8_t* pixel(const t_tiles<64, 4>& g, int x, int y, uint8_t* buf) {
    // Coordinates must be non-negative and inside the grid: -1 / 64 is 0 and -1 % 64 is -1, which
    // would address bytes before the tile's row.
    t_tile_r<64, 4> v(g.tile_at(x / 64, y / 64));
    if (!v.data)
      std::memset(buf, 0, 4);
    else
      std::memcpy(buf, v.data + ((y % 64) * 64 + x % 64) * 4, 4);
    return buf;
  }
  // Packs the bytes with blue lowest and alpha highest, so 0xff090000 reads as alpha 255, red 9,
  // green 0, blue 0.
  uint32_t px(const t_tiles<64, 4>& g, int x, int y) {
    uint8_t b[4];
    pixel(g, x, y, b);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
  }
  // A standalone tile with a block whose pixel i is (i & 255, i >> 8, 7, 200).
  void pattern_tile(t_tile<64, 4>& t) {
    mgr.alloc_tile(&t);
    // Blue and green together hold the pixel index, so every pixel of the tile is distinct and a
    // copy that is off by one column or row is noticed.
    for (int i = 0; i < 4096; ++i) t.data[4 * i] = uint8_t(i), t.data[4 * i + 1] = uint8_t(i >> 8), t.data[4 * i + 2] = 7, t.data[4 * i + 3] = 200;
  }
  // The value pattern_tile() puts at (sx, sy), packed as px() packs it. For (34, 44) the index is
  // 2850, giving blue 34 and green 11.
  static uint32_t pattern(int sx, int sy) {
    const int i = sy * 64 + sx;
    return uint32_t(i & 255) | uint32_t(i >> 8) << 8 | 7u << 16 | 200u << 24;
  }
};

using TileTransfer = grid_fixture;

TEST_F(TileTransfer, Dib24IntoAnEmptyGrid) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(100, 70));
  for (int y = 0; y < 70; ++y)
    for (int x = 0; x < 100; ++x) {
      // Blue holds the column and green the row, so a pixel read from the grid names the source
      // pixel it came from.
      uint8_t* p = dib.get_ptr(x, y);
      p[0] = uint8_t(x), p[1] = uint8_t(y), p[2] = 9;
    }
  Tiles grid(&mgr, 3, 3);
  dib24_to_tiles(&mgr, grid, 0, 0, 100, 70, dib, 0, 0);
  // 100 by 70 pixels cross one tile edge each way, so 2 by 2 of the 3 by 3 tiles get blocks.
  EXPECT_EQ(blocks(grid), 4);
  EXPECT_EQ(px(grid, 99, 69), 0xff090000u | 69u << 8 | 99u);
  EXPECT_EQ(px(grid, 100, 10), 0u);  // outside 100 × 70: transparent
  EXPECT_EQ(px(grid, 10, 70), 0u);

  // Negative destination origin: source column 10 lands on grid column 0.
  Tiles shifted(&mgr, 3, 3);
  dib24_to_tiles(&mgr, shifted, -10, 5, 100, 70, dib, 0, 0);
  EXPECT_EQ(px(shifted, 0, 5), 0xff090000u | 10u);
  // Source (99, 69) moves by (-10, 5) to (89, 74), the last pixel covered; column 90 stays empty.
  EXPECT_EQ(px(shifted, 89, 74), 0xff090000u | 69u << 8 | 99u);
  EXPECT_EQ(px(shifted, 90, 5), 0u);

  // Round trip through a 32-bit DIB, and a per-tile step alone.
  c_dib32b out;
  ASSERT_TRUE(out.create(100, 70));
  tiles_to_dib32(out, 0, 0, 100, 70, grid, 0, 0);
  for (int y = 0; y < 70; y += 13)
    for (int x = 0; x < 100; x += 7) {
      const uint8_t* p = out.get_ptr(x, y);
      ASSERT_EQ(p[0], x);
      ASSERT_EQ(p[1], y);
      // The 24-bit source carries no alpha, so the pixels were stored opaque on the way into the
      // grid.
      ASSERT_EQ(p[3], 255);
    }
  Tiles one(&mgr, 3, 3);
  // The last two arguments pick the tile, here column 1, row 1. Its first pixel is (64, 64), and
  // the other three tiles that the rectangle meets stay without blocks.
  dib24_to_tile(&mgr, one, 0, 0, 100, 70, dib, 0, 0, 1, 1);
  EXPECT_EQ(blocks(one), 1);
  EXPECT_EQ(px(one, 64, 64), 0xff090000u | 64u << 8 | 64u);
}

TEST_F(TileTransfer, GridIntoDibsOverWhite) {
  Tiles grid(&mgr, 2, 1);
  ensure_tile(grid, 0, 0);
  t_tile<64, 4>* t = grid.tile_at(0, 0);
  const uint8_t half_black[4] = {0, 0, 0, 128}, colour[4] = {200, 100, 50, 255};
  std::memcpy(t->data, half_black, 4);
  std::memcpy(t->data + 4, colour, 4);
  c_dib24 dib;
  ASSERT_TRUE(dib.create(100, 2));
  // A colour other than white, so the white read back below must have been written by the transfer
  // and was not left from before.
  dib.fill(1, 2, 3);
  tiles_to_dib24(dib, 0, 0, 100, 2, grid, 0, 0);
  // Black at alpha 128 over white leaves 255 - 128 = 127 in each channel.
  EXPECT_EQ(dib.get_ptr(0, 0)[0], 127);
  EXPECT_EQ(dib.get_ptr(0, 0)[2], 127);
  EXPECT_EQ(dib.get_ptr(1, 0)[0], 200);
  EXPECT_EQ(dib.get_ptr(1, 0)[2], 50);
  EXPECT_EQ(dib.get_ptr(2, 0)[0], 255);   // transparent pixel over white
  EXPECT_EQ(dib.get_ptr(80, 1)[1], 255);  // tile without a block: white

  c_dib32b d32;
  ASSERT_TRUE(d32.create(4, 1));
  std::memset(d32.bits, 0x55, size_t(d32.stride));
  tiles_to_dib32(d32, 2, 0, 10, 1, grid, 0, 0);  // cut to the DIB's two columns
  EXPECT_EQ(0, std::memcmp(d32.get_ptr(2, 0), half_black, 4));
  EXPECT_EQ(0, std::memcmp(d32.get_ptr(3, 0), colour, 4));
  // Column 1 lies left of the destination rectangle and keeps its preset bytes.
  EXPECT_EQ(d32.get_ptr(1, 0)[0], 0x55);
}

// A per-tile step takes its rectangle as given: the tile's part must land in
// the DIB. A column range past either side throws "error" before writing; a
// row past the bottom throws after the rows above it were written. A tile the
// rectangle does not meet writes nothing and throws nothing.
TEST_F(TileTransfer, PerTileStepsRefuseADestinationOutsideTheDib) {
  Tiles grid(&mgr, 2, 1);
  ensure_tile(grid, 0, 0);
  const uint8_t colour[4] = {200, 100, 50, 255};
  for (int i = 0; i < 4096; ++i) std::memcpy(grid.tile_at(0, 0)->data + 4 * i, colour, 4);
  c_dib32b d32;
  ASSERT_TRUE(d32.create(70, 3));
  // Looking at blue is enough: the tile's pixels have 200 there and the preset is 0x55.
  auto untouched = [&d32](int x, int y) { return d32.get_ptr(x, y)[0] == 0x55; };
  struct row {
    const char* what;
    int x, y, w, h, column;
    bool throws;
    int rows_written;  // of the 64 columns from x
  };
  // For the bottom case, y = 1 and h = 3 ask for rows 1 to 3 of a DIB with rows 0 to 2, so two are
  // written before the throw. Above the DIB, row -1 comes first and fails before any write. Tile
  // column 1 starts at x = 64, where the 64-wide rectangle has already ended.
  const row rows[] = {
      {"inside", 0, 0, 64, 3, 0, false, 3},
      {"past the right edge", 10, 0, 64, 1, 0, true, 0},
      {"left of the DIB", -1, 0, 10, 1, 0, true, 0},
      {"past the bottom", 0, 1, 64, 3, 0, true, 2},
      {"above the DIB", 0, -1, 64, 2, 0, true, 0},
      {"a tile it does not meet", 0, 0, 64, 3, 1, false, 0},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // Presets row by row through get_ptr, so neither the row order in memory nor the stride
    // matters, and no case sees pixels of the one before.
    for (int y = 0; y < 3; ++y) std::memset(d32.get_ptr(0, y), 0x55, 70 * 4);
    try {
      tile_to_dib32(d32, r.x, r.y, r.w, r.h, grid, 0, 0, r.column, 0);
      // Reached when the call returned normally, so a case that should have thrown fails here.
      EXPECT_FALSE(r.throws);
    } catch (const std::exception& e) {
      EXPECT_TRUE(r.throws);
      EXPECT_STREQ(e.what(), "error");
    }
    int written = 0;
    // Probes one column per row, the first one of the rectangle that lies inside the DIB: x = -1
    // is moved to 0, since get_ptr needs a real column.
    for (int y = 0; y < 3; ++y) written += !untouched(std::max(r.x, 0), y);
    EXPECT_EQ(written, r.rows_written);
  }
  c_dib24 d24;
  ASSERT_TRUE(d24.create(64, 1));
  EXPECT_THROW(tile_to_dib24(d24, 0, 0, 64, 2, grid, 0, 0, 0, 0), kv_error);
  // Column 63 is the last of row 0, so that row was finished before row 1 was refused.
  EXPECT_EQ(d24.get_ptr(63, 0)[0], 200);  // the row that fits
}

TEST_F(TileTransfer, Dib8AndDib32Sources) {
  c_dib32b d32;
  ASSERT_TRUE(d32.create(2, 1));
  const uint8_t p[4] = {1, 2, 3, 44};
  std::memcpy(d32.get_ptr(0, 0), p, 4);
  Tiles a(&mgr, 1, 1), b(&mgr, 1, 1);
  // The last argument chooses the alpha: true keeps the source's 44 (0x2c), false stores 255.
  dib32_to_tiles(&mgr, a, 0, 0, 2, 1, d32, 0, 0, true);
  dib32_to_tiles(&mgr, b, 0, 0, 2, 1, d32, 0, 0, false);
  EXPECT_EQ(px(a, 0, 0), 0x2c030201u);
  EXPECT_EQ(px(b, 0, 0), 0xff030201u);

  // An 8-bit DIB seen through a view of memory owned here.
  alignas(4) uint8_t bits[4 * 2] = {10, 20, 30, 0, 40, 50, 60, 0};  // two bottom-up rows of 3
  BITMAPINFO info{};
  info.bmiHeader.biWidth = 3;
  // A positive height means bottom-up rows, and three 8-bit pixels are padded to a four-byte
  // stride.
  info.bmiHeader.biHeight = 2;
  info.bmiHeader.biBitCount = 8;
  c_dib8b_base d8;
  d8.attach(&info, bits);
  Tiles g(&mgr, 1, 1);
  dib8_to_tiles(&mgr, g, 5, 5, 3, 2, d8, 0, 0);
  // Each value becomes all three colours with alpha 255. Grid (5, 5) is source (0, 0), value 40 or
  // 0x28; grid (7, 6) is source (2, 1), value 30 or 0x1e.
  EXPECT_EQ(px(g, 5, 5), 0xff282828u);  // row 0 is the last row in memory
  EXPECT_EQ(px(g, 7, 6), 0xff1e1e1eu);
}

TEST_F(TileTransfer, PasteTilePositions) {
  t_tile<64, 4> src;
  pattern_tile(src);

  Tiles aligned(&mgr, 4, 4);
  // Both offsets are multiples of 64, so the tile falls on exactly one grid tile, column 1, row 2.
  paste_tile(aligned, &src, 64, 128);
  EXPECT_EQ(blocks(aligned), 1);
  EXPECT_NE(aligned.tile_at(1, 2)->data, nullptr);
  EXPECT_EQ(px(aligned, 64 + 5, 128 + 9), pattern(5, 9));

  Tiles left(&mgr, 2, 2);
  // Ten source columns fall off the left side. Source column 63 lands on 53, so 54 is the first
  // column left empty.
  paste_tile(left, &src, -10, 0);
  EXPECT_EQ(blocks(left), 1);
  EXPECT_EQ(px(left, 0, 3), pattern(10, 3));
  EXPECT_EQ(px(left, 53, 63), pattern(63, 63));
  EXPECT_EQ(px(left, 54, 0), 0u);

  Tiles gone(&mgr, 2, 2);
  // At -64 the last source column would land on -1, so nothing of the tile is inside the grid.
  paste_tile(gone, &src, -64, 0);
  for (int y = 0; y < 128; y += 9)
    for (int x = 0; x < 128; x += 9) ASSERT_EQ(px(gone, x, y), 0u);

  Tiles four(&mgr, 3, 3);
  // The pasted area runs to (93, 83) and crosses the tile edges at 64 both ways. Grid (64, 64)
  // therefore takes source (64 - 30, 64 - 20) = (34, 44).
  paste_tile(four, &src, 30, 20);
  EXPECT_EQ(blocks(four), 4);
  EXPECT_EQ(px(four, 30, 20), pattern(0, 0));
  EXPECT_EQ(px(four, 93, 83), pattern(63, 63));
  EXPECT_EQ(px(four, 64, 64), pattern(34, 44));
  EXPECT_EQ(px(four, 29, 20), 0u);

  t_tile<64, 4> empty;
  Tiles none(&mgr, 2, 2);
  // A source without a block must not create tiles in the destination.
  paste_tile(none, &empty, 0, 0);
  EXPECT_EQ(blocks(none), 0);

  // One-channel: created tiles take the fill outside the pasted pixels.
  t_tile<64, 1> m;
  sc_mgr.alloc_tile(&m);
  std::memset(m.data, 9, 4096);
  ScTiles masks(&sc_mgr, 2, 2);
  // The last argument fills the part of a new tile that the paste does not cover: columns 0 to 31
  // become 255 and 32 onward the pasted 9. Tile row 1 is not met and gets no block.
  paste_tile(masks, &m, 32, 0, 255);
  t_tile_r<64, 1> v(masks.tile_at(0, 0));
  ASSERT_NE(v.data, nullptr);
  EXPECT_EQ(v.data[31], 255);
  EXPECT_EQ(v.data[32], 9);
  EXPECT_EQ(masks.tile_at(0, 1)->data, nullptr);
}

TEST_F(TileTransfer, DisplacedCopies) {
  t_tile<64, 4> src;
  pattern_tile(src);
  t_tile_r<64, 4> view(&src);
  // Destination (x, y) takes source (x - dx, y - dy): with (5, 7), pixel (63, 63) comes from (58,
  // 56). Negative offsets bring in the source's far columns and rows.
  const struct { int dx, dy, x, y, sx, sy; } cases[] = {
      {5, 7, 5, 7, 0, 0}, {5, 7, 63, 63, 58, 56}, {-5, -7, 0, 0, 5, 7}, {-63, 0, 0, 9, 63, 9}, {0, -1, 3, 62, 3, 63},
  };
  for (const auto& c : cases) {
    t_tile<64, 4> dst;
    mgr.alloc_tile(&dst);
    // The copy writes just the overlap, so the rest must hold known bytes for the check on the
    // columns left of dx.
    std::memset(dst.data, 0, 16384);
    copy_tile_offset(&dst, view, c.dx, c.dy);
    uint32_t got;
    std::memcpy(&got, dst.data + (c.y * 64 + c.x) * 4, 4);
    EXPECT_EQ(got, pattern(c.sx, c.sy)) << c.dx << ',' << c.dy;
    if (c.dx > 0) {
      std::memcpy(&got, dst.data + (c.y * 64 + c.dx - 1) * 4, 4);
      EXPECT_EQ(got, 0u);  // columns left of dx untouched
    }
  }
  t_tile<64, 4> dst;
  mgr.alloc_tile(&dst);
  std::memset(dst.data, 0, 16384);
  // An offset of a full tile in either direction leaves no overlap, so the tile stays clear.
  copy_tile_offset(&dst, view, -64, 0);
  copy_tile_offset(&dst, view, 0, -64);
  EXPECT_TRUE(tile_is_transparent(&dst));
  t_tile<64, 4> no_block;
  // A destination without a block is left without one; the copy does not allocate.
  copy_tile_offset(&no_block, view, 0, 0);
  EXPECT_EQ(no_block.data, nullptr);
}

TEST_F(TileTransfer, ShiftedComposition) {
  t_tile<64, 4> ul, up, lf, same;
  pattern_tile(ul), pattern_tile(up), pattern_tile(lf), pattern_tile(same);
  for (t_tile<64, 4>* t : {&ul, &up, &lf, &same}) {
    for (int i = 0; i < 4096; ++i) t->data[4 * i + 3] = 255;  // opaque: over replaces
  }
  // All four tiles carry the same pattern, so only a mark can tell them apart. Red is 7 everywhere
  // else.
  ul.data[2] = 1, up.data[2] = 2, lf.data[2] = 3, same.data[2] = 4;  // marks at each (0, 0)

  t_tile<64, 4> dst;
  mgr.alloc_tile(&dst);
  std::memset(dst.data, 0, 16384);
  // With no displacement the other three tiles have no overlap with the destination.
  blend_shifted_tiles(&dst, &ul, &up, &lf, &same, 0, 0);  // only the same-position tile
  EXPECT_EQ(0, std::memcmp(dst.data, same.data, 16384));

  std::memset(dst.data, 0, 16384);
  // Offsets wrap to 0..63, and -59 + 64 = 5. Destination pixels from (10, 5) onward take the
  // same-position tile; those left of column 10 read a neighbour at u + 54, those above row 5 at v
  // + 59. So (0, 0) reads upper-left (54, 59), index 3830, blue 246 and green 14.
  blend_shifted_tiles(&dst, &ul, &up, &lf, &same, 10, -59);  // dy → 5
  auto at = [&](int u, int v) { return dst.data + (v * 64 + u) * 4; };
  EXPECT_EQ(at(10, 5)[2], 4);                                  // same (0, 0)
  EXPECT_EQ(at(9, 5)[0], uint8_t((0 * 64 + 63) & 255));        // left (63, 0)
  EXPECT_EQ(at(10, 4)[1], uint8_t((63 * 64 + 0) >> 8));        // upper (0, 63)
  EXPECT_EQ(at(0, 0)[0], uint8_t((59 * 64 + 54) & 255));       // upper-left (54, 59)
  EXPECT_EQ(at(0, 0)[1], uint8_t((59 * 64 + 54) >> 8));

  // Source tiles without pixels leave the destination as it was.
  t_tile<64, 4> none;
  std::memset(dst.data, 0x33, 16384);
  // Covers both ways a source can be absent, a null pointer and a tile without a block.
  blend_shifted_tiles(&dst, nullptr, &none, nullptr, &none, 3, 3);
  EXPECT_EQ(dst.data[5000], 0x33);
}

TEST_F(TileTransfer, BoundsAndTests) {
  Tiles grid(&mgr, 4, 3);
  EXPECT_EQ(content_right(grid), -1);
  EXPECT_EQ(content_left(grid), -1);
  EXPECT_EQ(first_used_column(grid), -1);
  EXPECT_EQ(last_used_row(grid), -1);
  ensure_tile(grid, 2, 1);
  ensure_tile(grid, 0, 2);  // a used but transparent tile
  // The used_* results follow blocks, not pixels, so the transparent tile at column 0 counts. The
  // last_* ones give one past the last used index: column 2 gives 3 and row 2 gives 3, while an
  // empty grid gives -1.
  EXPECT_EQ(first_used_column(grid), 0);
  EXPECT_EQ(last_used_column(grid), 3);
  EXPECT_EQ(first_used_row(grid), 1);
  EXPECT_EQ(last_used_row(grid), 3);
  // Alpha 1 is the smallest that counts as content, and colour bytes are not set here at all.
  grid.tile_at(2, 1)->data[((70 - 64) * 64 + (130 - 128)) * 4 + 3] = 1;  // x = 130, y = 70
  grid.tile_at(2, 1)->data[((100 - 64) * 64 + (140 - 128)) * 4 + 3] = 1;  // x = 140, y = 100
  EXPECT_EQ(content_left(grid), 130);
  EXPECT_EQ(content_right(grid), 140);
  EXPECT_EQ(content_top(grid), 70);
  EXPECT_EQ(content_bottom(grid), 100);
  // Tile results are relative to the tile: column 130 - 128 = 2, row 100 - 64 = 36.
  EXPECT_EQ(tile_first_opaque_column(grid.tile_at(2, 1)), 2);
  EXPECT_EQ(tile_last_opaque_row(grid.tile_at(2, 1)), 36);
  EXPECT_EQ(tile_first_opaque_row(grid.tile_at(0, 0)), -1);
  EXPECT_TRUE(tile_is_transparent(grid.tile_at(0, 2)));
  EXPECT_TRUE(tile_is_transparent(grid.tile_at(3, 0)));
  EXPECT_FALSE(tile_is_transparent(grid.tile_at(2, 1)));
  // A null tile is an error, unlike a tile without a block, which reads as transparent.
  EXPECT_THROW(tile_first_opaque_column(nullptr), kv_error);
  EXPECT_THROW(tile_is_transparent(nullptr), kv_error);

  t_tile<64, 1> m;
  // A mask without a block is not uniform, even when asked about 0.
  EXPECT_FALSE(mask_tile_is_uniform(&m, 0));
  sc_mgr.alloc_tile(&m);
  std::memset(m.data, 7, 4096);
  EXPECT_TRUE(mask_tile_is_uniform(&m, 7));
  // Changing the last byte shows that the scan reaches the end of the tile.
  m.data[4095] = 8;
  EXPECT_FALSE(mask_tile_is_uniform(&m, 7));
  EXPECT_THROW(mask_tile_is_uniform(nullptr, 0), kv_error);
}

TEST_F(TileTransfer, DibRowAndColumnFills) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(5, 4));
  dib.fill(0, 0, 0);
  // The colour has red in its low byte and blue in the third, the reverse of the DIB's byte order,
  // so 0x11 ends up first in memory.
  dib24_fill_row(dib, 3, 0x00112233);
  dib24_fill_column(dib, 0, 0x00445566);
  dib24_fill_row(dib, 9, 0x00ffffff);  // outside: ignored
  EXPECT_EQ(dib.get_ptr(4, 3)[0], 0x11);  // B
  EXPECT_EQ(dib.get_ptr(4, 3)[2], 0x33);  // R
  EXPECT_EQ(dib.get_ptr(0, 1)[0], 0x44);
  EXPECT_EQ(dib.get_ptr(1, 1)[0], 0);
}

}  // namespace
}  // namespace paint

namespace paint {
namespace {

TEST_F(TileTransfer, MaskedTile) {
  t_tile<64, 4> tile, scratch, empty;
  mgr.alloc_tile(&tile);
  for (int i = 0; i < 4096; ++i) tile.data[4 * i] = 1, tile.data[4 * i + 1] = 2, tile.data[4 * i + 2] = 3, tile.data[4 * i + 3] = 200;
  t_tile<64, 1> mask, blank;
  sc_mgr.alloc_tile(&mask);
  std::memset(mask.data, 255, 4096);
  mask.data[1] = 128;
  mask.data[2] = 0;

  // The returned pointer shows whether a masked copy was needed: the input tile itself when the
  // mask changes nothing, otherwise scratch.
  EXPECT_EQ(masked_tile(&tile, nullptr, 0, &scratch, &mgr), &tile);    // no mask
  EXPECT_EQ(masked_tile(&empty, &mask, 0, &scratch, &mgr), &empty);   // no pixels
  EXPECT_EQ(scratch.data, nullptr);
  // The third argument stands in for the values of a mask without a block: 255 shows the tile
  // whole, 0 hides it.
  EXPECT_EQ(masked_tile(&tile, &blank, 255, &scratch, &mgr), &tile);  // blockless mask, fill visible
  ASSERT_EQ(masked_tile(&tile, &blank, 0, &scratch, &mgr), &scratch);  // blockless mask, fill 0: transparent
  EXPECT_TRUE(tile_is_transparent(&scratch));

  // Scratch still has the block from the call before, now transparent, so every pixel must be
  // written afresh.
  ASSERT_EQ(masked_tile(&tile, &mask, 0, &scratch, &mgr), &scratch);
  // Masking scales alpha and leaves the colours: 200 × 128 / 255 is about 100. Full mask keeps 200
  // and zero mask gives 0.
  const uint8_t want0[4] = {1, 2, 3, 200}, want1[4] = {1, 2, 3, uint8_t(div255(200 * 128))}, want2[4] = {1, 2, 3, 0};
  EXPECT_EQ(0, std::memcmp(scratch.data, want0, 4));
  EXPECT_EQ(0, std::memcmp(scratch.data + 4, want1, 4));
  EXPECT_EQ(0, std::memcmp(scratch.data + 8, want2, 4));
  // Byte 7 is the alpha of pixel 1, the one the mask reduced in scratch.
  EXPECT_EQ(tile.data[7], 200);  // the layer tile is untouched
  mgr.release_tile(&tile);
  mgr.release_tile(&scratch);
  sc_mgr.release_tile(&mask);
}

}  // namespace
}  // namespace paint
