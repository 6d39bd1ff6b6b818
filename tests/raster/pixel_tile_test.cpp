// Tiles of the build's pixel format (colour or grey): packing limits, kinds
// seen through views, extents, DIB transfers and fills. Cases are written with
// the traits, so each build checks its own format; the expectations that differ
// between formats come from the traits too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/dib/dib.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "raster/pixel_format.h"
#include "raster/tiles/rle.h"
#include "raster/tiles/tile_bounds.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_transfer.h"
#include "raster/tiles/tile_view.h"
#include "raster/tiles/tiles.h"

namespace paint {
namespace {

using tile = t_tile<64, pixel_bytes>;
constexpr int bpp = pixel_bytes, alpha = pixel_format::alpha;
constexpr bool grey = pixel_format::colours == 1;

// A pixel of grey g (every colour byte g) and alpha a.
void put(uint8_t* px, uint8_t g, uint8_t a) {
  pixel_format::put_colour(px, g, g, g);
  px[alpha] = a;
}

struct owned_tile {
  TileMgr mgr;
  tile t;
  owned_tile() {
    mgr.alloc_tile(&t);
    std::memset(t.data, 0, tile::raw_size);
  }
  ~owned_tile() { mgr.release_tile(&t); }
  uint8_t* px(int x, int y) { return t.data + (y * 64 + x) * bpp; }
};

// Packed size of one plane with stairs (never two equal neighbours) in its
// first `head` and last `tail` samples and zeros between.
int plane_size(int head, int tail) {
  std::vector<uint8_t> plane(4096, 0);
  for (int i = 0; i < head; ++i) plane[i] = uint8_t(i * 7 + 1);
  for (int i = 0; i < tail; ++i) plane[4095 - i] = uint8_t(i * 7 + 1);
  return rle_packed_size(plane.data(), 4096, 1);
}

// Fills the tile so that its planes pack to exactly target bytes: n stair
// samples laid plane after plane from the first, and k more at the end of the
// last plane, found by search (a stair adds one or two bytes).
bool fill_to_packed_total(tile& t, int target) {
  std::vector<int> head(4097), tail(301);
  for (int m = 0; m <= 4096; ++m) head[m] = plane_size(m, 0);
  for (int k = 0; k <= 300; ++k) tail[k] = plane_size(0, k);
  for (int n = 0; n <= 4096 * (bpp - 1); ++n)
    for (int k = 0; k <= 300; ++k) {
      int total = tail[k];
      for (int c = 0; c < bpp - 1; ++c) total += head[std::clamp(n - 4096 * c, 0, 4096)];
      if (total != target) continue;
      std::memset(t.data, 0, tile::raw_size);
      for (int c = 0; c < bpp - 1; ++c)
        for (int i = 0; i < std::clamp(n - 4096 * c, 0, 4096); ++i) t.data[i * bpp + c] = uint8_t(i * 7 + 1);
      for (int i = 0; i < k; ++i) t.data[(4095 - i) * bpp + bpp - 1] = uint8_t(i * 7 + 1);
      return true;
    }
  return false;
}

int packed_total(const tile& t) {
  int total = 0;
  for (int c = 0; c < bpp; ++c) total += rle_packed_size(t.data + c, 4096, bpp);
  return total;
}

TEST(PixelTile, BlockSizesFollowTheFormat) {
  EXPECT_EQ(tile::raw_size, 4096 * bpp);
  EXPECT_EQ(TileMgr::raw_alloc, 4096 * bpp + bpp);
  EXPECT_EQ(TileMgr::bits_alloc, 512 + bpp);
  EXPECT_EQ(TileMgr::alpha_alloc, 4096 + bpp);
  if constexpr (grey) { EXPECT_EQ(TileMgr::raw_alloc, 8194); }
}

// Every kind's block counts once, when the heap gives it; a block that
// comes back from a free list, or a tile that has one, adds nothing.
TEST(PixelTile, TheManagerCountsTheBlocksItMakes) {
  TileMgr mgr;
  tile tiles[3];
  tiles[1].kind = tile_kind_bits;
  tiles[2].kind = tile_kind_alpha;
  for (tile& t : tiles) mgr.alloc_tile(&t);
  EXPECT_EQ(mgr.blocks_made, 3);
  mgr.alloc_tile(&tiles[0]);
  EXPECT_EQ(mgr.blocks_made, 3);
  for (tile& t : tiles) mgr.release_tile(&t);
  for (tile& t : tiles) mgr.alloc_tile(&t);
  EXPECT_EQ(mgr.blocks_made, 3);
  tile more;
  mgr.alloc_tile(&more);
  EXPECT_EQ(mgr.blocks_made, 4);
  for (tile& t : tiles) mgr.release_tile(&t);
  mgr.release_tile(&more);
}

// Packed totals below half the raw size are kept packed; from half on the tile
// stays raw for good. The two planes (four in colour) are measured together.
TEST(PixelTile, PackLimitIsHalfTheRawSize) {
  const int limit = tile::raw_size / 2;
  for (int target : {limit - 1, limit}) {
    owned_tile o;
    ASSERT_TRUE(fill_to_packed_total(o.t, target));
    ASSERT_EQ(packed_total(o.t), target);
    std::vector<uint8_t> before(o.t.data, o.t.data + tile::raw_size);
    o.t.compress();
    SCOPED_TRACE(target);
    if (target < limit) {
      EXPECT_EQ(o.t.state, tile_packed);
      EXPECT_EQ(o.t.size, target);
      t_tile_r<64, pixel_bytes> v(&o.t);
      EXPECT_EQ(std::memcmp(v.data, before.data(), tile::raw_size), 0);
      o.t.make_raw();
    } else {
      EXPECT_EQ(o.t.state, tile_incompressible);
      o.t.compress();
      EXPECT_EQ(o.t.state, tile_incompressible);
      EXPECT_EQ(o.t.size, tile::raw_size);
    }
  }
}

// 33 runs of 127: a run that goes past the plane's 4096 samples.
std::vector<uint8_t> repeats_past_the_plane() {
  std::vector<uint8_t> v;
  for (int i = 0; i < 33; ++i) v.push_back(0x7F), v.push_back(1);
  return v;
}

// A packed plane that runs past its samples or ends early is refused before
// anything outside the view's buffer is written, and the tile keeps its block.
TEST(PixelTile, CorruptPackedPlaneIsRefused) {
  const std::vector<std::vector<uint8_t>> corrupt = {
      {0x7F, 7},  // 127 repeats, then the data ends
      {0x81},     // a literal of 127 samples with none there
      repeats_past_the_plane(),
  };
  for (const auto& bytes : corrupt) {
    tile t;
    t.data = static_cast<uint8_t*>(kv_alloc(bytes.size()));
    std::memcpy(t.data, bytes.data(), bytes.size());
    t.size = int(bytes.size());
    t.state = tile_packed;
    using view = t_tile_r<64, pixel_bytes>;
    EXPECT_THROW(view v(&t), kv_error);
    EXPECT_THROW(t.make_raw(), kv_error);
    EXPECT_EQ(t.state, tile_packed);
    EXPECT_EQ(t.size, int(bytes.size()));
    EXPECT_EQ(std::memcmp(t.data, bytes.data(), bytes.size()), 0);
  }
}

// Kind 1 reads as the constant colour with alpha 0 or 255; a write view stores
// back only alpha ≠ 0 as set bits. Kind 2 and state 3 read the alpha plane.
TEST(PixelTile, ConstantColourKindsThroughViews) {
  TileMgr mgr;
  tile t;
  t.kind = tile_kind_bits;
  t.r = 1, t.g = 2, t.b = 90;
  mgr.alloc_tile(&t);
  std::memset(t.data, 0, 512);
  t.data[0] = 0xA0;  // pixels 0 and 2
  uint8_t expect[4];
  {
    t_tile_w<64, pixel_bytes> w(&t);
    ASSERT_EQ(w.size, tile::raw_size);
    for (int i = 0; i < 4; ++i) {
      pixel_format::put_colour(expect, 1, 2, 90);
      EXPECT_EQ(std::memcmp(w.data + i * bpp, expect, alpha), 0);
      EXPECT_EQ(w.data[i * bpp + alpha], i == 0 || i == 2 ? 255 : 0);
    }
    if constexpr (grey) { EXPECT_EQ(w.data[0], 90); }
    w.data[2 * bpp + alpha] = 0;
    w.data[3 * bpp + alpha] = 1;  // any non-zero alpha sets the bit
    w.data[3 * bpp] = 7;          // the colour is dropped
  }
  EXPECT_EQ(t.data[0], 0x90);
  EXPECT_EQ(t.change_count, 1);
  {
    t_tile_r<64, pixel_bytes> v(&t);
    EXPECT_EQ(v.data[3 * bpp], 90);
    EXPECT_EQ(v.data[3 * bpp + alpha], 255);
  }
  mgr.release_tile(&t);

  // State 3: three colour bytes (the first is a grey picture's grey), then the
  // alpha plane; read only.
  tile s;
  s.state = tile_plane;
  s.size = 3 + 4096;
  s.data = static_cast<uint8_t*>(kv_alloc(s.size));
  s.data[0] = 40, s.data[1] = 50, s.data[2] = 60;
  for (int i = 0; i < 4096; ++i) s.data[3 + i] = uint8_t(i);
  {
    t_tile_r<64, pixel_bytes> v(&s);
    EXPECT_EQ(v.data[0], 40);
    EXPECT_EQ(v.data[300 * bpp + alpha], uint8_t(300));
  }
  s.make_raw();
  EXPECT_EQ(s.state, tile_raw);
  EXPECT_EQ(s.size, tile::raw_size);
  EXPECT_EQ(s.data[5 * bpp + alpha], 5);
}

TEST(PixelTile, OpaqueExtentsReadTheAlphaByte) {
  struct extent_case {
    int x, y;
    int first_col, last_col, first_row, last_row;
  } const cases[] = {{63, 63, 63, 63, 63, 63}, {0, 1, 0, 0, 1, 1}, {17, 40, 17, 17, 40, 40}};
  for (const auto& c : cases) {
    owned_tile o;
    for (int i = 0; i < 4096; ++i) put(o.t.data + i * bpp, 255, 0);  // colour alone counts for nothing
    EXPECT_TRUE(tile_is_transparent(&o.t));
    put(o.px(c.x, c.y), 0, 1);
    EXPECT_FALSE(tile_is_transparent(&o.t));
    EXPECT_EQ(tile_first_opaque_column(&o.t), c.first_col);
    EXPECT_EQ(tile_last_opaque_column(&o.t), c.last_col);
    EXPECT_EQ(tile_first_opaque_row(&o.t), c.first_row);
    EXPECT_EQ(tile_last_opaque_row(&o.t), c.last_row);
  }
  EXPECT_THROW(tile_first_opaque_row(nullptr), kv_error);
  EXPECT_THROW(tile_is_transparent(nullptr), kv_error);
}

// One colour means every byte of every pixel, alpha included, equal to the
// first pixel's; a packed tile is read through its view; no block is no
// colour at all.
TEST(PixelTile, OneColourComparesEveryByteOfEveryPixel) {
  owned_tile o;
  for (int i = 0; i < 4096; ++i) put(o.t.data + i * bpp, 90, 255);
  EXPECT_TRUE(tile_is_one_colour(&o.t));
  for (int byte : {0, alpha}) {
    for (int at : {1, 64 * 63 + 63}) {
      o.t.data[at * bpp + byte] ^= 1;
      EXPECT_FALSE(tile_is_one_colour(&o.t)) << at << " byte " << byte;
      o.t.data[at * bpp + byte] ^= 1;
    }
  }
  o.t.compress();
  ASSERT_EQ(o.t.state, tile_packed);
  EXPECT_TRUE(tile_is_one_colour(&o.t));
  tile empty;
  EXPECT_FALSE(tile_is_one_colour(&empty));
  EXPECT_THROW(tile_is_one_colour(nullptr), kv_error);
}

TEST(PixelTile, FillWritesTheBlueAsGrey) {
  owned_tile o;
  fill_tile(&o.t, 0, 0, 255, 0);
  uint8_t expect[4];
  pixel_format::put_colour(expect, 0, 0, 255);
  expect[alpha] = 0;
  for (int i : {0, 1, 4095}) EXPECT_EQ(std::memcmp(o.t.data + i * bpp, expect, bpp), 0) << i;
  if constexpr (grey) { EXPECT_EQ(o.t.data[0], 255); }
}

struct transfer_fixture : ::testing::Test {
  TileMgr mgr;
  Tiles grid{&mgr, 2, 2};
  const uint8_t* at(int x, int y) {
    tile* t = grid.tile_at(x / 64, y / 64);
    return t->data + ((y % 64) * 64 + x % 64) * bpp;
  }
};

using PixelTransfer = transfer_fixture;

// DIB pixels come in by the blue component in grey (no luminance), with alpha
// 255 or, from 32 bits under the flag, the DIB's fourth byte.
TEST_F(PixelTransfer, DibsInTakeTheBlueComponent) {
  c_dib24 d24;
  ASSERT_TRUE(d24.create(2, 1));
  uint8_t* p = d24.get_ptr(0, 0);
  p[0] = 10, p[1] = 200, p[2] = 90;
  dib24_to_tiles(&mgr, grid, 60, 70, 1, 1, d24, 0, 0);
  c_dib32b d32;
  ASSERT_TRUE(d32.create(1, 1));
  uint8_t* q = d32.get_ptr(0, 0);
  q[0] = 33, q[1] = 44, q[2] = 55, q[3] = 77;
  dib32_to_tiles(&mgr, grid, 100, 5, 1, 1, d32, 0, 0, true);
  dib32_to_tiles(&mgr, grid, 101, 5, 1, 1, d32, 0, 0, false);

  EXPECT_EQ(at(60, 70)[0], 10);
  EXPECT_EQ(at(60, 70)[alpha], 255);
  if constexpr (!grey) {
    EXPECT_EQ(at(60, 70)[1], 200);
    EXPECT_EQ(at(60, 70)[2], 90);
  }
  EXPECT_EQ(at(100, 5)[0], 33);
  EXPECT_EQ(at(100, 5)[alpha], 77);
  EXPECT_EQ(at(101, 5)[alpha], 255);
  EXPECT_EQ(at(61, 70)[alpha], 0);  // the rest of a new tile is cleared
}

// Out: over white for 24 bits, (grey, grey, grey, alpha) for 32 bits; a tile
// without a block gives white, or zero bytes.
TEST_F(PixelTransfer, DibsOutRepeatTheGrey) {
  mgr.alloc_tile(grid.tile_at(0, 0));
  std::memset(grid.tile_at(0, 0)->data, 0, tile::raw_size);
  put(grid.tile_at(0, 0)->data, 100, 128);
  c_dib24 d24;
  ASSERT_TRUE(d24.create(128, 1));
  tiles_to_dib24(d24, 0, 0, 128, 1, grid, 0, 0);
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(d24.get_ptr(0, 0)[c], 177);  // (100·128 + 255·127) / 255
    EXPECT_EQ(d24.get_ptr(1, 0)[c], 255);  // alpha 0 over white
    EXPECT_EQ(d24.get_ptr(64, 0)[c], 255); // no block
  }
  c_dib32b d32;
  ASSERT_TRUE(d32.create(128, 1));
  tiles_to_dib32(d32, 0, 0, 128, 1, grid, 0, 0);
  const uint8_t want[4] = {100, 100, 100, 128}, none[4] = {0, 0, 0, 0};
  EXPECT_EQ(std::memcmp(d32.get_ptr(0, 0), want, 4), 0);
  EXPECT_EQ(std::memcmp(d32.get_ptr(64, 0), none, 4), 0);
}

}  // namespace
}  // namespace paint
