// The magic wand through the brush engine inside a selection operation: the
// simple path and the region builder add the layer's region to the selection,
// Alt takes it away, and one undo gives back the selection exactly.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/services.h"
#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/settings/tool_params.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/ports/color_mgr.h"
#include "brush_test_util.h"
#include "mask_summary_check.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

class MagicWandTest : public ::testing::Test {
protected:
  MagicWandTest() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    services.add<c_color_mgr>(std::make_unique<test::test_colors>());
    config = services.add(std::make_unique<c_main_config>());
    params = services.add(std::make_unique<c_param_registry>());
    params->register_table({});
    mgr = std::make_unique<c_brush_mgr>();
    mgr->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    pic = std::make_unique<Pic>(get_tile_mgr(), 100, 70);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    // Red everywhere except the blue tile (1, 0) = [64, 100) × [0, 64).
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        t_tile<64, 4>* t = layer->get_tile(i, j);
        get_tile_mgr()->alloc_tile(t);
        if (i == 1 && j == 0) fill_tile(t, 0, 0, 255, 255);
        else fill_tile(t, 255, 0, 0, 255);
      }
    params->set_param_bool(10101, false);  // compare against the current layer
    params->set_param_double(10104, 0);
  }
  ~MagicWandTest() override {
    pic.reset();
    services.remove<BrushEngine>();
    mgr.reset();
  }

  std::vector<int> selection() {
    c_bitmap_shift<unsigned char>* s = pic->get_selection_mask();
    std::vector<int> v;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) v.push_back(s->at(x, y));
    return v;
  }
  static bool blue(int x, int y) { return x >= 64 && y < 64; }

  void click(int x, int y, bool alt) {
    engine->alt_held = alt;
    engine->begin_paint(pic.get(), nullptr, 7);
    engine->magic_wand(x, y);
    engine->end_paint();
  }

  c_services services;
  c_main_config* config = nullptr;  // the texture choices
  c_param_registry* params = nullptr;
  c_brush brush;
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
};

// The wand writes the mask span by span: the mask's summary follows every
// click, the simple path and the region builder, adding and taking away.
TEST_F(MagicWandTest, KeepsTheMaskSummaryRight) {
  test::expect_mask_summary_right(*pic, "before");
  for (bool antialias : {false, true}) {
    params->set_param_bool(10102, antialias);
    click(80, 10, false);
    test::expect_mask_summary_right(*pic, "blue added");
    click(5, 5, false);
    test::expect_mask_summary_right(*pic, "red added");
    click(80, 10, true);
    test::expect_mask_summary_right(*pic, "blue taken away");
    pic->undo();
    test::expect_mask_summary_right(*pic, "undone");
  }
}

TEST_F(MagicWandTest, AddsThenAltSubtractsAndUndoIsExact) {
  for (bool antialias : {false, true}) {  // the simple path, then the region builder
    SCOPED_TRACE(antialias);
    params->set_param_bool(10102, antialias);
    c_bitmap_shift<unsigned char>* s = pic->get_selection_mask();
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) s->row(y)[x] = 0;
    click(80, 10, false);
    std::vector<int> after = selection();
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        if (antialias && (x == 63 || y == 64)) continue;  // the soft edge
        ASSERT_EQ(after[size_t(y) * pic->width + x], blue(x, y) ? 255 : 0) << x << "," << y;
      }
    EXPECT_TRUE(pic->has_selection);

    // Alt takes the red region out of a full selection.
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) s->row(y)[x] = 255;
    const std::vector<int> full = selection();
    click(5, 5, true);
    after = selection();
    EXPECT_EQ(after[5 * size_t(pic->width) + 5], 0);
    EXPECT_EQ(after[10 * size_t(pic->width) + 80], 255);
    EXPECT_EQ(after[66 * size_t(pic->width) + 90], 0);
    ASSERT_GT(pic->undo(), 0);
    EXPECT_EQ(selection(), full) << "undo gives back the selection exactly";
  }
}

// B, G, R, A of a layer pixel.
std::vector<int> layer_pixel(Layer* layer, int x, int y) {
  t_tile_r<64, 4> view(layer->get_tile(x / 64, y / 64));
  if (!view.data) return {0, 0, 0, 0};
  const uint8_t* p = view.data + ((y % 64) * 64 + x % 64) * 4;
  return {p[0], p[1], p[2], p[3]};
}

TEST_F(MagicWandTest, BucketPaintsTheRegionAltErasesAndUndoRestores) {
  params->set_param_bool(10201, false);
  params->set_param_bool(10202, false);
  params->set_param_double(10204, 0);
  set_tool_param_text(10209, "ﾊﾞｹﾂﾃｸｽﾁｬ");  // the bucket's brush has no texture: a plain fill
  const std::vector<int> red{0, 0, 255, 255}, blue{255, 0, 0, 255};
  engine->alt_held = false;
  engine->begin_paint(pic.get(), nullptr, 8);
  engine->bucket_fill(80, 10);
  engine->end_paint();
  EXPECT_EQ(layer_pixel(layer, 80, 10), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(layer_pixel(layer, 64, 63), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(layer_pixel(layer, 63, 10), red);
  EXPECT_EQ(layer_pixel(layer, 80, 64), red);

  engine->alt_held = true;
  engine->begin_paint(pic.get(), nullptr, 8);
  engine->bucket_fill(5, 5);
  engine->end_paint();
  EXPECT_EQ(layer_pixel(layer, 5, 5)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 90, 68)[3], 0);
  EXPECT_EQ(layer_pixel(layer, 80, 10), (std::vector<int>{0, 0, 0, 255}));

  ASSERT_GT(pic->undo(), 0);
  EXPECT_EQ(layer_pixel(layer, 5, 5), red);
  ASSERT_GT(pic->undo(), 0);
  EXPECT_EQ(layer_pixel(layer, 80, 10), blue);
}

// Linear and radial gradients from black (the drawing colour) to white.
TEST_F(MagicWandTest, GradientsPaintTheirRows) {
  const std::vector<int> red{0, 0, 255, 255};
  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_linear_gradient(10, 3, 10, 3.5);  // one row apart: defined, no blend rows
  engine->end_paint();
  EXPECT_EQ(layer_pixel(layer, 5, 2), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(layer_pixel(layer, 5, 3), (std::vector<int>{255, 255, 255, 255}));

  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_linear_gradient(10, 0, 10, 50);
  engine->end_paint();
  for (int x : {0, 70, 99}) {
    EXPECT_EQ(layer_pixel(layer, x, 0), (std::vector<int>{0, 0, 0, 255}));
    EXPECT_EQ(layer_pixel(layer, x, 60), (std::vector<int>{255, 255, 255, 255}));
    EXPECT_NEAR(layer_pixel(layer, x, 25)[2], 127, 2);
  }
  EXPECT_LT(layer_pixel(layer, 0, 24)[0], layer_pixel(layer, 0, 26)[0]);

  // Coincident points paint nothing; the radial gradient to transparent
  // touches only the rows of its disc.
  params->set_param_double(10703, 2);
  const std::vector<int> row0 = layer_pixel(layer, 50, 0), row60 = layer_pixel(layer, 50, 60),
                         outside = layer_pixel(layer, 5, 30);
  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_linear_gradient(4, 4, 4, 4);
  engine->fill_radial_gradient(50, 30, 60, 30);
  engine->end_paint();
  EXPECT_EQ(layer_pixel(layer, 50, 0), row0);
  EXPECT_EQ(layer_pixel(layer, 50, 60), row60);
  EXPECT_EQ(layer_pixel(layer, 50, 30), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(layer_pixel(layer, 5, 30), outside) << "outside the disc: B is transparent";
  ASSERT_GT(pic->undo(), 0);
  EXPECT_NE(layer_pixel(layer, 50, 30), (std::vector<int>{0, 0, 0, 255}));
}

TEST_F(MagicWandTest, FillCommandCoversTheSelectionOrTheLayer) {
  // A selection of the block (1, 1) only: the rest of the layer keeps its colours.
  pic->has_selection = 1;
  c_bitmap_shift<unsigned char>* s = pic->get_selection_mask();
  for (int y = 64; y < 70; ++y)
    for (int x = 64; x < 100; ++x) s->row(y)[x] = 255;
  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_layer();
  engine->end_paint();
  EXPECT_EQ(layer_pixel(layer, 80, 66), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(layer_pixel(layer, 5, 5), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(layer_pixel(layer, 80, 10), (std::vector<int>{255, 0, 0, 255}));

  for (int y = 64; y < 70; ++y)
    for (int x = 64; x < 100; ++x) s->row(y)[x] = 0;
  pic->has_selection = 0;
  engine->begin_paint(pic.get(), nullptr, 34);
  engine->fill_layer();
  engine->end_paint();
  for (int y : {0, 69})
    for (int x : {0, 99}) EXPECT_EQ(layer_pixel(layer, x, y), (std::vector<int>{0, 0, 0, 255}));
  ASSERT_GT(pic->undo(), 0);
  EXPECT_EQ(layer_pixel(layer, 5, 5), (std::vector<int>{0, 0, 255, 255}));
}

// Texture strength 256: a white texel takes the drawing colour (black), a
// black one the other colour (white); strength 0 paints (nearly) black everywhere.
TEST_F(MagicWandTest, TexturedFillPicksColoursFromTheMixTable) {
  static_cast<test::test_colors*>(get_color_mgr())->table.build(Rgb(255, 255, 255), Rgb(0, 0, 0));
  c_bitmap<unsigned char> mask(100, 70), texture(2, 1);
  mask.fill_rect(0, 0, 100, 70, 0);
  mask.fill_rect(0, 0, 10, 1, 255);
  texture.at(0, 0) = 255, texture.at(1, 0) = 0;
  for (uint32_t strength : {256u, 0u}) {
    brush.params[6].value_u32 = strength;
    engine->begin_paint(pic.get(), nullptr, 34);
    engine->fill_bitmap_textured(mask, 0, 0, 100, 70, 256, texture, kernel_normal);
    engine->end_paint();
    // Entry 255 of the table is nearly the drawing colour.
    const int odd = strength ? 255 : 0;
    for (int k = 0; k < 3; ++k) {
      EXPECT_LE(layer_pixel(layer, 2, 0)[k], 1);
      EXPECT_NEAR(layer_pixel(layer, 3, 0)[k], odd, 1);
    }
    EXPECT_EQ(layer_pixel(layer, 3, 1), (std::vector<int>{0, 0, 255, 255}));
  }
}

TEST_F(MagicWandTest, ClicksOutsideThePictureChangeNothing) {
  const std::vector<int> before = selection();
  click(100, 5, false);
  click(-1, 5, false);
  click(5, 70, false);
  EXPECT_EQ(selection(), before);
}

// Each click names its action and pixel while it runs, on both of the
// wand's paths and for the bucket; a refused click names nothing.
TEST_F(MagicWandTest, EachClickPutsItsStatusText) {
  scoped_test_hooks hooks;
  std::vector<std::string> lines;
  test_hooks().debug_sink = [&lines](std::string_view text) {
    for (std::string_view action : {"マジックワンド", "バケツ"})
      if (text.substr(0, action.size()) == action) lines.emplace_back(text.substr(0, text.find('\n')));
  };
  click(80, 10, false);
  params->set_param_bool(10102, true);  // antialias: through the region builder
  click(5, 7, false);
  click(100, 5, false);
  engine->begin_paint(pic.get(), nullptr, 8);
  engine->bucket_fill(3, 4);
  engine->bucket_fill(-1, 4);
  engine->end_paint();
  EXPECT_EQ(lines, (std::vector<std::string>{"マジックワンド x=80 y=10", "マジックワンド x=5 y=7", "バケツ x=3 y=4"}));
}

}  // namespace
}  // namespace paint
