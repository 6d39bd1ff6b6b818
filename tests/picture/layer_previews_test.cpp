#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/dib/dib.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "picture/layer_tiles_info.h"
#include "picture/ports/pic_listener.h"
#include "picture/vec_object.h"
#include "picture_fixture.h"
#include "platform/core/test_hooks.h"

namespace paint {
namespace {

struct PreviewListener : PicListener {
  PreviewListener() : PicListener("previews") {}
  std::vector<Layer*> layers, masks;
  void layer_image_updated(Layer* l) override { layers.push_back(l); }
  void mask_image_updated(Layer* l) override { masks.push_back(l); }
};

// Every test owns the clock: it moves only by clock_step per reading.
class IdleWorkTest : public PictureTest {
protected:
  IdleWorkTest() {
    params = services.add(std::make_unique<c_param_registry>());
    params->register_table({});
    test_hooks().clock = [this] { return now += clock_step; };
  }

  // Fills a whole layer tile with one BGRA colour.
  static void fill_layer_tile(Layer* layer, int col, int row, uint8_t r, uint8_t g, uint8_t b,
                              uint8_t a) {
    t_tile<64, 4>* t = layer->get_tile(col, row);
    if (!t->data) get_tile_mgr()->alloc_tile(t);
    fill_tile(t, r, g, b, a);
  }

  static const uint8_t* preview_pixel(const c_dib24* dib, int x, int y) { return dib->get_ptr(x, y); }

  scoped_test_hooks hooks;
  c_param_registry* params = nullptr;
  uint32_t now = 1000;
  uint32_t clock_step = 0;
};

TEST_F(IdleWorkTest, PreviewScaleFollowsTheShorterSide) {
  struct Case {
    int w, h, scale;
  };
  const Case cases[] = {
      {1000, 800, 7},   // 16 × 13 tiles
      {64, 64, 32},     // one tile
      {30, 5000, 32},   // one column
      {2560, 2600, 3},  // 40 × 41 tiles
      {5184, 5184, 1},  // 81 tiles each way
  };
  for (const Case& c : cases) {
    auto pic = new_pic(c.w, c.h);
    Layer* layer = add_layer(*pic, "a");
    layer->ensure_preview();
    EXPECT_EQ(layer->preview_scale, c.scale) << c.w << "x" << c.h;
    EXPECT_EQ(layer->preview->width, pic->tile_cols * c.scale);
    EXPECT_EQ(layer->preview->height, pic->tile_rows * c.scale);
    // A second call keeps the bitmap.
    c_dib24* first = layer->preview;
    layer->ensure_preview();
    EXPECT_EQ(layer->preview, first);
  }
  auto pic = new_pic(1000, 800);
  Layer* layer = add_layer(*pic, "a");
  layer->ensure_preview();
  EXPECT_EQ(layer->preview->width, 112);
  EXPECT_EQ(layer->preview->height, 91);
}

// The layer rows show the preview as the layer's thumbnail.
TEST_F(IdleWorkTest, ThumbnailIsThePreview) {
  auto pic = new_pic(200, 100);
  Layer* layer = add_layer(*pic, "a");
  EXPECT_EQ(CLayer::get_thumbnail(nullptr), nullptr);
  EXPECT_EQ(CLayer::get_thumbnail(layer), nullptr);  // not made yet
  layer->ensure_preview();
  ASSERT_NE(layer->preview, nullptr);
  EXPECT_EQ(CLayer::get_thumbnail(layer), layer->preview);
}

TEST_F(IdleWorkTest, PreviewPixelsAreSamplesOverWhite) {
  auto pic = new_pic(1000, 800);
  Layer* layer = add_layer(*pic, "a");
  fill_layer_tile(layer, 1, 0, 0, 0, 0, 128);    // black at half alpha
  fill_layer_tile(layer, 2, 0, 255, 0, 0, 255);  // opaque red
  // Tile (3, 0): opaque black in odd columns only. A preview pixel covers 9
  // columns sampled every 2nd, so even preview columns see only even source
  // columns and odd ones only odd columns.
  for (int y = 0; y < 64; y++)
    for (int x = 1; x < 64; x += 2) put_pixel(layer, 192 + x, y, 0, 0, 0, 255);
  int budget = 1000;
  bool done = true;
  layer->update_preview(budget, done, 2);
  EXPECT_TRUE(done);
  const c_dib24* p = layer->preview;
  for (int i = 0; i < 7; i++) {
    for (int j = 0; j < 7; j++) {
      const uint8_t* empty = preview_pixel(p, j, i);
      EXPECT_EQ(empty[0] + empty[1] + empty[2], 3 * 255);
      const uint8_t* half = preview_pixel(p, 7 + j, i);
      EXPECT_EQ(half[0], 127);
      EXPECT_EQ(half[1], 127);
      EXPECT_EQ(half[2], 127);
      const uint8_t* red = preview_pixel(p, 14 + j, i);  // B, G, R; 255 × 255 div 256 = 254
      EXPECT_EQ(red[0], 0);
      EXPECT_EQ(red[1], 0);
      EXPECT_EQ(red[2], 254);
      const uint8_t* stripes = preview_pixel(p, 21 + j, i);
      EXPECT_EQ(stripes[1], j % 2 ? 0 : 255) << j;
    }
  }
}

TEST_F(IdleWorkTest, ExhaustedBudgetResumesWhereItStopped) {
  auto pic = new_pic(1000, 800);  // 208 tiles
  Layer* layer = add_layer(*pic, "a");
  fill_layer_tile(layer, 0, 0, 0, 0, 0, 128);
  PreviewListener listener;
  pic->add_listener(&listener);
  const int version = layer->preview_version;

  clock_step = 1;  // every tile costs one millisecond
  int budget = 10;
  bool done = true;
  layer->update_preview(budget, done, 2);
  EXPECT_FALSE(done);
  EXPECT_LT(budget, 0);
  EXPECT_EQ(layer->preview_version, version);
  EXPECT_EQ(layer->preview_level, 0);
  EXPECT_TRUE(listener.layers.empty());
  int drawn = 0;
  for (int i = 0; i < layer->tiles_info->count; i++) drawn += layer->tiles_info->records[i].preview_level == 2;
  EXPECT_EQ(drawn, 11);  // stopped after the tile that overran: one tile's work past the budget

  // The next idle resumes: finished tiles read no clock, so only the rest cost.
  const uint32_t before = now;
  budget = 1000;
  done = true;
  layer->update_preview(budget, done, 2);
  EXPECT_TRUE(done);
  EXPECT_EQ(now - before, 1u + 208 - 11);
  EXPECT_EQ(budget, 1000 - (208 - 11));
  EXPECT_EQ(layer->preview_version, version + 1);
  EXPECT_EQ(layer->preview_level, 2);
  ASSERT_EQ(listener.layers.size(), 1u);
  EXPECT_EQ(listener.layers[0], layer);
  EXPECT_EQ(preview_pixel(layer->preview, 0, 0)[0], 127);

  // Up to date: nothing to do, nothing told.
  layer->update_preview(budget, done, 2);
  EXPECT_EQ(listener.layers.size(), 1u);

  // A changed tile makes the preview incomplete until a pass reaches it again.
  fill_layer_tile(layer, 5, 5, 0, 0, 0, 255);
  layer->mark_tile_changed(5, 5, 1);
  EXPECT_EQ(layer->preview_level, 0);
  const uint32_t again = now;
  layer->update_preview(budget, done, 2);
  EXPECT_EQ(now - again, 2u);  // one tile redrawn
  EXPECT_EQ(preview_pixel(layer->preview, 35, 35)[0], 0);
  EXPECT_EQ(layer->preview_version, version + 2);
  pic->remove_listener(&listener);
}

TEST_F(IdleWorkTest, IdlePassCoversLayersThenMasks) {
  auto pic = new_pic(200, 100);
  Layer* a = add_layer(*pic, "a");
  Layer* b = add_layer(*pic, "b");
  put_mask_value(b, 0, 0, 10);  // tile (0, 0) of the mask gets a block
  b->mask->fill_value = 200;
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) put_mask_value(b, x, y, uint8_t(x < 32 ? 0 : 100));
  PreviewListener listener;
  pic->add_listener(&listener);

  // No budget: nothing runs and done is cleared.
  int budget = 0;
  bool done = true;
  pic_update_layer_previews(pic.get(), budget, done, 2);
  EXPECT_FALSE(done);
  EXPECT_TRUE(listener.layers.empty());

  budget = 100;
  done = true;
  pic_update_layer_previews(pic.get(), budget, done, 2);
  EXPECT_TRUE(done);
  EXPECT_EQ(listener.layers, (std::vector<Layer*>{a, b}));
  EXPECT_EQ(listener.masks, (std::vector<Layer*>{b}));
  // 2 × 1 tiles: scale 81 capped at 32, d = 2. Mask previews are grey means.
  const c_dib24* m = b->mask->preview;
  EXPECT_EQ(m->width, 4 * 32);
  EXPECT_EQ(preview_pixel(m, 0, 0)[0], 0);
  EXPECT_EQ(preview_pixel(m, 31, 5)[1], 100);
  EXPECT_EQ(preview_pixel(m, 32, 0)[2], 200);  // a tile without a block: fill value
  EXPECT_EQ(b->mask->preview_version, 0);
  pic->remove_listener(&listener);
}

// --- idle packing ---------------------------------------------------------------

TEST_F(IdleWorkTest, PackingFollowsBothSwitches) {
  struct Case {
    const char* pack_layers;    // 30530
    const char* pack_current;   // 30531
    bool other_packed, current_packed;
  };
  const Case cases[] = {
      {nullptr, nullptr, false, false},  // both default off
      {"0", "1", false, false},          // 30530 off: nothing at all
      {"1", "0", true, false},
      {"1", "1", true, true},
  };
  for (const Case& c : cases) {
    auto pic = new_pic(128, 64);
    Layer* other = add_layer(*pic, "other");
    Layer* current = add_layer(*pic, "current");
    pic->current_layer = current;
    for (Layer* l : {other, current}) {
      fill_layer_tile(l, 0, 0, 10, 20, 30, 255);
      fill_layer_tile(l, 1, 0, 10, 20, 30, 255);
    }
    if (c.pack_layers) params->set_param_bool(30530, c.pack_layers[0] == '1');
    if (c.pack_current) params->set_param_bool(30531, c.pack_current[0] == '1');
    pic_compress_idle(pic.get(), now + 1000);
    const std::string label = std::string(c.pack_layers ? c.pack_layers : "-") + "/" +
                              (c.pack_current ? c.pack_current : "-");
    EXPECT_EQ(other->get_tile(1, 0)->state == tile_packed, c.other_packed) << label;
    EXPECT_EQ(current->get_tile(1, 0)->state == tile_packed, c.current_packed) << label;
    if (c.other_packed) {
      // Measured before packing: two raw tiles.
      EXPECT_EQ(other->raw_bytes, 2 * 16384);
      EXPECT_EQ(other->stored_bytes, 2 * 16384);
      // Packed pixels read back unchanged.
      unsigned char px[4];
      other->get_pixel(px, 100, 10);
      EXPECT_EQ(px[0], 10);
      EXPECT_EQ(px[3], 255);
    }
  }
}

TEST_F(IdleWorkTest, PackingStopsAtTheDeadlineAndCoversVectorObjects) {
  params->set_param_bool(30530, true);
  auto pic = new_pic(64 * 4, 64);
  Layer* layer = add_layer(*pic, "a");
  for (int c = 0; c < 4; c++) fill_layer_tile(layer, c, 0, 1, 2, 3, 255);
  auto* object = new c_vec_object(pic.get());
  layer->image->objects.push_back(object);
  get_tile_mgr()->alloc_tile(object->tiles->tile_at(0, 0));
  fill_tile(object->tiles->tile_at(0, 0), 9, 9, 9, 255);

  // The clock passes the deadline after two readings: two tiles are packed.
  clock_step = 1;
  layer->compress_tiles(now + 2);
  int packed = 0;
  for (int c = 0; c < 4; c++) packed += layer->get_tile(c, 0)->state == tile_packed;
  EXPECT_EQ(packed, 2);
  EXPECT_EQ(object->tiles->tile_at(0, 0)->state, tile_raw);

  // With time: the rest, then the vector object's grid.
  layer->compress_tiles(now + 1000);
  EXPECT_EQ(layer->stored_bytes < layer->raw_bytes, true);
  for (int c = 0; c < 4; c++) EXPECT_EQ(layer->get_tile(c, 0)->state, tile_packed);
  EXPECT_EQ(object->tiles->tile_at(0, 0)->state, tile_packed);

  // A passed deadline packs nothing.
  fill_layer_tile(layer, 3, 0, 1, 2, 3, 255);  // a write view unpacks it
  ASSERT_EQ(layer->get_tile(3, 0)->state, tile_raw);
  layer->compress_tiles(now - 5);
  EXPECT_EQ(layer->get_tile(3, 0)->state, tile_raw);
}

}  // namespace
}  // namespace paint
