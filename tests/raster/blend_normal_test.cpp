// The normal kernel of the run family over every (d, s, α) byte triple, in its
// SIMD and plain forms, and its AVX-512 form over every run length and alpha
// layout.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <vector>

#include "base/cpu_targets.h"
#include "platform/core/sse2_probe.h"
#include "raster/blend/blend_layer_run.h"
#include "raster/blend/blend_layer_run_forms.h"
#include "raster/blend/blend_modes.h"
#include "raster/simd_level.h"

namespace paint {
namespace {

// One run of 65536 pixels per α: pixel k holds d = k & 255 and s = k >> 8 in
// channel 0, the swapped pair in channel 1 and the complements in channel 2,
// so every triple is met three times.
struct triple_runs {
  std::vector<uint8_t> dst, src, alpha;
  uint8_t* dst_at;  // offset 0 (16-byte aligned) or 1 (unaligned)
  triple_runs(int offset) : dst(65536 * 4 + 32), src(65536 * 4 + 32), alpha(65536 + 16) {
    dst_at = aligned(dst.data()) + offset;
  }
  static uint8_t* aligned(uint8_t* p) { return p + ((16 - reinterpret_cast<uintptr_t>(p) % 16) % 16); }
  void fill(int offset) {
    uint8_t* d = aligned(dst.data()) + offset;
    uint8_t* s = aligned(src.data()) + offset;
    for (int k = 0; k < 65536; ++k) {
      const int dv = k & 255, sv = k >> 8;
      d[4 * k] = uint8_t(dv), d[4 * k + 1] = uint8_t(sv), d[4 * k + 2] = uint8_t(255 - dv), d[4 * k + 3] = uint8_t(k * 7);
      s[4 * k] = uint8_t(sv), s[4 * k + 1] = uint8_t(dv), s[4 * k + 2] = uint8_t(255 - sv), s[4 * k + 3] = uint8_t(k * 13);
    }
  }
};

struct form_result {
  long mismatches = 0;     // against the form's own formula
  long alpha_changed = 0;  // destination alpha bytes that moved
};

// Runs the kernel over all α and compares with expected(d, s, α); keeps the
// channel-0 results for the cross-form comparison.
template <class Kernel, class Formula>
form_result run_form(Kernel kernel, Formula expected, int offset, std::vector<uint8_t>& out) {
  triple_runs r(offset);
  out.assign(size_t(256) * 65536, 0);
  form_result res;
  uint8_t* d = triple_runs::aligned(r.dst.data()) + offset;
  const uint8_t* s = triple_runs::aligned(r.src.data()) + offset;
  for (int a = 0; a < 256; ++a) {
    r.fill(offset);
    std::fill(r.alpha.begin(), r.alpha.end(), uint8_t(a));
    kernel(d, s, r.alpha.data(), 1, 65536);
    for (int k = 0; k < 65536; ++k) {
      const int dv = k & 255, sv = k >> 8;
      res.mismatches += d[4 * k] != expected(dv, sv, a);
      res.mismatches += d[4 * k + 1] != expected(sv, dv, a);
      res.mismatches += d[4 * k + 2] != expected(255 - dv, 255 - sv, a);
      res.alpha_changed += d[4 * k + 3] != uint8_t(k * 7);
      out[size_t(a) * 65536 + k] = d[4 * k];
    }
  }
  return res;
}

int simd_formula(int d, int s, int a) { return div255(d * (255 - a) + s * a); }
int plain_formula(int d, int s, int a) { return d + (((s - d) * a * 257 + 256) >> 16); }

struct simd_level_guard {
  int saved = simd_level;
  ~simd_level_guard() { simd_level = saved; }
};

TEST(BlendNormal, EveryTripleSimdAndPlainForms) {
  ASSERT_TRUE(has_sse2());
  simd_level_guard guard;
  std::vector<uint8_t> simd, simd_unaligned, plain;

  simd_level = 4;  // SSE2 form, aligned runs
  form_result r = run_form(blend_normal, simd_formula, 0, simd);
  EXPECT_EQ(r.mismatches, 0);
  EXPECT_EQ(r.alpha_changed, 0);

  r = run_form(blend_normal, simd_formula, 1, simd_unaligned);  // goes to blend_normal_unaligned
  EXPECT_EQ(r.mismatches, 0);
  EXPECT_EQ(r.alpha_changed, 0);
  EXPECT_EQ(simd, simd_unaligned);

  simd_level = 3;  // at 3 and below the plain form runs
  r = run_form(blend_normal, plain_formula, 0, plain);
  EXPECT_EQ(r.mismatches, 0);
  EXPECT_EQ(r.alpha_changed, 0);

  long differing = 0, plain_below = 0, more_than_one = 0;
  for (size_t i = 0; i < plain.size(); ++i) {
    differing += plain[i] != simd[i];
    plain_below += plain[i] < simd[i];
    more_than_one += std::abs(int(plain[i]) - int(simd[i])) > 1;
  }
  EXPECT_EQ(differing, 16193);
  EXPECT_EQ(plain_below, 0);
  EXPECT_EQ(more_than_one, 0);
}

TEST(BlendNormal, NamedEdgeCases) {
  simd_level_guard guard;
  struct { int d, s, a, simd, plain; } cases[] = {
      {0, 255, 128, 128, 128},
      {255, 0, 1, 254, 254},
      {128, 0, 2, 126, 127},
  };
  for (const auto& c : cases) {
    // Five pixels: one group of four and a leftover pixel, all the same.
    std::vector<uint8_t> src(20), alpha(5, uint8_t(c.a)), d1(20), d2(20);
    for (int i = 0; i < 5; ++i) {
      src[4 * i] = src[4 * i + 1] = src[4 * i + 2] = uint8_t(c.s), src[4 * i + 3] = 9;
      d1[4 * i] = d1[4 * i + 1] = d1[4 * i + 2] = uint8_t(c.d), d1[4 * i + 3] = 77;
    }
    d2 = d1;
    simd_level = 4;
    blend_normal(d1.data(), src.data(), alpha.data(), 1, 5);
    simd_level = 0;
    blend_normal(d2.data(), src.data(), alpha.data(), 1, 5);
    for (int i = 0; i < 20; ++i) {
      EXPECT_EQ(d1[i], i % 4 == 3 ? 77 : c.simd) << c.d << ' ' << c.s << ' ' << c.a;
      EXPECT_EQ(d2[i], i % 4 == 3 ? 77 : c.plain) << c.d << ' ' << c.s << ' ' << c.a;
    }
  }
}

// The AVX-512 form steps sixteen pixels at a time and masks the last step:
// every length from 0 to 40 (and one long ragged run) at alpha strides 1, 4
// and 3 (read one by one), with the alphas in their own run or in the
// source's alpha bytes, at several opacities, against the SIMD formula with
// α faded first; guard bytes around the run and the alpha run must stay. The
// checksum pins every output byte.
TEST(BlendNormal, Avx512FormEveryLengthAndAlphaLayout) {
#if KV_HAVE_AVX2
  if (!kv_cpu_has_avx512()) GTEST_SKIP() << "no AVX-512";
  std::mt19937 rng(881);
  auto bytes = [&](size_t n) {
    std::vector<uint8_t> v(n);
    for (auto& b : v) b = uint8_t(rng());
    return v;
  };
  constexpr int guard = 64;
  uint64_t sum = 1469598103934665603ull;
  std::vector<int> lengths;
  for (int n = 0; n <= 40; ++n) lengths.push_back(n);
  lengths.push_back(4096 + 29);
  for (int n : lengths)
    for (int stride : {1, 4, 3})
      for (bool in_source : {false, true})
        for (int opacity : {255, 254, 128, 1, 0}) {
          if (in_source && stride != 4) continue;
          auto dst = bytes(4 * size_t(n) + 2 * guard), src = bytes(4 * size_t(n) + 2 * guard);
          auto alpha = bytes(size_t(n) * stride + 2 * guard);
          const uint8_t* a = in_source ? src.data() + guard + 3 : alpha.data() + guard;
          const auto dst_before = dst, src_before = src, alpha_before = alpha;
          blend_forms::normal_run_avx512(dst.data() + guard, dst.data() + guard, src.data() + guard, a, stride, n,
                                         opacity);
          for (int i = 0; i < n; ++i) {
            const int fa = div255(a[size_t(i) * stride] * opacity);
            for (int c = 0; c < 4; ++c) {
              const size_t at = guard + 4 * size_t(i) + c;
              const int want = c == 3 ? dst_before[at] : simd_formula(dst_before[at], src[at], fa);
              ASSERT_EQ(dst[at], want) << "n " << n << " stride " << stride << " opacity " << opacity << " pixel " << i;
            }
          }
          for (int g = 0; g < guard; ++g) {
            ASSERT_EQ(dst[size_t(g)], dst_before[size_t(g)]) << "n " << n;
            ASSERT_EQ(dst[dst.size() - 1 - size_t(g)], dst_before[dst.size() - 1 - size_t(g)]) << "n " << n;
          }
          ASSERT_EQ(src, src_before);
          ASSERT_EQ(alpha, alpha_before);
          for (uint8_t b : dst) sum = (sum ^ b) * 1099511628211ull;
        }
  EXPECT_EQ(sum, 6371114987350172393ull);
#else
  GTEST_SKIP() << "no AVX-512 form in this build";
#endif
}

TEST(BlendNormal, SimdLevelParameter) {
  EXPECT_EQ(simd_level_param_id, 30600);
  EXPECT_EQ(default_simd_level(), has_sse2() ? 4 : 0);
  EXPECT_TRUE(probe_sse2() == has_sse2());
}

}  // namespace
}  // namespace paint
