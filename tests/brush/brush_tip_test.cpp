#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <tuple>
#include <vector>

#include "base/dib/dib.h"
#include "brush/tips/brush_tip.h"
#include "brush/tips/brush_tip_factory.h"
#include "brush_test_util.h"
#include "platform/core/debug.h"

namespace paint {
namespace {

// A tip with a recognisable pattern.
std::unique_ptr<BrushBitmap> pattern_tip(int n) {
  auto t = std::make_unique<BrushBitmap>(n);
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) t->at(x, y) = (x * 7 + y * 13) % 256;
  return t;
}

TEST(BrushTip, FromDibTakesTheTopLeftSquare) {
  c_dib24 dib;
  ASSERT_TRUE(dib.create(100, 50));
  for (int y = 0; y < 50; y++)
    for (int x = 0; x < 100; x++) *dib.get_ptr(x, y) = static_cast<unsigned char>(x + y);
  BrushBitmap t(dib);
  EXPECT_EQ(t.size, 50);
  EXPECT_EQ(t.stride, 52);
  EXPECT_EQ(t.at(0, 0), 255);
  EXPECT_EQ(t.at(49, 3), 255 - 52);
  EXPECT_EQ(t.row(-1)[-1], 0);
  EXPECT_EQ(t.at(50, 10), 0);  // frame
  std::unique_ptr<BrushBitmap> c(t.clone());
  EXPECT_EQ(c->pixels, t.pixels);
}

// The margin: none at quarter turns; at any other angle the growth of the
// diagonal, taken up to a whole 1 first, times half the size, truncated.
TEST(BrushTip, RotationMargin) {
  struct margin_case {
    double s, degrees;
    int want;
  } const cases[] = {{100, 0, 0}, {100, 90, 0}, {100, 45, 50}, {100, 1, 50},
                     {101, 17, 50}, {3, 0.1 * 180 / std::numbers::pi, 1}, {0.5, 30, 0}};
  for (const margin_case& c : cases)
    EXPECT_EQ(rotation_margin(c.s, c.degrees * std::numbers::pi / 180), c.want) << c.s << " at " << c.degrees;
}

// The planned horizontal pass, scalar and vector (where the processor has it),
// against the plain one on seeded random rows of the vertical pass's 16-bit
// sums (taken in with the top bit flipped), for steps from a tenth of a pixel
// to more than one and every start offset: where a plan is made its output
// must equal the plain form's >> 16 up to L (zero from the column after the
// last input on, up to two columns more here), nothing past L may be written,
// and the checksums of all outputs must agree; most steps the resampler meets
// must plan, and from 0.58 pixel on with three columns or more the vector form
// must be the one that runs.
TEST(BrushTip, PlannedRowSpreadMatchesThePlainForm) {
  std::mt19937 rng(20261213);
  uint64_t sum_fast = 0, sum_plain = 0;
  int bad = 0, planned = 0, usual = 0;
  tip_row_spreader spreader;
  for (int round = 0; round < 3000 && bad < 5; round++) {
    const int n = 1 + int(rng() % (round % 3 == 0 ? 12 : 300));
    const int h = round % 7 == 0 ? int(rng() % 700) : 25 + int(rng() % 232);
    const int t0 = int(rng() % 257);
    const int L = ((t0 + n * h + 255) >> 8) + int(rng() % 3);
    if (!spreader.plan(n, t0, h)) {
      EXPECT_TRUE(h < 86 || h >= 256) << h;  // four inputs reach a column from a third of a pixel on
      continue;
    }
    ++planned;
    usual += h >= 106 && h < 256;
    ASSERT_LE(spreader.columns(), L);
    if (h >= 149 && spreader.columns() >= 3 && tip_row_spreader::has_vector_form()) {
      EXPECT_TRUE(spreader.vector_planned()) << "n " << n << " h " << h << " t0 " << t0 << " L " << L;
    }
    for (int rows = 0; rows < 3; rows++) {
      std::vector<uint16_t> sums(n), flipped(n + 8);  // the spreader may read up to n + 7
      for (int x = 0; x < n; x++) {
        sums[x] = rng() % 4 == 0 ? 65280 : uint16_t(rng());
        flipped[x] = sums[x] ^ 0x8000;
      }
      for (int x = n; x < n + 8; x++) flipped[x] = uint16_t(rng());
      std::vector<unsigned> wide(L + 1);
      spread_tip_row_plain(sums.data(), n, t0, h, L, wide.data());
      std::vector<uint16_t> plain(L + 9, 0xBEEF);
      for (int j = 0; j < L; j++) plain[j] = uint16_t(wide[j] >> 16);
      plain[L] = 0;
      for (bool vector : {false, true}) {
        std::vector<uint16_t> fast(L + 9, 0xBEEF);
        spreader.spread(flipped.data(), fast.data(), L, vector);
        if (fast != plain) {
          ++bad;
          ADD_FAILURE() << "n " << n << " h " << h << " t0 " << t0 << " L " << L << " vector " << vector;
        }
        for (int j = 0; j <= L; j++) sum_fast = sum_fast * 1099511628211ull + fast[j];
        for (int j = 0; j <= L; j++) sum_plain = sum_plain * 1099511628211ull + plain[j];
      }
    }
  }
  EXPECT_GT(usual, 1500);
  EXPECT_GT(planned, usual);
  EXPECT_EQ(sum_fast, sum_plain);
  // Fine steps over long rows: a column takes hundreds of inputs, which no
  // count may wrap into a plan.
  for (auto [n, t0, h] : {std::tuple{257, 0, 1}, {513, 0, 1}, {300, 37, 1}, {600, 0, 2}, {700, 255, 3}})
    EXPECT_FALSE(spreader.plan(n, t0, h)) << n << " " << t0 << " " << h;
}

// The vertical pass, vector (where the processor has it) against scalar, on
// seeded random input rows of every length up to 300 read through rows of
// exactly n + 1 values (the frame the vector form may read), weights from
// both ends of 0 … 256, accumulators with earlier sums in them and rows that
// start anew (one or both): the first n values of both accumulators must
// agree, and their checksums.
TEST(BrushTip, VectorRowAddsMatchTheScalarForm) {
  std::mt19937 rng(20261214);
  uint64_t sum_fast = 0, sum_plain = 0;
  int bad = 0;
  for (int round = 0; round < 2000 && bad < 5; round++) {
    const int n = 1 + (round < 100 ? round : int(rng() % 300));
    const int start = round % 3;
    std::vector<uint16_t> in(n + 1);
    for (auto& v : in) v = rng() % 4 == 0 ? 255 : uint16_t(rng() % 256);
    const int h = 1 + int(rng() % 255);
    const unsigned k1 = round % 5 == 0 ? unsigned(h) : unsigned(rng() % (h + 1)), k0 = h - k1;
    const size_t width = size_t(n + 15) & ~size_t(15);
    std::vector<uint16_t> plain0(width), plain1(width);
    for (size_t x = 0; x < width; x++) plain0[x] = uint16_t(rng()), plain1[x] = uint16_t(rng());
    std::vector<uint16_t> fast0(plain0), fast1(plain1);
    add_tip_rows(in.data(), n, k1, k0, plain0.data(), plain1.data(), start, false);
    add_tip_rows(in.data(), n, k1, k0, fast0.data(), fast1.data(), start, true);
    for (int x = 0; x < n; x++) {
      sum_fast = (sum_fast * 1099511628211ull + fast0[x]) * 1099511628211ull + fast1[x];
      sum_plain = (sum_plain * 1099511628211ull + plain0[x]) * 1099511628211ull + plain1[x];
    }
    if (!std::equal(plain0.begin(), plain0.begin() + n, fast0.begin()) ||
        !std::equal(plain1.begin(), plain1.begin() + n, fast1.begin())) {
      ++bad;
      ADD_FAILURE() << "n " << n << " k1 " << k1 << " k0 " << k0 << " start " << start;
    }
    if (start == 2) {
      EXPECT_EQ(plain0[n - 1], uint16_t(0x8000 + in[n - 1] * k1));
      EXPECT_EQ(plain1[0], uint16_t(0x8000 + in[0] * k0));
    }
  }
  EXPECT_EQ(sum_fast, sum_plain);
}

struct factory_fixture : ::testing::Test {
  test::test_settings settings;  // maximum brush size 400: chain and buffers 602
  BrushBitmap_factory f;
};

TEST_F(factory_fixture, SizesFollowTheMaximumBrushSize) {
  EXPECT_EQ(f.chain_length(), 602);
  EXPECT_EQ(f.largest_size(), 600);
  EXPECT_EQ(f.work_tip()->capacity(), 602);
}

TEST_F(factory_fixture, SettingTheSourceBuildsTheChainOnce) {
  auto tip = pattern_tip(400);
  debug_capture cap;
  f.set_src_bitmap(tip.get());
  ASSERT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(cap.lines()[0].rfind("set_src_bitmap:", 0), 0u);
  for (int n : {400, 200, 320, 160, 80, 40, 20, 10, 5, 240, 120, 60, 30, 15, 7, 3, 100, 50, 25, 12, 6}) {
    ASSERT_NE(f.get_cached(n), nullptr) << n;
    EXPECT_EQ(f.get_cached(n)->size, n);
  }
  EXPECT_EQ(f.get_cached(61), nullptr);
  EXPECT_EQ(f.get_cached(0), nullptr);
  EXPECT_EQ(f.get_cached(-3), nullptr);
  EXPECT_EQ(f.get_cached(602), nullptr);
  // 200 is the halving of 400.
  const BrushBitmap* h = f.get_cached(200);
  EXPECT_EQ(h->at(3, 5), (tip->at(6, 10) + tip->at(7, 10) + tip->at(6, 11) + tip->at(7, 11)) >> 2);
  BrushBitmap* before = f.get_cached(100);
  cap.clear();
  f.set_src_bitmap(tip.get());  // the same source: untouched
  EXPECT_EQ(f.get_cached(100), before);
  EXPECT_TRUE(cap.lines().empty());
  auto other = pattern_tip(64);
  f.set_src_bitmap(other.get());
  EXPECT_EQ(cap.lines().size(), 1u);
  EXPECT_EQ(f.get_cached(400), nullptr);
  EXPECT_EQ(f.get_cached(64)->size, 64);
}

TEST_F(factory_fixture, ScaledTakesTheChainAboveSixty) {
  auto tip = pattern_tip(400);
  f.set_src_bitmap(tip.get());
  BrushBitmap* t = f.scaled(61.5, 0.3, 0.3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t, f.get_cached(61));
  EXPECT_EQ(t->size, 61);
  t = f.scaled(60, 0.3, 0.3);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t, f.work_tip());
  EXPECT_EQ(t->size, 61);  // ceil(60.3)
  // A negative offset counts from 1: −0.25 samples as 0.75.
  std::vector<uint16_t> a(f.scaled(20, 0.75, 0)->pixels);
  std::vector<uint16_t> b(f.scaled(20, -0.25, 0)->pixels);
  EXPECT_EQ(a, b);
  EXPECT_EQ(f.scaled(601, 0, 0), nullptr);
  EXPECT_EQ(f.scaled(-1, 0, 0), nullptr);
  EXPECT_EQ(f.scaled(10, 1.5, 0), nullptr);
  EXPECT_EQ(f.scaled(NAN, 0, 0), nullptr);
}

TEST_F(factory_fixture, ResampleOfAFullTipStaysFull) {
  // Without a source the default square (255 everywhere) is taken.
  BrushBitmap* t = f.scaled(10, 0, 0);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(f.source()->size, 400);
  EXPECT_EQ(t->size, 10);
  // Interior pixels are full; the truncated box weights lose a little at the
  // far edge.
  for (int y = 0; y < 9; y++)
    for (int x = 0; x < 9; x++) EXPECT_NEAR(t->at(x, y), 255, 3) << x << "," << y;
  EXPECT_GT(t->at(9, 9), 180);
  EXPECT_EQ(t->at(10, 0), 0);
  EXPECT_EQ(t->at(0, 10), 0);
  // Half a pixel to the right: the first column is half covered.
  t = f.scaled(10, 0.5, 0);
  EXPECT_EQ(t->size, 11);
  EXPECT_NEAR(t->at(0, 0), 127, 3);
  EXPECT_NEAR(t->at(5, 0), 255, 3);
  EXPECT_GT(t->at(10, 0), 60);
  EXPECT_LT(t->at(10, 0), 140);
}

TEST_F(factory_fixture, OverrideServesTheNextRequests) {
  auto tip = pattern_tip(400);
  f.set_src_bitmap(tip.get());
  auto small = std::make_unique<BrushBitmap>(8);
  f.set_override(small.get(), 1);
  BrushBitmap* t = f.scaled(100, 0, 0);  // resampled from the override
  EXPECT_EQ(t, f.work_tip());
  EXPECT_EQ(t->size, 100);
  EXPECT_EQ(t->at(50, 50), 0);
  EXPECT_EQ(f.scaled(100, 0, 0), f.get_cached(100));  // used up
}

TEST_F(factory_fixture, AnOverrideSurvivesTheChainBuiltByItsOwnRequest) {
  // No source yet: the request makes the default square the source and builds
  // its chain, which must neither use nor use up the override.
  auto small = std::make_unique<BrushBitmap>(8);
  f.set_override(small.get(), 2);
  BrushBitmap* t = f.scaled(100, 0, 0);
  EXPECT_EQ(f.source()->size, 400);
  EXPECT_EQ(f.get_cached(200)->at(100, 100), 255);
  EXPECT_EQ(t->at(50, 50), 0);  // the empty override, not the full square
  t = f.rotated(100, 0, 0, 0.5, nullptr, nullptr);
  EXPECT_EQ(t->at(50, 50), 0);
  delete t;
  EXPECT_EQ(f.scaled(100, 0, 0)->at(50, 50), 255);  // used up after two
}

TEST_F(factory_fixture, RotatedQuarterTurnsKeepTheTip) {
  auto tip = pattern_tip(400);
  f.set_src_bitmap(tip.get());
  int g = -1;
  std::unique_ptr<BrushBitmap> r(f.rotated(100, 0, 0, 0, nullptr, &g));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(g, 0);
  EXPECT_EQ(r->size, 103);
  const BrushBitmap* c = f.get_cached(100);
  // No rotation and no offset: output (x, y) is input (x, y) times 255² / 65536.
  for (int y = 0; y < 100; y++)
    for (int x = 0; x < 100; x++) ASSERT_EQ(r->at(x, y), (c->at(x, y) * 65025) >> 16) << x << "," << y;
  EXPECT_EQ(r->at(101, 5), 0);
  // 45°: the margin grows and the output is given back when it is large enough.
  BrushBitmap* work = f.work_tip();
  BrushBitmap* out = f.rotated(100, 0.5, 0.5, std::numbers::pi / 4, work, &g);
  EXPECT_EQ(out, work);
  EXPECT_EQ(g, 50);
  EXPECT_EQ(out->size, 50 + 103 + 50);
  // An output tip too small for the result is replaced by a new one.
  BrushBitmap tiny(4);
  std::unique_ptr<BrushBitmap> big(f.rotated(50, 0, 0, 1.0, &tiny, &g));
  ASSERT_NE(big.get(), &tiny);
  EXPECT_EQ(big->size, 2 * g + 53);
  EXPECT_EQ(tiny.size, 4);
  EXPECT_EQ(f.rotated(700, 0, 0, 0, nullptr, &g), nullptr);
}

// A turned tip larger than the work tip (a dab of more than 299 pixels: its
// margin is half its size a side) goes into the work tip, grown once, instead
// of a new tip made and freed for every dab; the work tip keeps that storage,
// and every tip turned into it afterwards, smaller ones too, is the same as
// one turned into a fresh tip, frame included.
TEST_F(factory_fixture, ALargeTurnedTipGrowsTheWorkTipOnce) {
  auto tip = pattern_tip(400);
  f.set_src_bitmap(tip.get());
  BrushBitmap* work = f.work_tip();
  ASSERT_EQ(work->capacity(), 602);
  const struct {
    double s, fx, fy, angle;
  } dabs[] = {{350, 0.3, 0.6, 0.7}, {600, 0.9, 0.1, 2.0}, {412.5, 0, 0.5, 4.0}, {100, 0.5, 0.5, 1.0}, {7, 0.2, 0.2, 0.3}};
  for (const auto& d : dabs) {
    SCOPED_TRACE(d.s);
    int g = -1, fresh_g = -2;
    BrushBitmap* out = f.rotated(d.s, d.fx, d.fy, d.angle, work, &g);
    ASSERT_EQ(out, work) << "a new tip for the dab";
    EXPECT_EQ(f.work_tip(), work);
    EXPECT_EQ(out->size, 2 * g + int(d.s + 3));
    std::unique_ptr<BrushBitmap> fresh(f.rotated(d.s, d.fx, d.fy, d.angle, nullptr, &fresh_g));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(g, fresh_g);
    ASSERT_EQ(out->size, fresh->size);
    for (int y = -1; y <= out->size; y++)
      for (int x = -1; x <= out->size; x++) ASSERT_EQ(out->at(x, y), fresh->at(x, y)) << x << "," << y;
  }
  EXPECT_EQ(work->capacity(), 300 + 603 + 300) << "grown to the largest turned tip";
}

// The margin holds the whole rotated square: nothing of the tip is cut off, so
// the coverage of the output adds up to that of the input at every angle (up to
// the half-pixel edge the sampler's fixed start offset trims at quarter turns).
TEST_F(factory_fixture, RotatedTipFitsItsMargin) {
  auto full = std::make_unique<BrushBitmap>(400);
  for (int y = 0; y < 400; y++)
    for (int x = 0; x < 400; x++) full->at(x, y) = 255;
  f.set_src_bitmap(full.get());
  for (double s : {7.0, 33.0, 100.0, 250.0}) {
    const double area = s * s * 255 * 65025 / 65536;
    for (int deg = 0; deg < 360; deg += 15) {
      int g = 0;
      std::unique_ptr<BrushBitmap> r(f.rotated(s, 0.5, 0.5, deg * std::numbers::pi / 180, nullptr, &g));
      ASSERT_NE(r, nullptr);
      double sum = 0;
      for (int y = 0; y < r->size; y++)
        for (int x = 0; x < r->size; x++) sum += r->at(x, y);
      EXPECT_NEAR(sum / area, 1.0, 0.01 + 0.6 / s) << s << " " << deg;
    }
  }
}

// The streaming resampler against the plain two passes on a random tip: seeded
// sizes (both sides of the chain entries, above 60 and up to the largest),
// offsets at 0, 1 and between, and an override tip smaller than the size (a
// step of more than a pixel). Both write into reused tips that start alike, so
// every byte including the frame must agree, and the checksums too.
TEST_F(factory_fixture, StreamingResampleMatchesTheTwoPasses) {
  std::mt19937 rng(20261213);
  auto tip = std::make_unique<BrushBitmap>(397);
  for (int y = 0; y < 397; y++)
    for (int x = 0; x < 397; x++) tip->at(x, y) = rng() % 3 == 0 ? 255 : uint16_t(rng() % 256);
  f.set_src_bitmap(tip.get());
  auto small = pattern_tip(9);
  BrushBitmap fast(602), plain(602);
  std::uniform_real_distribution<double> unit(0, 1);
  uint64_t sum_fast = 0, sum_plain = 0;
  int bad = 0;
  for (int round = 0; round < 630 && bad < 5; round++) {
    double s = round < 600 ? unit(rng) * 64 : unit(rng) * 600;
    if (round % 50 == 0) s = std::floor(s);
    const double offsets[] = {0, 1, unit(rng)};
    const double fx = offsets[rng() % 3], fy = offsets[rng() % 3];
    if (round % 20 == 7) f.set_override(small.get(), 2);  // one for each form
    BrushBitmap* a = f.resample(s, fx, fy, &fast);
    BrushBitmap* b = f.resample_plain(s, fx, fy, &plain);
    ASSERT_EQ(a == nullptr, b == nullptr) << s;
    if (!a) continue;
    ASSERT_EQ(a, &fast);
    ASSERT_EQ(b, &plain);
    if (fast.size != plain.size || fast.pixels != plain.pixels) {
      ++bad;
      ADD_FAILURE() << "size " << s << " offset " << fx << ", " << fy << " round " << round;
    }
    const size_t used = size_t(fast.size + 2) * fast.stride;  // rows −1 … size
    for (size_t i = 0; i < used; i++) {
      sum_fast = sum_fast * 1099511628211ull + fast.pixels[i];
      sum_plain = sum_plain * 1099511628211ull + plain.pixels[i];
    }
  }
  EXPECT_EQ(sum_fast, sum_plain);
}

// Strokes as the brush engine makes them: runs of dabs of one size at
// changing sub-pixel offsets (the plans are kept per offset), sizes that come
// back after others and sizes that change from dab to dab, with the widest
// vector form, the AVX2 one and none; each tip must equal the plain two
// passes' byte for byte.
TEST_F(factory_fixture, StrokesOfOneSizeMatchTheTwoPasses) {
  std::mt19937 rng(20261215);
  auto tip = std::make_unique<BrushBitmap>(397);
  for (int y = 0; y < 397; y++)
    for (int x = 0; x < 397; x++) tip->at(x, y) = rng() % 3 == 0 ? 255 : uint16_t(rng() % 256);
  f.set_src_bitmap(tip.get());
  BrushBitmap fast(602), plain(602);
  std::uniform_real_distribution<double> unit(0, 1);
  const double strokes[] = {4, 10, 20, 50, 10, 7.3, 60, 2.9, 4, 0};  // 0: a new size every dab
  int bad = 0;
  for (int form : {2, 1, 0}) {
    const bool vector = form > 0;
    f.use_vector_forms(vector);
    f.use_widest_forms(form > 1);
    for (double size : strokes) {
      for (int dab = 0; dab < 120 && bad < 5; dab++) {
        const double s = size > 0 ? size : 1 + unit(rng) * 59;
        const double fx = dab % 40 == 0 ? 1.0 : unit(rng), fy = unit(rng);
        BrushBitmap* a = f.resample(s, fx, fy, &fast);
        BrushBitmap* b = f.resample_plain(s, fx, fy, &plain);
        ASSERT_TRUE(a && b) << s;
        if (fast.size != plain.size || fast.pixels != plain.pixels) {
          ++bad;
          ADD_FAILURE() << "size " << s << " offset " << fx << ", " << fy << " form " << form;
        }
      }
    }
  }
}

// Every size up to the maximum (in steps that hit the whole, half and odd
// sizes and both ends) at every angle in 5° steps, with offsets, through both
// samplers; AddressSanitizer watches the buffers.
TEST_F(factory_fixture, EverySizeAndAngleStaysInsideItsBuffers) {
  auto tip = pattern_tip(397);
  f.set_src_bitmap(tip.get());
  std::vector<double> sizes = {0, 0.1, 0.2, 0.5, 0.99, 1, 1.01, 1.5, 2, 2.5};
  for (double s = 3; s < 64; s += 1.37) sizes.push_back(s);
  for (double s : {59.99, 60.0, 60.01, 60.5, 61.0, 63.0, 64.0, 127.3, 128.0, 199.9, 255.5,
                   320.0, 399.0, 400.0, 401.7, 511.0, 598.2, 599.5, 600.0})
    sizes.push_back(s);
  const double offsets[][2] = {{0, 0}, {0.3, 0.7}, {1, 1}, {-0.25, 0.5}};
  long checksum = 0;
  BrushBitmap* work = f.work_tip();
  int k = 0;
  for (double s : sizes) {
    for (auto& o : offsets) {
      BrushBitmap* t = f.scaled(s, o[0], o[1]);
      ASSERT_NE(t, nullptr) << s;
      checksum += t->size;
    }
    for (int deg = 0; deg < 360; deg += 5, k++) {
      double fx = (k % 5) * 0.25, fy = (k % 3) * 0.5;
      int g = -1;
      BrushBitmap* r = f.rotated(s, fx, fy, deg * std::numbers::pi / 180, work, &g);
      if (s == 0) {
        ASSERT_EQ(r, nullptr);  // no step fits a zero size
        continue;
      }
      ASSERT_NE(r, nullptr) << s << " " << deg;
      ASSERT_GE(g, 0);
      if (r != work) delete r;
      else checksum += r->size;
    }
  }
  EXPECT_GT(checksum, 0);
}

}  // namespace
}  // namespace paint
