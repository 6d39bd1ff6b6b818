// The brush pixel kernels against the formulas written out here, pixel by pixel,
// on seeded random rows; then the edge cases that show the formulas' intent.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <sys/mman.h>
#include <unistd.h>

#include "base/math/color.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/stroke_stamps.h"

using namespace paint;

namespace {

// ---- the reference formulas, one pixel at a time ----------------------------

struct px_ref {
  uint32_t a, b, g, r;
  uint8_t inner, outer, stamp;
  uint32_t& ch(int k) { return k == 0 ? b : k == 1 ? g : r; }  // B, G, R
};

constexpr uint32_t U = 65280;
uint32_t S(uint32_t v) { return (v * 257 + 127) >> 16; }
uint32_t F(uint32_t x) { return (((x >> 8) * 257) + 255) >> 16; }
uint32_t V(uint32_t x) { return F(x); }
uint32_t over16(uint32_t d, uint32_t c) { return ((d + c) * 65536 - d * c) >> 16; }
uint32_t erase16(uint32_t a, uint32_t c) {
  uint32_t r = 65535 - over16(65535 - a, c);
  return r < 256 ? 0 : r;
}

// cs: B, G, R of the colour source at this pixel.
void ref_normal(px_ref& p, const uint32_t cs[3], uint32_t c) {
  if (S(c) == 0) return;
  uint32_t a = p.a, t = S(a), s = S(c), A = over16(a, c);
  if (t == 0) {
    for (int k = 0; k < 3; ++k) p.ch(k) = cs[k];
  } else if (A != 0) {
    uint32_t h = (t * s * 257 + 128) >> 8;
    uint32_t m = (t + s) * 256 - h;
    for (int k = 0; k < 3; ++k) {
      uint32_t cd = p.ch(k);
      p.ch(k) = uint16_t((s * 256 * cs[k] - cd * h + cd * t * 256 + 65534) / m);
    }
  }
  p.a = uint16_t(A);
}

// The grey edition's normal step: the grey G is the first colour word and S
// the colour source's first word; the result goes into all three words. In
// 64-bit arithmetic, apart from the kernel's wrapping 32-bit one.
void ref_normal_grey(px_ref& p, const uint32_t cs[3], uint32_t c) {
  const int64_t v = S(c);
  if (v == 0) return;
  const int64_t h = S(p.a), A = ((int64_t(p.a) + c) * 65536 - int64_t(p.a) * c) >> 16;
  const int64_t s = cs[0], g = p.b;
  if (h == 0) {
    p.b = p.g = p.r = uint32_t(s);
  } else if (A != 0) {
    const int64_t n = v * 256 * s + h * 256 * g - v * h * g + 32768, m = (v + h) * 256 - v * h;
    p.b = p.g = p.r = uint32_t(n / m);
  }
  p.a = uint32_t(A);
}

using blend_x = std::function<uint32_t(uint32_t cs, uint32_t cd)>;

// Step 2 of the separable kernels for all three channels.
void ref_separable_step2(px_ref& p, const uint32_t cs[3], uint32_t c, const blend_x& X, uint32_t out[3]) {
  uint32_t a = p.a;
  uint32_t pp = F(a * c);
  uint32_t w = c + a - pp;
  for (int k = 0; k < 3; ++k) {
    uint32_t cd = p.ch(k);
    uint32_t M = F(X(cs[k], cd) * a + cs[k] * (U - a) + U);
    out[k] = uint16_t((c * M - pp * cd + a * cd) / w);
  }
}

void ref_separable(px_ref& p, const uint32_t cs[3], uint32_t c, const blend_x& X) {
  if (c == 0) return;
  uint32_t a = p.a;
  uint32_t A = F(a * U + c * U - a * c);
  if (a == 0) {
    for (int k = 0; k < 3; ++k) p.ch(k) = cs[k];
  } else if (A != 0) {
    uint32_t out[3];
    ref_separable_step2(p, cs, c, X, out);
    for (int k = 0; k < 3; ++k) p.ch(k) = out[k];
  }
  p.a = uint16_t(A);
}

const blend_x x_multiply = [](uint32_t cs, uint32_t cd) {
  return (((cs >> 8) * (cd >> 8) * 257 + 255) >> 16) * 256;
};
const blend_x x_screen = [](uint32_t cs, uint32_t cd) { return U - V((U - cs) * (U - cd)); };
const blend_x x_linear_burn = [](uint32_t cs, uint32_t cd) {
  int64_t v = int64_t(cs) + cd - U;
  return uint32_t(v < 0 ? 0 : v);
};
const blend_x x_add = [](uint32_t cs, uint32_t cd) { return cs + cd < U ? cs + cd : U; };
const blend_x x_darken = [](uint32_t cs, uint32_t cd) { return cs < cd ? cs : cd; };
const blend_x x_lighten = [](uint32_t cs, uint32_t cd) { return cs > cd ? cs : cd; };
const blend_x x_difference = [](uint32_t cs, uint32_t cd) { return uint32_t(std::abs(int64_t(cd) - cs)); };
const blend_x x_overlay = [](uint32_t cs, uint32_t cd) {
  return cd < 32640 ? 2 * V(cd * cs) : U - 2 * V((U - cd) * (U - cs));
};
const blend_x x_hard_light = [](uint32_t cs, uint32_t cd) {
  return cs < 32640 ? 2 * V(cd * cs) : U - 2 * V((U - cd) * (U - cs));
};
const blend_x x_linear_light = [](uint32_t cs, uint32_t cd) {
  int64_t v = int64_t(cd) + 2 * int64_t(cs) - U;
  return uint32_t(v < 0 ? 0 : v > U ? U : v);
};
const blend_x x_pin_light = [](uint32_t cs, uint32_t cd) {
  if (cs < 32640) return 2 * cs < cd ? 2 * cs : cd;
  return cd > 2 * cs - U ? cd : 2 * cs - U;
};

uint8_t take_over(uint32_t i, uint32_t c) { return uint8_t((i * (1u << 24) + c * (1u << 16) - i * 256 * c) >> 24); }

// Fine kernels, steps 2 and 3; q is the colour-buffer element B, G, R, alpha.
void ref_fine_finish(px_ref& p, uint16_t* q, const uint32_t X[3], uint32_t A, uint32_t c, uint32_t mix, uint32_t sup) {
  uint32_t P[4];
  for (int k = 0; k < 3; ++k) P[k] = (X[k] * sup + p.ch(k) * (256 - sup)) >> 8;
  P[3] = (A * sup + p.a * (256 - sup)) >> 8;
  int64_t u = (mix * c) >> 16, v = 256 - u;
  for (int k = 0; k < 4; ++k) {
    int64_t Pk = uint16_t(P[k]), Qk = q[k];
    uint32_t np = uint16_t((Qk * u + Pk * v) / 256);
    q[k] = uint16_t((Qk * v + Pk * u) / 256);
    if (k < 3) p.ch(k) = np; else p.a = np;
  }
}

// ---- rows ----------------------------------------------------------------

// Values that sit on the formulas' thresholds, mixed with uniform ones.
uint16_t pick16(std::mt19937& rng) {
  static const uint16_t edges[] = {0, 1, 127, 128, 254, 255, 256, 257, 32639, 32640, 32641, 65024, 65279, 65280, 65281, 65535};
  uint32_t r = rng();
  if (r % 3 == 0) return edges[(r >> 8) % std::size(edges)];
  return uint16_t(rng());
}

struct test_row {
  int n;
  std::vector<uint16_t> coverage, source, source2;
  std::vector<be_pixel> pixels;
  std::vector<uint8_t> plane;
  uint16_t color[3];

  test_row(std::mt19937& rng, int count) : n(count) {
    coverage.resize(n);
    pixels.resize(n);
    source.resize(size_t(n) * 4);
    plane.resize(n);
    for (auto& v : coverage) v = pick16(rng);
    for (auto& p : pixels) {
      p.a = pick16(rng), p.b = pick16(rng), p.g = pick16(rng), p.r = pick16(rng);
      p.flag0 = uint8_t(rng()), p.flag1 = uint8_t(rng()), p.aux = uint8_t(rng() % 16), p.unused = 0;
    }
    for (auto& v : source) v = pick16(rng);
    for (auto& v : plane) v = uint8_t(rng());
    for (auto& v : color) v = pick16(rng);
    source2 = source;
  }

  kernel_row row(int stride, c_brush* brush) {
    kernel_row r;
    r.coverage = coverage.data();
    r.pixels = pixels.data();
    r.plane = plane.data();
    r.count = n;
    std::memcpy(r.color, color, sizeof color);
    r.color_source = source.data();
    r.color_source2 = source2.data();
    r.color_stride = stride;
    r.brush = brush;
    return r;
  }

  px_ref get(int i) const {
    const be_pixel& p = pixels[i];
    return px_ref{p.a, p.b, p.g, p.r, p.flag0, p.flag1, p.aux};
  }
  void put(int i, const px_ref& q) {
    be_pixel& p = pixels[i];
    p.a = uint16_t(q.a), p.b = uint16_t(q.b), p.g = uint16_t(q.g), p.r = uint16_t(q.r);
    p.flag0 = q.inner, p.flag1 = q.outer, p.aux = q.stamp;
  }

  uint64_t checksum() const {
    uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, size_t size) {
      const uint8_t* b = static_cast<const uint8_t*>(data);
      for (size_t i = 0; i < size; ++i) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(pixels.data(), pixels.size() * sizeof(be_pixel));
    mix(source.data(), source.size() * 2);
    mix(plane.data(), plane.size());
    return h;
  }
};

// Reference for one pixel: (pixel, colour-source element, coverage, plane byte, row).
using ref_fn = std::function<void(px_ref&, uint16_t* q, uint32_t c, uint8_t& plane, const kernel_row&)>;

struct kernel_case {
  const char* name;
  std::function<void(kernel_row&)> kernel;
  ref_fn ref;
};

void src3(const uint16_t* q, uint32_t cs[3]) { cs[0] = q[0], cs[1] = q[1], cs[2] = q[2]; }

ref_fn over_ref(void (*f)(px_ref&, const uint32_t*, uint32_t)) {
  return [f](px_ref& p, uint16_t* q, uint32_t c, uint8_t&, const kernel_row&) {
    uint32_t cs[3];
    src3(q, cs);
    f(p, cs, c);
  };
}

ref_fn separable_ref(const blend_x& X) {
  return [X](px_ref& p, uint16_t* q, uint32_t c, uint8_t&, const kernel_row&) {
    uint32_t cs[3];
    src3(q, cs);
    ref_separable(p, cs, c, X);
  };
}

ref_fn fine_separable_ref(const blend_x& X) {
  return [X](px_ref& p, uint16_t* q, uint32_t c, uint8_t&, const kernel_row& row) {
    if (c == 0) return;
    uint32_t mix = row.brush->params[4].value_u32, sup = row.brush->params[5].value_u32;
    uint32_t a = p.a, A = F(a * U + c * U - a * c);
    uint32_t cs[3], Xv[3];
    src3(q, cs);
    for (int k = 0; k < 3; ++k) Xv[k] = cs[k];
    if (a != 0 && A != 0) ref_separable_step2(p, cs, c, X, Xv);
    ref_fine_finish(p, q, Xv, A, c, mix, sup);
  };
}

void ref_flat(px_ref& p, const uint32_t* cs, uint32_t c) {
  if (S(c) == 0) return;
  for (int k = 0; k < 3; ++k) p.ch(k) = cs[k];
  p.a = uint16_t(over16(p.a, c));
}

void ref_add_alpha(px_ref& p, const uint32_t* cs, uint32_t c) {
  if (S(c) == 0) return;
  for (int k = 0; k < 3; ++k) p.ch(k) = cs[k];
  p.a = p.a + c > 65535 ? 65535 : p.a + c;
}

std::vector<kernel_case> kernel_cases() {
  return {
      {"normal", kernel_normal, over_ref(ref_normal)},
      {"grey normal", kernel_normal_grey, over_ref(ref_normal_grey)},
      {"grey normal, plain form", kernel_normal_grey_plain, over_ref(ref_normal_grey)},
      {"flat", kernel_flat, over_ref(ref_flat)},
      {"add alpha", kernel_add_alpha, over_ref(ref_add_alpha)},
      {"border",
       kernel_border,
       [](px_ref& p, uint16_t* q, uint32_t c, uint8_t&, const kernel_row& row) {
         uint32_t b = row.brush ? uint32_t(row.brush->params[38].value_i32) : 140;
         uint32_t cs[3];
         src3(q, cs);
         ref_normal(p, cs, c);
         if (S(c) == 0) return;
         p.outer = take_over(p.outer, c);
         uint32_t g = p.outer > p.inner ? p.outer - p.inner : 0;
         uint32_t lim = ((256 - b) * 65535) >> 8;
         p.a = (g * b + (lim < p.a ? lim : p.a)) % 65536;
       }},
      {"border inner",
       kernel_border_inner,
       [](px_ref& p, uint16_t*, uint32_t c, uint8_t&, const kernel_row&) {
         if (S(c) != 0) p.inner = take_over(p.inner, c);
       }},
      {"multiply", kernel_multiply, separable_ref(x_multiply)},
      {"screen", kernel_screen, separable_ref(x_screen)},
      {"linear burn", kernel_linear_burn, separable_ref(x_linear_burn)},
      {"add", kernel_add, separable_ref(x_add)},
      {"darken", kernel_darken, separable_ref(x_darken)},
      {"lighten", kernel_lighten, separable_ref(x_lighten)},
      {"difference", kernel_difference, separable_ref(x_difference)},
      {"overlay", kernel_overlay, separable_ref(x_overlay)},
      {"hard light", kernel_hard_light, separable_ref(x_hard_light)},
      {"linear light", kernel_linear_light, separable_ref(x_linear_light)},
      {"pin light", kernel_pin_light, separable_ref(x_pin_light)},
      {"fine normal",
       kernel_fine_normal,
       [](px_ref& p, uint16_t* q, uint32_t c, uint8_t&, const kernel_row& row) {
         if (S(c) == 0) return;
         uint32_t mix = row.brush->params[4].value_u32, sup = row.brush->params[5].value_u32;
         uint32_t dab[3] = {row.color[2], row.color[1], row.color[0]};
         uint32_t A = over16(p.a, c);
         uint32_t Xv[3] = {dab[0], dab[1], dab[2]};
         if (S(p.a) != 0 && A != 0) {
           px_ref t = p;
           ref_normal(t, dab, c);
           for (int k = 0; k < 3; ++k) Xv[k] = t.ch(k);
         }
         ref_fine_finish(p, q, Xv, A, c, mix, sup);
       }},
      {"fine multiply", kernel_fine_multiply, fine_separable_ref(x_multiply)},
      {"fine screen", kernel_fine_screen, fine_separable_ref(x_screen)},
      {"hue",
       kernel_hue,
       [](px_ref& p, uint16_t* q, uint32_t c, uint8_t&, const kernel_row&) {
         Hsv s = rgb_to_hsv(Rgb(q[2] >> 8, q[1] >> 8, q[0] >> 8));
         Hsv d = rgb_to_hsv(Rgb(p.r >> 8, p.g >> 8, p.b >> 8));
         uint32_t a = p.a;
         uint32_t l = a + c - a * (c + 1) / 65536;
         if (l == 0) return;
         int hs = s.h, hd = d.h;
         if (hs - hd > 180) hd += 360;
         if (hd - hs > 180) hs += 360;
         int h = int((c * hs + a * hd) / (c + a));
         int sat = int((c * s.s + a * d.s) / (c + a)), val = int((c * s.v + a * d.v) / (c + a));
         while (h > 359) h -= 360;
         Rgb o = hsv_to_rgb_exact(Hsv(h, uint8_t(sat), uint8_t(val)));
         p.r = o.r << 8, p.g = o.g << 8, p.b = o.b << 8, p.a = l;
       }},
      {"none", kernel_none, [](px_ref&, uint16_t*, uint32_t, uint8_t&, const kernel_row&) {}},
      {"erase",
       kernel_erase,
       [](px_ref& p, uint16_t*, uint32_t c, uint8_t&, const kernel_row&) {
         if (c != 0) p.a = erase16(p.a, c);
       }},
      {"line erase",
       kernel_line_erase,
       [](px_ref& p, uint16_t*, uint32_t c, uint8_t&, const kernel_row&) {
         if (c != 0 && p.a != 0 && int(p.stamp) == stroke_stamps.target) p.a = erase16(p.a, c);
       }},
      {"erase by pressure",
       [](kernel_row& row) { kernel_erase_pressure(row, 2900, 200); },
       [](px_ref& p, uint16_t*, uint32_t c, uint8_t&, const kernel_row&) {
         uint32_t e = ((c * 8 * 2900) >> 12) % 65536;
         if (e != 0) p.a = uint16_t((p.a * (256 - 200) + erase16(p.a, e) * 200) >> 8);
       }},
      {"stamp marking",
       kernel_stamp_mark,
       [](px_ref& p, uint16_t*, uint32_t c, uint8_t&, const kernel_row&) {
         if (c != 0) p.stamp = uint8_t(stroke_stamps.counter);
       }},
      {"layer mask",
       kernel_layer_mask,
       [](px_ref& p, uint16_t*, uint32_t c, uint8_t&, const kernel_row&) {
         uint32_t h = c >> 8, g = 255;  // no colour manager: the grey is 255
         if (h != 0) p.a = uint16_t((h * g * U - p.a * h * 255 + p.a * 65025) / 65025 + 1);
       }},
      {"selection add",
       kernel_selection_add,
       [](px_ref&, uint16_t*, uint32_t c, uint8_t& plane, const kernel_row&) {
         plane = uint8_t((c >> 8) + plane > 255 ? 255 : (c >> 8) + plane);
       }},
      {"selection subtract",
       kernel_selection_subtract,
       [](px_ref&, uint16_t*, uint32_t c, uint8_t& plane, const kernel_row&) {
         plane = uint8_t(int(plane) - int(c >> 8) < 0 ? 0 : plane - (c >> 8));
       }},
  };
}

class BrushKernels : public ::testing::Test {
protected:
  void SetUp() override {
    brush.params[4].value_u32 = 150;  // mix
    brush.params[5].value_u32 = 90;   // supplement
    brush.params[38].value_i32 = 140;
    stroke_stamps.counter = 37;
    stroke_stamps.target = 12;
  }
  void TearDown() override { stroke_stamps = c_stroke_stamps(); }

  c_brush brush;
};

// Every kernel, on rows with one colour (stride 0) and with the colour buffer
// (stride 4), matches its formula on every pixel; the checksums of all outputs
// agree and are printed so a change of arithmetic shows.
TEST_F(BrushKernels, MatchTheirFormulasOnRandomRows) {
  for (const kernel_case& kc : kernel_cases()) {
    for (int stride : {0, 4}) {
      std::mt19937 rng(20261213);
      uint64_t sum_kernel = 0, sum_ref = 0;
      int bad = 0;
      for (int round = 0; round < 40 && bad < 5; ++round) {
        test_row got(rng, 1 + int(rng() % 300));
        test_row want = got;
        kernel_row r = got.row(stride, &brush);
        kc.kernel(r);
        kernel_row wr = want.row(stride, &brush);
        for (int i = 0; i < want.n; ++i) {
          px_ref p = want.get(i);
          uint16_t* q = want.source.data() + size_t(i) * stride;
          kc.ref(p, q, want.coverage[i], want.plane[i], wr);
          want.put(i, p);
        }
        for (int i = 0; i < got.n && bad < 5; ++i) {
          if (std::memcmp(&got.pixels[i], &want.pixels[i], sizeof(be_pixel)) != 0 ||
              got.plane[i] != want.plane[i]) {
            ++bad;
            ADD_FAILURE() << kc.name << " stride " << stride << " round " << round << " pixel " << i;
          }
        }
        sum_kernel ^= got.checksum() + round;
        sum_ref ^= want.checksum() + round;
      }
      EXPECT_EQ(sum_kernel, sum_ref) << kc.name << " stride " << stride;
    }
  }
}

// The faster forms of a kernel and the plain form each must match, with
// each colour stride the form takes; a form the processor lacks answers false
// and is skipped.
struct fast_form {
  const char* name;
  bool (*kernel)(kernel_row&);
  void (*plain)(kernel_row&);
  std::vector<int> strides = {0, 4};
};
// The grey edition's colour buffer has two words a pixel.
const fast_form fast_normal_forms[] = {{"AVX2", kernel_normal_avx2, kernel_normal_plain},
                                       {"AVX-512", kernel_normal_avx512, kernel_normal_plain},
                                       {"grey AVX2", kernel_normal_grey_avx2, kernel_normal_grey_plain, {0, 2, 4}},
                                       {"grey AVX-512", kernel_normal_grey_avx512, kernel_normal_grey_plain, {0, 2, 4}}};

bool available(const fast_form& f) {
  kernel_row empty;  // no pixels: only asks whether the processor has the form
  return f.kernel(empty);
}

// The vector forms of the normal kernel against the plain form: seeded random
// rows (threshold values mixed in, every colour stride, every length up to 300
// so that the tail after the last group of eight is covered), then a sweep of
// alpha × coverage with the colours at their extremes, where the quotients are
// largest. Every byte must agree, and so must the checksums of all outputs.
TEST_F(BrushKernels, FastNormalMatchesThePlainForm) {
  int tested = 0;
  for (const fast_form& form : fast_normal_forms) {
    if (!available(form)) continue;
    ++tested;
    SCOPED_TRACE(form.name);
    std::mt19937 rng(20261213);
    uint64_t sum_fast = 0, sum_plain = 0;
    int bad = 0;
    for (int round = 0; round < 600 && bad < 5; ++round) {
      const int stride = form.strides[size_t(round) % form.strides.size()];
      test_row fast(rng, 1 + round % 300);
      test_row plain = fast;
      kernel_row rf = fast.row(stride, nullptr), rp = plain.row(stride, nullptr);
      ASSERT_TRUE(form.kernel(rf));
      form.plain(rp);
      for (int i = 0; i < fast.n && bad < 5; ++i)
        if (std::memcmp(&fast.pixels[i], &plain.pixels[i], sizeof(be_pixel)) != 0) {
          ++bad;
          ADD_FAILURE() << "round " << round << " stride " << stride << " pixel " << i;
        }
      sum_fast ^= fast.checksum() + round;
      sum_plain ^= plain.checksum() + round;
    }
    for (uint16_t cs : {uint16_t(0), uint16_t(65280), uint16_t(65535)})
      for (uint16_t cd : {uint16_t(0), uint16_t(65280), uint16_t(65535)}) {
        test_row fast(rng, 1075);
        for (int k = 0; k < fast.n; ++k) fast.coverage[k] = uint16_t(std::min(65535, k * 61));
        for (uint16_t& v : fast.source) v = cs;
        for (uint32_t a = 0; a < 65536 && bad < 5; a += 251) {
          for (be_pixel& p : fast.pixels) p.a = uint16_t(a), p.b = p.g = p.r = cd;
          test_row plain = fast;
          kernel_row rf = fast.row(4, nullptr), rp = plain.row(4, nullptr);
          form.kernel(rf);
          form.plain(rp);
          if (std::memcmp(fast.pixels.data(), plain.pixels.data(), fast.pixels.size() * sizeof(be_pixel)) != 0) {
            ++bad;
            ADD_FAILURE() << "alpha " << a << " source " << cs << " pixel " << cd;
          }
          for (size_t k = 0; k < fast.pixels.size(); ++k) {
            sum_fast = sum_fast * 1099511628211ull + fast.pixels[k].a + (uint64_t(fast.pixels[k].b) << 16) +
                       (uint64_t(fast.pixels[k].g) << 32) + (uint64_t(fast.pixels[k].r) << 48);
            sum_plain = sum_plain * 1099511628211ull + plain.pixels[k].a + (uint64_t(plain.pixels[k].b) << 16) +
                        (uint64_t(plain.pixels[k].g) << 32) + (uint64_t(plain.pixels[k].r) << 48);
          }
        }
      }
    EXPECT_EQ(sum_fast, sum_plain);
  }
  if (tested == 0) GTEST_SKIP() << "no vector form on this processor";
}

// The vector form of stamp marking against the plain form on seeded random
// rows of every length up to 300, with zero and near-zero coverage mixed in
// (coverage 1 marks though it paints nothing) and the stamps wrapping through
// 1 … 254: every byte must agree, and so must the checksums of all outputs.
TEST_F(BrushKernels, FastStampMarkMatchesThePlainForm) {
  kernel_row empty;
  if (!kernel_stamp_mark_avx512(empty)) GTEST_SKIP() << "no AVX-512 on this processor";
  std::mt19937 rng(20261214);
  uint64_t sum_fast = 0, sum_plain = 0;
  int bad = 0;
  for (int round = 0; round < 600 && bad < 5; ++round) {
    stroke_stamps.counter = 1 + round % 254;
    test_row fast(rng, 1 + round % 300);
    for (uint16_t& c : fast.coverage)
      if (rng() % 3 == 0) c = uint16_t(rng() % 3);
    test_row plain = fast;
    kernel_row rf = fast.row(0, nullptr), rp = plain.row(0, nullptr);
    ASSERT_TRUE(kernel_stamp_mark_avx512(rf));
    kernel_stamp_mark_plain(rp);
    for (int i = 0; i < fast.n && bad < 5; ++i)
      if (std::memcmp(&fast.pixels[i], &plain.pixels[i], sizeof(be_pixel)) != 0) {
        ++bad;
        ADD_FAILURE() << "round " << round << " pixel " << i;
      }
    sum_fast ^= fast.checksum() + round;
    sum_plain ^= plain.checksum() + round;
  }
  EXPECT_EQ(sum_fast, sum_plain);
}

// A dab's rows inside a wider plane: rows of count pixels pixel_stride apart
// and their coverage coverage_stride apart, with the pixels between rows part
// of the plane, so that a form straying past a row's end changes bytes the
// comparison sees.
struct test_block {
  int count, rows, pixel_stride, coverage_stride;
  std::vector<be_pixel> pixels;
  std::vector<uint16_t> coverage;
  uint16_t source[3];
  bool stamp;
  uint8_t stamp_value;

  test_block(std::mt19937& rng, int n, int r, bool with_stamp, uint8_t value)
      : count(n), rows(r), pixel_stride(n + int(rng() % 20)), coverage_stride(n + int(rng() % 5)),
        pixels(size_t(pixel_stride) * r), coverage(size_t(coverage_stride) * r), stamp(with_stamp),
        stamp_value(value) {
    for (auto& p : pixels) {
      p.a = pick16(rng), p.b = pick16(rng), p.g = pick16(rng), p.r = pick16(rng);
      p.flag0 = uint8_t(rng()), p.flag1 = uint8_t(rng()), p.aux = uint8_t(rng()), p.unused = uint8_t(rng());
    }
    // Runs of no coverage and of coverage too low to paint but enough to mark.
    for (auto& v : coverage) v = rng() % 4 == 0 ? uint16_t(rng() % 3) : pick16(rng);
    for (auto& v : source) v = pick16(rng);
  }

  kernel_block block() {
    kernel_block b;
    b.coverage = coverage.data();
    b.coverage_stride = coverage_stride;
    b.pixels = pixels.data();
    b.pixel_stride = pixel_stride;
    b.count = count;
    b.rows = rows;
    b.color_source = source;
    b.stamp = stamp;
    b.stamp_value = stamp_value;
    b.prefetch_rows = 3;
    return b;
  }

  // What the block kernels must give: the row kernels row by row.
  void reference(brush_kernel row_kernel = kernel_normal_plain) {
    for (int y = 0; y < rows; ++y) {
      kernel_row row;
      row.coverage = coverage.data() + size_t(y) * coverage_stride;
      row.pixels = pixels.data() + size_t(y) * pixel_stride;
      row.count = count;
      row.color_source = source;
      row.color_stride = 0;
      row_kernel(row);
      if (stamp) {
        stroke_stamps.counter = stamp_value;
        kernel_stamp_mark_plain(row);
      }
    }
  }

  uint64_t checksum() const {
    uint64_t h = 1469598103934665603ull;
    const uint8_t* b = reinterpret_cast<const uint8_t*>(pixels.data());
    for (size_t i = 0; i < pixels.size() * sizeof(be_pixel); ++i) h = (h ^ b[i]) * 1099511628211ull;
    return h;
  }
};

struct block_form {
  const char* name;
  bool (*kernel)(const kernel_block&);
  brush_kernel row_kernel = kernel_normal_plain;  // what it gives row by row
};
bool run_rows(const kernel_block& b) {
  kernel_normal_rows(b);
  return true;
}
bool run_rows_plain(const kernel_block& b) {
  kernel_normal_rows_plain(b);
  return true;
}
bool run_grey_rows(const kernel_block& b) {
  kernel_normal_grey_rows(b);
  return true;
}
const block_form block_forms[] = {{"plain", run_rows_plain},
                                  {"chosen", run_rows},
                                  {"AVX-512", kernel_normal_rows_avx512},
                                  {"grey", run_grey_rows, kernel_normal_grey_plain},
                                  {"grey AVX-512", kernel_normal_grey_rows_avx512, kernel_normal_grey_plain}};

// The block forms of the normal kernel with stamp marking against the row
// kernels' plain forms row by row: seeded random blocks of every width up to
// 70 (whole groups of sixteen and every tail) and up to 12 rows, marking on
// and off, then a sweep of alpha × coverage with the colours at their
// extremes, where the quotients are largest. Every byte of the plane must
// agree, and so must the checksums of all outputs.
TEST_F(BrushKernels, NormalRowsMatchTheRowKernels) {
  const int saved = stroke_stamps.counter;
  for (const block_form& form : block_forms) {
    kernel_block empty;
    if (!form.kernel(empty)) continue;
    SCOPED_TRACE(form.name);
    std::mt19937 rng(20261215);
    uint64_t sum_form = 0, sum_ref = 0;
    int bad = 0;
    for (int round = 0; round < 700 && bad < 5; ++round) {
      test_block got(rng, 1 + round % 70, 1 + int(rng() % 12), round % 3 != 0, uint8_t(1 + round % 254));
      test_block want = got;
      form.kernel(got.block());
      want.reference(form.row_kernel);
      for (size_t i = 0; i < got.pixels.size() && bad < 5; ++i)
        if (std::memcmp(&got.pixels[i], &want.pixels[i], sizeof(be_pixel)) != 0) {
          ++bad;
          ADD_FAILURE() << "round " << round << " width " << got.count << " pixel " << i % got.pixel_stride
                        << " of row " << i / got.pixel_stride;
        }
      sum_form ^= got.checksum() + round;
      sum_ref ^= want.checksum() + round;
    }
    for (uint16_t cs : {uint16_t(0), uint16_t(65280), uint16_t(65535)})
      for (uint16_t cd : {uint16_t(0), uint16_t(65280), uint16_t(65535)}) {
        test_block got(rng, 43, 25, true, 77);
        for (int k = 0; k < got.rows * got.coverage_stride; ++k) got.coverage[k] = uint16_t(std::min(65535, k * 61));
        for (uint16_t& v : got.source) v = cs;
        for (uint32_t a = 0; a < 65536 && bad < 5; a += 251) {
          for (be_pixel& p : got.pixels) p.a = uint16_t(a), p.b = p.g = p.r = cd;
          test_block want = got;
          form.kernel(got.block());
          want.reference(form.row_kernel);
          if (got.pixels.size() != want.pixels.size() ||
              std::memcmp(got.pixels.data(), want.pixels.data(), got.pixels.size() * sizeof(be_pixel)) != 0) {
            ++bad;
            ADD_FAILURE() << "alpha " << a << " source " << cs << " pixel " << cd;
          }
          sum_form = sum_form * 1099511628211ull + got.checksum();
          sum_ref = sum_ref * 1099511628211ull + want.checksum();
        }
      }
    EXPECT_EQ(sum_form, sum_ref);
  }
  stroke_stamps.counter = saved;
}

// The block forms on pixels a stroke of the dab's colour has left: each
// channel within a few steps of the colour (where the AVX-512 form's quotient
// is taken in single precision), some far from it, which sends the rest of
// their row to the double form, alpha of every kind, coverage that includes
// full (65281 and above). The colours include channels near 0 and near the
// top, where a full-coverage quotient of the plain form's unsigned numerator
// wraps. Every byte must be the row kernels'.
TEST_F(BrushKernels, NormalRowsMatchTheRowKernelsNearTheColour) {
  const int saved = stroke_stamps.counter;
  const uint16_t colours[][3] = {{0x2000, 0x8000, 0xF000}, {0, 40, 65280}, {32, 33, 65535}, {65535, 0, 1}};
  for (const block_form& form : block_forms) {
    kernel_block empty;
    if (!form.kernel(empty)) continue;
    SCOPED_TRACE(form.name);
    std::mt19937 rng(20261216);
    int bad = 0;
    for (int round = 0; round < 800 && bad < 5; ++round) {
      test_block got(rng, 1 + round % 70, 1 + int(rng() % 12), round % 2 != 0, uint8_t(1 + round % 254));
      const uint16_t* colour = colours[round % 4];
      std::copy(colour, colour + 3, got.source);
      const int far = int(rng() % 4);  // 0: no pixel far from the colour
      for (be_pixel& p : got.pixels) {
        uint16_t* ch[3] = {&p.b, &p.g, &p.r};
        for (int j = 0; j < 3; ++j) {
          const int spread = rng() % 8 == 0 ? 300 : 3;
          *ch[j] = uint16_t(std::clamp(int(colour[j]) + int(rng() % (2 * spread + 1)) - spread, 0, 65535));
          if (far && rng() % (far * 40) == 0) *ch[j] = uint16_t(rng());
        }
        if (rng() % 3 == 0) p.a = 65535;
      }
      for (uint16_t& v : got.coverage)
        if (rng() % 3 == 0) v = uint16_t(65281 + rng() % 255);
      test_block want = got;
      form.kernel(got.block());
      want.reference(form.row_kernel);
      for (size_t i = 0; i < got.pixels.size() && bad < 5; ++i)
        if (std::memcmp(&got.pixels[i], &want.pixels[i], sizeof(be_pixel)) != 0) {
          ++bad;
          ADD_FAILURE() << "round " << round << " width " << got.count << " pixel " << i % got.pixel_stride
                        << " of row " << i / got.pixel_stride;
        }
    }
  }
  stroke_stamps.counter = saved;
}

// The AVX-512 block form's single-precision step over its whole domain: every
// alpha scale t (0 … 256) and coverage scale s (1 … 256), and for each every
// difference Cd − Cs whose x = w × (Cd − Cs) + 65534 is below 2^21 in
// magnitude (w = t × 256 − h), with a colour value varied over what the
// difference allows, against the plain form. It must keep every such lane
// (save s = 256 with a colour value below 33, which may wrap) and give the
// plain form's value; lanes a few differences past the bound on either
// side, where its proof ends, it must leave to the double form.
TEST_F(BrushKernels, NormalSinglePrecisionStepOverItsDomain) {
  kernel_lanes probe{};
  if (!kernel_normal_lanes_avx512(probe)) GTEST_SKIP() << "no AVX-512 on this processor";
  auto scale = [](uint32_t v) { return (v * 257 + 127) >> 16; };
  // The first and last values of each scale step, taken in turn.
  std::vector<uint16_t> first(257, 0), last(257, 0);
  for (uint32_t v = 65535; v + 1 > 0; --v) first[scale(v)] = uint16_t(v);
  for (uint32_t v = 0; v < 65536; ++v) last[scale(v)] = uint16_t(v);
  std::vector<be_pixel> pixels(16);
  std::vector<uint16_t> source(64), coverage(16);
  uint32_t seed = 1;
  uint64_t lanes_run = 0;
  int bad = 0;
  kernel_lanes l{};
  int filled = 0;
  bool expect_kept[16] = {};
  auto flush = [&] {
    for (int i = filled; i < 16; ++i) {  // unused lanes: nothing painted
      l.alpha[i] = l.cd[i] = l.cs[i] = 0;
      l.coverage[i] = 0;
    }
    ASSERT_TRUE(kernel_normal_lanes_avx512(l));
    for (int i = 0; i < 16; ++i) {
      pixels[size_t(i)] = be_pixel{l.alpha[i], l.cd[i], 0, 0, 0, 0, 0, 0};
      source[size_t(4 * i)] = l.cs[i];
      coverage[size_t(i)] = l.coverage[i];
    }
    kernel_row row;
    row.coverage = coverage.data();
    row.pixels = pixels.data();
    row.count = filled;
    row.color_source = source.data();
    row.color_stride = 4;
    kernel_normal_plain(row);
    for (int i = 0; i < filled && bad < 10; ++i) {
      const bool slow = (l.slow >> i) & 1;
      if (slow == expect_kept[i] || (!slow && l.out[i] != pixels[size_t(i)].b)) {
        ++bad;
        ADD_FAILURE() << "alpha " << l.alpha[i] << " coverage " << l.coverage[i] << " pixel " << l.cd[i]
                      << " colour " << l.cs[i] << (slow ? " left to the double form" : " gives ") << l.out[i]
                      << ", plain " << pixels[size_t(i)].b;
      }
    }
    lanes_run += uint64_t(filled);
    filled = 0;
  };
#ifdef __SANITIZE_ADDRESS__
  // The address-checked build runs this ten times slower: there every
  // sixteenth t and the last ones check memory, the optimised build the
  // whole domain.
  auto take = [](uint32_t t) { return t % 16 == 0 || t >= 254; };
#else
  auto take = [](uint32_t) { return true; };
#endif
  for (uint32_t t = 0; t <= 256 && bad < 10; ++t)
    for (uint32_t s = 1; s <= 256 && bad < 10 && take(t); ++s) {
      const int64_t h = (int64_t(t) * s * 257 + 128) >> 8, w = int64_t(t) * 256 - h;
      const int64_t bound = 1 << 21;
      auto inside = [&](int64_t d) { return std::llabs(w * d + 65534) < bound; };
      // The differences inside the bound and three past it on either side.
      int64_t from = -65535, to = 65535;
      if (w != 0) {
        const double e0 = double(-bound - 65534) / double(w), e1 = double(bound - 65534) / double(w);
        from = std::max<int64_t>(from, int64_t(std::floor(std::min(e0, e1))) - 3);
        to = std::min<int64_t>(to, int64_t(std::ceil(std::max(e0, e1))) + 3);
      }
      for (int64_t d = from; d <= to; ++d) {
        const bool in = inside(d);
        const int64_t lo = std::max<int64_t>(0, -d), hi = std::min<int64_t>(65535, 65535 - d);
        seed = seed * 1664525u + 1013904223u;
        const int64_t cs = lo + int64_t(seed >> 8) % (hi - lo + 1);
        l.alpha[filled] = (seed & 1) ? first[t] : last[t];
        l.coverage[filled] = (seed & 2) ? first[s] : last[s];
        l.cs[filled] = uint16_t(cs);
        l.cd[filled] = uint16_t(cs + d);
        expect_kept[filled] = in && (s <= 255 || cs >= 33);
        if (++filled == 16) flush();
      }
    }
  if (filled) flush();
  RecordProperty("lanes", std::to_string(lanes_run));
}

// The grey normal kernel's vector forms over every pair of scale steps: each
// alpha step h and coverage step v (0 … 256), each at the first and at the
// last value that has it, so that every divisor m = 65536 − (256 − v) ×
// (256 − h) meets the largest and the smallest numerators its greys give it.
// Greys and greys painted are the edges (0, 1, 255, 256, 32768, 65279, full
// 65280, 65534, 65535) each way. The row forms run with one grey (stride 0)
// and with a grey a pixel (stride 2: the greys painted vary along the row,
// and each element's second word is not the grey), the block form with one
// grey and marking. Every byte must be the plain form's, and so must the
// checksums of all outputs.
TEST_F(BrushKernels, GreyNormalFormsOverEveryScaleStep) {
  struct row_form {
    const char* name;
    bool (*kernel)(kernel_row&);
  };
  std::vector<row_form> forms;
  kernel_row no_row;
  if (kernel_normal_grey_avx2(no_row)) forms.push_back({"AVX2", kernel_normal_grey_avx2});
  if (kernel_normal_grey_avx512(no_row)) forms.push_back({"AVX-512", kernel_normal_grey_avx512});
  kernel_block no_block;
  const bool block = kernel_normal_grey_rows_avx512(no_block);
  if (forms.empty() && !block) GTEST_SKIP() << "no vector form on this processor";
  auto scale = [](uint32_t v) { return (v * 257 + 127) >> 16; };
  std::vector<uint16_t> first(257, 0), last(257, 0), steps;
  for (uint32_t v = 65535; v + 1 > 0; --v) first[scale(v)] = uint16_t(v);
  for (uint32_t v = 0; v < 65536; ++v) last[scale(v)] = uint16_t(v);
  for (int k = 0; k <= 256; ++k) steps.push_back(first[size_t(k)]), steps.push_back(last[size_t(k)]);
#ifdef __SANITIZE_ADDRESS__
  // The address-checked build runs this ten times slower: the extremes there,
  // every edge in the optimised build.
  const std::vector<uint16_t> greys = {0, 65280, 65535};
#else
  const std::vector<uint16_t> greys = {0, 1, 255, 256, 32768, 65279, 65280, 65534, 65535};
#endif
  const int side = int(steps.size());  // alpha steps down, coverage steps across
  const size_t count = size_t(side) * size_t(side);
  std::vector<uint16_t> coverage(count), source(size_t(side) * 2);
  for (size_t i = 0; i < count; ++i) coverage[i] = steps[i % size_t(side)];
  std::vector<be_pixel> start(count), want, got;
  auto each_row = [&](std::vector<be_pixel>& plane, int stride, const std::function<void(kernel_row&)>& kernel) {
    for (int y = 0; y < side; ++y) {
      kernel_row r;
      r.coverage = coverage.data() + size_t(y) * size_t(side);
      r.pixels = plane.data() + size_t(y) * size_t(side);
      r.count = side;
      r.color_source = source.data();
      r.color_stride = stride;
      kernel(r);
    }
  };
  auto hash = [](const std::vector<be_pixel>& plane) {
    uint64_t h = 0;
    for (const be_pixel& p : plane)
      h = h * 1099511628211ull + (p.a + (uint64_t(p.b) << 16) + (uint64_t(p.g) << 32) + (uint64_t(p.r) << 48)) +
          (uint64_t(p.flag0 ^ p.flag1 ^ p.aux) << 7);
    return h;
  };
  uint64_t sum_form = 0, sum_plain = 0;
  int bad = 0;
  auto compare = [&](const char* name, int stride, uint16_t painted, uint16_t grey) {
    sum_form = sum_form * 1099511628211ull + hash(got);
    sum_plain = sum_plain * 1099511628211ull + hash(want);
    if (std::memcmp(got.data(), want.data(), count * sizeof(be_pixel)) == 0) return;
    for (size_t i = 0; i < count && bad < 5; ++i)
      if (std::memcmp(&got[i], &want[i], sizeof(be_pixel)) != 0) {
        ++bad;
        ADD_FAILURE() << name << " stride " << stride << ": grey " << grey << ", alpha " << start[i].a
                      << ", coverage " << coverage[i] << ", painted "
                      << (stride ? source[2 * (i % size_t(side))] : painted) << " gives " << got[i].b << ", plain "
                      << want[i].b;
      }
  };
  for (size_t si = 0; si < greys.size() && bad < 5; ++si)
    for (uint16_t grey : greys) {
      for (size_t i = 0; i < count; ++i)
        start[i] = be_pixel{steps[i / size_t(side)], grey, grey, grey, uint8_t(i), uint8_t(i >> 8), uint8_t(i * 7), 0};
      // Element 0 holds the grey painted of stride 0.
      for (size_t x = 0; x < size_t(side); ++x)
        source[2 * x] = greys[(si + x) % greys.size()], source[2 * x + 1] = uint16_t(x * 131);
      for (int stride : {0, 2}) {
        want = start;
        each_row(want, stride, kernel_normal_grey_plain);
        for (const row_form& f : forms) {
          got = start;
          each_row(got, stride, [&](kernel_row& r) { f.kernel(r); });
          compare(f.name, stride, greys[si], grey);
        }
      }
      if (block) {
        // The block form, marking: the plain form and the plain marking row by row.
        want = start;
        each_row(want, 0, [](kernel_row& r) {
          kernel_normal_grey_plain(r);
          kernel_stamp_mark_plain(r);
        });
        got = start;
        kernel_block b;
        b.coverage = coverage.data();
        b.coverage_stride = side;
        b.pixels = got.data();
        b.pixel_stride = side;
        b.count = side;
        b.rows = side;
        b.color_source = source.data();
        b.stamp = true;
        b.stamp_value = uint8_t(stroke_stamps.counter);
        kernel_normal_grey_rows_avx512(b);
        compare("AVX-512 block", 0, greys[si], grey);
      }
    }
  EXPECT_EQ(sum_form, sum_plain);
}

// Memory whose last bytes sit right before a page the process may not touch:
// a vector form that reads or writes past its row's end faults here.
class guarded_block {
public:
  explicit guarded_block(size_t size) {
    page_ = size_t(sysconf(_SC_PAGESIZE));
    span_ = (size + page_ - 1) / page_ * page_;
    void* p = mmap(nullptr, span_ + page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return;
    base_ = static_cast<uint8_t*>(p);
    mprotect(base_ + span_, page_, PROT_NONE);
  }
  ~guarded_block() {
    if (base_) munmap(base_, span_ + page_);
  }
  guarded_block(const guarded_block&) = delete;
  guarded_block& operator=(const guarded_block&) = delete;
  bool ok() const { return base_ != nullptr; }
  // The last bytes bytes before the guard page.
  template <class T>
  T* tail(size_t count) const {
    return reinterpret_cast<T*>(base_ + span_ - count * sizeof(T));
  }

private:
  uint8_t* base_ = nullptr;
  size_t page_ = 0, span_ = 0;
};

// Rows of every short length (and a few groups of eight beyond) whose pixels,
// coverage and colour elements each end right before an inaccessible page:
// the vector forms must neither read nor write past the row's last pixel, and
// must still give the plain form's bytes.
TEST_F(BrushKernels, FastFormsStayInsideTheRow) {
  std::vector<fast_form> forms;
  for (const fast_form& f : fast_normal_forms)
    if (available(f)) forms.push_back(f);
  kernel_row empty;
  if (kernel_stamp_mark_avx512(empty))
    forms.push_back({"AVX-512 stamp marking", kernel_stamp_mark_avx512, kernel_stamp_mark_plain});
  if (forms.empty()) GTEST_SKIP() << "no vector form on this processor";
  guarded_block pixel_block(40 * sizeof(be_pixel)), coverage_block(40 * 2), source_block(40 * 8);
  ASSERT_TRUE(pixel_block.ok() && coverage_block.ok() && source_block.ok());
  std::mt19937 rng(99);
  for (const fast_form& form : forms) {
    for (int n = 1; n <= 40; ++n)
      for (int stride : form.strides) {
        test_row want(rng, n);
        const size_t words = stride ? size_t(n) * size_t(stride) : 3;
        be_pixel* px = pixel_block.tail<be_pixel>(size_t(n));
        uint16_t* cov = coverage_block.tail<uint16_t>(size_t(n));
        uint16_t* src = source_block.tail<uint16_t>(words);
        std::copy(want.pixels.begin(), want.pixels.end(), px);
        std::copy(want.coverage.begin(), want.coverage.end(), cov);
        std::copy(want.source.begin(), want.source.begin() + ptrdiff_t(words), src);
        kernel_row r = want.row(stride, nullptr);
        r.pixels = px, r.coverage = cov, r.color_source = src;
        ASSERT_TRUE(form.kernel(r));
        kernel_row w = want.row(stride, nullptr);
        form.plain(w);
        EXPECT_EQ(std::memcmp(px, want.pixels.data(), size_t(n) * sizeof(be_pixel)), 0)
            << form.name << " length " << n << " stride " << stride;
      }
  }
}

// The block form's rows each ending right before an inaccessible page (the
// last row's pixels and coverage at the very end of their memory): nothing
// past a row's last pixel is read or written, and the bytes are the plain
// form's.
TEST_F(BrushKernels, FastNormalRowsStayInsideTheBlock) {
  kernel_block empty;
  if (!kernel_normal_rows_avx512(empty)) GTEST_SKIP() << "no AVX-512 on this processor";
  guarded_block pixel_block(3 * 40 * sizeof(be_pixel)), coverage_block(3 * 40 * 2);
  ASSERT_TRUE(pixel_block.ok() && coverage_block.ok());
  std::mt19937 rng(98);
  for (const block_form& form : block_forms) {
    if (form.kernel != kernel_normal_rows_avx512 && form.kernel != kernel_normal_grey_rows_avx512) continue;
    for (int n = 1; n <= 40; ++n)
      for (int rows : {1, 3}) {
        test_block want(rng, n, rows, true, uint8_t(n));
        want.pixel_stride = want.coverage_stride = n;  // rows back to back
        want.pixels.resize(size_t(n) * rows);
        want.coverage.resize(size_t(n) * rows);
        be_pixel* px = pixel_block.tail<be_pixel>(want.pixels.size());
        uint16_t* cov = coverage_block.tail<uint16_t>(want.coverage.size());
        std::copy(want.pixels.begin(), want.pixels.end(), px);
        std::copy(want.coverage.begin(), want.coverage.end(), cov);
        kernel_block b = want.block();
        b.pixels = px, b.coverage = cov;
        ASSERT_TRUE(form.kernel(b));
        want.reference(form.row_kernel);
        EXPECT_EQ(std::memcmp(px, want.pixels.data(), want.pixels.size() * sizeof(be_pixel)), 0)
            << form.name << " width " << n << " rows " << rows;
      }
  }
}

TEST_F(BrushKernels, FineKernelsWithoutBrushRunNormal) {
  std::mt19937 rng(7);
  for (auto k : {kernel_fine_normal, kernel_fine_multiply, kernel_fine_screen}) {
    test_row a(rng, 64);
    test_row b = a;
    kernel_row ra = a.row(0, nullptr), rb = b.row(0, nullptr);
    k(ra);
    kernel_normal(rb);
    EXPECT_EQ(a.checksum(), b.checksum());
  }
}

// One pixel through a kernel: (A, B, G, R) in, coverage, source B, G, R.
struct one_pixel {
  be_pixel px[1] = {};
  uint16_t cov = 0;
  uint16_t src[4] = {};
  uint8_t plane = 0;

  void run(brush_kernel k, c_brush* brush = nullptr) {
    kernel_row r;
    r.coverage = &cov;
    r.pixels = px;
    r.plane = &plane;
    r.count = 1;
    r.color_source = src;
    r.color_stride = 0;
    r.brush = brush;
    k(r);
  }
};

TEST_F(BrushKernels, Coverage254IsBelowTheOverKernelsThreshold) {
  for (brush_kernel k : {kernel_normal, kernel_flat, kernel_add_alpha, kernel_border, kernel_multiply}) {
    one_pixel p;
    p.px->a = 30000, p.px->b = 1000, p.px->g = 2000, p.px->r = 3000;
    p.cov = 254;
    p.src[0] = p.src[1] = p.src[2] = 60000;
    one_pixel before = p;
    p.run(k);
    bool same = std::memcmp(p.px, before.px, sizeof p.px) == 0;
    EXPECT_EQ(same, k != kernel_multiply);
  }
}

TEST_F(BrushKernels, NormalOverTransparentCopiesColourAndTakesCoverage) {
  one_pixel p;
  p.px->b = p.px->g = p.px->r = 65535;
  p.cov = 40000;
  p.src[0] = 0x1200, p.src[1] = 0x3400, p.src[2] = 0x5600;
  p.run(kernel_normal);
  EXPECT_EQ(p.px->a, 40000);
  EXPECT_EQ(p.px->b, 0x1200);
  EXPECT_EQ(p.px->g, 0x3400);
  EXPECT_EQ(p.px->r, 0x5600);
}

// The grey normal kernel's edge cases, the grey in all three words after: white
// over black at full alpha and coverage stays white (the colour editions'
// unsigned quotient wraps to 1 there); an alpha of at most 254 takes the
// source grey; coverage 254 touches nothing; a hard brush's full coverage
// (255 × 256) over an opaque pixel (alpha 255 × 256) leaves 1 / 256 of it.
TEST_F(BrushKernels, GreyNormalEdgeCases) {
  struct edge {
    const char* what;
    uint16_t a, grey, cov, src, want_a, want_grey;
  } const edges[] = {
      {"white over black, full", 65535, 0, 65535, 65280, 65535, 65280},
      {"alpha 254", 254, 1000, 255, 60000, 508, 60000},
      {"coverage 254", 30000, 1000, 254, 60000, 30000, 1000},
      {"hard brush over opaque", 65280, 50 << 8, 65280, 200 << 8, 65535, 51051},
      {"over transparent", 0, 65535, 40000, 0x1200, 40000, 0x1200},
      {"halfway", 40000, 30000, 20000, 50000, 47792, 38366},
  };
  for (const edge& e : edges) {
    one_pixel p;
    p.px->a = e.a, p.px->b = p.px->g = p.px->r = e.grey;
    p.cov = e.cov;
    p.src[0] = p.src[1] = p.src[2] = e.src;
    p.run(kernel_normal_grey);
    EXPECT_EQ(p.px->a, e.want_a) << e.what;
    EXPECT_EQ(p.px->b, e.want_grey) << e.what;
    EXPECT_EQ(p.px->g, e.want_grey) << e.what;
    EXPECT_EQ(p.px->r, e.want_grey) << e.what;
  }
}

TEST_F(BrushKernels, EraseReachesZero) {
  struct {
    uint16_t a, c, want;
  } cases[] = {
      {65535, 65535, 0},  // full erase
      {255, 1, 0},        // a result of 255 becomes 0
      {256, 1, 256},
      {65535, 0, 65535},  // no coverage, no change
  };
  for (auto& t : cases) {
    one_pixel p;
    p.px->a = t.a;
    p.cov = t.c;
    p.run(kernel_erase);
    EXPECT_EQ(p.px->a, t.want) << t.a << " " << t.c;
  }
}

TEST_F(BrushKernels, AddAlphaSaturates) {
  one_pixel p;
  p.px->a = 60000;
  p.cov = 30000;
  p.run(kernel_add_alpha);
  EXPECT_EQ(p.px->a, 65535);
}

TEST_F(BrushKernels, HueMixesTheShortWayRound) {
  // Hue 350 and hue 10 at equal weights give hue 0 (red), not 180 (cyan).
  Rgb s(255, 0, 43), d(255, 43, 0);
  ASSERT_EQ(rgb_to_hsv(s).h, 350);
  ASSERT_EQ(rgb_to_hsv(d).h, 10);
  one_pixel p;
  p.px->a = 30000;
  p.px->r = uint16_t(d.r << 8), p.px->g = uint16_t(d.g << 8), p.px->b = uint16_t(d.b << 8);
  p.cov = 30000;
  p.src[2] = uint16_t(s.r << 8), p.src[1] = uint16_t(s.g << 8), p.src[0] = uint16_t(s.b << 8);
  p.run(kernel_hue);
  Hsv out = rgb_to_hsv(Rgb(p.px->r >> 8, p.px->g >> 8, p.px->b >> 8));
  EXPECT_EQ(out.h, 0);
  EXPECT_EQ(p.px->r, 255 << 8);
  EXPECT_EQ(p.px->g, 0);
  EXPECT_EQ(p.px->b, 0);
  EXPECT_EQ(p.px->a, 30000 + 30000 - 30000 * 30001 / 65536);
}

TEST_F(BrushKernels, LineEraseOnlyTouchesTheTargetStroke) {
  for (int stamp : {12, 13}) {
    one_pixel p;
    p.px->a = 65535;
    p.px->aux = uint8_t(stamp);
    p.cov = 65535;
    p.run(kernel_line_erase);
    EXPECT_EQ(p.px->a, stamp == 12 ? 0 : 65535);
  }
  stroke_stamps.target = -2;  // no target: nothing matches
  one_pixel p;
  p.px->a = 65535;
  p.px->aux = 254;
  p.cov = 65535;
  p.run(kernel_line_erase);
  EXPECT_EQ(p.px->a, 65535);
}

// The layer-mask kernel reads the grey of the registered colour manager.
struct grey_mgr : c_color_mgr {
  Rgb get_select_color() const override { return Rgb(1, 2, 3); }
  Rgb get_back_color() const override { return Rgb(4, 5, 6); }
  bool is_transparent_color() const override { return false; }
  uint8_t get_layer_mask_color() const override { return 0; }
  const c_mix_table& get_mix_table() const override { return table; }
  c_mix_table table;
};

TEST_F(BrushKernels, LayerMaskPaintsTheManagersGrey) {
  one_pixel p;
  p.px->a = 65280;
  p.cov = 65280;
  p.run(kernel_layer_mask);  // no manager: grey 255 keeps full alpha
  EXPECT_EQ(p.px->a, 65281);
  c_services services;
  services.add<c_color_mgr>(std::make_unique<grey_mgr>());
  p.px->a = 65280;
  p.run(kernel_layer_mask);  // grey 0 at full coverage: alpha to (almost) nothing
  EXPECT_EQ(p.px->a, 1);
}

TEST_F(BrushKernels, AlphaMixCountsEveryPixelAndPullsTowardTarget) {
  c_alpha_mix mix;
  mix.target = 0;
  mix.strength = 256;
  uint16_t cov[3] = {0, 32768, 65535};
  be_pixel px[3] = {};
  px[0].a = px[1].a = px[2].a = 40000;
  kernel_row r;
  r.coverage = cov;
  r.pixels = px;
  r.count = 3;
  kernel_alpha_mix(r, mix);
  EXPECT_EQ(mix.count, 3);
  EXPECT_EQ(mix.sum, 120000);
  EXPECT_EQ(px[0].a, 40000);              // k = 0
  EXPECT_EQ(px[1].a, 20000);       // k = 128
  EXPECT_EQ(px[2].a, 156);     // k = 255: 40000 / 256

  // The rows of a dab 190 px wide over opaque pixels add up past 2^31.
  mix = c_alpha_mix();
  std::vector<uint16_t> full(190, 0);
  std::vector<be_pixel> opaque(190);
  for (int y = 0; y < 190; ++y) {
    for (be_pixel& p : opaque) p.a = 65025;
    r.coverage = full.data();
    r.pixels = opaque.data();
    r.count = 190;
    kernel_alpha_mix(r, mix);
  }
  EXPECT_EQ(mix.count, 190 * 190);
  EXPECT_EQ(mix.sum, int64_t(190) * 190 * 65025);
}

// ---- name → kernel ----------------------------------------------------------

TEST(BrushKernelSelect, NamesChooseKernels) {
  struct {
    const char* name;
    brush_kernel want;
  } table[] = {
      {"通常", kernel_normal},          {"normal", kernel_normal},
      {"Normal", kernel_normal},        {"", kernel_normal},
      {"乗算", kernel_multiply},        {"multiply", kernel_multiply},
      {"multi", kernel_multiply},       {"スクリーン", kernel_screen},
      {"screen", kernel_screen},        {"焼き込み(リニア)", kernel_linear_burn},
      {"linear burn", kernel_linear_burn}, {"比較(暗)", kernel_darken},
      {"darken", kernel_darken},        {"比較(明)", kernel_lighten},
      {"lighten", kernel_lighten},      {"差の絶対値", kernel_difference},
      {"diff", kernel_difference},      {"リニアライト", kernel_linear_light},
      {"linearlight", kernel_linear_light}, {"加算", kernel_add},
      {"add", kernel_add},              {"オーバーレイ", kernel_overlay},
      {"overlay", kernel_overlay},      {"ハードライト", kernel_hard_light},
      {"hardlight", kernel_hard_light}, {"ピンライト", kernel_pin_light},
      {"pinlight", kernel_pin_light},   {"hsv", kernel_hue},
      {"ベタ", kernel_flat},            {"beta", kernel_flat},
      {"境界", kernel_border},          {"border", kernel_border},
      {"なし", kernel_none},            {"none", kernel_none},
      {"消去", kernel_erase},           {"erase", kernel_erase},
      {"α加算", kernel_add_alpha},      {"add α", kernel_add_alpha},
  };
  for (auto& t : table) {
    EXPECT_EQ(select_brush_kernel(t.name), t.want) << t.name;
    EXPECT_EQ(select_brush_kernel2(t.name, 1), t.want) << t.name;
  }
}

TEST(BrushKernelSelect, MixMode5ChoosesTheFineFamily) {
  struct {
    const char* name;
    brush_kernel want;
  } table[] = {
      {"normal", kernel_fine_normal}, {"通常", kernel_fine_normal}, {"multi", kernel_fine_multiply},
      {"乗算", kernel_fine_multiply}, {"screen", kernel_fine_screen}, {"add", kernel_fine_normal},
      {"erase", kernel_fine_normal},  {"whatever", kernel_fine_normal},
  };
  for (auto& t : table) EXPECT_EQ(select_brush_kernel2(t.name, 5), t.want) << t.name;
  EXPECT_EQ(select_brush_kernel("add"), kernel_add);  // the second kernel stays by name
}

// ---- the colour manager's table and conversion -----------------------------

TEST(ColorMgr, MixTableRunsFromOtherToCurrent) {
  c_mix_table t;
  t.build(Rgb(0, 100, 255), Rgb(255, 100, 0));
  EXPECT_EQ(t.entry[0].r, 0);
  EXPECT_EQ(t.entry[0].b, 255 * 256);
  EXPECT_EQ(t.entry[128].r, 255 * 128);  // (0 × 128 + 65280 × 128) / 256
  EXPECT_EQ(t.entry[255].r, 255 * 255);
  EXPECT_EQ(t.entry[255].b, 255);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(t.entry[i].g, 100 * 256);
}

TEST(ColorMgr, HsvToRgbSectors) {
  struct {
    int h, s, v;
    Rgb want;
  } table[] = {
      {0, 255, 255, Rgb(255, 0, 0)},     {120, 255, 255, Rgb(0, 255, 0)},
      {240, 255, 255, Rgb(0, 0, 255)},   {77, 0, 200, Rgb(200, 200, 200)},
      {30, 255, 255, Rgb(255, 128, 0)},  {359, 255, 255, Rgb(255, 0, 4)},
      {360, 255, 255, Rgb(0, 0, 0)},
  };
  for (auto& t : table) {
    Rgb got = hsv_to_rgb(t.h, t.s, t.v);
    EXPECT_EQ(got.r, t.want.r) << t.h;
    EXPECT_EQ(got.g, t.want.g) << t.h;
    EXPECT_EQ(got.b, t.want.b) << t.h;
  }
}

TEST(ColorMgr, DefaultsWithoutAManager) {
  EXPECT_EQ(get_color_mgr(), nullptr);
  EXPECT_EQ(get_layer_mask_color(), 255);
  EXPECT_FALSE(is_transparent_color());
  EXPECT_EQ(get_select_color().r, 0);
}

}  // namespace
