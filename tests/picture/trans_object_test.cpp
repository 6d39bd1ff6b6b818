#include <gtest/gtest.h>

#include "picture/layer_tiles_info.h"
#include "picture/trans_object.h"
#include "picture_fixture.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"

namespace paint {
namespace {

class TransObjectTest : public PictureTest {
protected:
  // Selects the rectangle in the picture's mask.
  static void select_rect(Pic& pic, int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) pic.paper->mask->row(y)[x] = 255;
    pic.has_selection = 1;
  }
};

TEST_F(TransObjectTest, SelectionInsideOneTileCopiesThatTile) {
  auto pic = new_pic(640, 640);
  Layer* layer = add_layer(*pic, "a");
  pic->current_layer = layer;
  // Pixel (x, y) of tile (2, 3) holds B = x, G = y.
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) put_pixel(layer, 128 + x, 192 + y, 9, uint8_t(y), uint8_t(x), 255);
  select_rect(*pic, 140, 200, 150, 210);
  pic->start_transform();
  c_trans_object* t = pic->transform_source;
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->left, 128);
  EXPECT_EQ(t->top, 192);
  EXPECT_EQ(t->right, 192);
  EXPECT_EQ(t->bottom, 256);
  EXPECT_EQ(t->source->width, 64);
  EXPECT_EQ(t->source->pixel(5, 6)[0], 5);  // the whole tile, not only the selection
  EXPECT_EQ(layer->image->float_object, t->render_object);

  // Unturned: source pixel (i, j) shows at canvas (left + i − 1, top + j − 1).
  t->set_angle(0);
  Tiles* grid = t->render_object->tiles;
  unsigned char px[4];
  auto object_pixel = [&](int x, int y) {
    t_tile_r<64, 4> v(grid->tile_at(x / 64, y / 64));
    const uint8_t* p = v.data + ((y % 64) * 64 + x % 64) * 4;
    px[0] = p[0], px[1] = p[1], px[2] = p[2], px[3] = p[3];
  };
  object_pixel(128 + 10 - 1, 192 + 20 - 1);
  EXPECT_EQ(px[0], 10);
  EXPECT_EQ(px[1], 20);
  EXPECT_EQ(px[3], 255);
  object_pixel(128 + 63 - 1, 192);  // the last source column is never shown
  EXPECT_EQ(px[3], 0);
  EXPECT_EQ(px[0], 255);
  // The tiles it reaches were marked for the layer.
  EXPECT_EQ(layer->tiles_info->at(2, 3).render_flag, 1);

  // Only tiles the image can reach hold blocks; far ones never get one.
  EXPECT_NE(grid->tile_at(2, 3)->data, nullptr);
  EXPECT_EQ(grid->tile_at(9, 9)->data, nullptr);
  EXPECT_EQ(grid->tile_at(0, 0)->data, nullptr);
}

TEST_F(TransObjectTest, TurningReleasesTilesLeftBehindAndTheObjectDetaches) {
  auto pic = new_pic(1024, 1024);
  Layer* layer = add_layer(*pic, "a");
  pic->current_layer = layer;
  for (int y = 256; y < 512; y++)
    for (int x = 256; x < 768; x++) put_pixel(layer, x, y, 1, 2, 3, 255);
  select_rect(*pic, 256, 256, 768, 512);  // a 512 × 256 source
  auto t = std::make_unique<c_trans_object>(pic.get());
  Tiles* grid = t->render_object->tiles;
  auto blocks = [&] {
    int n = 0;
    for (int i = 0; i < grid->columns * grid->rows; i++) n += grid->tiles[i].data != nullptr;
    return n;
  };
  t->set_angle(0);
  EXPECT_LE(blocks(), 9 * 5);  // canvas 255 … 766 by 255 … 510, not the picture's 256 tiles
  EXPECT_NE(grid->tile_at(4, 5)->data, nullptr);
  EXPECT_EQ(grid->tile_at(7, 2)->data, nullptr);

  // Upright about the centre (512, 384) the image spans x 384 … 640, y 128 … 640.
  layer->tiles_info->at(4, 5).render_flag = 0;
  t->set_angle(1.5707963267948966);
  EXPECT_EQ(grid->tile_at(4, 5)->data, nullptr);  // left behind: released
  EXPECT_EQ(layer->tiles_info->at(4, 5).render_flag, 1);  // and marked, so the view redraws it
  EXPECT_NE(grid->tile_at(7, 2)->data, nullptr);
  EXPECT_EQ(grid->tile_at(0, 0)->data, nullptr);
  t.reset();
  EXPECT_EQ(layer->image->float_object, nullptr);
}

}  // namespace
}  // namespace paint
