// Layers: default names, pixel and mask reads, hit tests, identity, sizes.
#include <array>
#include <string>
#include <vector>

#include "picture/layer_list.h"
#include "picture/layer_tiles_info.h"
#include "picture_fixture.h"
#include "platform/core/errors.h"

namespace paint {
namespace {

using LayerModelTest = PictureTest;

std::array<int, 4> pixel(Layer* layer, int x, int y) {
  unsigned char out[4] = {1, 2, 3, 4};
  get_layer_pixel(out, layer, x, y);
  return {out[0], out[1], out[2], out[3]};
}

// The next default layer and folder names for a stack of named layers.
TEST_F(LayerModelTest, DefaultNamesInBothLanguages) {
  struct Case {
    bool english;
    std::vector<std::string> names;
    std::string layer_name, folder_name;
  };
  const Case cases[] = {
      {true, {}, "layer1", "group1"},
      {true, {"layer1", "layer10"}, "layer2", "group1"},
      // "my layer12" contains "layer1": substring rule for layers.
      {true, {"my layer12"}, "layer2", "group1"},
      // Folders need an exact match: "group1 copy" does not block group1.
      {true, {"group1 copy"}, "layer1", "group1"},
      {true, {"group1", "group2"}, "layer1", "group3"},
      // Every candidate up to count + 1 taken: no name.
      {true, {"layer1 layer2"}, "", "group1"},
      // One name can block one folder candidate only: folder names never run out.
      {true, {"group1", "group2", "group3"}, "layer1", "group4"},
      // Japanese texts: the other stems, the same rules.
      {false, {}, "レイヤー1", "グループ1"},
      {false, {"レイヤー1", "レイヤー10"}, "レイヤー2", "グループ1"},
      {false, {"私のレイヤー12"}, "レイヤー2", "グループ1"},
      {false, {"グループ1 のコピー", "layer1"}, "レイヤー1", "グループ1"},
      {false, {"グループ1"}, "レイヤー1", "グループ2"},
  };
  for (const Case& c : cases) {
    flags->ui_language_english = c.english;
    auto pic = new_pic(64, 64);
    for (const std::string& n : c.names) add_layer(*pic, n);
    std::string context = (c.english ? "en:" : "ja:") + std::to_string(c.names.size()) +
                          (c.names.empty() ? "" : " " + c.names[0]);
    EXPECT_EQ(pic->layers->default_layer_name(), c.layer_name) << context;
    EXPECT_EQ(pic->layers->default_folder_name(), c.folder_name) << context;
  }
}

TEST_F(LayerModelTest, NamesAreJapaneseWithoutModeFlags) {
  services.remove<c_mode_flags>();
  auto pic = new_pic(8, 8);
  EXPECT_EQ(pic->layers->default_layer_name(), "レイヤー1");
}

TEST_F(LayerModelTest, FindByNameAndContaining) {
  auto pic = new_pic(8, 8);
  Layer* a = add_layer(*pic, "sky");
  Layer* b = add_layer(*pic, "sky");
  add_layer(*pic, "blue sky");
  EXPECT_EQ(pic->find_layer("sky"), a);  // the lower of two equal names
  EXPECT_EQ(pic->layers->find_name_containing("blue"), pic->get_layer(2));
  EXPECT_EQ(pic->find_layer("sk"), nullptr);
  EXPECT_NE(a, b);
}

TEST_F(LayerModelTest, NewLayerDefaults) {
  auto pic = new_pic(130, 70);
  Layer* layer = pic->layers->new_layer(0);
  EXPECT_TRUE(layer->name.empty());
  EXPECT_EQ(layer->kind, layer_kind_layer);
  EXPECT_EQ(layer->visible, 1);
  EXPECT_EQ(layer->opacity, 255);
  EXPECT_EQ(layer->blend_key, blend_key("norm"));
  EXPECT_EQ(layer->pass_through, 0);
  EXPECT_EQ(layer->preview_version, -1);
  EXPECT_EQ(layer->get_picture(), pic.get());
  EXPECT_EQ(layer->image->tiles->columns, 3);
  EXPECT_EQ(layer->image->tiles->rows, 2);
  EXPECT_EQ(layer->image->cache->columns, 3);
  EXPECT_EQ(layer->tiles_info->at(2, 1).change_count, 1);
  EXPECT_EQ(layer->tiles_info->at(2, 1).composed_count, 0);
  EXPECT_EQ(layer->opacity_table[255], 255);
  EXPECT_EQ(layer->opacity_table[128], 128);
  // No tile has a block until something is painted.
  for (int r = 0; r < 2; r++)
    for (int c = 0; c < 3; c++) EXPECT_EQ(layer->get_tile(c, r)->data, nullptr);
  EXPECT_EQ(layer->get_tile(3, 0), nullptr);
  EXPECT_EQ(layer->get_tile(-1, 0), nullptr);
  // Outside 0 … count nothing is inserted (and the sanitised run finds no leak).
  EXPECT_THROW(pic->layers->new_layer(2), std::out_of_range);
  EXPECT_EQ(pic->get_layer_count(), 1);
}

TEST_F(LayerModelTest, KindsAndPredicates) {
  auto pic = new_pic(8, 8);
  Layer* layer = add_layer(*pic, "l");
  struct Case {
    int kind;
    bool open, folder, end, closed;
  };
  const Case cases[] = {{layer_kind_layer, false, false, false, false},
                        {layer_kind_open_folder, true, true, false, false},
                        {layer_kind_closed_folder, false, true, false, true},
                        {layer_kind_folder_end, false, false, true, false}};
  for (const Case& c : cases) {
    layer->kind = c.kind;
    CLayer* as_clayer = layer;
    EXPECT_EQ(as_clayer->is_open_folder(), c.open) << c.kind;
    EXPECT_EQ(as_clayer->is_folder(), c.folder) << c.kind;
    EXPECT_EQ(as_clayer->is_folder_end(), c.end) << c.kind;
    EXPECT_EQ(layer->is_close_folder(), c.closed) << c.kind;
    EXPECT_EQ(layer_is_folder(layer), c.folder) << c.kind;
  }
  EXPECT_FALSE(layer_is_folder(nullptr));
  layer->pixel_kind = pixel_kind_1bit;
  EXPECT_TRUE(is_1bit_layer(layer));
  EXPECT_FALSE(is_8bit_layer(layer));
  layer->pixel_kind = pixel_kind_8bit;
  EXPECT_TRUE(is_8bit_layer(layer));
  EXPECT_FALSE(is_1bit_layer(nullptr));
  EXPECT_FALSE(is_8bit_layer(nullptr));
}

TEST_F(LayerModelTest, OpacityTableFollowsEffectiveOpacity) {
  auto pic = new_pic(8, 8);
  Layer* layer = add_layer(*pic, "l");
  layer->effective_opacity = 100;
  layer->update_opacity_table();
  for (int i : {0, 1, 2, 3, 127, 128, 254, 255})
    EXPECT_EQ(layer->opacity_table[i], i * 100 / 255) << i;
  EXPECT_EQ(layer->opacity_table[255], 100);
  EXPECT_EQ(layer->opacity_table[2], 0);
  EXPECT_EQ(layer->opacity_table[3], 1);
}

TEST_F(LayerModelTest, GetPixel) {
  auto pic = new_pic(100, 70);
  Layer* layer = add_layer(*pic, "l");
  put_pixel(layer, 65, 3, 10, 20, 30, 40);
  EXPECT_EQ(pixel(layer, 65, 3), (std::array<int, 4>{10, 20, 30, 40}));
  // Same tile, untouched pixel: the cleared block reads transparent black.
  EXPECT_EQ(pixel(layer, 66, 3), (std::array<int, 4>{0, 0, 0, 0}));
  // A tile without pixels reads transparent white.
  EXPECT_EQ(pixel(layer, 5, 5), (std::array<int, 4>{255, 255, 255, 0}));
  // Outside the canvas (though inside the last tile): nothing.
  EXPECT_EQ(pixel(layer, 100, 3), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(layer, 99, 70), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(layer, -1, 0), (std::array<int, 4>{0, 0, 0, 0}));
  EXPECT_EQ(pixel(nullptr, 65, 3), (std::array<int, 4>{0, 0, 0, 0}));
}

TEST_F(LayerModelTest, GetPixelOfOneColourLayer) {
  // A one-bit layer keeps one colour; its tiles store coverage only.
  auto pic = new_pic(64, 64);
  Layer* layer = add_layer(*pic, "ink");
  layer->pixel_kind = pixel_kind_1bit;
  layer->kind_color[0] = 200;
  layer->kind_color[1] = 100;
  layer->kind_color[2] = 50;
  layer->image->tiles->set_constant_color(pixel_kind_1bit | 200 << 8 | 100 << 16 | 50 << 24);
  t_tile<64, 4>* tile = layer->get_tile(0, 0);
  get_tile_mgr()->alloc_tile(tile);
  {
    t_tile_w<64, 4> view(tile);
    std::fill(view.data, view.data + view.size, uint8_t(0));
    view.data[(7 * 64 + 9) * 4 + 3] = 1;  // any coverage is full coverage
  }
  EXPECT_EQ(pixel(layer, 9, 7), (std::array<int, 4>{200, 100, 50, 255}));
  EXPECT_EQ(pixel(layer, 10, 7), (std::array<int, 4>{200, 100, 50, 0}));
}

TEST_F(LayerModelTest, MaskValues) {
  auto pic = new_pic(100, 100);
  Layer* layer = add_layer(*pic, "l");
  EXPECT_FALSE(layer->has_mask());
  EXPECT_EQ(layer->mask_value_at(5, 5), 255);
  EXPECT_EQ(get_layer_mask_value(nullptr, 5, 5), 255);

  layer->mask = new LayerMask(layer);
  EXPECT_TRUE(layer->has_mask());
  EXPECT_EQ(layer->mask->fill_value, 255);
  EXPECT_EQ(layer->mask->tiles->columns, 2);
  layer->mask->fill_value = 40;
  EXPECT_EQ(layer->mask_value_at(5, 5), 40);  // tile without a block
  put_mask_value(layer, 70, 80, 9);
  EXPECT_EQ(get_layer_mask_value(layer, 70, 80), 9);
  EXPECT_EQ(layer->mask_value_at(71, 80), 40);  // filled when the block was made
  EXPECT_EQ(layer->mask_value_at(5, 5), 40);
  EXPECT_EQ(layer->mask_value_at(100, 80), 255);  // outside the canvas
  EXPECT_EQ(layer->mask_value_at(70, -1), 255);
}

TEST_F(LayerModelTest, MaskNeedsALayerWithAPicture) {
  EXPECT_THROW(LayerMask mask(nullptr), kv_error);
  auto pic = new_pic(8, 8);
  Layer* layer = add_layer(*pic, "l");
  Pic* owner = layer->picture;
  layer->picture = nullptr;
  EXPECT_THROW(LayerMask mask(layer), kv_error);
  layer->picture = owner;
}

TEST_F(LayerModelTest, ClipBaseIndex) {
  auto pic = new_pic(8, 8);
  const int clipped[] = {1, 0, 1, 1, 0, 1};
  for (int c : clipped) add_layer(*pic, "l")->group_prev = uint8_t(c);
  const int expected[] = {0, 1, 1, 1, 4, 4};
  for (int i = 0; i < 6; i++) EXPECT_EQ(pic->layers->clip_base_index(i), expected[i]) << i;
}

// A hand-built stack on a 64×64 canvas:
//   3 "top"     hidden; opaque everywhere it is painted
//   2 "clipped" clipped to "base"; alpha 200 at A and B
//   1 "base"    alpha 255 at A only
//   0 "paper"   alpha 100 at A, B and C
// A = (10, 10), B = (20, 20), C = (30, 30).
class HitTest : public PictureTest {
protected:
  HitTest() {
    pic = new_pic(64, 64);
    paper = add_layer(*pic, "paper");
    base = add_layer(*pic, "base");
    clipped = add_layer(*pic, "clipped");
    top = add_layer(*pic, "top");
    for (int p : {10, 20, 30}) put_pixel(paper, p, p, 1, 2, 3, 100);
    put_pixel(base, 10, 10, 1, 2, 3, 255);
    for (int p : {10, 20}) put_pixel(clipped, p, p, 1, 2, 3, 200);
    clipped->group_prev = 1;
    for (int p : {10, 20, 30}) put_pixel(top, p, p, 1, 2, 3, 255);
    top->visible = 0;
  }

  std::vector<Layer*> at_point(int x, int y, int threshold) {
    ptrvector<Layer> list;
    pic_layers_at_point(pic.get(), x, y, threshold, list);
    std::vector<Layer*> hits;
    for (Layer* layer : list) hits.push_back(layer);
    return hits;
  }

  std::unique_ptr<Pic> pic;
  Layer *paper, *base, *clipped, *top;
};

TEST_F(HitTest, ClippedLayerIsHitOnlyOverItsBase) {
  EXPECT_EQ(pic->pick_layer(10, 10, 1), clipped);
  EXPECT_EQ(pic->pick_layer(20, 20, 1), paper);  // no base there
  EXPECT_EQ(pic->pick_layer(30, 30, 1), paper);
  EXPECT_EQ(pic->pick_layer(40, 40, 1), nullptr);
  EXPECT_EQ(at_point(10, 10, 1), (std::vector<Layer*>{clipped, base, paper}));
  EXPECT_EQ(at_point(20, 20, 1), (std::vector<Layer*>{paper}));
}

TEST_F(HitTest, ThresholdIsInclusive) {
  EXPECT_EQ(pic->pick_layer(10, 10, 200), clipped);
  EXPECT_EQ(pic->pick_layer(10, 10, 201), base);
  EXPECT_EQ(pic->pick_layer(30, 30, 100), paper);
  EXPECT_EQ(pic->pick_layer(30, 30, 101), nullptr);
  // Threshold 0 hits every shown layer anywhere, empty ones included.
  EXPECT_EQ(pic->pick_layer(40, 40, 0), clipped);
}

TEST_F(HitTest, HiddenOrTransparentBaseHidesTheClippedLayer) {
  base->visible = 0;
  EXPECT_EQ(pic->pick_layer(10, 10, 1), paper);
  base->visible = 1;
  base->effective_opacity = 0;
  EXPECT_EQ(pic->pick_layer(10, 10, 1), paper);
  base->effective_opacity = 255;
  clipped->effective_opacity = 0;
  EXPECT_EQ(pic->pick_layer(10, 10, 1), base);
  top->visible = 1;
  EXPECT_EQ(pic->pick_layer(30, 30, 1), top);
}

TEST_F(HitTest, PickVisibleLayerHonoursFoldersAndSkipsThem) {
  // Put "clipped" and "base" in a folder: folder end under base, folder on top.
  Layer* end = pic->layers->new_layer(1);
  end->kind = layer_kind_folder_end;
  end->name = folder_end_name;
  Layer* folder = pic->layers->new_layer(4);
  folder->kind = layer_kind_open_folder;
  base->parent = clipped->parent = folder;
  // Threshold 0: pick_layer takes the (empty) folder itself, the other skips it.
  EXPECT_EQ(pic->pick_layer(40, 40, 0), folder);
  EXPECT_EQ(pic->pick_visible_layer(40, 40, 0), clipped);
  EXPECT_EQ(pic->pick_visible_layer(10, 10, 1), clipped);
  folder->visible = 0;
  EXPECT_EQ(pic->pick_visible_layer(10, 10, 1), paper);
  EXPECT_EQ(pic->pick_layer(10, 10, 1), clipped);  // own visibility only
}

TEST_F(LayerModelTest, RegistryIdsAreNeverReused) {
  auto pic = new_pic(8, 8);
  Layer* a = add_layer(*pic, "a");
  Layer* b = add_layer(*pic, "b");
  EXPECT_GE(a->id, 0);
  EXPECT_EQ(b->id, a->id + 1);
  EXPECT_EQ(find_layer(a->id), a);
  int dead = b->id;
  pic->layers->layers.remove_item(b);
  delete b;
  EXPECT_EQ(find_layer(dead), nullptr);
  Layer* c = add_layer(*pic, "c");
  EXPECT_EQ(c->id, dead + 1);
  // Serials count per picture and are not reused either.
  EXPECT_EQ(a->serial, 0);
  EXPECT_EQ(c->serial, 2);
  EXPECT_EQ(pic->layer_serial, 3);
  auto other = new_pic(8, 8);
  EXPECT_EQ(add_layer(*other, "x")->serial, 0);
}

TEST_F(LayerModelTest, LayersHaveNoIdWithoutRegistry) {
  // Layers can exist without the application's registry.
  auto pic = new_pic(8, 8);
  Layer* layer = add_layer(*pic, "l");
  EXPECT_GE(layer->id, 0);
  services.remove<c_layer_registry>();
  Layer* unregistered = add_layer(*pic, "m");
  EXPECT_EQ(unregistered->id, -1);
}

TEST_F(LayerModelTest, MarkTileChanged) {
  auto pic = new_pic(128, 64);
  Layer* layer = add_layer(*pic, "l");
  layer->mask = new LayerMask(layer);
  LayerTileInfo& info = layer->tiles_info->at(1, 0);
  info.preview_level = info.mask_preview_level = 3;
  layer->preview_level = layer->mask->preview_level = 3;
  layer->mark_tile_changed(1, 0, 0);
  EXPECT_EQ(info.render_flag, 0);
  EXPECT_EQ(info.preview_level, 3);
  layer->mark_tile_changed(1, 0, 1);
  EXPECT_EQ(info.render_flag, 1);
  EXPECT_EQ(info.preview_level, 0);
  EXPECT_EQ(info.mask_preview_level, 0);
  EXPECT_EQ(layer->preview_level, 0);
  EXPECT_EQ(layer->mask->preview_level, 0);
  EXPECT_EQ(layer->tiles_info->at(0, 0).render_flag, 0);
}

TEST_F(LayerModelTest, CheckSize) {
  auto pic = new_pic(100, 100);
  Layer* layer = add_layer(*pic, "l");
  EXPECT_NO_THROW(layer->check_size(100, 100));
  EXPECT_NO_THROW(pic->layers->check_sizes(65, 128));  // still 2 × 2 tiles
  // A new size refits the cache first, then finds the raster wrong.
  EXPECT_THROW(layer->check_size(129, 100), kv_error);
  EXPECT_EQ(layer->image->cache->columns, 3);
  EXPECT_EQ(layer->image->tiles->columns, 2);
}

}  // namespace
}  // namespace paint
