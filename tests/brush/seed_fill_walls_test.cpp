// Wall masks from a picture: a layer tile by tile (tiles without pixels, the
// transparent seed, the selection as walls), a selection channel, and the
// flattened picture's fixed selection threshold.
#include <gtest/gtest.h>

#include <memory>

#include "base/services.h"
#include "brush/fill/seed_fill_walls.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "raster/tiles/alpha_channel.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

class SeedFillWalls : public ::testing::Test {
protected:
  SeedFillWalls() {
    add_raster_services(services);
    pic = std::make_unique<Pic>(get_tile_mgr(), 100, 70);  // 2 × 2 tiles
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    // Tile (0, 0) opaque red with a green pixel at (5, 5) and a transparent
    // one at (6, 5); the others hold nothing.
    t_tile<64, 4>* t = layer->get_tile(0, 0);
    get_tile_mgr()->alloc_tile(t);
    fill_tile(t, 255, 0, 0, 255);
    t_tile_w<64, 4> w(t);
    uint8_t* p = w.data + (5 * 64 + 5) * 4;
    p[0] = 0, p[1] = 255, p[2] = 0, p[3] = 255;
    p[4] = 9, p[5] = 9, p[6] = 9, p[7] = 0;
  }
  ~SeedFillWalls() override { pic.reset(); }

  c_services services;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  c_bitmap<unsigned char> walls{100, 70};
};

TEST_F(SeedFillWalls, LayerTilesAgainstTheSeed) {
  struct trial {
    uint32_t seed;  // 0xAABBGGRR
    int tolerance;
    int red, green, empty;  // wall values at (1, 1), (5, 5), (80, 60)
  } trials[] = {
      {0xFF0000FFu, 0, 0, 255, 255},    // opaque red: empty tiles are walls
      {0xFF00FF00u, 10, 255, 0, 255},   // opaque green
      {0x00000000u, 0, 255, 255, 0},    // transparent: only empty pixels are open
      {0x200000FFu, 40, 255, 255, 0},   // alpha within t of 0 opens the empty tiles
  };
  for (const auto& t : trials) {
    SCOPED_TRACE(testing::Message() << std::hex << t.seed);
    walls.fill_rect(0, 0, 100, 70, 7);
    c_seed_fill_options o;
    o.tolerance = t.tolerance;
    seed_fill_mark_bounds_rgba(walls, pic.get(), layer, t.seed, o);
    EXPECT_EQ(walls.at(1, 1), t.red);
    EXPECT_EQ(walls.at(5, 5), t.green);
    EXPECT_EQ(walls.at(80, 60), t.empty);
    EXPECT_EQ(walls.at(99, 69), t.empty);
  }
}

TEST_F(SeedFillWalls, SelectionBecomesWallsButTransparentStaysOpen) {
  pic->has_selection = 1;
  c_bitmap_shift<unsigned char>* sel = pic->get_selection_mask();
  ASSERT_NE(sel, nullptr);
  sel->data[2 * sel->row_bytes + 2] = 200;   // (2, 2) in the red tile
  sel->data[60 * sel->row_bytes + 80] = 200; // (80, 60) in an empty tile
  sel->data[5 * sel->row_bytes + 6] = 200;   // (6, 5), transparent
  c_seed_fill_options o;
  o.use_selection = true;
  o.tolerance = 10;
  seed_fill_mark_bounds_rgba(walls, pic.get(), layer, 0xFF0000FFu, o);
  EXPECT_EQ(walls.at(2, 2), 255);
  EXPECT_EQ(walls.at(1, 1), 0);
  seed_fill_mark_bounds_rgba(walls, pic.get(), layer, 0x00000000u, o);
  EXPECT_EQ(walls.at(6, 5), 0) << "a transparent pixel reopens for a transparent seed";
  EXPECT_EQ(walls.at(80, 60), 255) << "a tile without pixels keeps its selection walls";
  EXPECT_EQ(walls.at(81, 60), 0);

  // A selection channel: values above t are walls, a channel tile without
  // pixels adds none.
  AlphaChannel* ch = pic->new_channel();
  ASSERT_NE(ch, nullptr);
  t_tile<64, 1>* ct = ch->tiles->tile_at(1, 0);
  get_sc_tile_mgr()->alloc_tile(ct);
  fill_mask_tile(ct, 11);
  o.use_selection = false;
  seed_fill_mark_bounds_1ch(walls, pic.get(), ch, o);
  EXPECT_EQ(walls.at(70, 3), 255);
  EXPECT_EQ(walls.at(3, 3), 0);
  o.tolerance = 11;
  seed_fill_mark_bounds_1ch(walls, pic.get(), ch, o);
  EXPECT_EQ(walls.at(70, 3), 0);
}

TEST_F(SeedFillWalls, FlatMaskUsesAFixedSelectionThreshold) {
  pic->has_selection = 1;
  c_bitmap_shift<unsigned char>* sel = pic->get_selection_mask();
  sel->data[3 * sel->row_bytes + 3] = 33;
  sel->data[3 * sel->row_bytes + 4] = 32;
  const Rgb seed = pic->get_flat_pixel(3, 3);
  c_seed_fill_options o;
  o.tolerance = 200;
  o.use_selection = true;
  seed_fill_mark_flat(walls, pic.get(), uint32_t(seed.r) | uint32_t(seed.g) << 8 | uint32_t(seed.b) << 16, o);
  EXPECT_EQ(walls.at(3, 3), 255);
  EXPECT_EQ(walls.at(4, 3), 0);
  EXPECT_EQ(walls.at(5, 3), 0);
}

}  // namespace
}  // namespace paint
