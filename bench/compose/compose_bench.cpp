// Recomposition of a whole 4000 × 3000 picture of 30 painted layers (a mix of
// blend keys, an ordinary folder and a pass-through folder, two clipping
// layers), with 1, 2, 4 … threads: every layer tile is marked changed, then
// every picture tile is composed (folder tiles, clip groups and the final
// composite) and written into the flattened image and its reduced copies.
//
// One composition runs before the timing starts (the first one gives every
// folder tile its block). The composition and the references the ratios
// below compare with run in interleaved rounds after a warm-up round
// (support/interleaved_rounds.h), so that all see the same load; the
// benchmark's own time is the composition's, every figure a median of the
// rounds, and each ratio the median of the rounds' own ratios.
// Counters:
//   Mpix/s        picture pixels composed per second;
//   layer-Mpix/s  pixels of layer tiles that hold pixels (what the layers
//                 cover, tile by tile), per second;
//   layer-GB/s    the bytes of those tiles read per second;
//   of-stream     that rate over the rate of a loop that only reads the same
//                 tiles on one thread: the share of one thread's memory
//                 bandwidth the composition reaches;
//   stream-N-GB/s the same reading loop run by as many threads as the
//                 composition uses, each over its share of the tiles: what
//                 the machine streams with N threads;
//   of-stream-N   layer-GB/s over stream-N-GB/s. The composition moves more
//                 than the layer bytes (it writes and reads back the folder
//                 tiles, writes the image and its reduced copies: about a
//                 quarter as much again), so a figure near 2/3 says
//                 memory bandwidth is what bounds it;
//   x-kernels     composition time over the time the bare kernels need for
//                 the same tiles on one thread (each layer's kernel, family,
//                 key and opacity into one cached tile, no tree, no scratch),
//                 with its quartiles, and (one thread) in CPU time as
//                 x-kernels_cpu;
//   x-kernels-N   the same over the bare kernels run by as many threads as
//                 the composition uses, each over its share of the tiles into
//                 a tile of its own;
//   kernels-of-linear (several threads) the bare kernels' own scaling: their
//                 one-thread time over the thread count times their N-thread
//                 time. What the machine gives the kernels' reads and
//                 arithmetic on N cores, the bound of-linear is to be read
//                 against: a composition that scales as its kernels do has
//                 x-kernels-N equal to x-kernels;
//   of-linear     (several threads) layer-Mpix/s over the thread count times
//                 the one-thread run's, when that ran earlier in the process.
// norm_kernel is the normal kernel alone over 4096-pixel runs of a
// 4000 × 3000 surface. compose_bench_grey runs the same on the grey edition's
// pixels. Pin one-thread runs to a core (taskset -c N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "base/services.h"
#include "base/task_mgr.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/layer_node.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "raster/blend/blend_key.h"
#include "raster/blend/blend_layer_run.h"
#include "raster/blend/blend_run.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "support/interleaved_rounds.h"

namespace {

using namespace paint;

constexpr int width = 4000, height = 3000, painted_layers = 30;

// Fills the tiles a rectangle touches with a gradient and a soft alpha, the
// same in every tile.
void paint_rect(Pic& pic, Layer* layer, int x0, int y0, int w, int h, std::mt19937& rng) {
  const uint8_t base = uint8_t(rng());
  std::vector<uint8_t> pattern(t_tile<64, pixel_bytes>::raw_size);
  for (int i = 0; i < 64 * 64; i++) {
    uint8_t* p = pattern.data() + pixel_bytes * i;
    pixel_format::put_colour(p, uint8_t(base ^ i), uint8_t(base + (i >> 6)), uint8_t(base + i));
    p[pixel_format::alpha] = uint8_t((i & 7) == 0 ? 255 : 96 + (i & 127));
  }
  for (int row = y0 / 64; row <= (y0 + h - 1) / 64 && row < pic.tile_rows; row++) {
    for (int col = x0 / 64; col <= (x0 + w - 1) / 64 && col < pic.tile_cols; col++) {
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      pic.tile_mgr->alloc_tile(tile);
      std::memcpy(tile->data, pattern.data(), pattern.size());
    }
  }
}

struct document {
  c_services services;
  std::unique_ptr<Pic> pic;
  std::vector<int> tiles;
  // The layer tiles that hold a block, picture tile by picture tile, bottom
  // layer first; inside says whether the layer sits in an ordinary folder
  // (composited by the compositing family there).
  struct layer_tile {
    Layer* layer;
    bool inside;
    const uint8_t* data;
  };
  std::vector<layer_tile> layer_tiles;
  double layer_pixels = 0;  // their pixels

  document() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    pic = std::make_unique<Pic>(get_tile_mgr(), width, height);
    const uint32_t keys[] = {blend_keys::norm, blend_keys::mul,  blend_keys::scrn,
                             blend_keys::over, blend_keys::lddg, blend_keys::norm,
                             blend_keys::dark, blend_keys::smud, blend_keys::norm,
                             blend_keys::colr};
    std::mt19937 rng(42);
    auto add = [&](const char* name) {
      Layer* l = pic->layers->new_layer(pic->get_layer_count());
      l->name = name;
      return l;
    };
    for (int i = 0; i < painted_layers; i++) {
      // Layers 8 … 17 in an ordinary folder, 20 … 27 in a pass-through folder.
      if (i == 8 || i == 20) add(folder_end_name)->kind = layer_kind_folder_end;
      Layer* l = add("layer");
      l->blend_key = keys[i % 10];
      l->opacity = uint8_t(i % 3 == 0 ? 255 : 150 + i);
      l->group_prev = i == 11 || i == 24;
      const int w = width / 2 + int(rng() % (width / 3)), h = height / 2 + int(rng() % (height / 3));
      paint_rect(*pic, l, int(rng() % (width - w)), int(rng() % (height - h)), w, h, rng);
      if (i == 17) {
        Layer* f = add("folder");
        f->kind = layer_kind_open_folder;
        f->opacity = 200;
      }
      if (i == 27) {
        Layer* f = add("pass");
        f->kind = layer_kind_open_folder;
        f->pass_through = 1;
        f->blend_key = blend_key("pass");
        f->opacity = 220;
      }
    }
    pic->rebuild_layer_tree();
    for (int i = 0; i < pic->tile_cols * pic->tile_rows; i++) tiles.push_back(i);
    for (int row = 0; row < pic->tile_rows; row++)
      for (int col = 0; col < pic->tile_cols; col++)
        for (int i = 0; i < pic->get_layer_count(); i++) {
          Layer* l = pic->layers->layers[i];
          if (l->is_folder() || l->is_folder_end()) continue;
          t_tile<64, pixel_bytes>* t = l->get_tile(col, row);
          if (!t->data) continue;
          LayerNode* into = l->node ? l->node->target : nullptr;
          layer_tiles.push_back({l, into && into->layer && into->layer->is_folder(), t->data});
        }
    layer_pixels = 64.0 * 64.0 * double(layer_tiles.size());
    compose_picture_tiles(pic.get(), tiles, nullptr);  // every folder tile gets its block
  }
};

document& doc() {
  static document d;
  return d;
}

// The sum of the 8-byte words of tiles first … end − 1 of the layer tiles.
uint64_t stream_tiles(const document& d, size_t first, size_t end) {
  uint64_t sum = 0;
  for (size_t t = first; t < end; t++) {
    const uint8_t* data = d.layer_tiles[t].data;
    for (int i = 0; i < 64 * 64 * pixel_bytes; i += 8) {
      uint64_t w;
      std::memcpy(&w, data + i, 8);
      sum += w;
    }
  }
  return sum;
}

// Tiles first … end − 1 of the layer tiles, each through its layer's kernel
// into out.
void blend_tiles(const document& d, size_t first, size_t end, uint8_t* out) {
  for (size_t t = first; t < end; t++) {
    const document::layer_tile& tile = d.layer_tiles[t];
    const Layer* l = tile.layer;
    if (tile.inside)
      blend_tile_by_layer_faded(out, tile.data, l->blend_key, l->effective_opacity, nullptr);
    else
      blend_layer_run_faded(out, tile.data, tile.data + pixel_format::alpha, pixel_bytes, 64 * 64,
                            l->effective_opacity, l->blend_key, nullptr);
  }
}

// One thread's share of a reference: the streaming read of its run of the
// layer tiles, or their bare kernels into a cached tile of its own.
class c_reference_share : public c_task {
public:
  c_reference_share(const document& d, bool kernels, size_t first, size_t end)
      : d(d), kernels(kernels), first(first), end(end) {
    keep = 1;
    std::memset(out, 128, sizeof out);
  }
  void run() override {
    if (kernels)
      blend_tiles(d, first, end, out);
    else
      sum = stream_tiles(d, first, end);
  }
  const document& d;
  const bool kernels;
  const size_t first, end;
  uint64_t sum = 0;
  alignas(64) uint8_t out[64 * 64 * pixel_bytes];
};

// A reference over all painted layer tiles on this thread, or with the
// pool's threads and this one, each over an equal run of the tiles.
void run_reference(document& d, bool kernels, c_task_mgr* pool = nullptr) {
  const size_t n = d.layer_tiles.size();
  const size_t threads = pool ? size_t(pool->worker_count) + 1 : 1;
  std::vector<std::unique_ptr<c_reference_share>> shares;
  for (size_t i = 0; i < threads; i++)
    shares.push_back(std::make_unique<c_reference_share>(d, kernels, n * i / threads, n * (i + 1) / threads));
  if (!pool) {
    shares[0]->run();
  } else {
    for (auto& share : shares) pool->add_task(share.get());
    pool->run();
  }
  for (auto& share : shares) {
    benchmark::DoNotOptimize(share->sum);
    benchmark::DoNotOptimize(share->out);
  }
}

// The one-thread run's layer pixels per second, for the runs after it.
double one_thread_rate = 0;

void recompose(benchmark::State& state) {
  document& d = doc();
  const int threads = int(state.range(0));
  std::unique_ptr<c_task_mgr> pool;
  if (threads > 1) pool = std::make_unique<c_task_mgr>(threads - 1);
  // The composition and its references in interleaved rounds; every layer
  // tile is marked changed outside the composition's timing.
  auto mark_all = [&] {
    for (int row = 0; row < d.pic->tile_rows; row++)
      for (int col = 0; col < d.pic->tile_cols; col++) d.pic->mark_layer_tile(nullptr, col, row);
  };
  bench::prepared compose{mark_all, [&] { compose_picture_tiles(d.pic.get(), d.tiles, pool.get()); }};
  auto stream = [&] { run_reference(d, false); };
  auto kernels = [&] { run_reference(d, true); };
  auto stream_n = [&] {
    if (pool) run_reference(d, false, pool.get());
  };
  auto kernels_n = [&] {
    if (pool) run_reference(d, true, pool.get());
  };
  enum { compose_i, stream_i, kernels_i, stream_n_i, kernels_n_i };
  bench::c_interleaved_rounds rounds(
      {"compose", "stream", "kernels", pool ? "stream_n" : "", pool ? "kernels_n" : ""});
  // With a pool the measuring thread's CPU time is only its own share.
  if (pool)
    for (int side : {compose_i, stream_n_i, kernels_n_i}) rounds.cpu_elsewhere(side);
  rounds.warm_up(1, compose, stream, kernels, stream_n, kernels_n);
  for (auto _ : state) {
    rounds.round(compose, stream, kernels, stream_n, kernels_n);
    state.SetIterationTime(rounds.last(compose_i).wall_ms / 1e3);
  }
  const int sn = pool ? stream_n_i : stream_i, kn = pool ? kernels_n_i : kernels_i;
  // Medians: a loaded machine stretches single rounds, not the middle one.
  const double t = rounds.wall(compose_i).median / 1e3, rate = d.layer_pixels / t;
  if (threads == 1) one_thread_rate = rate;
  rounds.report_times(state);
  state.counters["Mpix/s"] = benchmark::Counter(double(width) * height / t / 1e6);
  state.counters["layer-Mpix/s"] = benchmark::Counter(rate / 1e6);
  state.counters["layer-GB/s"] = benchmark::Counter(rate * pixel_bytes / 1e9);
  state.counters["of-stream"] = rounds.ratio(stream_i, compose_i, false).median;
  state.counters["stream-N-GB/s"] =
      benchmark::Counter(d.layer_pixels * pixel_bytes / (rounds.wall(sn).median / 1e3) / 1e9);
  state.counters["of-stream-N"] = rounds.ratio(sn, compose_i, false).median;
  rounds.report_ratio(state, "x-kernels", compose_i, kernels_i);
  state.counters["x-kernels-N"] = rounds.ratio(compose_i, kn, false).median;
  if (threads > 1)
    state.counters["kernels-of-linear"] =
        benchmark::Counter(rounds.wall(kernels_i).median / (threads * rounds.wall(kn).median));
  if (threads > 1 && one_thread_rate > 0)
    state.counters["of-linear"] = benchmark::Counter(rate / (threads * one_thread_rate));
}
BENCHMARK(recompose)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2);

// The normal kernel alone over 4096-pixel runs of a 4000 × 3000 surface.
void norm_kernel(benchmark::State& state) {
  const size_t runs = size_t(width) * height / 4096;
  constexpr size_t run_bytes = 4096 * pixel_bytes;
  std::vector<uint8_t> dst(runs * run_bytes, 200), src(runs * run_bytes);
  std::mt19937 rng(1);
  for (auto& b : src) b = uint8_t(rng());
  for (auto _ : state) {
    for (size_t r = 0; r < runs; r++)
      blend_layer_run(dst.data() + r * run_bytes, src.data() + r * run_bytes,
                      src.data() + r * run_bytes + pixel_format::alpha, pixel_bytes, 4096, blend_keys::norm,
                      nullptr);
    benchmark::DoNotOptimize(dst.data());
  }
  state.counters["Mpix/s"] = benchmark::Counter(double(runs) * 4096 * double(state.iterations()) / 1e6,
                                                benchmark::Counter::kIsRate);
}
BENCHMARK(norm_kernel)->Unit(benchmark::kMillisecond);

}  // namespace
