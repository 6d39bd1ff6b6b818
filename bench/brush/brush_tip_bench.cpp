// Tip build per dab: the sub-pixel resample (scaled) and the rotation of the
// brush tip factory, for dab sizes 4 … 600, from a 400-pixel tip. Offsets and
// angles change from dab to dab as in a stroke; BM_scaled_by_pressure also
// changes the size a little every dab, as a pressure-driven size does, so that
// no plan of the resampler is met twice.
//
// Above 60 pixels `scaled` hands out the chain's tip of the whole size, built
// once and then only looked up; BM_resample times the resample those sizes
// would cost if made per dab (and that the chain pays when an entry is built).
#include <benchmark/benchmark.h>

#include <memory>

#include "brush/tips/brush_tip.h"
#include "brush/tips/brush_tip_factory.h"

namespace {

using namespace paint;

std::unique_ptr<BrushBitmap> make_tip() {
  auto t = std::make_unique<BrushBitmap>(400);
  for (int y = 0; y < 400; y++)
    for (int x = 0; x < 400; x++) {
      int dx = x - 200, dy = y - 200;
      t->at(x, y) = dx * dx + dy * dy < 200 * 200 ? 255 - (x * 3 + y * 5) % 64 : 0;
    }
  return t;
}

// Scaled tips of about size range(0), changing a little every dab when varying.
void scaled_tips(benchmark::State& state, bool varying) {
  auto tip = make_tip();
  BrushBitmap_factory f;
  f.set_src_bitmap(tip.get());
  const double s = static_cast<double>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    double fx = (i % 7) / 7.0, fy = (i % 11) / 11.0;
    const double size = varying ? s * (0.9 + (i % 101) * 0.002) : s - fx * 0.5;
    benchmark::DoNotOptimize(f.scaled(size, fx, fy));
    i++;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_scaled(benchmark::State& state) { scaled_tips(state, false); }
void BM_scaled_by_pressure(benchmark::State& state) { scaled_tips(state, true); }

void BM_resample(benchmark::State& state) {
  auto tip = make_tip();
  BrushBitmap_factory f;
  f.set_src_bitmap(tip.get());
  BrushBitmap out(1000);
  const double s = static_cast<double>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    double fx = (i % 7) / 7.0, fy = (i % 11) / 11.0;
    benchmark::DoNotOptimize(f.resample(s - fx * 0.5, fx, fy, &out));
    i++;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_rotated(benchmark::State& state) {
  auto tip = make_tip();
  BrushBitmap_factory f;
  f.set_src_bitmap(tip.get());
  BrushBitmap out(1000);
  const double s = static_cast<double>(state.range(0));
  int i = 0;
  for (auto _ : state) {
    double fx = (i % 7) / 7.0, fy = (i % 11) / 11.0, angle = i * 0.1;
    int margin = 0;
    benchmark::DoNotOptimize(f.rotated(s - fx * 0.5, fx, fy, angle, &out, &margin));
    i++;
  }
  state.SetItemsProcessed(state.iterations());
}

// Turned tips into the factory's own work tip, as a dab asks for them
// (brush_dab.cpp): the work tip holds 1.5 × M + 2 = 602 pixels a side at
// the default maximum brush size M = 400, and a turned tip of size s takes
// s + 3 plus a margin of s / 2 a side at most angles, so from s = 300 on
// it is larger than the work tip. A tip handed out as a new one is the
// dab's and is freed after it, as the dab frees it. Counter: tip_side, the
// side of the last tip made.
void BM_rotated_work_tip(benchmark::State& state) {
  auto tip = make_tip();
  BrushBitmap_factory f;
  f.set_src_bitmap(tip.get());
  const double s = static_cast<double>(state.range(0));
  int i = 0, side = 0;
  for (auto _ : state) {
    double fx = (i % 7) / 7.0, fy = (i % 11) / 11.0, angle = 0.3 + (i % 13) * 0.1;
    int margin = 0;
    BrushBitmap* t = f.rotated(s - fx * 0.5, fx, fy, angle, f.work_tip(), &margin);
    benchmark::DoNotOptimize(t);
    side = t ? t->size : 0;
    if (t != f.work_tip()) delete t;
    i++;
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["tip_side"] = side;
}

BENCHMARK(BM_scaled)->Arg(4)->Arg(10)->Arg(20)->Arg(50)->Arg(60)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_resample)->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_scaled_by_pressure)->Arg(10)->Arg(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rotated)->Arg(10)->Arg(60)->Arg(200)->Arg(600)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_rotated_work_tip)->Arg(50)->Arg(200)->Arg(299)->Arg(300)->Arg(350)->Arg(400)->Arg(600)->Unit(benchmark::kMicrosecond);

}  // namespace
