// The fitted paths of seeded strokes of several shapes and lengths, pinned bit
// for bit: the fast segmentation must store exactly what the plain one does,
// and both what the fitter stored when these checksums were taken (a stroke
// refitted later must give the path it gave before).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "looping_stroke.h"
#include "picture/vector/vec_path.h"
#include "tools/vec/vec_stroke.h"

using namespace paint;
using namespace paint::vec;

namespace {

struct pen {
  double x, y, pressure;
};

struct shape {
  const char* name;
  std::vector<pen> points;
};

// The stroke shapes that stress different paths of the segmentation: long
// well-covered runs, sharp corners that end runs early, loops whose runs cross
// themselves, low-pressure ends and repeated points.
std::vector<shape> seeded_shapes() {
  std::mt19937 rng(20261214);
  std::uniform_real_distribution<double> unit(-1, 1);
  std::vector<shape> out;
  auto add = [&](const char* name, int n, auto&& at) {
    shape s{name, {}};
    for (int i = 0; i < n; ++i) s.points.push_back(at(i, n));
    out.push_back(std::move(s));
  };
  for (int n : {4, 5, 7, 12})
    add("short wobble", n, [&](int i, int) { return pen{30 + 9.0 * i + 3 * unit(rng), 40 + 4 * unit(rng), 1800}; });
  add("line", 40, [&](int i, int) { return pen{10 + 3.5 * i, 15 + 1.25 * i, 2500}; });
  add("jittered loops", 150, [&](int i, int n) {
    const double a = 4 * M_PI * i / n;
    return pen{200 + 70 * std::cos(a) + 2.5 * i / 10 + 0.5 * unit(rng), 200 + 50 * std::sin(a) + 0.5 * unit(rng),
               1500 + 1000 * std::sin(3.0 * i / n)};
  });
  add("zigzag", 60, [&](int i, int) {
    const int k = i % 10;
    return pen{5 + 4.0 * i, 50 + (k < 5 ? 6.0 * k : 6.0 * (10 - k)), 3000};
  });
  add("spiral speeding up", 300, [&](int i, int n) {
    const double u = double(i) / n;
    const double a = 18 * u * u;
    const double r = 15 + 90 * u;
    return pen{300 + r * std::cos(a) + unit(rng), 300 + r * std::sin(a) + unit(rng), 2000 + 1500 * std::sin(9 * u)};
  });
  add("pressure ramps at both ends", 80, [&](int i, int n) {
    const double p = i < 10 ? 12.0 * i : i >= n - 10 ? 12.0 * (n - 1 - i) : 900;
    return pen{100 + 5.0 * i + 0.3 * unit(rng), 60 + 25 * std::sin(i / 8.0), p};
  });
  {
    shape s{"random walk with repeated points", {}};
    double x = 500, y = 500, dx = 3, dy = 0;
    for (int i = 0; i < 120; ++i) {
      const double turn = 0.6 * unit(rng);
      const double ndx = dx * std::cos(turn) - dy * std::sin(turn), ndy = dx * std::sin(turn) + dy * std::cos(turn);
      dx = ndx, dy = ndy;
      x += dx, y += dy;
      s.points.push_back({x, y, 1200 + 400 * unit(rng)});
      if (i % 7 == 3) s.points.push_back({x, y, 1200});
    }
    out.push_back(std::move(s));
  }
  return out;
}

// A straight line long enough that a run meets the cap of one scoring pass.
std::vector<pen> long_line() {
  std::vector<pen> v;
  for (int i = 0; i < 290; ++i) v.push_back({5 + 2.0 * i, 7 + 1.0 * i, 1000});
  return v;
}

// The stroke of the fit benchmark: 2000 pen points.
std::vector<pen> benchmark_stroke() {
  std::vector<pen> v;
  for (const kvtest::looping_sample& p : kvtest::looping_stroke(2000)) v.push_back({p.x, p.y, p.pressure});
  return v;
}

// Fits the stroke as a pen release does, without the trimming.
std::unique_ptr<Path> fitted(const std::vector<pen>& points, bool plain = false) {
  c_stroke fitter;
  for (size_t i = 0; i + 1 < points.size(); ++i)
    vec_fit_add_point(&fitter, points[i].x, points[i].y, points[i].pressure);
  vec_fit_finish(&fitter);
  return std::unique_ptr<Path>(plain ? fitter.to_path_plain() : fitter.to_path());
}

// The fields of every item as the file stores them, at full precision.
std::vector<double> fields(const Path* path) {
  std::vector<double> v;
  if (!path) return v;
  for (int i = 0; i < path->items.size(); ++i) {
    const c_path_item& it = *path->items[i];
    v.insert(v.end(), {it.in_handle.x, it.in_handle.y, it.out_handle.x, it.out_handle.y, it.anchor.x, it.anchor.y,
                       it.anchor_pressure, it.pressure_samples[0], it.pressure_samples[1], it.pressure_samples[2],
                       double(it.flag)});
  }
  return v;
}

// FNV-1a over the bit patterns, with the item count ahead of each path.
void mix(uint64_t& h, const std::vector<double>& v) {
  auto byte = [&](uint8_t b) { h = (h ^ b) * 1099511628211ull; };
  const uint64_t count = v.size();
  for (int k = 0; k < 8; ++k) byte(uint8_t(count >> (8 * k)));
  for (double d : v) {
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    for (int k = 0; k < 8; ++k) byte(uint8_t(bits >> (8 * k)));
  }
}

std::string hex(uint64_t h) {
  char s[24];
  std::snprintf(s, sizeof s, "0x%016llx", static_cast<unsigned long long>(h));
  return s;
}

}  // namespace

TEST(VecFitIdentity, SeededStrokesFitAsPinned) {
  uint64_t h = 14695981039346656037ull;
  for (const shape& s : seeded_shapes()) {
    SCOPED_TRACE(s.name + std::string(" of ") + std::to_string(s.points.size()) + " points");
    const std::unique_ptr<Path> path = fitted(s.points);
    const std::vector<double> got = fields(path.get());
    const std::vector<double> want = fields(fitted(s.points, true).get());
    ASSERT_EQ(got.size(), want.size());
    for (size_t k = 0; k < got.size(); ++k)
      EXPECT_EQ(std::memcmp(&got[k], &want[k], sizeof(double)), 0)
          << "item " << k / 11 << " field " << k % 11 << ": " << got[k] << " against " << want[k];
    mix(h, got);
  }
  EXPECT_EQ(hex(h), "0x88f49ac7b8525834");
}

// Long strokes take seconds in the plain form (more in the checked tree), so
// only their checksums are pinned.
TEST(VecFitIdentity, LongStrokesFitAsPinned) {
  const struct {
    const char* name;
    std::vector<pen> points;
    int items;
    const char* checksum;
  } cases[] = {
      {"line meeting the run cap", long_line(), 3, "0x702cd25ef9ad8d0f"},
      {"benchmark stroke", benchmark_stroke(), 50, "0x10ac47e4d01bc3ad"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    uint64_t h = 14695981039346656037ull;
    const std::unique_ptr<Path> path = fitted(c.points);
    ASSERT_NE(path, nullptr);
    mix(h, fields(path.get()));
    EXPECT_EQ(path->items.size(), c.items);
    EXPECT_EQ(hex(h), c.checksum);
  }
}
