// Both blend-kernel families for every key: golden values, identities, the
// fast kernels against the plain forms, and plug-in dispatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/blend/blend_func_data.h"
#include "raster/blend/blend_key.h"
#include "raster/blend/blend_layer_run.h"
#include "raster/blend/blend_modes.h"
#include "raster/blend/blend_reference.h"
#include "raster/blend/blend_run.h"
#include "raster/op_kind.h"
#include "raster/simd_level.h"

namespace paint {
namespace {

uint32_t key_of(const std::string& k) { return make_blend_key(k[0], k[1], k[2], k[3]); }

const char* const all_keys[] = {"norm", "lddg", "sub ", "mul ", "scrn", "over", "hLit", "vLit", "lLit",
                                "pLit", "div ", "idiv", "lbrn", "dark", "lite", "diff", "smud", "colr"};

uint64_t fnv1a(const std::vector<uint8_t>& v, uint64_t h = 1469598103934665603ull) {
  for (uint8_t b : v) h = (h ^ b) * 1099511628211ull;
  return h;
}

std::vector<uint8_t> random_bytes(std::mt19937& rng, size_t n) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = uint8_t(rng());
  return v;
}

TEST(BlendKey, PacksReadingOrderIntoLowBytesAndComparesCase) {
  EXPECT_EQ(blend_key("mul "), uint32_t('m') | uint32_t('u') << 8 | uint32_t('l') << 16 | uint32_t(' ') << 24);
  EXPECT_NE(key_of("hlit"), blend_keys::hlit);
  EXPECT_TRUE(is_builtin_blend_key(key_of("hLit")));
  EXPECT_FALSE(is_builtin_blend_key(key_of("hlit")));
  EXPECT_FALSE(is_builtin_blend_key(blend_keys::qass));
  EXPECT_EQ(blend_layer_kernel_by_key(key_of("hlit")), nullptr);
}

// Three pixels per key. Run family with α = 200, 77, 255; compositing family
// with identity tables. Computed by an independent model of the formulas.
struct golden_row {
  const char* key;
  std::array<int, 12> run, comp;
};
const golden_row golden[] = {
    {"norm", {200, 60, 143, 180, 184, 93, 127, 255, 140, 12, 250, 0}, {111, 78, 168, 206, 20, 240, 127, 255, 140, 12, 250, 200}},
    {"lddg", {200, 139, 243, 180, 255, 97, 166, 255, 217, 242, 255, 0}, {111, 108, 207, 206, 255, 255, 255, 255, 140, 12, 250, 200}},
    {"sub ", {0, 60, 99, 180, 248, 20, 89, 255, 0, 218, 0, 0}, {32, 78, 151, 206, 235, 0, 1, 255, 140, 12, 250, 200}},
    {"mul ", {0, 36, 121, 180, 184, 29, 108, 255, 42, 10, 4, 0}, {32, 68, 160, 206, 20, 28, 63, 255, 140, 12, 250, 200}},
    {"scrn", {200, 124, 221, 180, 255, 94, 147, 255, 175, 232, 251, 0}, {111, 103, 199, 206, 255, 242, 192, 255, 140, 12, 250, 200}},
    {"over", {0, 52, 200, 180, 255, 37, 128, 255, 84, 208, 9, 0}, {32, 74, 191, 206, 255, 56, 128, 255, 140, 12, 250, 200}},
    {"hLit", {200, 52, 200, 180, 190, 90, 127, 255, 95, 21, 246, 0}, {111, 74, 191, 206, 40, 229, 127, 255, 140, 12, 250, 200}},
    {"vLit", {200, 21, 200, 180, 255, 97, 127, 255, 85, 0, 127, 0}, {111, 62, 190, 206, 255, 255, 127, 255, 140, 12, 250, 200}},
    {"lLit", {200, 21, 200, 180, 190, 97, 127, 255, 102, 0, 250, 0}, {111, 62, 191, 206, 40, 255, 127, 255, 140, 12, 250, 200}},
    {"pLit", {200, 100, 200, 180, 190, 88, 128, 255, 77, 24, 245, 0}, {111, 93, 190, 206, 40, 225, 128, 255, 140, 12, 250, 200}},
    {"div ", {0, 118, 243, 180, 255, 97, 166, 255, 169, 241, 213, 0}, {32, 100, 207, 206, 255, 255, 254, 255, 140, 12, 250, 200}},
    {"idiv", {0, 21, 157, 180, 255, 25, 89, 255, 0, 0, 0, 0}, {32, 62, 174, 206, 255, 16, 0, 255, 140, 12, 250, 200}},
    {"lbrn", {0, 21, 100, 180, 184, 25, 89, 255, 0, 0, 0, 0}, {32, 62, 151, 206, 20, 15, 0, 255, 140, 12, 250, 200}},
    {"dark", {0, 60, 143, 180, 184, 30, 127, 255, 77, 12, 5, 0}, {32, 78, 168, 206, 20, 30, 127, 255, 140, 12, 250, 200}},
    {"lite", {200, 100, 200, 180, 255, 93, 128, 255, 140, 230, 250, 0}, {111, 93, 190, 206, 255, 240, 128, 255, 140, 12, 250, 200}},
    {"diff", {200, 60, 99, 180, 248, 84, 89, 255, 63, 218, 245, 0}, {111, 78, 151, 206, 235, 210, 1, 255, 140, 12, 250, 200}},
    {"smud", {200, 107, 142, 180, 248, 85, 127, 255, 132, 220, 245, 0}, {111, 96, 168, 206, 235, 213, 127, 255, 140, 12, 250, 200}},
    {"colr", {200, 82, 156, 180, 178, 55, 106, 255, 175, 83, 255, 0}, {111, 86, 173, 206, 0, 115, 56, 255, 140, 12, 250, 200}},
    {"abcd", {0, 100, 200, 180, 255, 30, 128, 255, 77, 230, 5, 0}, {111, 78, 168, 206, 20, 240, 127, 255, 140, 12, 250, 200}},
};
const uint8_t golden_dst[12] = {0, 100, 200, 180, 255, 30, 128, 255, 77, 230, 5, 0};
const uint8_t golden_src[12] = {255, 50, 128, 90, 20, 240, 127, 255, 140, 12, 250, 200};
const uint8_t golden_alpha[3] = {200, 77, 255};

TEST(BlendKernels, GoldenValuesBothFamilies) {
  simd_level = default_simd_level();
  for (const auto& row : golden) {
    const uint32_t key = key_of(row.key);
    std::vector<uint8_t> d(golden_dst, golden_dst + 12), ref(d), out(12);
    blend_layer_run(d.data(), golden_src, golden_alpha, 1, 3, key, nullptr);
    blend_layer_run_reference(key, ref.data(), golden_src, golden_alpha, 1, 3);
    blend_run_by_key(out.data(), golden_dst, golden_src, 3, identity_table, identity_table, key);
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(d[i], row.run[i]) << row.key << " run byte " << i;
      EXPECT_EQ(ref[i], row.run[i]) << row.key << " run reference byte " << i;
      EXPECT_EQ(out[i], row.comp[i]) << row.key << " compositing byte " << i;
    }
  }
}

// Every fast kernel equals the plain form, over random pixels with random
// alpha, at both alpha strides and with a non-identity table; the checksums pin
// the outputs of both.
TEST(BlendKernels, FastKernelsMatchPlainFormsOnRandomRuns) {
  simd_level = default_simd_level();
  std::mt19937 rng(20240611);
  const int n = 4096 + 37;  // whole blocks and a ragged tail
  std::vector<uint8_t> table(256);
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(i * 180 / 255);
  uint64_t run_sum = 1469598103934665603ull, comp_sum = run_sum;
  for (const char* k : all_keys) {
    const uint32_t key = key_of(k);
    for (int stride : {1, 4}) {
      auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n), alpha = random_bytes(rng, size_t(n) * stride);
      auto fast = dst, ref = dst;
      blend_layer_run(fast.data(), src.data(), alpha.data(), stride, n, key, nullptr);
      blend_layer_run_reference(key, ref.data(), src.data(), alpha.data(), stride, n);
      ASSERT_EQ(fast, ref) << k << " run family, stride " << stride;
      run_sum = fnv1a(fast, run_sum);

      std::vector<uint8_t> out(4 * n), out_ref(4 * n);
      const uint8_t* dtab = stride == 1 ? identity_table : table.data();
      blend_run_by_key(out.data(), dst.data(), src.data(), n, dtab, table.data(), key);
      blend_run_reference(key, out_ref.data(), dst.data(), src.data(), n, dtab, table.data());
      ASSERT_EQ(out, out_ref) << k << " compositing family";
      comp_sum = fnv1a(out, comp_sum);

      blend_run_by_key(dst.data(), dst.data(), src.data(), n, dtab, table.data(), key);  // in place
      ASSERT_EQ(dst, out_ref) << k << " compositing family in place";
    }
  }
  EXPECT_EQ(run_sum, 4971778220820941172ull);
  EXPECT_EQ(comp_sum, 10805940033797550451ull);
}

// Blocks whose alphas are all 0 or all 255 (empty or opaque regions, which
// take shorter paths) against the plain form, for every key: each 256-pixel
// block gets its own mix of destination and source alphas, and both go
// through opacity tables (taken as multiplies) of 255, 100 and 0.
TEST(BlendKernels, CompositingBlocksOfUniformAlphaMatchThePlainForm) {
  std::mt19937 rng(5150);
  const int blocks = 16, n = 256 * blocks;  // one tile
  for (const char* k : all_keys) {
    const uint32_t key = key_of(k);
    auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n);
    for (int b = 0; b < blocks; ++b)
      for (int i = 256 * b; i < 256 * (b + 1); ++i) {
        const int da = b % 4, sa = b / 4;  // 0: 0, 1: 255, else random (3: mostly 0)
        if (da == 0) dst[4 * i + 3] = 0;
        if (da == 1) dst[4 * i + 3] = 255;
        if (da == 3 && i % 7) dst[4 * i + 3] = 0;
        if (sa == 0) src[4 * i + 3] = 0;
        if (sa == 1) src[4 * i + 3] = 255;
      }
    for (int dst_opacity : {255, 100, 0})
      for (int src_opacity : {255, 100, 0}) {
        std::vector<uint8_t> dtab(256), stab(256);
        for (int i = 0; i < 256; ++i) dtab[i] = uint8_t(i * dst_opacity / 255), stab[i] = uint8_t(i * src_opacity / 255);
        std::vector<uint8_t> out(4 * n), want(4 * n);
        blend_run_by_key(out.data(), dst.data(), src.data(), n, dtab.data(), stab.data(), key);
        blend_run_reference(key, want.data(), dst.data(), src.data(), n, dtab.data(), stab.data());
        ASSERT_EQ(out, want) << k << ", opacities " << dst_opacity << ", " << src_opacity;
        auto in_place = dst;
        blend_run_by_key(in_place.data(), in_place.data(), src.data(), n, dtab.data(), stab.data(), key);
        ASSERT_EQ(in_place, want) << k << " in place, opacities " << dst_opacity << ", " << src_opacity;
        if (dst_opacity != 255) continue;
        auto faded = dst;
        blend_tile_by_layer_faded(faded.data(), src.data(), key, src_opacity, nullptr);
        ASSERT_EQ(faded, want) << k << " tile, opacity " << src_opacity;
      }
    // Looked-up tables that send whole blocks to 0 or 255 whatever the alpha
    // bytes are: the output alpha comes from the table, not from the bytes.
    std::vector<uint8_t> threshold(256), inverse(256);
    for (int i = 0; i < 256; ++i) threshold[i] = i < 128 ? 0 : 255, inverse[i] = uint8_t(255 - i);
    for (const uint8_t* dtab : {threshold.data(), inverse.data()})
      for (const uint8_t* stab : {threshold.data(), inverse.data()}) {
        std::vector<uint8_t> out(4 * n), want(4 * n);
        blend_run_by_key(out.data(), dst.data(), src.data(), n, dtab, stab, key);
        blend_run_reference(key, want.data(), dst.data(), src.data(), n, dtab, stab);
        ASSERT_EQ(out, want) << k << ", looked-up tables";
      }
  }
}

// Every pair of alphas (so every divisor the formula meets) against the plain
// form, for normal and one mode that reads B, with random colours; and every
// alpha under every opacity, which the kernels multiply in. Pixels are laid
// out so that runs of 16 share their source alpha, which the kernels check
// for blocks that need no division.
TEST(BlendKernels, CompositingEveryAlphaPairMatchesThePlainForm) {
  std::mt19937 rng(1618);
  const int n = 65536;
  auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n);
  for (int i = 0; i < n; ++i) dst[4 * i + 3] = uint8_t(i), src[4 * i + 3] = uint8_t(i >> 8);
  for (const char* k : {"norm", "mul "}) {
    std::vector<uint8_t> out(4 * n), want(4 * n);
    blend_run_by_key(out.data(), dst.data(), src.data(), n, identity_table, identity_table, key_of(k));
    blend_run_reference(key_of(k), want.data(), dst.data(), src.data(), n, identity_table, identity_table);
    ASSERT_EQ(out, want) << k;
  }
  for (int i = 0; i < n; ++i) dst[4 * i + 3] = uint8_t(rng()), src[4 * i + 3] = uint8_t(i);
  for (int o = 0; o < 256; ++o) {
    std::vector<uint8_t> table(256), out(4 * 256), want(4 * 256);
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i * o / 255);
    const size_t at = 4 * size_t(256 * o);
    blend_run_by_key(out.data(), dst.data() + at, src.data() + at, 256, table.data(), table.data(), blend_keys::norm);
    blend_run_reference(blend_keys::norm, want.data(), dst.data() + at, src.data() + at, 256, table.data(), table.data());
    ASSERT_EQ(out, want) << "opacity " << o;
  }
}

// Each form of the compositing kernels that the processor runs (per pixel,
// AVX2, AVX-512 packing bytes with shuffles or with byte permutes), chosen
// whatever the dispatch would pick, against the plain form: every alpha pair,
// then blocks of 16 with one alpha at 0 or 255 throughout, random colours, a
// ragged tail; identity, opacity and looked-up tables; out of place and in
// place. The checksum pins the plain form's bytes of normal, multiply and
// colour; every other separable mode, whose value the wide forms find
// themselves, is then checked the same way.
TEST(BlendKernels, CompositingFormsMatchThePlainForm) {
  std::mt19937 rng(31337);
  const int pairs = 65536, n = pairs + 4096 + 21;
  auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n);
  for (int i = 0; i < pairs; ++i) dst[4 * i + 3] = uint8_t(i), src[4 * i + 3] = uint8_t(i >> 8);
  for (int block = pairs; block < n; block += 16) {
    const int kind = int(rng() % 5);  // a = 0, a = 255, b = 0, b = 255, or random alphas
    for (int i = block; i < std::min(block + 16, n); ++i) {
      if (kind < 2) dst[4 * i + 3] = kind ? 255 : 0;
      if (kind == 2 || kind == 3) src[4 * i + 3] = kind == 3 ? 255 : 0;
    }
  }
  std::vector<uint8_t> faded(256), half(256), curve(256);
  for (int i = 0; i < 256; ++i) faded[i] = uint8_t(i * 200 / 255), half[i] = uint8_t(i * 77 / 255), curve[i] = uint8_t(i * i / 255);
  const std::pair<const uint8_t*, const uint8_t*> tables[] = {
      {identity_table, identity_table}, {identity_table, faded.data()}, {half.data(), faded.data()}, {curve.data(), identity_table}};
  uint64_t sum = 1469598103934665603ull;
  for (const char* k : {"norm", "mul ", "colr"}) {
    for (const auto& [dtab, stab] : tables) {
      std::vector<uint8_t> want(4 * n), out(4 * n);
      blend_run_reference(key_of(k), want.data(), dst.data(), src.data(), n, dtab, stab);
      sum = fnv1a(want, sum);
      for (int form = 0; form < 5; ++form) {
        if (!blend_run_in_form(form, key_of(k), out.data(), dst.data(), src.data(), n, dtab, stab)) continue;
        ASSERT_EQ(out, want) << k << ", form " << form << ", tables " << (&dtab - &tables[0].first) / 2;
        auto in_place = dst;
        blend_run_in_form(form, key_of(k), in_place.data(), in_place.data(), src.data(), n, dtab, stab);
        ASSERT_EQ(in_place, want) << k << " in place, form " << form;
      }
    }
  }
  EXPECT_EQ(sum, 11807824097166456655ull);
  // The other modes, whose values the wide forms find in their own lanes.
  for (const char* k : all_keys) {
    if (!blend_mode_by_key(key_of(k)) || key_of(k) == blend_keys::mul) continue;
    for (const auto& [dtab, stab] : tables) {
      std::vector<uint8_t> want(4 * n), out(4 * n);
      blend_run_reference(key_of(k), want.data(), dst.data(), src.data(), n, dtab, stab);
      for (int form = 0; form < 4; ++form) {
        if (!blend_run_in_form(form, key_of(k), out.data(), dst.data(), src.data(), n, dtab, stab)) continue;
        ASSERT_EQ(out, want) << k << ", form " << form << ", tables " << (&dtab - &tables[0].first) / 2;
        auto in_place = dst;
        blend_run_in_form(form, key_of(k), in_place.data(), in_place.data(), src.data(), n, dtab, stab);
        ASSERT_EQ(in_place, want) << k << " in place, form " << form;
      }
    }
  }
}

// Every (d, s) pair under alpha pairs from the smallest divisor to the
// largest, in every compositing form the processor runs, for the modes whose
// value the wide forms fold into their weights (screen, overlay, hard light,
// exclusion) and one whose value they take as it is (multiply; every mode's
// value alone: EveryChannelPairAtFullAlpha).
TEST(BlendKernels, CompositingEveryChannelPairUnderAlphaPairs) {
  const int pairs[][2] = {{1, 1}, {1, 255}, {255, 1}, {77, 128}, {200, 254}, {254, 254}, {255, 255}};
  std::vector<uint8_t> dst(4 * 65536), src(4 * 65536), want(dst.size()), out(dst.size());
  for (const auto& [a, b] : pairs) {
    for (int i = 0; i < 65536; ++i) {
      for (int c = 0; c < 3; ++c) dst[4 * i + c] = uint8_t(i + 85 * c), src[4 * i + c] = uint8_t((i >> 8) + 85 * c);
      dst[4 * i + 3] = uint8_t(a), src[4 * i + 3] = uint8_t(b);
    }
    for (const char* k : {"scrn", "over", "hLit", "smud", "mul "}) {
      blend_run_reference(key_of(k), want.data(), dst.data(), src.data(), 65536, identity_table, identity_table);
      for (int form = 0; form < 4; ++form) {
        if (!blend_run_in_form(form, key_of(k), out.data(), dst.data(), src.data(), 65536, identity_table,
                               identity_table))
          continue;
        ASSERT_EQ(out, want) << k << ", alphas " << a << ", " << b << ", form " << form;
      }
    }
  }
}

// Alpha tables other than an opacity's (a curve, and an opacity table with
// one entry changed) are looked up, never taken for a multiply: every key of
// the compositing family against the plain form, in place too.
TEST(BlendKernels, CompositingWithAnyAlphaTableMatchesThePlainForm) {
  std::mt19937 rng(4242);
  const int n = 1000;
  std::vector<uint8_t> curve(256), nearly(256);
  for (int i = 0; i < 256; ++i) curve[i] = uint8_t(i * i / 255), nearly[i] = uint8_t(i * 128 / 255);
  nearly[200] ^= 1;
  const uint8_t* const dst_tables[] = {identity_table, curve.data(), nearly.data()};
  const uint8_t* const src_tables[] = {curve.data(), nearly.data()};
  uint64_t sum = 1469598103934665603ull;
  for (const char* k : all_keys) {
    const uint32_t key = key_of(k);
    for (const uint8_t* dtab : dst_tables)
      for (const uint8_t* stab : src_tables) {
        auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n);
        std::vector<uint8_t> out(4 * n), want(4 * n);
        blend_run_by_key(out.data(), dst.data(), src.data(), n, dtab, stab, key);
        blend_run_reference(key, want.data(), dst.data(), src.data(), n, dtab, stab);
        ASSERT_EQ(out, want) << k;
        blend_run_by_key(dst.data(), dst.data(), src.data(), n, dtab, stab, key);
        ASSERT_EQ(dst, want) << k << " in place";
        sum = fnv1a(out, sum);
      }
  }
  EXPECT_EQ(sum, 16198686180161509208ull);
}

// A layer's opacity folded into the kernels (a multiply) gives the bytes of
// the opacity table looked up first, for every key, in both families and at
// both alpha strides; the plain normal form too, and a plug-in sees the table's
// alphas.
TEST(BlendKernels, FadedKernelsEqualTheOpacityTableLookedUpFirst) {
  simd_level = default_simd_level();
  std::mt19937 rng(7211);
  const int n = 4096;
  for (int opacity : {0, 1, 77, 128, 200, 254, 255}) {
    std::vector<uint8_t> table(256);
    for (int i = 0; i < 256; ++i) table[i] = uint8_t(i * opacity / 255);
    for (const char* k : all_keys) {
      const uint32_t key = key_of(k);
      for (int stride : {1, 4}) {
        auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n),
             alpha = random_bytes(rng, size_t(n) * stride);
        std::vector<uint8_t> looked(n);
        lookup_run(table.data(), looked.data(), alpha.data(), stride, n);
        auto faded = dst, want = dst;
        blend_layer_run_faded(faded.data(), src.data(), alpha.data(), stride, n, opacity, key, nullptr);
        blend_layer_run(want.data(), src.data(), looked.data(), 1, n, key, nullptr);
        ASSERT_EQ(faded, want) << k << " run family, opacity " << opacity << ", stride " << stride;
      }
      auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n);
      auto faded = dst, want = dst;
      blend_tile_by_layer_faded(faded.data(), src.data(), key, opacity, nullptr);
      blend_tile_by_layer(want.data(), src.data(), key, table.data(), nullptr);
      ASSERT_EQ(faded, want) << k << " compositing family, opacity " << opacity;
    }
    auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n);
    std::vector<uint8_t> looked(n);
    lookup_run(table.data(), looked.data(), src.data() + 3, 4, n);
    simd_level = 0;  // the plain normal form
    auto faded = dst, want = dst;
    blend_layer_run_faded(faded.data(), src.data(), src.data() + 3, 4, n, opacity, blend_keys::norm, nullptr);
    blend_normal_plain(want.data(), src.data(), looked.data(), 1, n);
    simd_level = default_simd_level();
    ASSERT_EQ(faded, want) << "plain normal, opacity " << opacity;
  }
}

// A run painted from one destination into another gives the bytes painted in
// place over a copy of the first, for every key (an unknown one too) at both
// alpha strides and at full and faded opacity, with the SIMD level that picks
// either normal form; nothing past the run is written.
TEST(BlendKernels, RunPaintedOntoAnotherDestinationIsTheRunInPlace) {
  std::mt19937 rng(8080);
  const int n = 4096 + 13, guard = 64;
  std::vector<const char*> keys(std::begin(all_keys), std::end(all_keys));
  keys.push_back("abcd");
  for (int level : {default_simd_level(), 0})
    for (const char* k : keys)
      for (int stride : {4, 1})
        for (int opacity : {255, 150}) {
          simd_level = level;
          const auto under = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n);
          const auto alpha = random_bytes(rng, size_t(n) * stride);
          const uint8_t* a = stride == 4 ? src.data() + 3 : alpha.data();
          auto want = under;
          blend_layer_run_faded(want.data(), src.data(), a, stride, n, opacity, key_of(k), nullptr);
          std::vector<uint8_t> out(4 * n + 2 * guard, 0x3c);
          blend_layer_run_faded_onto(out.data() + guard, under.data(), src.data(), a, stride, n, opacity, key_of(k),
                                     nullptr);
          simd_level = default_simd_level();
          ASSERT_TRUE(std::equal(want.begin(), want.end(), out.begin() + guard))
              << k << ", stride " << stride << ", opacity " << opacity << ", level " << level;
          ASSERT_TRUE(std::all_of(out.begin(), out.begin() + guard, [](uint8_t b) { return b == 0x3c; }));
          ASSERT_TRUE(std::all_of(out.end() - guard, out.end(), [](uint8_t b) { return b == 0x3c; }));
        }
}

// A tile composited onto a clear tile it need not hold gives the kernels'
// bytes over a tile of zeros, for every key, at any opacity, where source
// alphas of 0 and small products of alpha and opacity make b = 0.
TEST(BlendKernels, TileOverClearIsTheKernelOverZeros) {
  std::mt19937 rng(404);
  const int n = 4096;
  for (const char* k : {"norm", "mul ", "scrn", "over", "smud", "vLit", "colr", "abcd"})
    for (int opacity : {0, 1, 128, 200, 255}) {
      auto src = random_bytes(rng, 4 * n);
      for (int i = 0; i < n; i += 7) src[4 * i + 3] = uint8_t(i % 3);
      std::vector<uint8_t> want(4 * n, 0), out(4 * n, 0x5a);
      blend_tile_by_layer_faded(want.data(), src.data(), key_of(k), opacity, nullptr);
      blend_tile_by_layer_faded_over_clear(out.data(), src.data(), key_of(k), opacity, nullptr);
      ASSERT_EQ(out, want) << k << ", opacity " << opacity;
    }
}

// The colour mode's fast form, in every form the processor runs, against its
// per-pixel form, over many random pairs and over the greys, pure colours and
// half luminosities where its cases meet.
TEST(BlendKernels, ColourPixelsMatchThePlainForm) {
  std::mt19937 rng(99);
  const int n = 1 << 18;
  std::vector<uint8_t> planes[6], out[3];
  for (auto& p : planes) p = random_bytes(rng, n);
  for (int i = 0; i < 4096; ++i) {  // edge values in every channel
    const uint8_t edge[] = {0, 1, 127, 128, 254, 255};
    for (auto& p : planes) p[i] = edge[(i / (&p - planes + 1)) % 6];
  }
  // Each pass packs the planes into pixels (the unread fourth byte random),
  // runs every fast form and counts the bytes that differ from colr's; o keeps
  // the chosen form's output.
  std::vector<uint8_t> d(4 * n), s(4 * n), o(4 * n), f(4 * n);
  auto differences = [&] {
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 3; ++c) d[4 * i + c] = planes[c][i], s[4 * i + c] = planes[3 + c][i];
    for (int i = 0; i < n; ++i) d[4 * i + 3] = uint8_t(rng()), s[4 * i + 3] = uint8_t(rng());
    blend_mode::colr_pixels(d.data(), s.data(), o.data(), n);
    int bad = 0;
    for (int i = 0; i < n; ++i) {
      int want[3];
      blend_mode::colr(&d[4 * i], &s[4 * i], want);
      for (int c = 0; c < 3; ++c) bad += o[4 * i + c] != want[c];
      bad += o[4 * i + 3] != 0;
    }
    for (int form = 0; form < 4; ++form)
      if (blend_mode::colr_pixels_in_form(form, d.data(), s.data(), f.data(), n)) bad += f != o;
    return bad;
  };
  EXPECT_EQ(differences(), 0);
  for (int c = 0; c < 3; ++c) {
    out[c].resize(n);
    for (int i = 0; i < n; ++i) out[c][i] = o[4 * i + c];
  }
  EXPECT_EQ(fnv1a(out[2], fnv1a(out[1], fnv1a(out[0]))), 5075237382325846883ull);

  // Where the fast form hands pixels back to the doubles or decides them on
  // its own: grey sources (the corrections divide by a rounding residue), a
  // source equal to the destination (every channel an exact integer), grey
  // destinations, pixels pushed over the top (the largest channel exactly
  // 255) and destinations of luminosity within one step of a half (where the
  // top's 255 stops being certain).
  std::vector<std::array<uint8_t, 3>> half;  // B, G, R with 299 R + 587 G + 114 B in 127499 … 127501
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g) {
      const int rest = 127500 - 299 * r - 587 * g;
      for (int b = (rest - 1) / 114; b <= (rest + 1) / 114 + 1; ++b)
        if (b >= 0 && b < 256 && std::abs(rest - 114 * b) <= 1) half.push_back({uint8_t(b), uint8_t(g), uint8_t(r)});
    }
  ASSERT_FALSE(half.empty());
  for (int i = 0; i < n; ++i) {
    switch (i % 6) {
      case 0: planes[4][i] = planes[5][i] = planes[3][i]; break;
      case 1: for (int c = 0; c < 3; ++c) planes[c][i] = planes[c + 3][i]; break;
      case 2: planes[1][i] = planes[2][i] = planes[0][i]; break;
      case 3: for (int c = 0; c < 3; ++c) planes[c][i] = uint8_t(200 + planes[c][i] % 56); break;
      case 4: for (int c = 0; c < 3; ++c) planes[c][i] = half[rng() % half.size()][c]; break;
      default: break;
    }
  }
  EXPECT_EQ(differences(), 0) << "structured pixels";
  // Runs that end inside a block of 16 and a block of 256, in every form.
  for (int len : {1, 15, 17, 255, 257}) {
    for (int form = 0; form < 4; ++form) {
      std::vector<uint8_t> part(4 * len + 4, 77);
      if (!blend_mode::colr_pixels_in_form(form, d.data(), s.data(), part.data(), len)) continue;
      EXPECT_TRUE(std::equal(part.begin(), part.begin() + 4 * len, o.begin())) << len << ", form " << form;
      EXPECT_EQ(part[4 * len], 77) << len << ", form " << form;
    }
  }

  // The same structured pixels with their random alphas through both
  // families, whose fastest forms composite the values in the steps that find
  // them and the pixels left to the doubles only once those have decided:
  // every compositing form, out of place and in place, under the identity, an
  // opacity and a looked-up table; the run family at full and faded opacity,
  // its alphas in the pixels and in an array of their own.
  std::vector<uint8_t> faded(256), curve(256);
  for (int i = 0; i < 256; ++i) faded[i] = uint8_t(i * 200 / 255), curve[i] = uint8_t(i * i / 255);
  const std::pair<const uint8_t*, const uint8_t*> tables[] = {
      {identity_table, identity_table}, {faded.data(), faded.data()}, {identity_table, curve.data()}};
  for (const auto& [dtab, stab] : tables) {
    std::vector<uint8_t> want(4 * n), out(4 * n);
    blend_run_reference(blend_keys::colr, want.data(), d.data(), s.data(), n, dtab, stab);
    for (int form = 0; form < 5; ++form) {
      if (!blend_run_in_form(form, blend_keys::colr, out.data(), d.data(), s.data(), n, dtab, stab)) continue;
      EXPECT_EQ(out, want) << "compositing, form " << form << ", tables " << (&dtab - &tables[0].first) / 2;
      auto in_place = d;
      blend_run_in_form(form, blend_keys::colr, in_place.data(), in_place.data(), s.data(), n, dtab, stab);
      EXPECT_EQ(in_place, want) << "compositing in place, form " << form;
    }
  }
  std::vector<uint8_t> own_alpha(n);
  for (auto& a : own_alpha) a = uint8_t(rng());
  for (int opacity : {255, 200})
    for (int stride : {4, 1}) {
      const uint8_t* alpha = stride == 4 ? s.data() + 3 : own_alpha.data();
      std::vector<uint8_t> table(256), looked(n);
      for (int i = 0; i < 256; ++i) table[i] = uint8_t(i * opacity / 255);
      for (int i = 0; i < n; ++i) looked[i] = table[alpha[size_t(i) * stride]];
      auto run = d, want = d;
      blend_layer_run_faded(run.data(), s.data(), alpha, stride, n, opacity, blend_keys::colr, nullptr);
      blend_layer_run_reference(blend_keys::colr, want.data(), s.data(), looked.data(), 1, n);
      EXPECT_EQ(run, want) << "run, opacity " << opacity << ", stride " << stride;
    }

  // Runs of every length up to three steps of 16 and a few longer ones,
  // ending at the pixels' own end: nothing past them is read as an alpha or
  // written.
  for (int len = 1; len <= 1100; len += len < 48 ? 1 : 263) {
    const size_t at = size_t(n - len);
    std::vector<uint8_t> dd(d.begin() + 4 * at, d.end()), ss(s.begin() + 4 * at, s.end());
    std::vector<uint8_t> want(4 * len + 4, 77), out(4 * len + 4, 77);
    blend_run_reference(blend_keys::colr, want.data(), dd.data(), ss.data(), len, identity_table, faded.data());
    blend_run_by_key(out.data(), dd.data(), ss.data(), len, identity_table, faded.data(), blend_keys::colr);
    EXPECT_EQ(out, want) << "compositing, length " << len;
    std::vector<uint8_t> alpha(ss.begin() + 3, ss.end());  // the last alpha is the array's last byte
    auto run = dd, run_want = dd;
    blend_layer_run_faded(run.data(), ss.data(), alpha.data(), 4, len, 255, blend_keys::colr, nullptr);
    blend_layer_run_reference(blend_keys::colr, run_want.data(), ss.data(), alpha.data(), 4, len);
    EXPECT_EQ(run, run_want) << "run, length " << len;
  }
}

// Every source colour over its own colour and over opaque white, where each
// value the fast form finds lies on an integer or at 255 and the pixels are
// decided in closed form or in vectors of doubles within the step: every form
// of colr_pixels against colr itself, and on a share of the colours both
// families' fastest forms against their plain forms, with random alphas.
// Over white, the values of the sources that are not grey come without
// colr's divisions, and both families paint them in shorter forms.
TEST(BlendKernels, ColourOverItsOwnColourAndOverWhiteMatchesThePlainForm) {
  constexpr int chunk = 1 << 16;
  std::mt19937 rng(2718);
  std::vector<uint8_t> d(4 * chunk), s(4 * chunk), out(4 * chunk), want(4 * chunk);
  for (const bool white : {false, true}) {
    int bad = 0, family_bad = 0;
    for (uint32_t first = 0; first < (1u << 24); first += chunk) {
      for (int i = 0; i < chunk; ++i) {
        const uint32_t colour = first + uint32_t(i);
        for (int c = 0; c < 3; ++c) s[4 * i + c] = uint8_t(colour >> 8 * c), d[4 * i + c] = white ? 255 : s[4 * i + c];
        s[4 * i + 3] = uint8_t(rng()), d[4 * i + 3] = white ? 255 : uint8_t(rng());
      }
      for (int i = 0; i < chunk; ++i) {
        int v[3];
        blend_mode::colr(&d[4 * i], &s[4 * i], v);
        for (int c = 0; c < 3; ++c) want[4 * i + c] = uint8_t(v[c]);
        want[4 * i + 3] = 0;
      }
      for (int form = 0; form < 4; ++form)
        if (blend_mode::colr_pixels_in_form(form, d.data(), s.data(), out.data(), chunk)) bad += out != want;
      if ((first / chunk) % 16 == 0) {
        // Both families under opacities and, over white, any destination
        // alpha (only an opaque white takes the compositing family's
        // shortest form); the run family's alphas in the pixels and apart.
        std::vector<uint8_t> fam(4 * chunk), fam_want(4 * chunk), faded(256), own_alpha(chunk), looked(chunk);
        for (int i = 0; i < 256; ++i) faded[i] = uint8_t(i * 200 / 255);
        for (auto& a : own_alpha) a = uint8_t(rng());
        auto any_alpha = d;
        for (int i = 0; i < chunk; ++i) any_alpha[4 * i + 3] = uint8_t(rng());
        const std::pair<const uint8_t*, const uint8_t*> tables[] = {
            {identity_table, identity_table}, {identity_table, faded.data()}, {faded.data(), identity_table}};
        for (const std::vector<uint8_t>* under : {&d, &any_alpha})
          for (const auto& [dtab, stab] : tables)
            for (int form : {0, 4}) {
              if (!blend_run_in_form(form, blend_keys::colr, fam.data(), under->data(), s.data(), chunk, dtab, stab))
                continue;
              blend_run_reference(blend_keys::colr, fam_want.data(), under->data(), s.data(), chunk, dtab, stab);
              family_bad += fam != fam_want;
            }
        for (int opacity : {255, 200})
          for (int stride : {4, 1}) {
            const uint8_t* alpha = stride == 4 ? s.data() + 3 : own_alpha.data();
            for (int i = 0; i < chunk; ++i) looked[i] = uint8_t(alpha[size_t(i) * stride] * opacity / 255);
            auto run = d, run_want = d;
            blend_layer_run_faded(run.data(), s.data(), alpha, stride, chunk, opacity, blend_keys::colr, nullptr);
            blend_layer_run_reference(blend_keys::colr, run_want.data(), s.data(), looked.data(), 1, chunk);
            family_bad += run != run_want;
          }
      }
    }
    EXPECT_EQ(bad, 0) << (white ? "over white" : "over its own colour");
    EXPECT_EQ(family_bad, 0) << (white ? "over white" : "over its own colour");
  }
}

// Opaque source over every (d, s) pair: the run family then yields B(d, s)
// itself, and the compositing family over an opaque destination too.
TEST(BlendKernels, EveryChannelPairAtFullAlpha) {
  std::vector<uint8_t> dst(65536 * 4), src(65536 * 4), alpha(65536, 255);
  for (int k = 0; k < 65536; ++k) {
    dst[4 * k] = dst[4 * k + 1] = dst[4 * k + 2] = uint8_t(k & 255), dst[4 * k + 3] = 255;
    src[4 * k] = src[4 * k + 1] = src[4 * k + 2] = uint8_t(k >> 8), src[4 * k + 3] = 255;
  }
  for (const char* k : all_keys) {
    const uint32_t key = key_of(k);
    if (key == blend_keys::colr || key == blend_keys::norm) continue;
    blend_mode_fn f = blend_mode_by_key(key);
    ASSERT_NE(f, nullptr) << k;
    auto d = dst;
    std::vector<uint8_t> out(dst.size());
    blend_layer_run(d.data(), src.data(), alpha.data(), 1, 65536, key, nullptr);
    blend_run_by_key(out.data(), dst.data(), src.data(), 65536, identity_table, identity_table, key);
    int bad = 0;
    for (int i = 0; i < 65536; ++i) {
      const int want = f(i & 255, i >> 8);
      bad += d[4 * i] != want || out[4 * i] != want || out[4 * i + 3] != 255;
    }
    EXPECT_EQ(bad, 0) << k;
  }
}

// Every destination, source and alpha byte through the run family of each
// separable mode (normal's: blend_normal_test.cpp), against the run formula
// with the plain mode function: the three colour bytes of a pixel take three (d, s) pairs under
// its α, so that the 2^24 triples fill 256 runs of 21846 pixels, one α each.
// The checksum pins the outputs.
TEST(BlendKernels, RunFamilyEveryTripleMatchesThePlainForm) {
  simd_level = default_simd_level();
  constexpr int per_alpha = (65536 + 2) / 3, n = 256 * per_alpha;
  std::vector<uint8_t> dst(4 * size_t(n)), src(4 * size_t(n)), alpha(n), work(dst.size());
  std::mt19937 rng(65536);
  for (int a = 0; a < 256; ++a)
    for (int i = 0; i < per_alpha; ++i) {
      const size_t px = size_t(a) * per_alpha + i;
      for (int c = 0; c < 3; ++c) {
        const int pair = (3 * i + c) & 65535;  // the last pixel's third byte repeats pair 0
        dst[4 * px + c] = uint8_t(pair), src[4 * px + c] = uint8_t(pair >> 8);
      }
      dst[4 * px + 3] = uint8_t(rng()), src[4 * px + 3] = uint8_t(rng());
      alpha[px] = uint8_t(a);
    }
  uint64_t sum = 1469598103934665603ull;
  std::vector<uint8_t> mode(65536);
  for (const char* k : all_keys) {
    const uint32_t key = key_of(k);
    blend_mode_fn f = blend_mode_by_key(key);
    if (!f) continue;
    for (int pair = 0; pair < 65536; ++pair) mode[pair] = uint8_t(f(pair & 255, pair >> 8));
    work = dst;
    blend_layer_run(work.data(), src.data(), alpha.data(), 1, n, key, nullptr);
    int bad = 0;
    for (size_t px = 0; px < size_t(n); ++px) {
      const int a = alpha[px];
      for (int c = 0; c < 3; ++c) {
        const int d = dst[4 * px + c], want = div255(a * mode[d | src[4 * px + c] << 8] + d * (255 - a));
        bad += work[4 * px + c] != want;
      }
      bad += work[4 * px + 3] != dst[4 * px + 3];
    }
    EXPECT_EQ(bad, 0) << k;
    sum = fnv1a(work, sum);
  }
  EXPECT_EQ(sum, 2202361312551280273ull);
}

TEST(BlendKernels, IdentitiesForEveryKey) {
  std::mt19937 rng(7);
  const int n = 300;
  auto dst = random_bytes(rng, 4 * n), src = random_bytes(rng, 4 * n);
  std::vector<uint8_t> zero(n, 0), full(n, 255), opaque_src = src;
  for (int i = 0; i < n; ++i) opaque_src[4 * i + 3] = 255;
  for (int level : {0, 4}) {
    simd_level = level;
    for (const char* k : all_keys) {
      const uint32_t key = key_of(k);
      auto d = dst;
      blend_layer_run(d.data(), src.data(), zero.data(), 1, n, key, nullptr);
      EXPECT_EQ(d, dst) << k << ": alpha 0 leaves the destination (level " << level << ")";
      // Source alpha 0 after its table: destination colour, destination alpha.
      std::vector<uint8_t> out(4 * n), zero_table(256, 0);
      blend_run_by_key(out.data(), dst.data(), src.data(), n, identity_table, zero_table.data(), key);
      EXPECT_EQ(out, dst) << k;
      // A transparent destination takes the source colour and alpha in any mode.
      blend_run_by_key(out.data(), dst.data(), src.data(), n, zero_table.data(), identity_table, key);
      for (int i = 0; i < n; ++i)
        for (int c = 0; c < 4; ++c) ASSERT_EQ(out[4 * i + c], src[4 * i + c]) << k;
    }
    // Opaque normal copies the source colour (run family) and the source pixel
    // (compositing family); the run family keeps the destination alpha.
    auto d = dst;
    blend_layer_run(d.data(), src.data(), full.data(), 1, n, blend_keys::norm, nullptr);
    for (int i = 0; i < 4 * n; ++i) ASSERT_EQ(d[i], i % 4 == 3 ? dst[i] : src[i]);
    std::vector<uint8_t> out(4 * n);
    blend_run_by_key(out.data(), dst.data(), opaque_src.data(), n, identity_table, identity_table, blend_keys::norm);
    EXPECT_EQ(out, opaque_src);
  }
  simd_level = default_simd_level();
}

TEST(BlendKernels, NamedModeEdgeCases) {
  for (int d = 0; d < 256; ++d) {
    EXPECT_EQ(blend_mode::idiv(d, 0), d == 255 ? 255 : 0);
    EXPECT_EQ(blend_mode::div(d, 255), std::min(255, 256 * d));
  }
  // Colour with a grey source at alpha 255 gives three equal channels.
  std::mt19937 rng(3);
  for (int i = 0; i < 2000; ++i) {
    uint8_t d[4] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng()), 255};
    const uint8_t g = uint8_t(rng());
    const uint8_t s[4] = {g, g, g, 255};
    const uint8_t a = 255;
    blend_layer_run(d, s, &a, 1, 1, blend_keys::colr, nullptr);
    ASSERT_TRUE(d[0] == d[1] && d[1] == d[2]) << int(d[0]) << ' ' << int(d[1]) << ' ' << int(d[2]);
  }
  // The compositing family with b = 0 outputs the destination alpha through its table.
  std::vector<uint8_t> halve(256);
  for (int i = 0; i < 256; ++i) halve[i] = uint8_t(i / 2);
  const uint8_t dst[4] = {1, 2, 3, 200}, src[4] = {9, 9, 9, 0};
  uint8_t out[4];
  blend_run_by_key(out, dst, src, 1, halve.data(), identity_table, blend_keys::mul);
  EXPECT_EQ(out[3], 100);
  EXPECT_EQ(out[0], 1);
}

TEST(BlendKernels, OverRunIsNormalWithIdentityTables) {
  std::mt19937 rng(11);
  const int n = 1000;
  auto under = random_bytes(rng, 4 * n), over = random_bytes(rng, 4 * n);
  std::vector<uint8_t> a(4 * n), b(4 * n);
  blend_over_run(a.data(), under.data(), over.data(), n);
  blend_run_normal(b.data(), under.data(), over.data(), n, identity_table, identity_table);
  EXPECT_EQ(a, b);
  for (int i = 0; i < n; ++i) {  // the formula as the over run states it
    const int ao = over[4 * i + 3], au = under[4 * i + 3];
    if (ao == 0) {
      for (int c = 0; c < 4; ++c) ASSERT_EQ(a[4 * i + c], under[4 * i + c]);
      continue;
    }
    const int D = 255 * (ao + au) - au * ao;
    for (int c = 0; c < 3; ++c)
      ASSERT_EQ(a[4 * i + c], (255 * ao * over[4 * i + c] + 255 * au * under[4 * i + c] - au * ao * under[4 * i + c]) / D);
    ASSERT_EQ(a[4 * i + 3], div255(D));
  }
  blend_over_run_in_place(under.data(), over.data(), n);
  EXPECT_EQ(under, a);
}

TEST(BlendKernels, LookupRuns) {
  std::vector<uint8_t> table(256);
  for (int i = 0; i < 256; ++i) table[i] = uint8_t(255 - i);
  const uint8_t alpha[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  uint8_t packed[2] = {}, spread[8] = {9, 9, 9, 9, 9, 9, 9, 9};
  lookup_run(table.data(), packed, alpha, 4, 2);
  EXPECT_EQ(packed[0], 255);
  EXPECT_EQ(packed[1], 251);
  lookup_run_spread(table.data(), spread, alpha, 4, 2);
  const uint8_t want[8] = {255, 9, 9, 9, 251, 9, 9, 9};
  EXPECT_EQ(0, std::memcmp(spread, want, 8));

  // Opacity tables are multiplied, other tables (one entry off) looked up:
  // the same bytes as the table, at every stride, packed and spread.
  std::mt19937 rng(1717);
  for (int opacity : {0, 1, 100, 128, 254, 255})
    for (bool nearly : {false, true}) {
      for (int i = 0; i < 256; ++i) table[i] = uint8_t(i * opacity / 255);
      if (nearly) table[rng() % 255] ^= 1;
      EXPECT_EQ(opacity_of_table(table.data()), nearly ? -1 : opacity);
      for (int stride : {1, 2, 3, 4}) {
        const int n = 700;
        const auto alphas = random_bytes(rng, size_t(n) * stride);
        std::vector<uint8_t> out(n), out_spread(size_t(n) * stride, 9), want(n), want_spread(out_spread);
        for (int i = 0; i < n; ++i) want[i] = want_spread[size_t(i) * stride] = table[alphas[size_t(i) * stride]];
        lookup_run(table.data(), out.data(), alphas.data(), stride, n);
        lookup_run_spread(table.data(), out_spread.data(), alphas.data(), stride, n);
        ASSERT_EQ(out, want) << opacity << ' ' << nearly << ' ' << stride;
        ASSERT_EQ(out_spread, want_spread) << opacity << ' ' << nearly << ' ' << stride;
      }
    }
}

// A plug-in mode made here: it records its arguments and paints a marker.
struct plugin_calls {
  int blend_calls = 0, merge_calls = 0;
  std::vector<int> blend_args, merge_args;
  const uint8_t* merge_out = nullptr;
  const uint8_t* merge_dst = nullptr;
  uint8_t src_alpha_0 = 0, src_alpha_1 = 0;
  uint8_t blend_alpha_0 = 0;
} calls;

int plugin_blend(unsigned char* dst, const unsigned char*, const unsigned char* alpha, int bpp, int stride,
                 int channels, int count, int index) {
  ++calls.blend_calls;
  calls.blend_alpha_0 = alpha[0];
  calls.blend_args = {bpp, stride, channels, count, index};
  dst[0] = 42;
  return 0;
}

int plugin_merge(unsigned char* out, const unsigned char*, const unsigned char* dst, const unsigned char* src_alpha,
                  const unsigned char*, int bpp, int sstride, int dstride, int channels, int count, int index) {
  ++calls.merge_calls;
  calls.merge_args = {bpp, sstride, dstride, channels, count, index};
  calls.merge_out = out;
  calls.merge_dst = dst;
  calls.src_alpha_0 = src_alpha[0];
  calls.src_alpha_1 = src_alpha[4];
  return 0;
}

TEST(BlendKernels, PluginModeTakesPrecedence) {
  c_blend_func_data func;
  func.blend = plugin_blend;
  func.merge = plugin_merge;
  func.name = "test mode";
  func.key = "tst ";
  func.index = 3;
  calls = {};

  std::vector<uint8_t> dst(16, 10), src(16, 200), alpha(4, 230);
  blend_layer_run(dst.data(), src.data(), alpha.data(), 1, 4, blend_keys::mul, &func);
  EXPECT_EQ(calls.blend_calls, 1);
  EXPECT_EQ(calls.blend_args, (std::vector<int>{4, 1, 3, 4, 3}));
  EXPECT_EQ(calls.blend_alpha_0, 230);
  EXPECT_EQ(dst[0], 42);
  EXPECT_EQ(dst[1], 10);  // nothing else painted
  // Faded, the plug-in gets the opacity table's alphas, packed.
  std::vector<uint8_t> faded_dst(16, 10);
  blend_layer_run_faded(faded_dst.data(), src.data(), alpha.data(), 1, 4, 100, blend_keys::mul, &func);
  EXPECT_EQ(calls.blend_calls, 2);
  EXPECT_EQ(calls.blend_args, (std::vector<int>{4, 1, 3, 4, 3}));
  EXPECT_EQ(calls.blend_alpha_0, 230 * 100 / 255);

  // A whole tile: the merge function gets the opacity-mapped source alpha at stride 4.
  std::vector<uint8_t> tile(4 * 4096, 50), over(4 * 4096, 60), opacity(256);
  over[3] = 255, over[7] = 100;
  for (int i = 0; i < 256; ++i) opacity[i] = uint8_t(i / 5);
  blend_tile_by_layer(tile.data(), over.data(), blend_keys::qass, opacity.data(), &func);
  EXPECT_EQ(calls.merge_calls, 1);
  EXPECT_EQ(calls.merge_args, (std::vector<int>{4, 4, 4, 3, 4096, 3}));
  EXPECT_EQ(calls.merge_out, tile.data());
  EXPECT_EQ(calls.merge_dst, tile.data());
  EXPECT_EQ(calls.src_alpha_0, 51);
  EXPECT_EQ(calls.src_alpha_1, 20);

  // Without a merge function the tile is merged as normal under "qass".
  func.merge = nullptr;
  auto a = tile, b = tile;
  blend_tile_by_layer(a.data(), over.data(), blend_keys::qass, opacity.data(), &func);
  blend_run_by_key(b.data(), b.data(), over.data(), 4096, identity_table, opacity.data(), blend_keys::norm);
  EXPECT_EQ(calls.merge_calls, 1);
  EXPECT_EQ(a, b);
  // And with no plug-in, by the layer's key.
  a = tile, b = tile;
  blend_tile_by_layer(a.data(), over.data(), blend_keys::scrn, opacity.data(), nullptr);
  blend_run_scrn(b.data(), b.data(), over.data(), 4096, identity_table, opacity.data());
  EXPECT_EQ(a, b);
}

TEST(OperationKinds, PaintAndSelectionIds) {
  for (int id = 0; id < 70000; ++id) {
    const uint16_t op = uint16_t(id);
    EXPECT_EQ(is_paint_op(op), op == 2 || op == 3 || op == 8 || op == 34) << id;
    EXPECT_EQ(is_selection_op(op), op == 5 || op == 6 || op == 7 || op == 35) << id;
  }
}

}  // namespace
}  // namespace paint
