// The free transform's lifted source and its commit, without windows: the
// lift through a soft selection, the resampling at pixel centres (identity,
// quarter turn, half-pixel shift) and the commits of a layer and a folder
// with their undo.
#include <cmath>
#include <random>

#include "../picture/undo_fixture.h"
#include "layer_bytes.h"
#include "picture/image_object.h"
#include "raster/surface/paper.h"
#include "canvas/transform/transform_src.h"

namespace paint {
namespace {

constexpr double pi = 3.14159265358979323846;
constexpr int bpp = pixel_bytes, alpha_at = pixel_format::alpha;

class TransformSrcTest : public UndoTest {
protected:
  static std::vector<uint8_t> raw(Pic& pic, Layer* layer) { return kvtest::layer_bytes(pic, layer); }

  static const uint8_t* pixel_of(const std::vector<uint8_t>& image, Pic& pic, int x, int y) {
    return image.data() + (size_t(y) * size_t(pic.width) + size_t(x)) * bpp;
  }

  // Seeded noise over the whole canvas: every alpha from 0 up, colours kept
  // under alpha 0 too, so a changed byte anywhere shows.
  static void noise(Layer* layer, Pic& pic, unsigned seed) {
    std::mt19937 rng(seed);
    for (int y = 0; y < pic.height; y++)
      for (int x = 0; x < pic.width; x++) {
        const unsigned v = rng();
        put_pixel(layer, x, y, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24));
      }
  }

  static void select_rect(Pic& pic, int x, int y, int w, int h, uint8_t value) {
    paint(pic, {0, x, y, w, h, 0, 0, 0, value, false, true});
  }

  void SetUp() override {
    pic = new_pic(150, 100);
    base = add_layer(*pic, "base");
    layer = add_layer(*pic, "layer");
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  }

  std::unique_ptr<Pic> pic;
  Layer* base = nullptr;
  Layer* layer = nullptr;
};

TEST_F(TransformSrcTest, IdentityCommitLeavesEveryPixelBitIdentical) {
  struct with_selection {
    const char* name;
    int value;  // −1: no selection
  };
  for (const with_selection c : {with_selection{"no selection", -1}, {"soft selection", 128}, {"full selection", 255}}) {
    SCOPED_TRACE(c.name);
    SetUp();
    noise(layer, *pic, 7);
    if (c.value >= 0) select_rect(*pic, 10, 5, 120, 90, uint8_t(c.value));
    const auto before = raw(*pic, layer);
    const int records = pic->undo_stack.size();

    c_transform_src src(pic.get(), layer);
    const auto identity = c_transform_values::identity(pic->width, pic->height);
    // The preview of the identity copies every lifted pixel that shows.
    FloatObject* preview = src.apply(identity, nullptr);
    pic->transform_float = preview;
    for (int y : {0, 50, 99})
      for (int x : {0, 75, 149}) {
        const auto* lifted = src.source->pixel(x, y);
        const t_tile<64, pixel_bytes>* tile = preview->tiles->tile_at(x / 64, y / 64);
        if (!lifted[alpha_at]) continue;
        ASSERT_NE(tile->data, nullptr);
        t_tile_r<64, pixel_bytes> view(tile);
        const uint8_t* shown = view.data + ((y % 64) * 64 + x % 64) * bpp;
        for (int k = 0; k < bpp; k++) EXPECT_EQ(shown[k], lifted[k]) << x << "," << y;
      }

    commit_transform_layer(pic.get(), &src, identity);
    EXPECT_EQ(pic->transform_float, nullptr);
    EXPECT_TRUE(raw(*pic, layer) == before);
    ASSERT_EQ(pic->undo_stack.size(), records + 1);
    EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
    EXPECT_TRUE(raw(*pic, layer) == before);
  }
}

TEST_F(TransformSrcTest, SoftSelectionLiftsAboutHalf) {
  paint(*pic, {1, 0, 0, 150, 100, 10, 20, 30, 200});
  select_rect(*pic, 0, 0, 150, 100, 128);
  const auto mark_before = layer->get_tile(0, 0)->change_count;
  c_transform_src src(pic.get(), layer);
  const uint8_t* lifted = src.source->pixel(40, 40);
  EXPECT_EQ(lifted[alpha_at], 200 * 128 / 255);
  EXPECT_EQ(lifted[0], 30);  // colour kept (a grey pixel's grey is the blue)
  unsigned char left[4];
  layer->get_pixel(left, 40, 40);
  EXPECT_EQ(left[3], 200 * 127 / 255);
  EXPECT_NE(layer->get_tile(0, 0)->change_count, mark_before);  // written through a view
  EXPECT_EQ(src.tile_map[0], 1);
  EXPECT_TRUE(src.record->saved(0, 0));
  // An unselected tile is neither lifted nor saved.
  SetUp();
  paint(*pic, {1, 0, 0, 150, 100, 10, 20, 30, 200});
  select_rect(*pic, 0, 0, 10, 10, 255);
  c_transform_src corner(pic.get(), layer);
  EXPECT_TRUE(corner.record->saved(0, 0));
  EXPECT_FALSE(corner.record->saved(1, 1));
  EXPECT_EQ(corner.tile_map[1 + 1 * 3], 0);
  layer->get_pixel(left, 100, 80);
  EXPECT_EQ(left[3], 200);
}

TEST_F(TransformSrcTest, QuarterTurnOfASquareLayerAboutItsCentreIsExact) {
  pic = new_pic(100, 100);
  layer = add_layer(*pic, "layer");
  pic->rebuild_layer_tree();
  pic->current_layer = layer;
  std::mt19937 rng(3);
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 100; x++) {
      const unsigned v = rng();
      put_pixel(layer, x, y, uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), 255);
    }
  const auto before = raw(*pic, layer);
  c_transform_src src(pic.get(), layer);
  commit_transform_layer(pic.get(), &src, {50, 50, 1.0, pi / 2});
  const auto after = raw(*pic, layer);
  // The target pixel (x, y) shows the source pixel (W − 1 − y, x).
  int wrong = 0;
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 100; x++)
      if (std::memcmp(pixel_of(after, *pic, x, y), pixel_of(before, *pic, 99 - y, x), bpp) != 0) wrong++;
  EXPECT_EQ(wrong, 0);
}

TEST_F(TransformSrcTest, HalfPixelShiftKeepsUniformValuesAndFadesAtTheBorder) {
  // An opaque uniform layer over the whole canvas moved right by half a pixel.
  paint(*pic, {1, 0, 0, 150, 100, 200, 100, 50, 255});
  c_transform_src src(pic.get(), layer);
  FloatObject* object = src.apply({75 - 0.5, 50, 1.0, 0}, nullptr);
  pic->transform_float = object;
  auto shown = [&](int x, int y) {
    t_tile_r<64, pixel_bytes> view(object->tiles->tile_at(x / 64, y / 64));
    std::array<int, 4> px{};
    uint8_t bgra[4];
    pixel_format::to_bgra(bgra, view.data + ((y % 64) * 64 + x % 64) * bpp);
    for (int k = 0; k < 4; k++) px[size_t(k)] = bgra[k];
    return px;
  };
  // The layer's colour as the pixel format keeps it (a grey keeps the blue).
  std::array<int, 4> full{};
  {
    const uint8_t bgra[4] = {50, 100, 200, 255};
    uint8_t px[pixel_bytes], back[4];
    pixel_format::from_bgra(px, bgra);
    pixel_format::to_bgra(back, px);
    for (int k = 0; k < 4; k++) full[size_t(k)] = back[k];
  }
  EXPECT_EQ(shown(75, 50), full);
  EXPECT_EQ(shown(149, 99), full);  // the last column and row stay
  EXPECT_EQ(shown(149, 0), full);
  auto edge = shown(0, 40);  // half border, half colour: faded, not darkened
  EXPECT_EQ(edge[3], 128);
  EXPECT_EQ(edge[2], full[2]);
  EXPECT_EQ(edge[0], full[0]);
}

TEST_F(TransformSrcTest, MovingEverythingOffTheCanvasRemovesTheLiftedPixelsUntilUndo) {
  noise(layer, *pic, 11);
  const auto before = raw(*pic, layer);
  c_transform_src src(pic.get(), layer);
  const c_transform_values away{5000, 5000, 1.0, 0.3};
  FloatObject* object = src.apply(away, nullptr);
  for (int i = 0; i < object->tiles->columns * object->tiles->rows; i++)
    EXPECT_EQ(object->tiles->tiles[i].data, nullptr);
  pic->transform_float = object;
  commit_transform_layer(pic.get(), &src, away);
  unsigned char px[4];
  for (int y : {0, 60, 99})
    for (int x : {0, 70, 149}) {
      layer->get_pixel(px, x, y);
      EXPECT_EQ(px[3], 0);
    }
  EXPECT_EQ(pic->undo(), UndoPaintData::record_kind);
  EXPECT_TRUE(raw(*pic, layer) == before);
}

TEST_F(TransformSrcTest, CommitBuildsAStalePreviewFirst) {
  // Closing before any preview was built still moves the pixels, not loses them.
  put_pixel(layer, 20, 20, 1, 2, 3, 255);
  c_transform_src src(pic.get(), layer);
  commit_transform_layer(pic.get(), &src, {75 - 10, 50, 1.0, 0});
  unsigned char px[4];
  layer->get_pixel(px, 30, 20);
  EXPECT_EQ(px[3], 255);
  layer->get_pixel(px, 20, 20);
  EXPECT_EQ(px[3], 0);
}

TEST_F(TransformSrcTest, FolderCommitIsOneUndoStep) {
  // 0 A, 1 end of F, 2 B, 3 C, 4 F: F holds B and C.
  pic = new_pic(150, 100);
  Pic& p = *pic;
  Layer* a = add_layer(p, "A");
  Layer* f_end = add_layer(p, folder_end_name);
  f_end->kind = layer_kind_folder_end;
  Layer* b = add_layer(p, "B");
  Layer* c = add_layer(p, "C");
  Layer* f = add_layer(p, "F");
  f->kind = layer_kind_open_folder;
  p.rebuild_layer_tree();
  put_pixel(a, 5, 5, 1, 1, 1, 255);
  put_pixel(b, 5, 5, 2, 2, 2, 255);
  put_pixel(c, 6, 6, 3, 3, 3, 255);
  p.current_layer = f;
  const auto before = snapshot(p);
  const int records = p.undo_stack.size();

  c_transform_src folder_src(&p, f);  // a folder lifts nothing
  EXPECT_FALSE(folder_src.record->saved(0, 0));
  const c_transform_values moved{75 - 10, 50, 1.0, 0};  // content 10 pixels right
  p.transform_float = folder_src.apply(moved, nullptr);
  commit_transform_folder(&p, f, moved);
  EXPECT_EQ(p.transform_float, nullptr);
  ASSERT_EQ(p.undo_stack.size(), records + 1);
  auto* set = undo_record_as<UndoSet>(p.undo_stack.back());
  ASSERT_NE(set, nullptr);
  EXPECT_EQ(set->records.size(), 2);
  unsigned char px[4];
  b->get_pixel(px, 15, 5);
  EXPECT_EQ(px[3], 255);
  c->get_pixel(px, 16, 6);
  EXPECT_EQ(px[3], 255);
  c->get_pixel(px, 6, 6);
  EXPECT_EQ(px[3], 0);
  a->get_pixel(px, 5, 5);  // outside the folder
  EXPECT_EQ(px[3], 255);
  EXPECT_EQ(p.undo(), UndoSet::record_kind);
  EXPECT_TRUE(snapshot(p) == before);
}

TEST(TransformValues, MappingAndIdentity) {
  const c_transform_values t{10, 20, 2.0, pi / 2};
  // (P − M) / s = (5, 0); turned a quarter: (0, 5).
  const c_dpoint s = transform_canvas_to_source(t, 100, 60, {60, 30});
  EXPECT_NEAR(s.x, 10, 1e-9);
  EXPECT_NEAR(s.y, 25, 1e-9);
  const c_dpoint zero = transform_canvas_to_source({10, 20, 0, 0}, 100, 60, {60, 30});
  EXPECT_EQ(zero.x, 0);
  EXPECT_EQ(zero.y, 0);
  EXPECT_TRUE(c_transform_values::identity(100, 60).is_identity(100, 60));
  EXPECT_TRUE((c_transform_values{50, 30, 1.0, 2 * pi}.is_identity(100, 60)));
  EXPECT_FALSE((c_transform_values{50.5, 30, 1.0, 0}.is_identity(100, 60)));
  EXPECT_FALSE((c_transform_values{50, 30, 0.99, 0}.is_identity(100, 60)));
}

}  // namespace
}  // namespace paint
