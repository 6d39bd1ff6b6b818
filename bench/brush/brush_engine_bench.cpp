// The brush engine: round dabs per second against libmypaint's dab on a fixed
// tiled surface (the same seeded positions, single-threaded on both sides, and
// ours again with dab rows on the pool), and the real-time factor of replaying
// a seeded synthetic 30-second pen recording through the whole engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "base/services.h"
#include "brush/brush.h"
#include "brush/brush_engine.h"
#include "brush/brush_mgr.h"
#include "picture/layer_list.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "raster/services.h"

#ifdef KV_HAVE_MYPAINT
extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
void omp_set_num_threads(int);
}
#endif

using namespace paint;

namespace {

constexpr int side = 4096;

std::vector<std::pair<float, float>> dab_positions(int n) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> d(120.0f, side - 120.0f);
  std::vector<std::pair<float, float>> v(n);
  for (auto& p : v) p = {d(rng), d(rng)};
  return v;
}

// A process's services, a brush manager with one brush, the engine and a picture.
struct engine_setup {
  c_services services;
  c_brush brush;
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  std::unique_ptr<Pic> pic;

  engine_setup(int w, int h, double size) {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    mgr = std::make_unique<c_brush_mgr>();
    brush.set_size(size, false);
    mgr->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
    Layer* layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  }
  ~engine_setup() {
    pic.reset();
    services.remove<BrushEngine>();
    mgr.reset();
  }
};

// state.range(0) radius, range(1) hardness in percent (libmypaint's; our
// normal brush draws its antialiased round tip), range(2) 1 = rows on the pool.
void BM_our_dab(benchmark::State& state) {
  const double r = double(state.range(0));
  engine_setup s(side, side, 2 * r);
  const auto pos = dab_positions(4096);
  s.engine->begin_paint(s.pic.get(), nullptr, 2);
  c_brush_type* type = s.engine->current_type;
  type->use_pool = state.range(2) != 0;
  c_paper* paper = s.engine->paper();
  const c_rgb colour(0x3300, 0x6600, 0xCC00);
  for (const auto& p : pos) type->stamp_dab(paper, p.first, p.second, r, colour, nullptr);  // tiles prepared once
  size_t i = 0;
  for (auto _ : state) {
    const auto& p = pos[i++ & 4095];
    type->stamp_dab(paper, p.first, p.second, r, colour, nullptr);
  }
  state.counters["dabs/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
  s.engine->end_paint();
}

#ifdef KV_HAVE_MYPAINT
void BM_mypaint_dab(benchmark::State& state) {
  omp_set_num_threads(1);
  const float r = float(state.range(0)), hardness = float(state.range(1)) / 100.0f;
  MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(side, side);
  MyPaintSurface* s = reinterpret_cast<MyPaintSurface*>(surface);
  const auto pos = dab_positions(4096);
  size_t i = 0;
  constexpr int batch = 64;  // dabs queue until the atomic section ends, which renders them
  for (auto _ : state) {
    mypaint_surface_begin_atomic(s);
    for (int k = 0; k < batch; ++k) {
      const auto& p = pos[i++ & 4095];
      mypaint_surface_draw_dab(s, p.first, p.second, r, 0.2f, 0.4f, 0.8f, 1.0f, hardness, 1.0f, 1.0f, 0.0f, 0.0f,
                               0.0f);
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(s, &roi);
  }
  state.counters["dabs/s"] = benchmark::Counter(double(state.iterations()) * batch, benchmark::Counter::kIsRate);
  mypaint_surface_unref(s);
}
#endif

void dab_args(benchmark::internal::Benchmark* b, bool pool_arg) {
  for (int r : {2, 5, 10, 25, 50, 100})
    for (int h : {100, 50})
      if (pool_arg) {
        b->Args({r, h, 0});
        b->Args({r, h, 1});
      } else {
        b->Args({r, h});
      }
}

BENCHMARK(BM_our_dab)
    ->Apply([](benchmark::internal::Benchmark* b) { dab_args(b, true); })
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();  // the pool's workers do part of the work
#ifdef KV_HAVE_MYPAINT
BENCHMARK(BM_mypaint_dab)->Apply([](benchmark::internal::Benchmark* b) { dab_args(b, false); })
    ->Unit(benchmark::kMicrosecond);
#endif

// A seeded 30-second recording at 125 samples a second: strokes of varying
// speed with pressure ramps, separated by pen lifts.
struct pen_sample {
  double x, y, p, t;
  int kind;  // 0 begin, 1 move, 2 end
};

std::vector<pen_sample> synthetic_recording() {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<pen_sample> out;
  const int total = 30 * 125;
  double x = 500, y = 500, heading = 0;
  int i = 0;
  while (i < total) {
    const int len = 60 + int(u(rng) * 240);  // 0.5 … 2.4 s strokes
    const double speed = 2 + u(rng) * 14;    // pixels per sample
    for (int k = 0; k < len && i < total; ++k, ++i) {
      heading += (u(rng) - 0.5) * 0.3;
      x = std::clamp(x + std::cos(heading) * speed, 100.0, 1948.0);
      y = std::clamp(y + std::sin(heading) * speed, 100.0, 1948.0);
      const double ramp = std::min(1.0, std::min(k, len - 1 - k) / 25.0);
      const int kind = k == 0 ? 0 : (k == len - 1 || i == total - 1 ? 2 : 1);
      out.push_back({x, y, 4096 * (0.15 + 0.85 * ramp), i * 8.0, kind});
    }
    i += 20;  // the pen is lifted for 160 ms
  }
  return out;
}

void BM_stroke_replay(benchmark::State& state) {
  const double r = double(state.range(0));
  const auto rec = synthetic_recording();
  double seconds = 0;
  for (auto _ : state) {
    engine_setup s(2048, 2048, 2 * r);
    const auto start = std::chrono::steady_clock::now();
    for (const pen_sample& p : rec) {
      if (p.kind == 0) {
        s.engine->begin_paint(s.pic.get(), nullptr, 2);
        s.engine->stroke_begin(p.x, p.y, p.p, p.t);
      } else if (p.kind == 1) {
        s.engine->stroke_move(p.x, p.y, p.p, p.t);
      } else {
        s.engine->stroke_end(p.x, p.y, p.p, p.t);
        s.engine->end_paint();
      }
    }
    const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(t);
    seconds += t;
  }
  state.counters["realtime_x"] = 30.0 * double(state.iterations()) / seconds;
  state.counters["samples"] = double(rec.size());
}

BENCHMARK(BM_stroke_replay)->Arg(2)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace
