// Blending two 4096×4096 layers per blend key, single-threaded, in Mpixel/s:
// the run family (a layer painted into a composite under its own alpha), the
// compositing family (two straight-alpha layers merged), and pixman's nearest
// operator on the same pixels (premultiplied, a8r8g8b8), so that the ratios
// come from one run. Both sides blend in place, row by row. Every alpha is
// random, the compositing family's hardest case; comp_opaque/ puts the same
// upper layer over an opaque lower one, as in a folder over its backdrop.
// Every iteration blends into a fresh copy of the lower layer, made outside
// the timing: blending into the result of the last iteration would move the
// alphas (compositing) and colours (the colour mode) toward fixed points that
// are not the data described here.
// The /o200 entries paint at layer opacity 200: run/<key>/o200 folds it into
// the kernel as a multiply, run/norm/lookup200 looks each row's alphas up in
// the opacity table first (lookup_run) and paints them, comp/<key>/o200 passes
// the opacity table to the compositing family.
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
  std::vector<uint8_t> opaque_lower;          // lower with every alpha 255
  std::vector<uint32_t> lower_pm, upper_pm;   // the same pixels premultiplied for pixman
  layers() : lower(4 * pixels), upper(4 * pixels), lower_pm(pixels), upper_pm(pixels) {
    std::mt19937 rng(1234);
    for (auto& b : lower) b = uint8_t(rng());
    for (auto& b : upper) b = uint8_t(rng());
    opaque_lower = lower;
    for (size_t i = 0; i < pixels; ++i) opaque_lower[4 * i + 3] = 255;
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

// The opacity table of a layer at opacity o: entries ⌊α o / 255⌋.
std::vector<uint8_t> opacity_table(int o) {
  std::vector<uint8_t> t(256);
  for (int i = 0; i < 256; ++i) t[i] = uint8_t(i * o / 255);
  return t;
}

// Gives dst the lower layer's pixels again, outside the timing.
template <class T>
void fresh(benchmark::State& state, std::vector<T>& dst, const std::vector<T>& lower) {
  state.PauseTiming();
  std::memcpy(dst.data(), lower.data(), dst.size() * sizeof(T));
  state.ResumeTiming();
}

void run_family(benchmark::State& state, uint32_t key, int opacity) {
  auto& l = data();
  std::vector<uint8_t> dst = l.lower;
  for (auto _ : state) {
    fresh(state, dst, l.lower);
    for (int y = 0; y < side; ++y) {
      const size_t o = size_t(y) * side * 4;
      blend_layer_run_faded(dst.data() + o, l.upper.data() + o, l.upper.data() + o + 3, 4, side, opacity, key,
                            nullptr);
    }
    benchmark::ClobberMemory();
  }
  set_rate(state);
}

void run_looked_up(benchmark::State& state, uint32_t key, int opacity) {
  auto& l = data();
  std::vector<uint8_t> dst = l.lower, table = opacity_table(opacity), alpha(side);
  for (auto _ : state) {
    fresh(state, dst, l.lower);
    for (int y = 0; y < side; ++y) {
      const size_t o = size_t(y) * side * 4;
      lookup_run(table.data(), alpha.data(), l.upper.data() + o + 3, 4, side);
      blend_layer_run(dst.data() + o, l.upper.data() + o, alpha.data(), 1, side, key, nullptr);
    }
    benchmark::ClobberMemory();
  }
  set_rate(state);
}

void compositing_family(benchmark::State& state, uint32_t key, bool opaque, int opacity) {
  auto& l = data();
  const std::vector<uint8_t>& lower = opaque ? l.opaque_lower : l.lower;
  std::vector<uint8_t> dst = lower, table = opacity_table(opacity);
  for (auto _ : state) {
    fresh(state, dst, lower);
    for (int y = 0; y < side; ++y) {
      const size_t o = size_t(y) * side * 4;
      blend_run_by_key(dst.data() + o, dst.data() + o, l.upper.data() + o, side, identity_table, table.data(), key);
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
    fresh(state, dst, l.lower_pm);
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
  auto big = [](const std::string& name, auto&&... args) {
    benchmark::RegisterBenchmark(name.c_str(), args...)->Unit(benchmark::kMillisecond);
  };
  for (const auto& p : pixman_ops) {
    const uint32_t key = make_blend_key(p.key[0], p.key[1], p.key[2], p.key[3]);
    big("run/" + label(p.key), run_family, key, 255);
    big("comp/" + label(p.key), compositing_family, key, false, 255);
    big("pixman/" + label(p.key), pixman_op, p.op);
  }
  for (const char* k : keys) {
    bool has_pixman = false;
    for (const auto& p : pixman_ops) has_pixman |= std::strcmp(p.key, k) == 0;
    if (has_pixman) continue;
    const uint32_t key = make_blend_key(k[0], k[1], k[2], k[3]);
    big("run/" + label(k), run_family, key, 255);
    big("comp/" + label(k), compositing_family, key, false, 255);
  }
  for (const char* k : {"norm", "over", "colr"}) {
    const uint32_t key = make_blend_key(k[0], k[1], k[2], k[3]);
    big("comp_opaque/" + label(k), compositing_family, key, true, 255);
    big("run/" + label(k) + "/o200", run_family, key, 200);
    big("comp/" + label(k) + "/o200", compositing_family, key, false, 200);
  }
  big("run/norm/lookup200", run_looked_up, blend_keys::norm, 200);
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
