// The brush engine and the fill bounds on the build's pixel format. The grey
// edition paints the blue component of a colour as its grey and keeps it in
// all three colour words; its normal kernel has a grey formula of its own, so
// the checksums of strokes kept here are the build's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "brush/record/brush_kernel.h"
#include "brush/record/brush_param.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/fill/seed_fill.h"
#include "brush/fill/seed_fill_walls.h"
#include "brush_test_util.h"
#include "picture/layer_image.h"
#include "picture/vector/pen_points.h"
#include "picture/vec_object.h"
#include "picture/vector/vec_path.h"
#include "raster/pixel_format.h"
#include "raster/tiles/tile_view.h"

namespace paint {
namespace {

constexpr int bpp = pixel_bytes, alpha = pixel_format::alpha;
constexpr bool grey = pixel_format::colours == 1;

using sample = test::pen_sample;

std::vector<sample> wave() {
  std::vector<sample> s;
  for (int i = 0; i < 50; ++i)
    s.push_back({20 + i * 2.5, 50 + 20 * std::sin(i * 0.15), std::min(4096.0, 400.0 + i * 80), i * 8.0});
  return s;
}

class PixelBrush : public ::testing::Test, protected test::engine_picture {
protected:
  PixelBrush() : engine_picture("pixel", 12, 160, 100) {}

  void fresh_picture() {
    pic = std::make_unique<Pic>(get_tile_mgr(), 160, 100);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  }

  void stroke(const std::vector<sample>& s) { test::paint_stroke(engine, pic.get(), s); }

  // Pixel (x, y) of the layer: its first byte and alpha, zeros when transparent.
  std::pair<int, int> at(int x, int y) {
    t_tile_r<64, pixel_bytes> v(layer->get_tile(x / 64, y / 64));
    if (!v.data) return {0, 0};
    const uint8_t* p = v.data + ((y % 64) * 64 + x % 64) * bpp;
    return p[alpha] ? std::pair<int, int>{p[0], p[alpha]} : std::pair<int, int>{0, 0};
  }

  // First byte and alpha of every pixel: the grey of either build for grey inputs.
  uint64_t grey_checksum() {
    uint64_t h = 1469598103934665603ull;
    for (int y = 0; y < pic->height; ++y)
      for (int x = 0; x < pic->width; ++x) {
        const auto [g, a] = at(x, y);
        h = (h ^ uint64_t(g)) * 1099511628211ull;
        h = (h ^ uint64_t(a)) * 1099511628211ull;
      }
    return h;
  }

  std::vector<uint8_t> layer_bytes() {
    std::vector<uint8_t> out;
    for (int i = 0; i < pic->tile_cols * pic->tile_rows; ++i) {
      t_tile_r<64, pixel_bytes> v(&layer->image->tiles->tiles[i]);
      if (v.data) out.insert(out.end(), v.data, v.data + v.size);
    }
    return out;
  }
};

// The grey of a colour is its blue component: red paints black, (0, 0, 200) 200.
TEST_F(PixelBrush, PaintsTheBlueComponent) {
  std::vector<sample> line;
  for (int i = 0; i < 20; ++i) line.push_back({10 + i * 2.5, 20, 4096, i * 8.0});
  for (auto [colour, want] : {std::pair{Rgb(255, 0, 0), 0}, std::pair{Rgb(0, 0, 200), 200}}) {
    fresh_picture();
    colors->current = colour;
    stroke(line);
    EXPECT_EQ(at(35, 20).first, want);
    EXPECT_GT(at(35, 20).second, 0);
    if constexpr (!grey) {
      t_tile_r<64, pixel_bytes> v(layer->get_tile(0, 0));
      ASSERT_NE(v.data, nullptr);
      EXPECT_EQ(v.data[(20 * 64 + 35) * 4 + 2], colour.r);
    }
  }
}

// The normal kernel is the edition's, row by row and in blocks: a hard
// brush's full coverage (255 × 256) of grey 200 over an opaque pixel of grey
// 50 (alpha 255 × 256) gives 51051 by the grey edition's formula, 51200 by the
// colour editions'.
TEST(PixelBrushKernel, NormalIsTheEditionsForm) {
  const uint16_t want = grey ? 51051 : 51200;
  uint16_t coverage[2] = {65280, 65280};
  uint16_t source[3] = {200 << 8, 200 << 8, 200 << 8};
  be_pixel pixels[2] = {};
  for (be_pixel& p : pixels) p.a = 65280, p.b = p.g = p.r = 50 << 8;
  kernel_row row;
  row.coverage = coverage;
  row.pixels = pixels;
  row.count = 1;
  row.color_source = source;
  kernel_normal(row);
  kernel_block block;
  block.coverage = coverage + 1;
  block.pixels = pixels + 1;
  block.count = block.rows = 1;
  block.color_source = source;
  kernel_normal_rows(block);
  for (const be_pixel& p : pixels) {
    EXPECT_EQ(p.a, 65535);
    EXPECT_EQ(p.b, want);
    EXPECT_EQ(p.g, want);
    EXPECT_EQ(p.r, want);
  }
}

// A brush stored as "hsv" paints with the normal kernel, and "add α" with the
// "beta" kernel, in the grey edition.
TEST_F(PixelBrush, StoredBlendModesPickTheFormatsKernels) {
  struct pick {
    const char* name;
    brush_kernel colour, grey_kernel;
  } const picks[] = {{"hsv", kernel_hue, kernel_normal},
                     {"add α", kernel_add_alpha, kernel_flat},
                     {"beta", kernel_flat, kernel_flat}};
  for (const pick& p : picks) {
    brush.set_blend_mode(p.name, false);
    EXPECT_EQ(brush.blend_mode, p.name);  // the name itself is kept
    EXPECT_EQ(brush.kernel1, grey ? p.grey_kernel : p.colour) << p.name;
    EXPECT_EQ(brush.kernel2, grey ? p.grey_kernel : p.colour) << p.name;
  }
}

// A stroke of an "hsv" brush over painted pixels leaves exactly what a
// normal brush leaves in the grey edition; in the colour editions the hue
// mixing shows.
TEST_F(PixelBrush, AnHsvBrushPaintsAsNormalInGrey) {
  auto paint_with = [&](const char* blend_mode) {
    fresh_picture();
    brush.set_blend_mode("normal", false);
    mgr->set_current_brush(&brush, false);
    std::vector<sample> cross;
    for (int i = 0; i < 40; ++i) cross.push_back({60 + i * 0.5, 10 + i * 2.2, 4096, i * 8.0});
    colors->current = Rgb(200, 40, 90);
    stroke(cross);
    brush.set_blend_mode(blend_mode, false);
    colors->current = Rgb(30, 160, 120);
    stroke(wave());
    return layer_bytes();
  };
  const std::vector<uint8_t> normal = paint_with("normal");
  const std::vector<uint8_t> hsv = paint_with("hsv");
  ASSERT_FALSE(normal.empty());
  EXPECT_EQ(hsv == normal, grey);
}

// Grey inputs paint per mix mode what the kept checksums say. The grey
// edition applies each per-component step once, as the colour path does on
// each component, so grey inputs would paint the same grey in both builds but
// for the normal kernel, whose grey formula is the grey edition's own. Change
// only on a deliberate change of the dab or kernels.
TEST_F(PixelBrush, GreyStrokesPerMixMode) {
  const uint64_t colour_golden[6] = {16441373381218287610ull, 7745415407297785266ull, 8340808184016770697ull,
                                     10826684153485962852ull, 3163713096437178140ull, 6102167054726019030ull};
  const uint64_t grey_golden[6] = {8459330151343034395ull, 13485264731182944751ull, 4702448700095947836ull,
                                   15182405012095833085ull, 827131503166369803ull, 8690474704991534135ull};
  const uint64_t* golden = grey ? grey_golden : colour_golden;
  for (int mode = 0; mode <= 5; ++mode) {
    fresh_picture();
    brush.set_mix_mode(1, false);
    engine->tool_id = 2;
    mgr->set_current_brush(&brush, false);
    std::vector<sample> cross;
    for (int i = 0; i < 40; ++i) cross.push_back({60 + i * 0.5, 10 + i * 2.2, 3000, i * 8.0});
    colors->current = Rgb(180, 180, 180);
    stroke(cross);
    colors->current = Rgb(40, 40, 40);
    brush.set_mix_mode(mode, false);
    brush.params[4].value_u32 = 160;
    brush.params[5].value_u32 = 40;
    brush.params[13].value_u32 = 160;
    stroke(wave());
    EXPECT_EQ(grey_checksum(), golden[mode]) << "mix mode " << mode;
  }
}

// A tip turned at a size whose margin (half the size a side) outgrows the
// engine's work tip comes as a tip of the dab's own: a stroke of such dabs
// paints them whole and lets each tip go (the address-checked tree finds one
// left over).
TEST_F(PixelBrush, ALargeTurnedTipPaintsTheDabWhole) {
  brush.set_size(350, false);
  brush.params[bp::rot_mode].value_i32 = 3;  // constant
  brush.params[bp::rot].value_f64 = 30;
  mgr->set_current_brush(&brush, false);
  colors->current = Rgb(0, 0, 200);
  std::vector<sample> line;
  for (int i = 0; i <= 40; ++i) line.push_back({i * 4.0, 50, 4096, i * 8.0});
  stroke(line);
  for (auto [x, y] : {std::pair{80, 50}, std::pair{0, 0}, std::pair{159, 99}}) {
    EXPECT_EQ(at(x, y).first, 200) << x << ", " << y;
    EXPECT_GT(at(x, y).second, 0) << x << ", " << y;
  }
}

// A vector stroke records its grey in all three words; a replay paints it
// again whatever the drawing colour is.
TEST_F(PixelBrush, VectorStrokeKeepsItsGrey) {
  layer->vector_layer = 1;
  colors->current = Rgb(128, 128, 128);
  stroke(wave());
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  c_pen_points* rec = layer->pen_strokes[0];
  EXPECT_EQ(rec->color[0], 128 << 8);
  EXPECT_EQ(rec->color[1], 128 << 8);
  EXPECT_EQ(rec->color[2], 128 << 8);
  const std::vector<uint8_t> painted = layer_bytes();
  std::unique_ptr<Pic> first = std::move(pic);
  fresh_picture();
  colors->current = Rgb(255, 0, 0);
  engine->replay_vec_stroke(pic.get(), nullptr, rec);
  EXPECT_EQ(at(60, 50 + int(20 * std::sin(16 * 0.15))).first, 128);
  EXPECT_EQ(colors->current.r, 255);
  pic.reset();
  pic = std::move(first);
}

// A path stroke repainted from its record: the drawing colour while it
// paints is the record's (the grey edition's (v, v, v) of its first word,
// never the two words it does not write), and afterwards the user's colour
// is back exactly, a colour the grey edition would read as black included.
TEST_F(PixelBrush, APathStrokeRepaintGivesTheColourBackExactly) {
  layer->vector_layer = 1;
  colors->current = Rgb(128, 128, 128);
  stroke(wave());
  ASSERT_EQ(layer->pen_strokes.size(), 1);
  c_pen_points* rec = layer->pen_strokes[0];
  rec->path = new vec::Path;
  for (double x : {30.0, 130.0}) {
    auto* item = new vec::c_path_item;
    item->anchor = item->in_handle = item->out_handle = {x, 60};
    item->anchor_pressure = 4096;
    for (double& p : item->pressure_samples) p = 4096;
    rec->path->items.push_back(item);
  }
  rec->color[1] = 0x1100;
  rec->color[2] = 0xEE00;
  const Rgb green(0, 200, 0);
  colors->current = green;
  colors->made_current.clear();
  c_vec_object* object = engine->replay_vec_stroke2(pic.get(), nullptr, rec);
  ASSERT_FALSE(colors->made_current.empty());
  const Rgb painting = colors->made_current.front();
  const Rgb want = grey ? Rgb(128, 128, 128) : Rgb(0xEE, 0x11, 128);
  EXPECT_EQ((std::vector<int>{painting.r, painting.g, painting.b}), (std::vector<int>{want.r, want.g, want.b}));
  EXPECT_EQ((std::vector<int>{colors->current.r, colors->current.g, colors->current.b}),
            (std::vector<int>{0, 200, 0}));
  ASSERT_NE(object, nullptr);
  t_tile_r<64, pixel_bytes> v(object->tiles->tile_at(80 / 64, 60 / 64));
  ASSERT_NE(v.data, nullptr);
  const uint8_t* px = v.data + ((60 % 64) * 64 + 80 % 64) * bpp;
  EXPECT_GT(px[alpha], 0);
  if (grey) { EXPECT_EQ(px[0], 128) << "the grey painted is the record's"; }
}

// The boundary mask of the fills: grey and alpha within the tolerance of the
// seed's, bounds clamped to 0 … 255; a transparent pixel stays open while the
// seed's alpha is within the tolerance of 0.
class PixelFillBounds : public ::testing::Test {
protected:
  PixelFillBounds() {
    add_raster_services(services);
    pic = std::make_unique<Pic>(get_tile_mgr(), 64, 8);
    layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
    t_tile<64, pixel_bytes>* t = layer->get_tile(0, 0);
    get_tile_mgr()->alloc_tile(t);
    fill_tile(t, 0, 0, 0, 0);
    t_tile_w<64, pixel_bytes> w(t);
    // Row 0: greys 85 … 115 and 245 … 255 opaque; row 1 transparent of many greys.
    for (int x = 0; x < 31; ++x) put(w.data + x * bpp, uint8_t(85 + x), 255);
    for (int x = 0; x < 11; ++x) put(w.data + (40 + x) * bpp, uint8_t(245 + x), 255);
    for (int x = 0; x < 64; ++x) put(w.data + (64 + x) * bpp, uint8_t(x * 4), x == 63 ? 1 : 0);
  }
  static void put(uint8_t* p, uint8_t g, uint8_t a) {
    pixel_format::put_colour(p, g, g, g);
    p[alpha] = a;
  }
  int wall(uint32_t seed, int tolerance, int x, int y) {
    c_seed_fill_options o;
    o.tolerance = tolerance;
    seed_fill_mark_tile_rgba(walls, pic.get(), layer, seed, o, 0, 0);
    return walls.at(x, y);
  }
  static uint32_t seed_of(int g, int a) { return uint32_t(g) * 0x010101u | uint32_t(a) << 24; }

  c_services services;
  std::unique_ptr<Pic> pic;
  Layer* layer = nullptr;
  c_bitmap<unsigned char> walls{64, 8};
};

TEST_F(PixelFillBounds, GreyAndAlphaAroundTheSeed) {
  struct probe {
    int seed_grey, seed_alpha, tolerance, x, y, wall;
  } const probes[] = {
      {100, 255, 10, 5, 0, 0},     {100, 255, 10, 25, 0, 0},    // 90 and 110 inside
      {100, 255, 10, 4, 0, 255},   {100, 255, 10, 26, 0, 255},  // 89 and 111 walls
      {250, 255, 10, 50, 0, 0},    {250, 255, 10, 39 + 1, 0, 0},  // 255 and 245 inside
      {0, 0, 0, 10, 1, 0},         {0, 0, 0, 63, 1, 255},       // transparent open, alpha 1 a wall
      {0, 0, 0, 3, 0, 255},
  };
  for (const probe& p : probes)
    EXPECT_EQ(wall(seed_of(p.seed_grey, p.seed_alpha), p.tolerance, p.x, p.y), p.wall)
        << p.seed_grey << " ± " << p.tolerance << " at " << p.x << "," << p.y;
}

// The seed fill over the work surface judges a record by its first colour word
// and alpha in the grey edition.
TEST(PixelSeedFillRange, GreyRecordsAreJudgedByTheirFirstWord) {
  be_bitmap surface(4, 1);
  c_src_color_bitmap src;
  src.bitmap = &surface;
  src.width = 4, src.height = 1;
  const c_src_color_bitmap::bound_check_col_range check = make_color_bounds({100 * 256, 100 * 256, 100 * 256, 65280}, 10);
  be_pixel& p = surface.at(0, 0);
  p.a = 65280, p.b = 100 * 256, p.g = 0, p.r = 65535;
  EXPECT_EQ(check(src, 0, 0), grey);
  p.g = p.r = p.b;
  EXPECT_TRUE(check(src, 0, 0));
}

}  // namespace
}  // namespace paint
