#include "raster/tiles/tile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/test_hooks.h"
#include "raster/tiles/rle.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

using namespace paint;
using ctile = t_tile<64, 4>;
using mtile = t_tile<64, 1>;

namespace {

constexpr int kRaw = ctile::raw_size;

// A raw colour tile whose pixel bytes come from px(i, channel).
struct raw_tile {
  TileMgr mgr;
  ctile tile;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kRaw);

  explicit raw_tile(const std::function<uint8_t(int, int)>& px) {
    for (int i = 0; i < 4096; ++i)
      for (int c = 0; c < 4; ++c) pixels[i * 4 + c] = px(i, c);
    mgr.alloc_tile(&tile);
    std::memcpy(tile.data, pixels.data(), kRaw);
  }
  ~raw_tile() { mgr.release_tile(&tile); }
};

// Bytes where adjacent values always differ, so literal stretches never break.
uint8_t stair(int i) { return static_cast<uint8_t>(i * 7); }

// A plane of stairs for its first m pixels, then flat.
uint8_t stair_then_flat(int m, int i) { return i < m ? stair(i) : 0; }

// A tile whose packed total is target: channels B and G stairs for their first
// m1 and m2 pixels, R and A flat (66 bytes each). Found by search, because the
// packed size of a plane moves by one or two bytes per pixel.
std::function<uint8_t(int, int)> pattern_with_total(int target) {
  std::vector<int> size_of(4097, -1), m_of_size(3 * 4096, -1);
  std::vector<uint8_t> plane(4096);
  for (int m = 0; m <= 4096; ++m) {
    for (int i = 0; i < 4096; ++i) plane[i] = stair_then_flat(m, i);
    size_of[m] = rle_packed_size(plane.data(), 4096, 1);
    m_of_size[size_of[m]] = m;
  }
  for (int m1 = 0; m1 <= 4096; ++m1) {
    const int need = target - 132 - size_of[m1];
    if (need < 0 || need >= static_cast<int>(m_of_size.size()) || m_of_size[need] < 0) continue;
    const int m2 = m_of_size[need];
    return [m1, m2](int i, int c) -> uint8_t {
      if (c == 0) return stair_then_flat(m1, i);
      if (c == 1) return stair_then_flat(m2, i);
      return 200;
    };
  }
  return nullptr;
}

}  // namespace

// Every realistic content packs or is marked incompressible, and every way of
// reading it back gives the same bytes.
TEST(Tile, RoundTripsEveryForm) {
  std::mt19937 rng(7);
  std::vector<uint8_t> noise(kRaw);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  auto at_8191 = pattern_with_total(8191);
  auto at_8192 = pattern_with_total(8192);
  ASSERT_TRUE(at_8191 && at_8192);

  struct Case {
    const char* name;
    std::function<uint8_t(int, int)> px;
    uint8_t state;  // after compress
    int size;       // data size after compress; 0 = not checked
  } cases[] = {
      {"transparent", [](int, int) { return uint8_t(0); }, tile_packed, 264},
      {"one colour", [](int, int c) { return uint8_t(c == 3 ? 255 : 40 * c + 10); }, tile_packed, 264},
      {"gradient rows", [](int i, int c) { return uint8_t(c == 3 ? 255 : i / 64 * 4); }, tile_packed, 0},
      {"painted disc",
       [](int i, int c) {
         const int x = i % 64 - 32, y = i / 64 - 32;
         const bool in = x * x + y * y < 400;
         return uint8_t(!in ? 0 : c == 3 ? 255 : 30 + c * 50);
       },
       tile_packed, 0},
      {"packs to 8191", at_8191, tile_packed, 8191},
      {"packs to 8192", at_8192, tile_incompressible, kRaw},
      {"noise", [&](int i, int c) { return noise[i * 4 + c]; }, tile_incompressible, kRaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raw_tile t(c.px);
    t.tile.compress();
    EXPECT_EQ(t.tile.state, c.state);
    if (c.size) {
      EXPECT_EQ(t.tile.size, c.size);
    }
    EXPECT_EQ(0, std::memcmp(t_tile_r<64, 4>(&t.tile).data, t.pixels.data(), kRaw));
    EXPECT_EQ(t.tile.state, c.state);  // a read view leaves it as it was

    if (c.state == tile_packed) {
      EXPECT_LT(t.tile.size, 8192);
      std::vector<uint8_t> out(kRaw);
      t.tile.decompress_to(out.data());
      EXPECT_EQ(out, t.pixels);
      t.tile.make_raw();
      EXPECT_EQ(t.tile.state, tile_raw);
      EXPECT_EQ(t.tile.size, kRaw);
    }
    EXPECT_EQ(0, std::memcmp(t.tile.data, t.pixels.data(), kRaw));
    t.tile.compress();  // state 1 stays; a made-raw tile packs again
    EXPECT_EQ(t.tile.state, c.state);
  }
}

// A tile without a block takes raw pixels packed where they pack, else in a
// raw block (marked incompressible); a copy takes the block as stored. Each
// reads back as the pixels, and a tile that has a block, or another kind,
// is left alone.
TEST(Tile, StoredPackedOrRawAndCopiedAsStored) {
  std::mt19937 rng(3);
  std::vector<uint8_t> noise(kRaw), plain(kRaw);
  for (auto& b : noise) b = static_cast<uint8_t>(rng());
  for (int i = 0; i < kRaw; ++i) plain[i] = uint8_t(i % 4 == 3 ? 255 : 60);
  struct Case {
    const char* name;
    const std::vector<uint8_t>* pixels;
    uint8_t state;
    int size;
  } cases[] = {
      {"one colour", &plain, tile_packed, 264},
      {"noise", &noise, tile_incompressible, kRaw},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t live = kv_alloc_live_bytes();
    {
      ctile t;
      t.store_packed(c.pixels->data());
      EXPECT_EQ(t.state, c.state);
      EXPECT_EQ(t.size, c.size);
      // Raw blocks are one pixel longer than their data, packed ones exact.
      EXPECT_EQ(kv_alloc_live_bytes() - live, size_t(c.size + (c.state == tile_packed ? 0 : 4)));
      EXPECT_EQ(0, std::memcmp(t_tile_r<64, 4>(&t).data, c.pixels->data(), kRaw));
      ctile copy;
      copy.store_copy(t);
      EXPECT_NE(copy.data, t.data);
      EXPECT_EQ(copy.state, c.state);
      EXPECT_EQ(copy.size, c.size);
      EXPECT_EQ(0, std::memcmp(t_tile_r<64, 4>(&copy).data, c.pixels->data(), kRaw));
      uint8_t* block = t.data;
      t.store_packed(noise.data());  // has a block: nothing
      t.store_copy(copy);
      EXPECT_EQ(t.data, block);
      EXPECT_EQ(t.state, c.state);
    }
    EXPECT_EQ(kv_alloc_live_bytes(), live);
  }
  ctile bits;
  bits.kind = tile_kind_bits;
  bits.store_packed(plain.data());
  EXPECT_EQ(bits.data, nullptr);
  ctile empty, copy;
  copy.store_copy(empty);
  EXPECT_EQ(copy.data, nullptr);
}

TEST(Tile, CompressAndMakeRawChangeOnlyWhatTheyHandle) {
  TileMgr mgr;
  struct Case {
    const char* name;
    uint8_t kind;
    uint8_t state;
    bool block;
  } cases[] = {
      {"kind 1", tile_kind_bits, tile_raw, true},
      {"kind 2", tile_kind_alpha, tile_raw, true},
      {"no block", tile_kind_full, tile_raw, false},
      {"incompressible", tile_kind_full, tile_incompressible, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ctile t;
    t.kind = c.kind;
    if (c.block) {
      mgr.alloc_tile(&t);
      std::memset(t.data, 0, t.size);
    }
    t.state = c.state;
    uint8_t* before = t.data;
    const int size = t.size;
    t.compress();
    t.make_raw();
    EXPECT_EQ(t.data, before);
    EXPECT_EQ(t.size, size);
    EXPECT_EQ(t.state, c.state);
    mgr.release_tile(&t);
  }
  // One-channel tiles never pack.
  ScTileMgr smgr;
  mtile m;
  smgr.alloc_tile(&m);
  std::memset(m.data, 0, m.size);
  m.compress();
  EXPECT_EQ(m.state, tile_raw);
  EXPECT_EQ(m.size, 4096);
  smgr.release_tile(&m);
}

// A damaged packed block is refused with "error": nothing is written outside
// the caller's buffer (checked by AddressSanitizer) and make_raw leaves the tile
// as it was.
TEST(Tile, CorruptPackedBlocksAreDetected) {
  struct Case {
    const char* name;
    std::function<void(ctile&)> damage;
  } cases[] = {
      {"truncated", [](ctile& t) { t.size -= 1; }},
      {"cut to one byte", [](ctile& t) { t.size = 1; }},
      {"run past 4096 bytes of a plane", [](ctile& t) { t.data[t.size - 2] = 33; }},
      {"literal past the plane", [](ctile& t) { t.data[64] = 0x81; }},
      {"no data at all", [](ctile& t) { t.size = 0; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    raw_tile t([](int, int ch) { return uint8_t(ch * 10); });
    t.tile.compress();
    ASSERT_EQ(t.tile.state, tile_packed);
    c.damage(t.tile);
    uint8_t* block = t.tile.data;
    const int size = t.tile.size;
    std::vector<uint8_t> out(kRaw);
    EXPECT_THROW(t.tile.decompress_to(out.data()), kv_error);
    EXPECT_THROW(t.tile.make_raw(), kv_error);
    EXPECT_THROW((t_tile_r<64, 4>(&t.tile)), kv_error);
    EXPECT_EQ(t.tile.data, block);
    EXPECT_EQ(t.tile.size, size);
    EXPECT_EQ(t.tile.state, tile_packed);
    t.tile.size = 1;  // any packed size goes back to the heap
  }
}

TEST(Tile, BitKindKeepsOnlyCoverage) {
  TileMgr mgr;
  ctile t;
  t.kind = tile_kind_bits;
  t.r = 10, t.g = 20, t.b = 30;
  mgr.alloc_tile(&t);
  ASSERT_EQ(t.size, 512);
  std::memset(t.data, 0, 512);
  t.data[0] = 0x80;  // pixel 0, the most significant bit
  {
    t_tile_w<64, 4> w(&t);
    ASSERT_EQ(w.size, kRaw);
    EXPECT_EQ(w.data[3], 255);
    EXPECT_EQ(w.data[7], 0);
    w.data[4 * 9 + 3] = 1;                        // alpha 1 on pixel 9
    w.data[4 * 9 + 0] = 99;                       // a colour that is not kept
    w.data[3] = 0;                                // pixel 0 cleared
  }
  EXPECT_EQ(t.data[0], 0x00);
  EXPECT_EQ(t.data[1], 0x40);
  EXPECT_EQ(t.change_count, 1);
  t_tile_r<64, 4> r(&t);
  const uint8_t* px = r.data + 4 * 9;
  EXPECT_EQ(px[0], 30);
  EXPECT_EQ(px[1], 20);
  EXPECT_EQ(px[2], 10);
  EXPECT_EQ(px[3], 255);
  mgr.release_tile(&t);

  // One channel: 255 where the bit is set.
  ScTileMgr smgr;
  mtile m;
  m.kind = tile_kind_bits;
  smgr.alloc_tile(&m);
  std::memset(m.data, 0, 512);
  m.data[511] = 0x01;
  {
    t_tile_w<64, 1> w(&m);
    EXPECT_EQ(w.data[4095], 255);
    EXPECT_EQ(w.data[4094], 0);
    w.data[0] = 3;
  }
  EXPECT_EQ(m.data[0], 0x80);
  smgr.release_tile(&m);
}

TEST(Tile, AlphaKindStoresOnlyAlpha) {
  TileMgr mgr;
  ctile t;
  t.kind = tile_kind_alpha;
  t.r = 1, t.g = 2, t.b = 3;
  mgr.alloc_tile(&t);
  ASSERT_EQ(t.size, 4096);
  for (int i = 0; i < 4096; ++i) t.data[i] = static_cast<uint8_t>(i);
  {
    t_tile_w<64, 4> w(&t);
    EXPECT_EQ(w.data[4 * 300 + 0], 3);
    EXPECT_EQ(w.data[4 * 300 + 2], 1);
    EXPECT_EQ(w.data[4 * 300 + 3], 300 % 256);
    w.data[4 * 5 + 3] = 77;
    w.data[4 * 5 + 1] = 200;  // dropped
  }
  EXPECT_EQ(t.data[5], 77);
  t_tile_r<64, 4> r(&t);
  EXPECT_EQ(r.data[4 * 5 + 1], 2);
  mgr.release_tile(&t);
}
