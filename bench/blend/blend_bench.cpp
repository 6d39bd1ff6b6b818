// Blending two 4096×4096 layers per blend key, single-threaded, in Mpixel/s:
// the run family (a layer painted into a composite under its own alpha), the
// compositing family (two straight-alpha layers merged), and pixman's nearest
// operator on the same pixels (premultiplied, a8r8g8b8), so that the ratios
// come from one run. Both sides blend in place, row by row.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "raster/blend_key.h"
#include "raster/blend_layer_run.h"
#include "raster/blend_run.h"

namespace {

using namespace paint;

constexpr int side = 4096;
constexpr size_t pixels = size_t(side) * side;

struct layers {
  std::vector<uint8_t> lower, upper;          // straight alpha, B, G, R, A
  std::vector<uint32_t> lower_pm, upper_pm;   // the same pixels premultiplied for pixman
  layers() : lower(4 * pixels), upper(4 * pixels), lower_pm(pixels), upper_pm(pixels) {
    std::mt19937 rng(1234);
    for (auto& b : lower) b = uint8_t(rng());
    for (auto& b : upper) b = uint8_t(rng());
    premultiply(lower, lower_pm);
    premultiply(upper, upper_pm);
  }
  static void premultiply(const std::vector<uint8_t>& p, std::vector<uint32_t>& out) {
    for (size_t i = 0; i < pixels; ++i) {
      const uint32_t a = p[4 * i + 3];
      auto pm = [&](int c) { return uint32_t(p[4 * i + c]) * a / 255; };
      out[i] = a << 24 | pm(2) << 16 | pm(1) << 8 | pm(0);
    }
  }
};

layers& data() {
  static layers l;
  return l;
}

void set_rate(benchmark::State& state) {
  state.counters["Mpix/s"] = benchmark::Counter(double(pixels) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void run_family(benchmark::State& state, uint32_t key) {
  auto& l = data();
  std::vector<uint8_t> dst = l.lower;
  for (auto _ : state) {
    for (int y = 0; y < side; ++y) {
      const size_t o = size_t(y) * side * 4;
      blend_layer_run(dst.data() + o, l.upper.data() + o, l.upper.data() + o + 3, 4, side, key, nullptr);
    }
    benchmark::ClobberMemory();
  }
  set_rate(state);
}

void compositing_family(benchmark::State& state, uint32_t key) {
  auto& l = data();
  std::vector<uint8_t> dst = l.lower;
  for (auto _ : state) {
    for (int y = 0; y < side; ++y) {
      const size_t o = size_t(y) * side * 4;
      blend_run_by_key(dst.data() + o, dst.data() + o, l.upper.data() + o, side, identity_table, identity_table, key);
    }
    benchmark::ClobberMemory();
  }
  set_rate(state);
}

void pixman_op(benchmark::State& state, pixman_op_t op) {
  auto& l = data();
  std::vector<uint32_t> dst = l.lower_pm;
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, dst.data(), side * 4);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, l.upper_pm.data(), side * 4);
  for (auto _ : state) {
    for (int y = 0; y < side; ++y) pixman_image_composite32(op, s, nullptr, d, 0, y, 0, 0, 0, y, side, 1);
    benchmark::ClobberMemory();
  }
  pixman_image_unref(s);
  pixman_image_unref(d);
  set_rate(state);
}

// The same kernels on one 64 × 64 tile that stays in the cache, the unit the
// compositor works in: what the arithmetic costs without the memory. The run
// family blends into a copy of the destination made before each call (its
// cost is tile/copy); the compositing family writes a separate output.
struct tile_pixels {
  static constexpr int n = 64 * 64;
  std::vector<uint8_t> lower, upper, work;
  tile_pixels() : lower(4 * n), upper(4 * n), work(4 * n) {
    std::mt19937 rng(4321);
    for (auto& b : lower) b = uint8_t(rng());
    for (auto& b : upper) b = uint8_t(rng());
  }
};

tile_pixels& tile() {
  static tile_pixels t;
  return t;
}

void set_tile_rate(benchmark::State& state) {
  state.counters["Mpix/s"] = benchmark::Counter(double(tile_pixels::n) * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}

void tile_copy(benchmark::State& state) {
  auto& t = tile();
  for (auto _ : state) {
    std::memcpy(t.work.data(), t.lower.data(), t.work.size());
    benchmark::ClobberMemory();
  }
  set_tile_rate(state);
}

void tile_run(benchmark::State& state, uint32_t key) {
  auto& t = tile();
  const int opacity = int(state.range(0));
  for (auto _ : state) {
    std::memcpy(t.work.data(), t.lower.data(), t.work.size());
    blend_layer_run_faded(t.work.data(), t.upper.data(), t.upper.data() + 3, 4, tile_pixels::n, opacity, key,
                          nullptr);
    benchmark::ClobberMemory();
  }
  set_tile_rate(state);
}

void tile_comp(benchmark::State& state, uint32_t key) {
  auto& t = tile();
  for (auto _ : state) {
    blend_run_by_key(t.work.data(), t.lower.data(), t.upper.data(), tile_pixels::n, identity_table,
                     identity_table, key);
    benchmark::ClobberMemory();
  }
  set_tile_rate(state);
}

const char* const keys[] = {"norm", "mul ", "scrn", "lddg", "over", "dark", "lite", "diff", "sub ",
                            "hLit", "vLit", "lLit", "pLit", "div ", "idiv", "lbrn", "smud", "colr"};

struct pixman_pair {
  const char* key;
  pixman_op_t op;
} const pixman_ops[] = {
    {"norm", PIXMAN_OP_OVER},    {"mul ", PIXMAN_OP_MULTIPLY}, {"scrn", PIXMAN_OP_SCREEN},
    {"lddg", PIXMAN_OP_ADD},     {"over", PIXMAN_OP_OVERLAY},  {"dark", PIXMAN_OP_DARKEN},
    {"lite", PIXMAN_OP_LIGHTEN}, {"diff", PIXMAN_OP_DIFFERENCE},
};

std::string label(const char* key) {
  std::string k(key);
  while (!k.empty() && k.back() == ' ') k.pop_back();
  return k;
}

int register_all() {
  for (const auto& p : pixman_ops) {
    const uint32_t key = make_blend_key(p.key[0], p.key[1], p.key[2], p.key[3]);
    benchmark::RegisterBenchmark(("run/" + label(p.key)).c_str(), run_family, key)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("comp/" + label(p.key)).c_str(), compositing_family, key)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("pixman/" + label(p.key)).c_str(), pixman_op, p.op)->Unit(benchmark::kMillisecond);
  }
  for (const char* k : keys) {
    bool has_pixman = false;
    for (const auto& p : pixman_ops) has_pixman |= std::strcmp(p.key, k) == 0;
    if (has_pixman) continue;
    const uint32_t key = make_blend_key(k[0], k[1], k[2], k[3]);
    benchmark::RegisterBenchmark(("run/" + label(k)).c_str(), run_family, key)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("comp/" + label(k)).c_str(), compositing_family, key)->Unit(benchmark::kMillisecond);
  }
  benchmark::RegisterBenchmark("tile/copy", tile_copy);
  for (const char* k : keys) {
    const uint32_t key = make_blend_key(k[0], k[1], k[2], k[3]);
    benchmark::RegisterBenchmark(("tile/run/" + label(k)).c_str(), tile_run, key)->Arg(255)->Arg(200);
    benchmark::RegisterBenchmark(("tile/comp/" + label(k)).c_str(), tile_comp, key);
  }
  return 0;
}

const int registered = register_all();

}  // namespace
