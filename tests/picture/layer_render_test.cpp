// The render cache of a layer: vector objects under the paint, extents and
// pixel reads that see both.
#include <array>

#include "picture/vec_object.h"
#include "picture_fixture.h"
#include "raster/blend/blend_run.h"

namespace paint {
namespace {

using LayerRenderTest = PictureTest;

std::array<int, 4> pixel(Layer* layer, int x, int y) {
  unsigned char out[4];
  layer->get_pixel(out, x, y);
  return {out[0], out[1], out[2], out[3]};
}

// Writes a pixel of an object's own grid (object coordinates).
void put_object_pixel(ImageObject* object, int u, int v, uint8_t r, uint8_t g, uint8_t b,
                      uint8_t a) {
  t_tile<64, 4>* tile = object->tiles->tile_at(u / 64, v / 64);
  if (!tile->data) {
    get_tile_mgr()->alloc_tile(tile);
    fill_tile(tile, 0, 0, 0, 0);
  }
  t_tile_w<64, 4> view(tile);
  uint8_t* p = view.data + ((v % 64) * 64 + u % 64) * 4;
  p[0] = b;
  p[1] = g;
  p[2] = r;
  p[3] = a;
}

void mark_all(Layer* layer) {
  for (int r = 0; r < layer->image->tiles->rows; r++)
    for (int c = 0; c < layer->image->tiles->columns; c++) layer->mark_tile_changed(c, r, 1);
}

class VectorLayer : public LayerRenderTest {
protected:
  VectorLayer() {
    pic = new_pic(256, 128);
    layer = add_layer(*pic, "vector");
    // The object's pixel (0, 0) lands on canvas (70, 3): tile (1, 0).
    object = new c_vec_object(pic.get());
    object->x = 70;
    object->y = 3;
    put_object_pixel(object, 0, 0, 255, 0, 0, 255);
    put_object_pixel(object, 100, 0, 0, 255, 0, 255);  // canvas (170, 3): tile (2, 0)
    layer->image->objects.push_back(object);
    put_pixel(layer, 5, 5, 1, 2, 3, 255);
    put_pixel(layer, 70, 3, 0, 0, 255, 128);  // half-transparent paint over the object
  }

  std::unique_ptr<Pic> pic;
  Layer* layer;
  c_vec_object* object;
};

// The object's two tiles lie over canvas x 70 … 197, y 3 … 66: every canvas
// tile but those of column 0 meets one of them.
TEST_F(VectorLayer, ObjectsCoverTilesByTheirCorners) {
  LayerImage* image = layer->image;
  const bool covered[2][4] = {{false, true, true, true}, {false, true, true, true}};
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 4; c++)
      EXPECT_EQ(image->objects_cover_tile(c, r), covered[r][c]) << c << "," << r;
  EXPECT_TRUE(image->tile_has_content(0, 0));  // paint only
  EXPECT_TRUE(image->tile_has_content(3, 1));  // object only
  EXPECT_FALSE(image->tile_has_content(0, 1));
  // A floating object counts for the cover test, not for content.
  FloatObject floating(pic.get());
  put_object_pixel(&floating, 0, 0, 1, 1, 1, 255);
  image->float_object = &floating;
  EXPECT_TRUE(image->objects_cover_tile(0, 0));
  EXPECT_FALSE(image->tile_has_content(0, 1));
  floating.y = 64;
  EXPECT_TRUE(image->objects_cover_tile(0, 1));
  EXPECT_FALSE(image->tile_has_content(0, 1));
  image->float_object = nullptr;
}

TEST_F(VectorLayer, RenderCacheLaysThePaintOverTheObjects) {
  // Nothing marked yet: the raster shows alone.
  EXPECT_EQ(layer->get_render_tile(1, 0), layer->get_tile(1, 0));
  mark_all(layer);
  layer->render_all_tiles();
  t_tile<64, 4>* cached = layer->image->cache->tile_at(1, 0);
  ASSERT_NE(cached->data, nullptr);
  EXPECT_EQ(layer->get_render_tile(1, 0), cached);
  EXPECT_EQ(layer->get_render_tile(0, 0), layer->get_tile(0, 0));  // no object there
  EXPECT_EQ(layer->image->cache->tile_at(0, 0)->data, nullptr);

  // Expected: the paint over the object, by the same "over" rule.
  uint8_t under[4] = {0, 0, 255, 255}, over[4] = {255, 0, 0, 128}, want[4];
  blend_over_run(want, under, over, 1);
  EXPECT_EQ(pixel(layer, 70, 3), (std::array<int, 4>{want[2], want[1], want[0], want[3]}));
  EXPECT_EQ(pixel(layer, 170, 3), (std::array<int, 4>{0, 255, 0, 255}));
  EXPECT_EQ(pixel(layer, 71, 3), (std::array<int, 4>{0, 0, 0, 0}));  // cleared cache
  EXPECT_EQ(pixel(layer, 5, 5), (std::array<int, 4>{1, 2, 3, 255}));

  // A floating object is drawn over everything.
  FloatObject floating(pic.get());
  floating.x = 64;
  put_object_pixel(&floating, 6, 3, 9, 9, 9, 255);
  layer->image->float_object = &floating;
  layer->mark_tile_changed(1, 0, 1);
  layer->get_render_tile(1, 0);
  EXPECT_EQ(pixel(layer, 70, 3), (std::array<int, 4>{9, 9, 9, 255}));
  layer->image->float_object = nullptr;

  // Once the objects are gone the cache block goes back.
  layer->image->objects.remove_item(object);
  delete object;
  layer->mark_tile_changed(1, 0, 1);
  EXPECT_EQ(layer->get_render_tile(1, 0), layer->get_tile(1, 0));
  EXPECT_EQ(cached->data, nullptr);
  EXPECT_EQ(pixel(layer, 70, 3), (std::array<int, 4>{0, 0, 255, 128}));
}

TEST_F(VectorLayer, UnmarkedTilesKeepTheirCache) {
  mark_all(layer);
  layer->render_all_tiles();
  for (int c = 0; c < 4; c++) layer->mark_tile_changed(c, 0, 0);
  put_object_pixel(object, 1, 0, 7, 7, 7, 255);  // not shown until the tile is marked
  layer->render_all_tiles();
  EXPECT_EQ(pixel(layer, 71, 3), (std::array<int, 4>{0, 0, 0, 0}));
  layer->mark_tile_changed(1, 0, 1);
  layer->get_render_tile(1, 0);
  EXPECT_EQ(pixel(layer, 71, 3), (std::array<int, 4>{7, 7, 7, 255}));
}

TEST_F(VectorLayer, ExtentCoversObjectsBeyondThePaint) {
  mark_all(layer);
  EXPECT_EQ(layer->image->first_used_column(), 0);
  EXPECT_EQ(layer->image->first_used_row(), 0);
  // The paint ends in tile column 1 and row 0; the object reaches into column 3
  // and row 1 (the ends are one past the last used tile).
  EXPECT_EQ(layer->image->last_used_column(), 4);
  EXPECT_EQ(layer->image->last_used_row(), 2);
}

TEST_F(LayerRenderTest, EmptyLayerHasNoExtent) {
  auto pic = new_pic(100, 100);
  Layer* layer = add_layer(*pic, "l");
  EXPECT_EQ(layer->image->first_used_row(), -1);
  EXPECT_EQ(layer->image->last_used_column(), -1);
}

}  // namespace
}  // namespace paint
