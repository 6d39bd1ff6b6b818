// Fitting a vector stroke's path: a seeded 2000-point pen stroke (loops and
// straight runs at changing speed, a pixel of jitter, a pressure swell) goes
// through make_vec_stroke_path as a pen release on a vector layer sends it.
// The target is under 50 ms per stroke on one core; the plain search is
// measured beside it.
#include <benchmark/benchmark.h>

#include <memory>

#include "looping_stroke.h"
#include "picture/vector/pen_points.h"
#include "picture/vector/vec_path.h"
#include "tools/vec/vec_stroke.h"

using namespace paint;

namespace {

std::unique_ptr<c_pen_points> seeded_stroke(int n) {
  auto s = std::make_unique<c_pen_points>();
  int i = 0;
  for (const kvtest::looping_sample& p : kvtest::looping_stroke(n))
    s->points.push_back(new c_pen_point(p.x, p.y, p.pressure, 5.0 * i++));
  return s;
}

void BM_FitPenStroke(benchmark::State& state) {
  auto stroke = seeded_stroke(int(state.range(0)));
  int items = 0;
  for (auto _ : state) {
    std::unique_ptr<vec::Path> path(vec::make_vec_stroke_path(stroke.get(), 1.0));
    items = path ? path->items.size() : 0;
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = items;
}
BENCHMARK(BM_FitPenStroke)->Arg(2000)->Unit(benchmark::kMillisecond);

// The plain search that fits every run in full, for comparison: the same
// stroke, fed as make_vec_stroke_path feeds it.
void BM_FitPenStrokePlain(benchmark::State& state) {
  auto stroke = seeded_stroke(int(state.range(0)));
  int items = 0;
  for (auto _ : state) {
    vec::c_stroke fitter;
    for (int i = 0; i + 1 < stroke->points.size(); ++i) {
      const c_pen_point& p = *stroke->points[i];
      vec::vec_fit_add_point(&fitter, p.x, p.y, p.pressure);
    }
    vec::vec_fit_finish(&fitter);
    std::unique_ptr<vec::Path> path(fitter.to_path_plain());
    items = path ? path->items.size() : 0;
    benchmark::DoNotOptimize(items);
  }
  state.counters["items"] = items;
}
BENCHMARK(BM_FitPenStrokePlain)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

