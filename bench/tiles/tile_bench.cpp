// Tile packing and unpacking throughput, in MB/s of raw pixels (16384 bytes a
// tile), per kind of content and on a mix like a painted layer's: mostly empty
// and flat tiles, painted strokes, a little noise (a photo or a texture).
//
// pack:   compress() of raw tiles (state 0); noise tiles end incompressible.
// unpack: each tile's pixels made readable in a buffer of the caller's after
//         packing: packed tiles are decoded by a read view into its buffer,
//         incompressible ones (which a view sees in place, at no cost) are
//         copied, so every kind reports the bytes it delivers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "platform/core/kv_alloc.h"
#include "raster/tiles/tile.h"
#include "raster/tiles/tile_view.h"

using namespace paint;
using ctile = t_tile<64, 4>;

namespace {

enum content { empty, flat, painted, noise };
constexpr int kRaw = ctile::raw_size;

std::vector<uint8_t> make_pixels(content kind, std::mt19937& rng) {
  std::vector<uint8_t> px(kRaw, 0);
  switch (kind) {
    case empty:
      break;
    case flat: {
      const uint8_t b = rng(), g = rng(), r = rng();
      for (int i = 0; i < 4096; ++i) {
        px[i * 4] = b, px[i * 4 + 1] = g, px[i * 4 + 2] = r, px[i * 4 + 3] = 255;
      }
      break;
    }
    case painted: {
      // A soft round stroke crossing the tile: antialiased edge, a colour that
      // drifts along the stroke, transparent outside.
      const double x0 = rng() % 64, y0 = rng() % 64, angle = (rng() % 628) / 100.0;
      const double radius = 8 + rng() % 16;
      for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
          const double dx = x - x0, dy = y - y0;
          const double along = dx * std::cos(angle) + dy * std::sin(angle);
          const double across = std::fabs(-dx * std::sin(angle) + dy * std::cos(angle));
          const double a = std::clamp((radius - across) / 3.0, 0.0, 1.0);
          uint8_t* p = &px[(y * 64 + x) * 4];
          if (a <= 0) continue;
          p[0] = static_cast<uint8_t>(120 + along);
          p[1] = static_cast<uint8_t>(60 + along / 2);
          p[2] = 200;
          p[3] = static_cast<uint8_t>(a * 255);
        }
      }
      break;
    }
    case noise:
      for (auto& b : px) b = static_cast<uint8_t>(rng());
      break;
  }
  return px;
}

// 64 tiles of one kind, or the mix: 40 % empty, 25 % flat, 30 % painted, 5 % noise.
std::vector<std::vector<uint8_t>> make_set(int which) {
  std::mt19937 rng(11);
  std::vector<std::vector<uint8_t>> set;
  for (int i = 0; i < 64; ++i) {
    content kind = static_cast<content>(which);
    if (which < 0) {
      const int k = i % 20;
      kind = k < 8 ? empty : k < 13 ? flat : k < 19 ? painted : noise;
    }
    set.push_back(make_pixels(kind, rng));
  }
  return set;
}

void fill_raw(std::vector<ctile>& tiles, const std::vector<std::vector<uint8_t>>& set) {
  for (size_t i = 0; i < set.size(); ++i) {
    ctile& t = tiles[i];
    kv_free(t.data);
    t.data = static_cast<uint8_t*>(kv_alloc(kRaw + 4));
    std::memcpy(t.data, set[i].data(), kRaw);
    t.size = kRaw;
    t.state = tile_raw;
  }
}

void BM_pack(benchmark::State& state) {
  const auto set = make_set(static_cast<int>(state.range(0)));
  std::vector<ctile> tiles(set.size());
  for (auto _ : state) {
    state.PauseTiming();
    fill_raw(tiles, set);
    state.ResumeTiming();
    for (ctile& t : tiles) t.compress();
  }
  long packed = 0;
  for (ctile& t : tiles) packed += t.size;
  state.SetBytesProcessed(state.iterations() * static_cast<long>(set.size()) * kRaw);
  state.counters["packed_%"] = 100.0 * packed / (static_cast<double>(set.size()) * kRaw);
}

void BM_unpack(benchmark::State& state) {
  const auto set = make_set(static_cast<int>(state.range(0)));
  std::vector<ctile> tiles(set.size());
  fill_raw(tiles, set);
  for (ctile& t : tiles) t.compress();
  alignas(16) static uint8_t out[kRaw];
  for (auto _ : state) {
    for (ctile& t : tiles) {
      t_tile_r<64, 4> view(&t);
      if (view.data && view.data != view.buffer) std::memcpy(out, view.data, kRaw);
      benchmark::DoNotOptimize(view.data[kRaw - 1]);
      benchmark::DoNotOptimize(out[kRaw - 1]);
    }
  }
  state.SetBytesProcessed(state.iterations() * static_cast<long>(set.size()) * kRaw);
}

// Argument: −1 the mix, 0 empty, 1 flat, 2 painted, 3 noise.
BENCHMARK(BM_pack)->Arg(-1)->Arg(empty)->Arg(flat)->Arg(painted)->Arg(noise);
BENCHMARK(BM_unpack)->Arg(-1)->Arg(empty)->Arg(flat)->Arg(painted)->Arg(noise);

}  // namespace
