// The blend kernels on the build's pixel format. The reference below is written
// from the mode formulas per colour byte, apart from blend_modes.h; pixels are
// random, so in colour each byte is checked like a grey. What only one format
// has ("colr", the SIMD normal blend) is chosen by the traits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/core/sse2_probe.h"
#include "raster/blend/blend_func_data.h"
#include "raster/blend/blend_key.h"
#include "raster/blend/blend_layer_run.h"
#include "raster/blend/blend_run.h"
#include "raster/pixel_format.h"
#include "raster/simd_level.h"

namespace paint {
namespace {

constexpr int bpp = pixel_bytes, alpha = pixel_format::alpha;
constexpr bool grey = pixel_format::colours == 1;

uint32_t key_of(const char* k) { return make_blend_key(k[0], k[1], k[2], k[3]); }

int d255(int x) { return (x * 257 + 255) >> 16; }

// f(d, s) of every key, d the lower and s the upper value.
int mode(const std::string& key, int d, int s) {
  if (key == "lddg") return std::min(d + s, 255);
  if (key == "sub ") return std::max(d - s, 0);
  if (key == "mul ") return d255(d * s);
  if (key == "scrn") return 255 - d255((255 - s) * (255 - d));
  if (key == "over" || key == "hLit") {
    const bool high = key == "over" ? d >= 128 : s >= 128;
    return high ? 255 - d255((510 - 2 * d) * (255 - s)) : d255(2 * d * s);
  }
  if (key == "vLit") {
    const int e = 2 * s;
    if (s >= 128) return d < 510 - e ? d * 255 / (510 - e) : 255;
    return d > 255 - e ? (d + e - 255) * 255 / e : 0;
  }
  if (key == "lLit") {
    const int e = d + 2 * s - 255;
    if (s >= 128) return d >= 510 - 2 * s ? 255 : e;
    return d < 255 - 2 * s ? 0 : e;
  }
  if (key == "pLit") return s >= 128 ? std::max(2 * s - 255, d) : std::min(2 * s, d);
  if (key == "div ") return std::min(255, d * 256 / (256 - s));
  if (key == "idiv") {
    if (d + s <= 254) return 0;
    if (s == 0) return 255;
    return 255 - (255 * (255 - d)) / s;
  }
  if (key == "lbrn") return d + s > 254 ? d + s - 255 : 0;
  if (key == "dark") return std::min(d, s);
  if (key == "lite") return std::max(d, s);
  if (key == "diff") return std::abs(d - s);
  if (key == "smud") return d255((255 - s) * d + (255 - d) * s);
  return s;  // "norm"
}

const char* const keys[] = {"lddg", "sub ", "mul ", "scrn", "over", "hLit", "vLit", "lLit",
                            "pLit", "div ", "idiv", "lbrn", "dark", "lite", "diff", "smud"};

// The run family: colour bytes ← ((b·c + d·(255 − b))·257 + 255) >> 16, or for
// the normal modes d + floor(((s − d)·b·257 + 256) / 65536); alpha kept.
void run_reference(const std::string& key, uint8_t* dst, const uint8_t* src, const uint8_t* alphas, int step,
                   int count) {
  for (int i = 0; i < count; ++i) {
    const int b = alphas[i * step];
    for (int c = 0; c < alpha; ++c) {
      const int d = dst[i * bpp + c], s = src[i * bpp + c];
      if (key == "norm" || key == "qass")
        dst[i * bpp + c] = uint8_t(d + (((s - d) * b * 257 + 256) >> 16));
      else
        dst[i * bpp + c] = uint8_t(((b * mode(key, d, s) + d * (255 - b)) * 257 + 255) >> 16);
    }
  }
}

// The two-table family and the "over" rule (the normal key with identity tables).
void comp_reference(const std::string& key, uint8_t* out, const uint8_t* under, const uint8_t* over, int count,
                    const uint8_t* under_table, const uint8_t* over_table) {
  for (int i = 0; i < count; ++i) {
    const int a = under_table[under[i * bpp + alpha]], b = over_table[over[i * bpp + alpha]];
    if (b == 0) {
      for (int c = 0; c < alpha; ++c) out[i * bpp + c] = under[i * bpp + c];
      out[i * bpp + alpha] = uint8_t(a);
      continue;
    }
    const unsigned e = (a + b) * 255 - a * b;
    for (int c = 0; c < alpha; ++c) {
      const int u = under[i * bpp + c], o = over[i * bpp + c];
      const unsigned f = key == "norm" ? o : mode(key, u, o);
      out[i * bpp + c] = uint8_t((b * (a * f + (255 - a) * o) + u * (255 * a - a * b)) / e);
    }
    out[i * bpp + alpha] = uint8_t((e * 257 + 255) >> 16);
  }
}

uint64_t fnv1a(const std::vector<uint8_t>& v) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

std::vector<uint8_t> pixels(std::initializer_list<std::pair<int, int>> grey_alpha) {
  std::vector<uint8_t> v;
  for (auto [g, a] : grey_alpha) {
    uint8_t px[4];
    pixel_format::put_colour(px, uint8_t(g), uint8_t(g), uint8_t(g));
    px[alpha] = uint8_t(a);
    v.insert(v.end(), px, px + bpp);
  }
  return v;
}

// The edge values of the modes, as one table: (key, d, s, alpha run byte) → the
// written value. The destination alpha (77) never changes.
TEST(PixelBlend, EdgeValuesOfEveryKey) {
  struct edge {
    const char* key;
    int d, s, b, want;
  } const edges[] = {
      {"norm", 0, 255, 128, 128}, {"norm", 0, 255, 255, 255}, {"norm", 90, 255, 0, 90},
      {"qass", 0, 255, 255, 255}, {"mul ", 255, 37, 255, 37},  {"mul ", 255, 200, 255, 200},
      {"scrn", 0, 37, 255, 37},   {"scrn", 0, 200, 255, 200},  {"idiv", 255, 0, 255, 255},
      {"idiv", 100, 154, 255, 0}, {"idiv", 200, 100, 255, 115}, {"lddg", 200, 100, 255, 255},
      {"sub ", 50, 100, 255, 0},   {"over", 128, 0, 255, 1},     {"over", 127, 255, 255, 254},
      {"hLit", 0, 128, 255, 1},    {"vLit", 100, 255, 255, 255}, {"vLit", 100, 0, 255, 0},
      {"lLit", 100, 128, 255, 101}, {"pLit", 100, 200, 255, 145}, {"div ", 128, 128, 255, 255},
      {"lbrn", 100, 155, 255, 0},  {"dark", 30, 40, 255, 30},    {"lite", 30, 40, 255, 40},
      {"diff", 30, 40, 255, 10},   {"smud", 255, 255, 255, 0},   {"smud", 0, 255, 255, 255},
      {"mul ", 100, 100, 0, 100},  {"abcd", 100, 200, 255, 100},
  };
  for (const edge& e : edges) {
    std::vector<uint8_t> dst = pixels({{e.d, 77}}), src = pixels({{e.s, 200}});
    const uint8_t b = uint8_t(e.b);
    blend_layer_run(dst.data(), src.data(), &b, 1, 1, key_of(e.key), nullptr);
    EXPECT_EQ(dst[0], e.want) << e.key << " d " << e.d << " s " << e.s << " b " << e.b;
    EXPECT_EQ(dst[alpha], 77) << e.key;
    if (std::string(e.key) != "abcd" && e.b == 255) { EXPECT_EQ(mode(e.key, e.d, e.s), e.want) << e.key; }
  }
}

// Every kernel over random runs at the pixel stride and packed, against the
// reference, compared by a checksum of all outputs.
TEST(PixelBlend, RandomRunsMatchTheFormulas) {
  const int saved = simd_level;
  simd_level = 0;  // the colour editions' SIMD normal blend is checked elsewhere
  std::mt19937 rng(67);
  constexpr int n = 1000;
  std::vector<std::string> all(std::begin(keys), std::end(keys));
  all.push_back("norm");
  for (const std::string& key : all) {
    for (int step : {bpp, 1}) {
      const auto dst = random_bytes(rng, n * bpp), src = random_bytes(rng, n * bpp);
      const auto packed = random_bytes(rng, n);
      const uint8_t* alphas = step == 1 ? packed.data() : src.data() + alpha;
      std::vector<uint8_t> got = dst, want = dst;
      blend_layer_run(got.data(), src.data(), alphas, step, n, key_of(key.c_str()), nullptr);
      run_reference(key, want.data(), src.data(), alphas, step, n);
      EXPECT_EQ(fnv1a(got), fnv1a(want)) << key << " step " << step;
      if (key == "norm") {  // the plain loop is what the grey edition runs
        std::vector<uint8_t> plain = dst;
        blend_normal_plain(plain.data(), src.data(), alphas, step, n);
        EXPECT_EQ(fnv1a(plain), fnv1a(want));
      }
    }
    const auto under = random_bytes(rng, n * bpp), over = random_bytes(rng, n * bpp);
    const auto table = random_bytes(rng, 256), table2 = random_bytes(rng, 256);
    std::vector<uint8_t> got(n * bpp), want(n * bpp);
    blend_run_by_key(got.data(), under.data(), over.data(), n, table.data(), table2.data(), key_of(key.c_str()));
    comp_reference(key, want.data(), under.data(), over.data(), n, table.data(), table2.data());
    EXPECT_EQ(fnv1a(got), fnv1a(want)) << key << " two tables";
  }
  const auto under = random_bytes(rng, n * bpp), over = random_bytes(rng, n * bpp);
  std::vector<uint8_t> got(n * bpp), want(n * bpp);
  blend_over_run(got.data(), under.data(), over.data(), n);
  comp_reference("norm", want.data(), under.data(), over.data(), n, identity_table, identity_table);
  EXPECT_EQ(fnv1a(got), fnv1a(want)) << "over";
  simd_level = saved;
}

TEST(PixelBlend, TwoTableNormalWithOverAlphaZeroKeepsTheUnder) {
  std::vector<uint8_t> under = pixels({{90, 200}}), over = pixels({{10, 0}}), out(bpp);
  uint8_t half[256];
  for (int i = 0; i < 256; ++i) half[i] = uint8_t(i / 2);
  blend_run_by_key(out.data(), under.data(), over.data(), 1, half, identity_table, blend_keys::norm);
  EXPECT_EQ(out[0], 90);
  EXPECT_EQ(out[alpha], 100);
}

// "colr": the grey edition has no colour mode, so a layer run leaves the
// destination alone and whole-tile merges take it as normal.
TEST(PixelBlend, ColourKeyFollowsTheFormat) {
  std::mt19937 rng(5);
  const auto dst = random_bytes(rng, 64 * bpp), src = random_bytes(rng, 64 * bpp);
  std::vector<uint8_t> got = dst;
  blend_layer_run(got.data(), src.data(), src.data() + alpha, bpp, 64, blend_keys::colr, nullptr);
  std::vector<uint8_t> merged(64 * bpp), normal(64 * bpp);
  blend_run_by_key(merged.data(), dst.data(), src.data(), 64, identity_table, identity_table, blend_keys::colr);
  blend_run_by_key(normal.data(), dst.data(), src.data(), 64, identity_table, identity_table, blend_keys::norm);
  if constexpr (grey) {
    EXPECT_EQ(got, dst);
    EXPECT_EQ(merged, normal);
    EXPECT_EQ(blend_layer_kernel_by_key(blend_keys::colr), nullptr);
  } else {
    EXPECT_NE(got, dst);
    EXPECT_NE(merged, normal);
  }
}

// The grey edition never takes the SIMD normal blend, whatever the SIMD level
// and through either entry: its result is the plain one even where the two
// forms differ (d = 2, s = 0, alpha 128 gives 1 there, 0 in the SIMD form).
TEST(PixelBlend, NormalBlendFormFollowsTheFormat) {
  std::vector<uint8_t> dst, src, alphas;
  for (int d = 0; d < 256; d += 5)
    for (int s = 0; s < 256; s += 7) {
      auto a = pixels({{d, 9}}), b = pixels({{s, 9}});
      dst.insert(dst.end(), a.begin(), a.end());
      src.insert(src.end(), b.begin(), b.end());
      alphas.push_back(uint8_t(d * 3 + s));
    }
  {
    auto a = pixels({{2, 9}}), b = pixels({{0, 9}});
    dst.insert(dst.end(), a.begin(), a.end());
    src.insert(src.end(), b.begin(), b.end());
    alphas.push_back(128);
  }
  const int n = int(alphas.size());
  const int saved = simd_level;
  simd_level = 4;
  std::vector<uint8_t> got = dst, unaligned = dst, plain = dst;
  blend_normal(got.data(), src.data(), alphas.data(), 1, n);
  blend_normal_unaligned(unaligned.data(), src.data(), alphas.data(), 1, n);
  blend_normal_plain(plain.data(), src.data(), alphas.data(), 1, n);
  simd_level = saved;
  EXPECT_EQ(plain[bpp * (n - 1)], 1);
  if (grey || !has_sse2()) {
    EXPECT_EQ(got, plain);
    EXPECT_EQ(unaligned, plain);
  } else {
    EXPECT_NE(got, plain);  // the SIMD form rounds differently
    EXPECT_NE(unaligned, plain);
  }
}

// A blend plug-in gets the format's pixel size and colour channel count, from
// the run kernel and from whole-tile merges.
struct plugin_spy {
  static inline int pixel_size, channels, count, merge_size, merge_channels, merge_count;
  static int blend(uint8_t*, const uint8_t*, const uint8_t*, int size, int, int ch, int n, int) {
    pixel_size = size, channels = ch, count = n;
    return 1;
  }
  static int merge(uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, const uint8_t*, int size, int sa,
                   int da, int ch, int n, int) {
    merge_size = size, merge_channels = ch, merge_count = n;
    EXPECT_EQ(sa, bpp);
    EXPECT_EQ(da, bpp);
    return 1;
  }
};

TEST(PixelBlend, PluginsSeeTheFormat) {
  c_blend_func_data func;
  func.blend = plugin_spy::blend;
  func.merge = plugin_spy::merge;
  std::vector<uint8_t> dst(4096 * bpp), src(4096 * bpp);
  blend_layer_run(dst.data(), src.data(), src.data() + alpha, bpp, 10, blend_keys::qass, &func);
  EXPECT_EQ(plugin_spy::pixel_size, grey ? 2 : 4);
  EXPECT_EQ(plugin_spy::channels, grey ? 1 : 3);
  EXPECT_EQ(plugin_spy::count, 10);
  blend_tile_by_layer(dst.data(), src.data(), blend_keys::qass, identity_table, &func);
  EXPECT_EQ(plugin_spy::merge_size, grey ? 2 : 4);
  EXPECT_EQ(plugin_spy::merge_channels, grey ? 1 : 3);
  EXPECT_EQ(plugin_spy::merge_count, 4096);
}

}  // namespace
}  // namespace paint
