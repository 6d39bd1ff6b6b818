// The work surface: sizes and margins, tile transfers, borders and tile states.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "base/services.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/errors.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

// Each test gets its own services and one shared tile. The constructor registers the raster
// services before the test body runs, since the bodies fetch tile managers from the start. The
// destructor body runs before the members are destroyed, so the tile is released while services
// still exists.
struct PaperTest : ::testing::Test {
  c_services services;
  PaperTest() { add_raster_services(services); }

  t_tile<64, 4> tile;
  ~PaperTest() override {
    // A test that never calls give_block leaves data null, and then there is no block to release.
    if (tile.data) get_tile_mgr()->release_tile(&tile);
  }
  // Fills all 64 * 64 * 4 = 16384 bytes. Only the fixture's own tile is released automatically; a
  // test that passes another tile must release it itself.
  uint8_t* give_block(t_tile<64, 4>& t, uint8_t fill) {
    get_tile_mgr()->alloc_tile(&t);
    std::memset(t.data, fill, 16384);
    return t.data;
  }
};

TEST_F(PaperTest, SizesAndMargins) {
  c_paper paper(nullptr, 100, 70);
  // Sizes round up to whole 64-pixel tiles: 100 and 70 both need two, which gives a 128 x 128
  // plane. The 130 below is that plane plus one border pixel on each side.
  EXPECT_EQ(paper.tile_cols, 2);
  EXPECT_EQ(paper.tile_rows, 2);
  ASSERT_NE(paper.paper, nullptr);
  EXPECT_EQ(paper.paper->width, 128);
  EXPECT_EQ(paper.paper->height, 128);
  EXPECT_EQ(paper.paper->row_length, 130);
  EXPECT_EQ(paper.paper->row_count, 130);
  ASSERT_NE(paper.mask, nullptr);
  EXPECT_EQ(paper.mask->bitmap->width, 143);
  EXPECT_EQ(paper.mask->bitmap->height, 143);
  EXPECT_EQ(paper.mask->x, 1);
  EXPECT_EQ(paper.mask->y, 1);
  EXPECT_EQ(paper.mask->width, 128);
  EXPECT_EQ(paper.mask->height, 128);
  EXPECT_TRUE(paper.mask->owns);
  EXPECT_EQ(paper.mask->first_used_row(), -1);
  EXPECT_EQ(paper.mask->bitmap->at(142, 142), 0);  // the whole bitmap is cleared
  EXPECT_EQ(paper.tiles_info->columns, 2);
  EXPECT_EQ(paper.canvas_tile(1, 1)->block, nullptr);
  EXPECT_EQ(paper.canvas_tile(2, 0), nullptr);
  EXPECT_NO_THROW(paper.check_size(100, 70));
  // The check compares tile counts, not exact sizes: 128 x 65 still needs 2 x 2 tiles, while a
  // width of 129 needs a third column.
  EXPECT_NO_THROW(paper.check_size(128, 65));
  EXPECT_THROW(paper.check_size(129, 70), kv_error);

  // Border rows and columns are addressable on every side.
  paper.paper->at(-1, -1).a = 1;
  paper.paper->at(128, 128).a = 2;
  EXPECT_EQ(paper.paper->row(-1)[-1].a, 1);

  EXPECT_FALSE(paper.mask_block_has_pixels(1, 0));
  // Pixel x = 70, y = 5 lies in block column 70 / 64 = 1, row 0, so only block (1, 0) may report
  // pixels.
  paper.mask->row(5)[70] = 3;
  EXPECT_TRUE(paper.mask_block_has_pixels(1, 0));
  EXPECT_FALSE(paper.mask_block_has_pixels(0, 0));
}

TEST_F(PaperTest, LoadAndStoreRoundTrip) {
  c_paper paper(nullptr, 100, 70);
  uint8_t* p = give_block(tile, 0);
  const uint8_t colour[4] = {10, 20, 30, 40}, clear[4] = {1, 2, 3, 0};
  std::memcpy(p, colour, 4);
  std::memcpy(p + 4, clear, 4);
  be_pixel& before = paper.paper->at(64 + 2, 64);
  // Nonzero flags and aux are planted in the tile's third pixel so that the load shows which
  // fields it resets.
  before.flag0 = before.flag1 = 7;
  before.aux = 99;
  paper.load_tile(&tile, 64, 64);
  const be_pixel& q = paper.paper->at(64, 64);
  EXPECT_EQ(q.a, 40 * 256);
  EXPECT_EQ(q.b, 10 * 256);
  EXPECT_EQ(q.r, 30 * 256);
  const be_pixel& t = paper.paper->at(65, 64);
  EXPECT_EQ(t.a, 0);
  // A pixel with alpha 0 loses its stored colour 1, 2, 3 and loads as full white, so the store
  // further down writes 255 and not the original bytes.
  EXPECT_EQ(t.b, 65535);
  EXPECT_EQ(paper.paper->at(66, 64).flag0, 0);
  EXPECT_EQ(paper.paper->at(66, 64).flag1, 0);
  EXPECT_EQ(paper.paper->at(66, 64).aux, 99);  // kept

  // Overwriting the block first proves that the bytes compared next come from the store and are
  // not left over from the load.
  std::memset(p, 0x5a, 16384);
  paper.store_tile(&tile, 64, 64);
  EXPECT_EQ(0, std::memcmp(p, colour, 4));
  const uint8_t white_clear[4] = {255, 255, 255, 0};
  EXPECT_EQ(0, std::memcmp(p + 4, white_clear, 4));

  t_tile<64, 4> empty;  // a tile without pixels loads as transparent white
  paper.load_tile(&empty, 0, 0);
  EXPECT_EQ(paper.paper->at(10, 10).a, 0);
  EXPECT_EQ(paper.paper->at(10, 10).g, 65535);
  paper.store_tile(&empty, 0, 0);  // nothing to store into
  EXPECT_EQ(empty.data, nullptr);

  EXPECT_THROW(paper.load_tile(&tile, 32, 0), kv_error);   // not a tile position
  EXPECT_THROW(paper.load_tile(&tile, 128, 0), kv_error);  // outside the plane
  paper.free_bitmap();
  // Position (0, 0) is valid, so this throw can only come from the freed plane.
  EXPECT_THROW(paper.load_tile(&tile, 0, 0), kv_error);
}

TEST_F(PaperTest, AlphaAndMaskTransfers) {
  c_paper paper(nullptr, 64, 64);
  uint8_t* p = give_block(tile, 0);
  p[3] = 77;
  paper.load_tile_alpha(&tile, 0, 0);
  EXPECT_EQ(paper.paper->at(0, 0).aux, 77);
  EXPECT_EQ(paper.paper->at(1, 0).aux, 0);
  t_tile<64, 4> empty;
  paper.load_tile_alpha(&empty, 0, 0);
  EXPECT_EQ(paper.paper->at(0, 0).aux, 0);

  t_tile<64, 1> m, none;
  get_sc_tile_mgr()->alloc_tile(&m);
  std::memset(m.data, 0, 4096);
  m.data[1] = 200;
  paper.paper->at(1, 0).b = 1234;
  paper.load_mask_tile(&m, 0, 0, 9);
  EXPECT_EQ(paper.paper->at(1, 0).a, 200 * 256);
  EXPECT_EQ(paper.paper->at(1, 0).b, 1234);  // nothing else changes
  paper.load_mask_tile(&none, 0, 0, 9);
  // A mask tile without pixels takes the last argument as its value, scaled like a stored byte: 9
  // * 256.
  EXPECT_EQ(paper.paper->at(1, 0).a, 9 * 256);
  // The low byte is 0xff to show that the store keeps the high byte and does not round: 0x80ff
  // gives 0x80, not 0x81.
  paper.paper->at(2, 0).a = 0x80ff;
  std::memset(m.data, 0, 4096);
  paper.store_mask_tile(&m, 0, 0);
  EXPECT_EQ(m.data[2], 0x80);
  get_sc_tile_mgr()->release_tile(&m);

  // Masked store: colour only where the alpha tile is not 0, alpha everywhere.
  t_tile<64, 4> alpha;
  uint8_t* a = give_block(alpha, 0);
  a[3] = 50;
  be_pixel& s0 = paper.paper->at(0, 0);
  s0.b = 11 << 8, s0.g = 22 << 8, s0.r = 33 << 8;
  be_pixel& s1 = paper.paper->at(1, 0);
  // The second pixel's alpha tile byte is 0, so this 44 must not reach the tile; its colour bytes
  // stay 5 and only its alpha becomes 0.
  s1.b = 44 << 8;
  std::memset(p, 5, 16384);
  paper.store_tile_masked(&tile, 0, 0, &alpha);
  const uint8_t want0[4] = {11, 22, 33, 50}, want1[4] = {5, 5, 5, 0};
  EXPECT_EQ(0, std::memcmp(p, want0, 4));
  EXPECT_EQ(0, std::memcmp(p + 4, want1, 4));
  std::memset(p, 5, 16384);
  paper.store_tile_masked(&tile, 0, 0, &empty);
  // With an alpha tile that has no pixels, the old alpha byte stays 5 instead of being cleared to
  // 0.
  EXPECT_EQ(p[3], 5);
  get_tile_mgr()->release_tile(&alpha);
}

TEST_F(PaperTest, BordersAndTileStates) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 100, 70);
  Layer* layer = pic->layers->new_layer(0);
  c_paper paper(pic.get(), 100, 70);
  EXPECT_EQ(paper.get_pic(), pic.get());
  for (int y = -1; y <= 128; ++y) paper.paper->at(-1, y) = be_pixel{1, 2, 3, 4, 5, 6, 7, 8};
  for (int x = -1; x <= 128; ++x) paper.paper->at(x, -1) = be_pixel{1, 2, 3, 4, 5, 6, 7, 8};
  // The arguments are a start and a length: rows 0 to 63 are cleared here and columns 64 to 127
  // below, so row 64 and column 63 keep their values.
  paper.clear_left_border(0, 64);
  paper.clear_top_border(64, 64);
  EXPECT_EQ(paper.paper->at(-1, 0).a, 0);
  EXPECT_EQ(paper.paper->at(-1, 63).r, 0);
  EXPECT_EQ(paper.paper->at(-1, 63).flag0, 5);  // flags stay
  EXPECT_EQ(paper.paper->at(-1, 64).a, 1);
  EXPECT_EQ(paper.paper->at(64, -1).g, 0);
  EXPECT_EQ(paper.paper->at(63, -1).g, 3);

  paper.set_all_tile_states(2);
  EXPECT_EQ(paper.stamp_tile(1, 1, 17).state, 2);
  EXPECT_EQ(paper.tiles_info->at(1, 1).stamp, 17);
  // A null layer leaves the states alone; a real layer sets them back to 0 but keeps the stamps.
  paper.reset_for_layer(nullptr);
  EXPECT_EQ(paper.tiles_info->at(0, 1).state, 2);
  paper.reset_for_layer(layer);
  EXPECT_EQ(paper.tiles_info->at(0, 1).state, 0);
  EXPECT_EQ(paper.tiles_info->at(1, 1).stamp, 17);

  // State 1 makes the return to 0 visible once the plane has been freed and rebuilt.
  paper.tiles_info->set_all_states(1);
  paper.free_bitmap();
  EXPECT_THROW(paper.check_size(100, 70), kv_error);  // a missing plane fails the check
  // Takes no size: the plane comes back at the 128 x 128 the paper already had.
  paper.ensure_bitmap();
  ASSERT_NE(paper.paper, nullptr);
  EXPECT_EQ(paper.paper->width, 128);
  EXPECT_EQ(paper.tiles_info->at(1, 0).state, 0);
  EXPECT_NO_THROW(paper.check_size(100, 70));
}

}  // namespace
}  // namespace paint
