#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <stdexcept>
#include <vector>

#include "base/math/color.h"
#include "base/math/minmax.h"
#include "base/math/point.h"
#include "base/ptrvector.h"
#include "base/math/truncate.h"

using namespace paint;

namespace {
// Counts its deletions, to show the vector never deletes an element.
struct Item {
  static int deleted;
  int id;
  explicit Item(int i) : id(i) {}
  ~Item() { ++deleted; }
};
int Item::deleted = 0;
}  // namespace

TEST(PtrVector, RangeCheckedAt) {
  Item a(1), b(2);
  ptrvector<Item> v;
  v.push_back(&a);
  v.push_back(&b);
  EXPECT_EQ(v.at(1)->id, 2);  // size - 1 is the last slot
  for (unsigned bad : {2u, static_cast<unsigned>(-1)}) {
    try {
      v.at(bad);
      ADD_FAILURE() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "invalid vector<T> subscript");
    }
  }
  v.at(0) = &b;  // the slot itself is assignable
  EXPECT_EQ(v.front(), &b);
  const ptrvector<Item>& cv = v;
  EXPECT_THROW(cv.at(2), std::out_of_range);
}

TEST(PtrVector, EditingNeverDeletesElements) {
  Item::deleted = 0;
  Item a(1), b(2), c(3);
  ptrvector<Item> v;
  EXPECT_TRUE(v.empty());
  v.pop_back();  // harmless when empty
  v.push_back(&a);
  v.push_back(&b);
  v.push_back(&a);
  v.insert(1, &c);
  v.insert(v.size(), &a);  // index == size appends
  // a c b a a
  EXPECT_EQ(v.index_of_item(&b), 2);
  EXPECT_EQ(v.remove_item(&a), 3);
  EXPECT_EQ(v.size(), 2);
  EXPECT_EQ(v[0], &c);
  EXPECT_EQ(v[1], &b);
  EXPECT_EQ(v.index_of(&a), -1);
  EXPECT_EQ(v.remove(&a), 0);
  EXPECT_THROW(v.insert(5, &a), std::out_of_range);

  ptrvector<Item> w;
  w.resize(5);
  EXPECT_EQ(w.size(), 5);
  for (Item* p : w) EXPECT_EQ(p, nullptr);
  w.swap(v);
  EXPECT_EQ(w.size(), 2);
  EXPECT_EQ(v.size(), 5);
  EXPECT_EQ(w.back(), &b);
  w.resize(0);
  EXPECT_TRUE(w.empty());
  {
    auto* heap = new ptrvector<Item>;
    heap->push_back(&a);
    delete heap;  // through its own destructor; _ptrvector's is virtual
    _ptrvector* base = new ptrvector<Item>;
    base->push_back(&b);
    delete base;
  }
  EXPECT_EQ(Item::deleted, 0);
}

TEST(Color, RgbToHsv) {
  const struct { Rgb in; int h, s, v; } cases[] = {
      {{255, 0, 0}, 0, 255, 255},   {{255, 255, 0}, 60, 255, 255}, {{0, 0, 255}, 240, 255, 255},
      {{255, 0, 255}, 300, 255, 255}, {{128, 128, 128}, 0, 0, 128}, {{0, 0, 0}, 0, 0, 0},
      {{0, 255, 0}, 120, 255, 255}, {{255, 0, 1}, 0, 255, 255},  // 359.76 truncates to 359 + 1 → 360 → 0
      {{100, 50, 25}, 20, 191, 100},
  };
  for (const auto& c : cases) {
    Hsv h = rgb_to_hsv(c.in);
    EXPECT_EQ(h.h, c.h) << int(c.in.r) << "," << int(c.in.g) << "," << int(c.in.b);
    EXPECT_EQ(h.s, c.s);
    EXPECT_EQ(h.v, c.v);
  }
}

TEST(Color, HsvToRgbExact) {
  const struct { Hsv in; int r, g, b; } cases[] = {
      {{0, 255, 255}, 255, 0, 0}, {{120, 255, 255}, 0, 255, 0}, {{240, 255, 255}, 0, 0, 255},
      {{60, 255, 255}, 255, 255, 0}, {{300, 255, 255}, 255, 0, 255}, {{30, 255, 255}, 255, 127, 0},
      {{360, 255, 255}, 0, 0, 0},   {{719, 9, 200}, 0, 0, 0},      {{360, 0, 77}, 77, 77, 77},
  };
  for (const auto& c : cases) {
    Rgb r = hsv_to_rgb_exact(c.in);
    EXPECT_EQ(r.r, c.r) << c.in.h;
    EXPECT_EQ(r.g, c.g) << c.in.h;
    EXPECT_EQ(r.b, c.b) << c.in.h;
  }
  for (int h = 0; h < 360; ++h) {
    Rgb grey = hsv_to_rgb_exact(Hsv(h, 0, 77));
    EXPECT_TRUE(grey.r == 77 && grey.g == 77 && grey.b == 77) << h;
  }
  // Every hue of a full colour comes back within one step of the same hue.
  for (int h = 0; h < 360; ++h) {
    Hsv back = rgb_to_hsv(hsv_to_rgb_exact(Hsv(h, 255, 255)));
    int diff = std::abs(back.h - h);
    EXPECT_LE(std::min(diff, 360 - diff), 2) << h;
  }
}

// Both conversions over one turn of hues, every saturation and value, as an
// FNV-1a digest of the (r, g, b) bytes: the values the program has always
// drawn with, which keeping out-of-turn hues away must not move.
TEST(Color, EveryHueOfOneTurnConvertsAsItAlwaysHas) {
  uint64_t exact = 1469598103934665603ull, fast = exact;
  auto mix = [](uint64_t& d, Rgb c) {
    for (uint8_t x : {c.r, c.g, c.b}) d = (d ^ x) * 1099511628211ull;
  };
  for (int h = 0; h < 360; ++h)
    for (int s = 0; s < 256; ++s)
      for (int v = 0; v < 256; ++v) {
        mix(exact, hsv_to_rgb_exact(Hsv(h, uint8_t(s), uint8_t(v))));
        mix(fast, hsv_to_rgb(h, s, v));
      }
  EXPECT_EQ(exact, 0x75e090286027782dull);
  EXPECT_EQ(fast, 0xf4266d2c8088bf84ull);
}

// A script passes any int as a hue: outside one turn, however far (products
// of such a hue overflow an int), a coloured hue is black and a grey stays
// grey. A hue just below 0 used to land in the first sector with a broken
// position in it.
TEST(Color, HuesOutsideOneTurnAreBlackAndGreysStayGrey) {
  for (int h : {-1, -30, -59, -60, -360, 360, 719, 1966081, 400000000, std::numeric_limits<int>::max(),
                std::numeric_limits<int>::min()}) {
    for (int s : {1, 128, 255}) {
      const Rgb e = hsv_to_rgb_exact(Hsv(h, uint8_t(s), 255)), f = hsv_to_rgb(h, s, 255);
      EXPECT_EQ((std::vector<int>{e.r, e.g, e.b, f.r, f.g, f.b}), std::vector<int>(6, 0)) << h << " s " << s;
    }
    const Rgb e = hsv_to_rgb_exact(Hsv(h, 0, 77)), f = hsv_to_rgb(h, 0, 77);
    EXPECT_EQ((std::vector<int>{e.r, e.g, e.b, f.r, f.g, f.b}), std::vector<int>(6, 77)) << h;
  }
}

TEST(Color, RecordsAndRgb16) {
  c_rgb c = color_to_rgb16(0x00FF8000);  // RR = 0, GG = 128, BB = 255
  EXPECT_EQ(c.r, 0);
  EXPECT_EQ(c.g, 32768);
  EXPECT_EQ(c.b, 65280);
  RgbHsv both;
  EXPECT_EQ(both.rgb.r + both.rgb.g + both.rgb.b + both.hsv.h + both.hsv.s + both.hsv.v, 0);
  c_rgb cleared;
  EXPECT_EQ(cleared.r + cleared.g + cleared.b, 0);
  c_dpoint p;
  EXPECT_EQ(p.x + p.y, 0);
  c_dvector d(1.5, -2);
  EXPECT_EQ(d.y, -2);
}

TEST(MinMax, OperandRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_TRUE(std::isnan(min<double>(nan, 1.0)));  // the first operand
  EXPECT_EQ(min<double>(1.0, nan), 1.0);
  EXPECT_EQ(max<double>(nan, 1.0), 1.0);            // the second operand
  EXPECT_TRUE(std::isnan(max<double>(1.0, nan)));
  EXPECT_EQ(min<int>(-3, 2), -3);
  EXPECT_EQ(max<int>(-3, 2), 2);
  EXPECT_EQ(max<long>(5, 4), 5);
  EXPECT_EQ(min<unsigned>(1u, 0xFFFFFFFFu), 1u);  // compared unsigned
  EXPECT_EQ(max<unsigned>(1u, 0xFFFFFFFFu), 0xFFFFFFFFu);
  EXPECT_EQ(max_uchar(0x1FF, 0x10), 0x1FF);  // low bytes 0xFF > 0x10
  EXPECT_EQ(max_uchar(0x105, 0x205), 0x205);  // equal low bytes: the second
  unsigned char buf[2];
  EXPECT_EQ(min_ptr(buf + 1, buf), buf);
  EXPECT_EQ(max_uchar_ptr(buf, buf + 1), buf + 1);
  int a = 1, b = 2;
  swap_int(a, b);
  EXPECT_EQ(a * 10 + b, 21);
}

TEST(TruncToInt, TowardZeroAndSaturating) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double in;
    int32_t out;
  } cases[] = {
      {2.9, 2},
      {-2.9, -2},
      {-0.5, 0},
      {2147483646.75, 2147483646},
      {2147483647.0, 2147483647},
      {2147483648.0, 2147483647},
      {1e300, 2147483647},
      {inf, 2147483647},
      {-2147483648.0, -2147483647 - 1},
      {-2147483648.5, -2147483647 - 1},
      {-2147483647.5, -2147483647},
      {-inf, -2147483647 - 1},
      {nan, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(trunc_to_int(c.in), c.out) << c.in;
}
