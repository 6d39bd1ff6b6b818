// Tile managers, views and grids, per-tile tables and the raster services.
#include "raster/tiles/tiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/test_hooks.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_info.h"
#include "raster/tiles/tile_prop.h"
#include "raster/tiles/tile_view.h"

using namespace paint;
using ctile = t_tile<64, 4>;

// Checks tile storage by counting live heap bytes and comparing block pointers. A tile takes its
// pixel block from a manager, and a released unpacked block waits on that manager's free list for
// the next tile of the same kind. Views, fills and copies work on those blocks, packed ones
// included, while a grid ties its tiles to one manager. The last tests cover tables indexed by
// column and row, and the managers and registries that can be reached only while a services object
// is alive.
TEST(TileMgr, BlocksByKindAndTheReturnRule) {
  struct Case {
    const char* name;
    uint8_t kind;
    int colour_size, colour_alloc, mask_size, mask_alloc;
  } cases[] = {
      {"raw", tile_kind_full, 16384, 16388, 4096, 4097},
      {"bits", tile_kind_bits, 512, 516, 512, 513},
      {"alpha", tile_kind_alpha, 4096, 4100, 4096, 4097},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TileMgr mgr;
    ctile t;
    t.kind = c.kind;
    // Measured before the allocation, so the differences below cover this tile's block alone. A
    // raw colour tile has 64 * 64 pixels of 4 bytes, 16384, and the heap counts 4 bytes more; a
    // bits tile has 4096 / 8 = 512.
    const size_t live = kv_alloc_live_bytes();
    mgr.alloc_tile(&t);
    EXPECT_EQ(t.size, c.colour_size);
    EXPECT_EQ(kv_alloc_live_bytes() - live, static_cast<size_t>(c.colour_alloc));
    uint8_t* block = t.data;
    t.change_count = 5;
    mgr.alloc_tile(&t);  // has a block: nothing
    EXPECT_EQ(t.data, block);
    mgr.release_tile(&t);
    EXPECT_EQ(t.data, nullptr);
    EXPECT_EQ(t.size, 0);
    // Release takes the block and the size but leaves the kind, so the next alloc_tile asks for
    // the same sort of block.
    EXPECT_EQ(t.kind, c.kind);
    EXPECT_EQ(t.change_count, 5);
    EXPECT_EQ(kv_alloc_live_bytes() - live, static_cast<size_t>(c.colour_alloc));  // listed
    mgr.alloc_tile(&t);
    EXPECT_EQ(t.data, block);  // the free list gave it back
    mgr.release_tile(&t);

    ScTileMgr smgr;
    t_tile<64, 1> m;
    m.kind = c.kind;
    const size_t live1 = kv_alloc_live_bytes();
    smgr.alloc_tile(&m);
    EXPECT_EQ(m.size, c.mask_size);
    EXPECT_EQ(kv_alloc_live_bytes() - live1, static_cast<size_t>(c.mask_alloc));
    smgr.release_tile(&m);
  }
  // The managers are gone: every listed block went back to the heap.
}

TEST(TileMgr, PackedBlocksGoToTheHeapAndFailureLeavesNoBlock) {
  TileMgr mgr;
  ctile t;
  mgr.alloc_tile(&t);
  // One value throughout makes the tile compress well; the assertion on the state guards the rest
  // of the test, which needs a packed block.
  std::memset(t.data, 9, t.size);
  t.compress();
  ASSERT_EQ(t.state, tile_packed);
  const size_t live = kv_alloc_live_bytes();
  mgr.release_tile(&t);
  // The live count falls at once by the packed block's 264 bytes, which shows that it was freed
  // and not listed. The tile is set back to raw, ready for a new block.
  EXPECT_EQ(live - kv_alloc_live_bytes(), 264u);
  EXPECT_EQ(mgr.free_raw.size(), 0);
  EXPECT_EQ(t.state, tile_raw);

  scoped_test_hooks hooks;
  // Room for 100 more bytes is far below the 16388 a raw block needs. The free list must be empty
  // here, as checked above, or the tile would be served from it without touching the heap.
  test_hooks().alloc_cap = kv_alloc_live_bytes() + 100;
  ctile u;
  EXPECT_THROW(mgr.alloc_tile(&u), kv_bad_alloc);
  EXPECT_EQ(u.data, nullptr);
  EXPECT_EQ(u.size, 0);
}

// Trimming frees every listed block but the raw blocks listed last, which
// are the next ones handed out; the services' trim does it for both
// managers.
TEST(TileMgr, TrimKeepsTheLastRawBlocksAndFreesTheRest) {
  TileMgr mgr;
  const size_t live = kv_alloc_live_bytes();
  std::vector<ctile> raw(6), bits(2);
  for (ctile& t : raw) mgr.alloc_tile(&t);
  // The kind is set before the allocation because it decides the block's size.
  for (ctile& t : bits) t.kind = tile_kind_bits, mgr.alloc_tile(&t);
  std::vector<uint8_t*> blocks;
  // The pointer is saved first, since release_tile sets data to null.
  for (ctile& t : raw) blocks.push_back(t.data), mgr.release_tile(&t);
  for (ctile& t : bits) mgr.release_tile(&t);
  EXPECT_EQ(kv_alloc_live_bytes() - live, size_t(6 * 16388 + 2 * 516));
  mgr.trim(2);
  EXPECT_EQ(kv_alloc_live_bytes() - live, size_t(2 * 16388));
  ASSERT_EQ(mgr.free_raw.size(), 2);
  EXPECT_EQ(mgr.free_raw[0], blocks[4]);
  EXPECT_EQ(mgr.free_raw[1], blocks[5]);
  EXPECT_EQ(mgr.free_bits.size(), 0);
  mgr.alloc_tile(&raw[0]);
  // The list is used from its end: the block released last, blocks[5], is the first one handed
  // out.
  EXPECT_EQ(raw[0].data, blocks[5]);
  mgr.trim(5);  // fewer listed than kept: all stay
  EXPECT_EQ(mgr.free_raw.size(), 1);
  // Gives the block back to its own manager. The loop below also needs raw[0] empty, because
  // alloc_tile skips a tile that has a block.
  mgr.release_tile(&raw[0]);

  c_services services;
  add_raster_services(services);
  for (ctile& t : raw) get_tile_mgr()->alloc_tile(&t);
  t_tile<64, 1> mask;
  get_sc_tile_mgr()->alloc_tile(&mask);
  for (ctile& t : raw) get_tile_mgr()->release_tile(&t);
  get_sc_tile_mgr()->release_tile(&mask);
  return_free_tile_blocks(3);
  EXPECT_EQ(get_tile_mgr()->free_raw.size(), 3);
  // The count of 3 applies to the colour manager only: its six listed blocks shrink to three,
  // while the single mask block is freed.
  EXPECT_EQ(get_sc_tile_mgr()->free_raw.size(), 0);
}

TEST(TileView, ReadAndWriteViewsOfEveryForm) {
  TileMgr mgr;
  ctile packed;
  mgr.alloc_tile(&packed);
  fill_tile(&packed, 1, 2, 3, 4);
  EXPECT_EQ(packed.change_count, 1);
  packed.compress();
  ASSERT_EQ(packed.state, tile_packed);
  {
    // A read view of a packed tile unpacks into the view's own buffer, so the tile stays packed
    // and its change count stays at 1.
    t_tile_r<64, 4> r(&packed);
    EXPECT_EQ(r.size, 16384);
    EXPECT_EQ(r.data, r.buffer);
    // The last pixel starts at 16384 - 4 = 16380. The fill took R, G, B, A as 1, 2, 3, 4, so blue,
    // 3, comes first in memory.
    EXPECT_EQ(r.data[16380], 3);  // B, G, R, A
    EXPECT_EQ(r.data[16383], 4);
  }
  EXPECT_EQ(packed.state, tile_packed);
  EXPECT_EQ(packed.change_count, 1);
  {
    // A write view unpacks the tile itself, so that writes land in the tile's own block.
    t_tile_w<64, 4> w(&packed);
    EXPECT_EQ(packed.state, tile_raw);
    EXPECT_EQ(w.data, packed.data);  // raw tiles are seen in place
    EXPECT_EQ(w.data[1], 2);
  }
  EXPECT_EQ(packed.change_count, 2);
  mgr.release_tile(&packed);

  ctile empty;
  {
    t_tile_w<64, 4> w(&empty);
    EXPECT_EQ(w.data, nullptr);
    EXPECT_EQ(w.size, 0);
  }
  EXPECT_EQ(empty.change_count, 1);  // counted though nothing was written
  t_tile_r<64, 4> none(nullptr);
  EXPECT_EQ(none.data, nullptr);
  EXPECT_EQ(none.size, 0);
  { t_tile_w<64, 4> w(nullptr); }

  ctile bits_without_block;
  bits_without_block.kind = tile_kind_bits;
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((t_tile_r<64, 4>(&bits_without_block).data), nullptr);
}

TEST(TileView, CopyAssignAndFill) {
  TileMgr mgr;
  ctile src, dst, empty;
  mgr.alloc_tile(&src);
  mgr.alloc_tile(&dst);
  fill_tile(&src, 10, 20, 30, 40);
  fill_tile(&dst, 1, 1, 1, 1);
  copy_tile(&dst, &src);
  EXPECT_EQ(0, std::memcmp(dst.data, src.data, 16384));
  EXPECT_EQ(dst.data[0], 30);
  copy_tile(&empty, &src);  // no block: receives nothing
  EXPECT_EQ(empty.data, nullptr);
  EXPECT_THROW(copy_tile(&dst, &empty), kv_error);  // the source must have a block

  // Unlike copy_tile, assign_tile accepts a source without a block, or a null one, and clears the
  // target to zero.
  assign_tile(&dst, &empty);
  for (int i = 0; i < 16384; ++i) ASSERT_EQ(dst.data[i], 0);
  assign_tile(&dst, &src);
  EXPECT_EQ(dst.data[16383], 40);
  assign_tile(&dst, nullptr);
  EXPECT_EQ(dst.data[16383], 0);
  mgr.release_tile(&src);
  mgr.release_tile(&dst);

  ScTileMgr smgr;
  t_tile<64, 1> a, b;
  smgr.alloc_tile(&a);
  smgr.alloc_tile(&b);
  fill_mask_tile(&a, 7);
  // Starts b at another value, so the 7 in its last byte can only come from the copy.
  fill_mask_tile(&b, 0);
  copy_mask_tile(&b, &a);
  EXPECT_EQ(b.data[4095], 7);
  smgr.release_tile(&a);
  smgr.release_tile(&b);
}

TEST(Tiles, TileAtClearAndConstantColour) {
  TileMgr mgr;
  {
    Tiles grid(&mgr, 3, 2);
    struct Case {
      int column, row;
      bool inside;
    } cases[] = {{0, 0, true}, {2, 1, true}, {-1, 0, false}, {3, 0, false}, {0, 2, false}, {0, -1, false}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(c.column) + "," + std::to_string(c.row));
      EXPECT_EQ(grid.tile_at(c.column, c.row) != nullptr, c.inside);
    }
    // Tiles are stored row by row: row 1 * 3 columns + column 2 = 5.
    EXPECT_EQ(grid.tile_at(2, 1), grid.tiles + 5);

    ctile* painted = grid.tile_at(1, 0);
    mgr.alloc_tile(painted);
    // Painted all zero on purpose: having a block, not its content, is what keeps the kind of this
    // tile.
    fill_tile(painted, 0, 0, 0, 0);
    ctile* packed = grid.tile_at(2, 0);
    mgr.alloc_tile(packed);
    fill_tile(packed, 5, 5, 5, 5);
    packed->compress();
    ctile* kind_one = grid.tile_at(0, 1);
    kind_one->kind = tile_kind_bits;
    mgr.alloc_tile(kind_one);

    // Kind 2 with colour (R 0x11, G 0x22, B 0x33).
    grid.set_constant_color(0x33221102);
    // The low byte, 0x02, is the kind and goes only to tiles without a block; the three bytes
    // above it are the colour, which all six tiles take.
    EXPECT_EQ(grid.tile_at(0, 0)->kind, tile_kind_alpha);
    EXPECT_EQ(painted->kind, tile_kind_full);
    EXPECT_EQ(kind_one->kind, tile_kind_bits);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(grid.tiles[i].r, 0x11);
      EXPECT_EQ(grid.tiles[i].g, 0x22);
      EXPECT_EQ(grid.tiles[i].b, 0x33);
    }
    grid.set_constant_rgb(Rgb(7, 8, 9));
    EXPECT_EQ(painted->r, 7);
    EXPECT_EQ(grid.tile_at(0, 0)->kind, tile_kind_alpha);

    grid.clear();
    EXPECT_EQ(grid.tile_at(0, 0), nullptr);
    EXPECT_EQ(mgr.free_raw.size(), 1);   // the raw block
    EXPECT_EQ(mgr.free_bits.size(), 1);  // the kind-1 block; the packed one went to the heap
  }
  EXPECT_THROW(Tiles(&mgr, -1, 2), kv_error);
}

TEST(TileTables, PropInfoAndAlphaChannel) {
  TileProp prop(3, 2);
  EXPECT_EQ(prop.get(2, 1), 0);
  prop.set(2, 1, -5);
  EXPECT_EQ(prop.get(2, 1), -5);
  // Cell 1 * 3 + 2 = 5, the last of six.
  EXPECT_EQ(prop.cells[5], -5);
  prop.fill(9);
  EXPECT_EQ(prop.get(0, 0), 9);
  EXPECT_EQ(prop.get(2, 1), 9);

  struct info {
    int value = 42;
  };
  t_tile_info<info> table(4, 3);
  EXPECT_EQ(table.count, 12);
  EXPECT_EQ(table.at(3, 2).value, 42);
  EXPECT_EQ(&table.at(1, 1), &table.records[5]);

  ScTileMgr smgr;
  // A null name is accepted and reads back as an empty string.
  AlphaChannel channel(nullptr, &smgr, 5, 4);
  EXPECT_EQ(channel.name, "");
  EXPECT_EQ(channel.tiles->columns, 5);
  EXPECT_EQ(channel.tiles->rows, 4);
  EXPECT_EQ(channel.tiles->mgr, &smgr);
}

TEST(RasterServices, ManagersAndRegistriesLiveInTheServices) {
  EXPECT_EQ(get_tile_mgr(), nullptr);
  EXPECT_EQ(register_a_pic(nullptr), -1);
  {
    c_services services;
    add_raster_services(services);
    ASSERT_NE(get_tile_mgr(), nullptr);
    ASSERT_NE(get_sc_tile_mgr(), nullptr);
    EXPECT_EQ(get_tile_mgr(), services.find<TileMgr>());

    // Made-up addresses: the registry must store and compare such pointers without reading through
    // them.
    auto* p1 = reinterpret_cast<CPicture*>(0x1000);
    auto* p2 = reinterpret_cast<CPicture*>(0x2000);
    EXPECT_EQ(register_a_pic(p1), 0);
    EXPECT_EQ(register_a_pic(p2), 1);
    unregister_a_pic(0);
    EXPECT_EQ(find_pic(0), nullptr);
    EXPECT_EQ(find_pic(1), p2);
    EXPECT_EQ(register_a_pic(p1), 2);  // ids are never reused
    EXPECT_EQ(find_pic(7), nullptr);

    auto* l = reinterpret_cast<CLayer*>(0x3000);
    // Layers are numbered apart from pictures, so the first one gets 0 although three picture ids
    // are already used.
    EXPECT_EQ(register_a_layer(l), 0);
    EXPECT_EQ(find_layer(0), l);
    unregister_a_layer(0);
    EXPECT_EQ(find_layer(0), nullptr);
  }
  EXPECT_EQ(get_tile_mgr(), nullptr);
  // Picture 1 was still registered when the services went away; its entry went with them.
  EXPECT_EQ(find_pic(1), nullptr);
}
