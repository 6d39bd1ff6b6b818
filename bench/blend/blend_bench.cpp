// Blending two 4096×4096 layers per blend key, single-threaded, in Mpixel/s:
// the run family (a layer painted into a composite under its own alpha), the
// compositing family (two straight-alpha layers merged), and pixman's nearest
// operator on the same pixels (premultiplied, a8r8g8b8). pixman/<key> times
// pixman and both our families in interleaved rounds, so that the ratios come
// from the same moments of one run. Every side blends in place, row by row.
// pixman_hot/<key> compares the same on a corner of the layers that stays in
// the cache: the ratios that come out the same from run to run (see
// pixman_in_cache for why the whole layers' do not).
// Every alpha is random, the compositing family's hardest case; comp_opaque/
// puts the same upper layer over an opaque lower one, as in a folder over its
// backdrop.
// Every iteration blends into a fresh copy of the lower layer, made outside
// the timing: blending into the result of the last iteration would move the
// alphas (compositing) and colours (the colour mode) toward fixed points that
// are not the data described here.
// The /o200 entries paint at layer opacity 200: run/<key>/o200 folds it into
// the kernel as a multiply, run/norm/lookup200 looks each row's alphas up in
// the opacity table first (lookup_run) and paints them, comp/<key>/o200 passes
// the opacity table to the compositing family. tile/<family>/<key>/vs_norm
// sets a key against normal on the tile, in interleaved rounds.
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "raster/blend/blend_key.h"
#include "raster/blend/blend_layer_run.h"
#include "raster/blend/blend_run.h"
#include "support/interleaved_rounds.h"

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

// Times pixman and both our families on `pixels` pixels in interleaved
// rounds after warm_ups of each, the benchmark's own time pixman's, and
// reports each side's rate and pixman's time over each family's.
template <class Theirs, class Run, class Comp>
void against_pixman(benchmark::State& state, int warm_ups, size_t pixels, Theirs& theirs, Run& run, Comp& comp) {
  bench::c_interleaved_rounds rounds({"pixman", "run", "comp"});
  rounds.warm_up(warm_ups, theirs, run, comp);
  for (auto _ : state) {
    rounds.round(theirs, run, comp);
    state.SetIterationTime(rounds.last(0).wall_ms / 1e3);
  }
  rounds.report_times(state);
  const char* const names[] = {"pixman", "run", "comp"};
  for (size_t i = 0; i < 3; ++i)
    state.counters[std::string(names[i]) + "_Mpix/s"] = double(pixels) / 1e3 / rounds.wall(i).median;
  rounds.report_ratio(state, "x_run", 0, 1);
  rounds.report_ratio(state, "x_comp", 0, 2);
}

// pixman's operator against both of our families on the same pixels, in
// interleaved rounds (support/interleaved_rounds.h), each side blending into a
// fresh copy of the lower layer made outside its timing. The benchmark's own
// time is pixman's; x_run and x_comp are pixman's time over our family's (the
// median of the rounds' ratios, with quartiles; > 1: ours is faster).
void pixman_against_ours(benchmark::State& state, pixman_op_t op, uint32_t key) {
  auto& l = data();
  std::vector<uint32_t> dst_pm = l.lower_pm;
  std::vector<uint8_t> dst = l.lower;
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, dst_pm.data(), side * 4);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, side, side, l.upper_pm.data(), side * 4);
  auto fresh_pm = [&] { std::memcpy(dst_pm.data(), l.lower_pm.data(), dst_pm.size() * 4); };
  auto fresh = [&] { std::memcpy(dst.data(), l.lower.data(), dst.size()); };
  bench::prepared theirs{fresh_pm, [&] {
                           for (int y = 0; y < side; ++y)
                             pixman_image_composite32(op, s, nullptr, d, 0, y, 0, 0, 0, y, side, 1);
                           benchmark::ClobberMemory();
                         }};
  bench::prepared run{fresh, [&] {
                        for (int y = 0; y < side; ++y) {
                          const size_t o = size_t(y) * side * 4;
                          blend_layer_run_faded(dst.data() + o, l.upper.data() + o, l.upper.data() + o + 3, 4, side,
                                                255, key, nullptr);
                        }
                        benchmark::ClobberMemory();
                      }};
  bench::prepared comp{fresh, [&] {
                         for (int y = 0; y < side; ++y) {
                           const size_t o = size_t(y) * side * 4;
                           blend_run_by_key(dst.data() + o, dst.data() + o, l.upper.data() + o, side, identity_table,
                                            identity_table, key);
                         }
                         benchmark::ClobberMemory();
                       }};
  against_pixman(state, 1, pixels, theirs, run, comp);
  pixman_image_unref(s);
  pixman_image_unref(d);
}

// The same comparison on a 256 × 256 corner of the layers, small enough that
// every buffer of all three sides stays in the second-level cache
// (pixman_hot/<key>), pixman compositing the whole image in one call: what
// each side's arithmetic costs, nothing waiting on memory. The whole layers'
// ratios (pixman/<key>) follow the memory system's state from one run to the
// next: pixman's loops ask for no lines ahead and wait on each miss, so
// their rate goes with the memory's latency (other load on the machine, and
// where the buffers' pages happen to lie: ±6 % between allocations within
// one process), while our kernels ask for the lines ahead and wait little.
// These, in cache, come out the same in every run.
void pixman_in_cache(benchmark::State& state, pixman_op_t op, uint32_t key) {
  constexpr int w = 256, h = 256;
  constexpr size_t n = size_t(w) * h;
  auto& l = data();
  // The corner's rows, packed.
  std::vector<uint8_t> lower(4 * n), upper(4 * n), dst(4 * n);
  std::vector<uint32_t> lower_pm(n), upper_pm(n), dst_pm(n);
  for (int y = 0; y < h; ++y) {
    const size_t from = size_t(y) * side, to = size_t(y) * w;
    std::memcpy(&lower[4 * to], &l.lower[4 * from], 4 * w), std::memcpy(&upper[4 * to], &l.upper[4 * from], 4 * w);
    std::memcpy(&lower_pm[to], &l.lower_pm[from], 4 * w), std::memcpy(&upper_pm[to], &l.upper_pm[from], 4 * w);
  }
  pixman_image_t* d = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, dst_pm.data(), w * 4);
  pixman_image_t* s = pixman_image_create_bits(PIXMAN_a8r8g8b8, w, h, upper_pm.data(), w * 4);
  bench::prepared theirs{[&] { std::memcpy(dst_pm.data(), lower_pm.data(), 4 * n); }, [&] {
                           pixman_image_composite32(op, s, nullptr, d, 0, 0, 0, 0, 0, 0, w, h);
                           benchmark::ClobberMemory();
                         }};
  auto fresh = [&] { std::memcpy(dst.data(), lower.data(), 4 * n); };
  bench::prepared run{fresh, [&] {
                        blend_layer_run_faded(dst.data(), upper.data(), upper.data() + 3, 4, int(n), 255, key, nullptr);
                        benchmark::ClobberMemory();
                      }};
  bench::prepared comp{fresh, [&] {
                         blend_run_by_key(dst.data(), dst.data(), upper.data(), int(n), identity_table, identity_table,
                                          key);
                         benchmark::ClobberMemory();
                       }};
  against_pixman(state, 10, n, theirs, run, comp);
  pixman_image_unref(s);
  pixman_image_unref(d);
}

// The colour mode over four kinds of colour, each a whole layer pair with
// random alphas (colr/<set>/run and colr/<set>/comp, as run/ and comp/ time
// them): random bytes; smooth gradients that cross each other; a source whose
// colour equals the destination's; and an opaque white destination. The last
// two put every value of the fast form on an integer or at 255, where the
// fast form is least sure of its truncation. Each set is made when its
// benchmark starts, so that only one is in memory at a time.
enum class colour_set { random, smooth, equal, white };

struct colour_layers {
  std::vector<uint8_t> lower, upper;
  explicit colour_layers(colour_set set) : lower(4 * pixels), upper(4 * pixels) {
    std::mt19937 rng(777);
    for (auto& b : lower) b = uint8_t(rng());
    for (auto& b : upper) b = uint8_t(rng());
    for (size_t i = 0; i < pixels; ++i) {
      const int x = int(i % side), y = int(i / side);
      uint8_t* d = &lower[4 * i];
      uint8_t* s = &upper[4 * i];
      switch (set) {
        case colour_set::random: break;
        case colour_set::smooth:
          d[0] = uint8_t(x * 255 / (side - 1)), d[1] = uint8_t(y * 255 / (side - 1)), d[2] = uint8_t((x + y) * 255 / (2 * side - 2));
          s[0] = uint8_t(255 - y * 255 / (side - 1)), s[1] = uint8_t((x + side - 1 - y) * 255 / (2 * side - 2)), s[2] = uint8_t(x * 255 / (side - 1));
          break;
        case colour_set::equal: std::memcpy(s, d, 3); break;
        case colour_set::white: d[0] = d[1] = d[2] = d[3] = 255; break;
      }
    }
  }
};

void colour_mode(benchmark::State& state, colour_set set, bool run) {
  const colour_layers l(set);
  std::vector<uint8_t> dst = l.lower;
  for (auto _ : state) {
    fresh(state, dst, l.lower);
    for (int y = 0; y < side; ++y) {
      const size_t o = size_t(y) * side * 4;
      if (run)
        blend_layer_run_faded(dst.data() + o, l.upper.data() + o, l.upper.data() + o + 3, 4, side, 255,
                              blend_keys::colr, nullptr);
      else
        blend_run_by_key(dst.data() + o, dst.data() + o, l.upper.data() + o, side, identity_table, identity_table,
                         blend_keys::colr);
    }
    benchmark::ClobberMemory();
  }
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

// A key against normal on the tile, in interleaved rounds: of_norm is the
// key's time over normal's (the median of the rounds' ratios, with
// quartiles). The run family blends into 16 work tiles (a quarter of a
// megabyte) copied from the lower tile before each timed run, so that no
// copy is timed and no blend meets the result of the last; the compositing
// family writes its output tile 16 times over from the same two tiles.
void tile_against_norm(benchmark::State& state, uint32_t key, bool run_family) {
  auto& t = tile();
  constexpr int copies = 16;
  std::vector<uint8_t> work_key(copies * t.work.size()), work_norm(work_key.size());
  auto blend = [&](std::vector<uint8_t>& work, uint32_t k) {
    for (int i = 0; i < copies; ++i) {
      if (run_family)
        blend_layer_run_faded(work.data() + i * t.work.size(), t.upper.data(), t.upper.data() + 3, 4, tile_pixels::n,
                              255, k, nullptr);
      else
        blend_run_by_key(t.work.data(), t.lower.data(), t.upper.data(), tile_pixels::n, identity_table,
                         identity_table, k);
    }
    benchmark::ClobberMemory();
  };
  auto refill = [&](std::vector<uint8_t>& work) {
    if (run_family)
      for (int i = 0; i < copies; ++i) std::memcpy(work.data() + i * t.work.size(), t.lower.data(), t.work.size());
  };
  bench::prepared with_key{[&] { refill(work_key); }, [&] { blend(work_key, key); }};
  bench::prepared with_norm{[&] { refill(work_norm); }, [&] { blend(work_norm, blend_keys::norm); }};
  bench::c_interleaved_rounds rounds({"key", "norm"});
  rounds.warm_up(3, with_key, with_norm);
  for (auto _ : state) {
    rounds.round(with_key, with_norm);
    state.SetIterationTime(rounds.last(0).wall_ms / 1e3);
  }
  rounds.report_times(state);
  rounds.report_ratio(state, "of_norm", 0, 1);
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
    benchmark::RegisterBenchmark(("pixman/" + label(p.key)).c_str(), pixman_against_ours, p.op, key)
        ->Unit(benchmark::kMillisecond)
        ->UseManualTime()
        ->Iterations(15);
    benchmark::RegisterBenchmark(("pixman_hot/" + label(p.key)).c_str(), pixman_in_cache, p.op, key)
        ->Unit(benchmark::kMicrosecond)
        ->UseManualTime()
        ->Iterations(2000);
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
  const std::pair<const char*, colour_set> colour_sets[] = {
      {"random", colour_set::random}, {"smooth", colour_set::smooth}, {"equal", colour_set::equal}, {"white", colour_set::white}};
  for (const auto& [name, set] : colour_sets)
    for (const bool run : {true, false})
      big(std::string("colr/") + name + (run ? "/run" : "/comp"), colour_mode, set, run);
  benchmark::RegisterBenchmark("tile/copy", tile_copy);
  for (const char* k : keys) {
    const uint32_t key = make_blend_key(k[0], k[1], k[2], k[3]);
    benchmark::RegisterBenchmark(("tile/run/" + label(k)).c_str(), tile_run, key)->Arg(255)->Arg(200);
    benchmark::RegisterBenchmark(("tile/comp/" + label(k)).c_str(), tile_comp, key);
  }
  for (const char* k : keys) {
    const uint32_t key = make_blend_key(k[0], k[1], k[2], k[3]);
    if (key == blend_keys::norm) continue;
    for (const bool run_family : {true, false}) {
      const std::string name = std::string("tile/") + (run_family ? "run/" : "comp/") + label(k) + "/vs_norm";
      benchmark::RegisterBenchmark(name.c_str(), tile_against_norm, key, run_family)
          ->Unit(benchmark::kMicrosecond)
          ->UseManualTime()
          ->Iterations(300);
    }
  }
  return 0;
}

const int registered = register_all();

}  // namespace
