// Merges on the build's pixel format: the end of a stroke for the normal,
// multiply and screen kernels with and without preserved transparency, against
// a reference written here from the merge rules per colour byte, and merge
// down of a colour-key layer.
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "picture/layer_edit.h"
#include "picture/compose/pic_compose.h"
#include "picture/compose/stroke_opacity.h"
#include "picture/undo/undo_paint_data.h"
#include "picture_fixture.h"
#include "raster/blend/blend_key.h"
#include "raster/surface/paper.h"

namespace paint {
namespace {

// Checks stroke merges byte for byte against integer formulas written out here, then compares two
// merges down that differ only in blend key. merge_reference works on one pixel in place; one test
// sets it against the bare kernels, the other against a whole end_stroke on a small picture. Since
// equality is exact, the reference must round at the same points as the kernels. Loops over the
// colours run up to alpha, which relies on the colour bytes coming before it in a pixel.
constexpr int bpp = pixel_bytes, alpha = pixel_format::alpha;

// Divides by 255, rounding down, for x from 0 to 65279. The added 255 makes exact multiples come
// out right: 65025 gives 255, where without it the shift would give 254. 65280, a full alpha times
// 256, also gives 255 and so still fits a byte.
int d255(int x) { return (x * 257 + 255) >> 16; }

// P (after the stroke) merged over Q (before it, null for an empty tile) at
// brush opacity k, in place.
void merge_reference(int kernel, uint8_t* p, const uint8_t* q, int k) {
  const uint8_t zero[4] = {0, 0, 0, 0};
  if (!q) q = zero;
  if (kernel == stroke_kernel_normal) {
    // a is the old alpha, b the new one scaled by k, and e is 255 times their union. With a = 128,
    // a stroke alpha of 255 and k = 160, b is 159 and e is 52833, so the alpha becomes 207; colour
    // 200 over 100 becomes 176.
    const int a = q[alpha], b = (p[alpha] * k) >> 8, e = 255 * a + 255 * b - a * b;
    // Zero only when both alphas are 0. This avoids the division and leaves the pixel as it is,
    // even a stroke alpha of 1 that k = 160 scaled down to 0.
    if (e == 0) return;
    for (int c = 0; c < alpha; ++c) p[c] = uint8_t((b * (255 * p[c] - a * q[c]) + 255 * a * q[c]) / e);
    p[alpha] = uint8_t(d255(e));
    return;
  }
  // Here b is the old alpha and h the new one, scaled by d255 instead of a shift: 255 at k = 160
  // gives 160, not 159.
  const int b = q[alpha], h = d255(k * p[alpha]), e = (b + h) * 255 - b * h;
  if (e == 0) return;
  for (int c = 0; c < alpha; ++c) {
    const int pc = p[c], qc = q[c];
    // t is the blended colour times the old alpha. For b = 255, pc = 100 and qc = 200, multiply
    // gives 20000 and screen 56610. The two round at different points, so b can't be factored out.
    const int t = kernel == stroke_kernel_multiply ? d255(b * pc) * qc : b * (255 - d255((255 - pc) * (255 - qc)));
    // Over a transparent pixel b and t are 0 and the stroke keeps its own colour. In the multiply
    // example with h = 160 the result is 123.
    p[c] = uint8_t((h * ((255 - b) * pc + t - b * qc) + 255 * b * qc) / e);
  }
  p[alpha] = uint8_t(d255(e));
}

TEST(PixelStrokeRules, RandomPixelsMatchTheReference) {
  std::mt19937 rng(68);
  constexpr int n = 3000;
  for (int kernel : {stroke_kernel_normal, stroke_kernel_multiply, stroke_kernel_screen}) {
    for (bool empty_before : {false, true}) {
      std::vector<uint8_t> p(n * bpp), q(n * bpp);
      for (auto& v : p) v = uint8_t(rng());
      for (auto& v : q) v = uint8_t(rng());
      // Takes in both ends, 0 and 256, where 256 is full opacity.
      const int k = int(rng() % 257);
      std::vector<uint8_t> got = p, want = p;
      const uint8_t* old = empty_before ? nullptr : q.data();
      if (kernel == stroke_kernel_multiply)
        stroke_opacity_multiply(got.data(), old, n, k);
      else if (kernel == stroke_kernel_screen)
        stroke_opacity_screen(got.data(), old, n, k);
      else
        stroke_opacity_normal(got.data(), old, n, k);
      for (int i = 0; i < n; ++i) merge_reference(kernel, want.data() + i * bpp, old ? old + i * bpp : nullptr, k);
      EXPECT_EQ(got, want) << "kernel " << kernel << (empty_before ? " over nothing" : "");
    }
  }
}

struct fixed_brush : c_stroke_brush {
  int opacity = 256, kind = stroke_kernel_normal;
  int ps_opacity() override { return opacity; }
  int kernel() override { return kind; }
};

class PixelStrokeMerge : public PictureTest {
protected:
  PixelStrokeMerge() {
    // Registered under the base type, where the stroke code looks it up; the services own it, and
    // the raw pointer lets run change its settings.
    brush = static_cast<fixed_brush*>(services.add<c_stroke_brush>(std::make_unique<fixed_brush>()));
  }

  // A 64 × 64 picture whose layer holds random pixels (none when empty), a
  // paint record with the same pixels, and random strokes on the loaded surface.
  void run(int kernel, bool preserve, bool empty, std::vector<uint8_t>& got, std::vector<uint8_t>& want) {
    std::mt19937 rng(kernel * 4 + preserve * 2 + empty);
    brush->kind = kernel;
    brush->opacity = 160;
    auto pic = new_pic(64, 64);
    Layer* layer = add_layer(*pic, "l");
    if (!empty)
      for (int y = 0; y < 64; y++)
        for (int x = 0; x < 64; x++) {
          const uint8_t g = uint8_t(rng());
          // Zeroes about a third of the alphas, so that transparent pixels are well covered.
          put_pixel(layer, x, y, g, g, g, uint8_t(rng() % 3 == 0 ? 0 : rng()));
        }
    layer->preserve_transparency = preserve;
    pic->rebuild_layer_tree();
    pic->set_current_layer(layer);
    pic->paper->ensure_bitmap();
    pic->paper->load_tile(layer->get_tile(0, 0), 0, 0);
    auto record = std::make_unique<UndoPaintData>(pic->tile_mgr, 1, 1, layer);
    t_tile<64, pixel_bytes>* saved = record->tiles->tile_at(0, 0);
    std::vector<uint8_t> before(64 * 64 * bpp, 0);
    if (!empty) {
      pic->tile_mgr->alloc_tile(saved);
      copy_tile(saved, layer->get_tile(0, 0));
      // For an empty layer the saved tile gets no block and before stays all zeros.
      std::memcpy(before.data(), saved->data, before.size());
    }
    record->props->set(0, 0, 1);
    // The record stays owned here. It dies before the picture, so the pointer is cleared after the
    // stroke.
    pic->pending_paint = record.get();
    pic->paper->tiles_info->at(0, 0).state = 1;
    // At most 600 of the 4096 pixels change; the others keep what was loaded, and the merge is
    // expected on them as well.
    for (int i = 0; i < 600; ++i) {
      be_pixel& s = pic->paper->paper->row(int(rng() % 64))[rng() % 64];
      s.b = s.g = s.r = uint16_t(rng());
      s.a = uint16_t(rng());
    }
    // What the surface hands the layer: the stored tile before the merge.
    want.assign(64 * 64 * bpp, 0);
    {
      t_tile<64, pixel_bytes> stored;
      pic->tile_mgr->alloc_tile(&stored);
      // Must come before end_stroke, which merges into the layer.
      pic->paper->store_tile(&stored, 0, 0);
      std::memcpy(want.data(), stored.data, want.size());
      pic->tile_mgr->release_tile(&stored);
    }
    pic->merge_with_opacity = 1;
    pic->end_stroke();
    pic->pending_paint = nullptr;
    t_tile_r<64, pixel_bytes> v(layer->get_tile(0, 0));
    ASSERT_NE(v.data, nullptr);
    got.assign(v.data, v.data + 64 * 64 * bpp);
    for (int i = 0; i < 4096; ++i) {
      uint8_t* p = want.data() + i * bpp;
      const uint8_t* q = before.data() + i * bpp;
      // With nothing below, preserved transparency leaves alpha 0, and the normal kernel only
      // scales alpha: 255 becomes 159, and 1 becomes 0 where merge_reference would keep 1.
      if (empty && preserve)
        p[alpha] = 0;
      else if (empty && kernel == stroke_kernel_normal)
        p[alpha] = uint8_t((p[alpha] * 160) >> 8);
      else
        merge_reference(kernel, p, empty ? nullptr : q, 160);
      // Preserving restores only the old alpha; the colours stay merged.
      if (preserve && !empty) p[alpha] = q[alpha];
    }
  }

  fixed_brush* brush = nullptr;
};

TEST_F(PixelStrokeMerge, EveryKernelWithAndWithoutPreservedTransparency) {
  for (int kernel : {stroke_kernel_normal, stroke_kernel_multiply, stroke_kernel_screen})
    for (bool preserve : {false, true})
      for (bool empty : {false, true}) {
        SCOPED_TRACE(testing::Message() << "kernel " << kernel << " preserve " << preserve << " empty " << empty);
        std::vector<uint8_t> got, want;
        run(kernel, preserve, empty, got, want);
        int bad = 0;
        for (size_t i = 0; i < got.size(); ++i) bad += got[i] != want[i];
        EXPECT_EQ(bad, 0);
      }
}

// Merge down takes the layers' modes as whole-tile merges do: a "colr" layer
// merges as normal in the grey edition, by its colour mode in colour.
TEST_F(PixelStrokeMerge, MergeDownOfAColourKeyLayer) {
  std::vector<uint8_t> merged[2];
  for (uint32_t key : {blend_keys::colr, blend_keys::norm}) {
    // The same seed in both rounds gives the same pixels, so only the blend key can make the
    // results differ.
    std::mt19937 rng(3);
    auto pic = new_pic(64, 64);
    Layer* low = add_layer(*pic, "low");
    Layer* up = add_layer(*pic, "up");
    for (int y = 0; y < 64; y++)
      for (int x = 0; x < 64; x++) {
        put_pixel(low, x, y, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
        put_pixel(up, x, y, uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
      }
    up->blend_key = key;
    pic->rebuild_layer_tree();
    pic->set_current_layer(up);
    ASSERT_TRUE(pic->layer_edit.can_merge_down(up));
    pic->layer_edit.merge_down(up);
    t_tile_r<64, pixel_bytes> v(low->get_tile(0, 0));
    // Index 0 holds the "colr" result and index 1 the normal one.
    merged[key == blend_keys::norm].assign(v.data, v.data + v.size);
  }
  if constexpr (pixel_format::has_colour_mode)
    EXPECT_NE(merged[0], merged[1]);
  else
    EXPECT_EQ(merged[0], merged[1]);
}

}  // namespace
}  // namespace paint
