// Fitting a vector stroke's path: a seeded 2000-point pen stroke (loops and
// straight runs at changing speed, a pixel of jitter, a pressure swell) goes
// through make_vec_stroke_path as a pen release on a vector layer sends it.
// The target is under 50 ms per stroke on one core; the plain search is
// measured beside it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "picture/pen_points.h"
#include "picture/vec_path.h"
#include "tools/vec/vec_stroke.h"

using namespace paint;

namespace {

std::unique_ptr<c_pen_points> seeded_stroke(int n) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> jitter(-0.8, 0.8);
  auto s = std::make_unique<c_pen_points>();
  double t = 0;
  for (int i = 0; i < n; ++i) {
    const double u = double(i) / n;
    t += 0.3 + 2.5 * std::fabs(std::sin(7 * u));
    const double x = 400 + 6 * t + 60 * std::cos(t / 9) + jitter(rng);
    const double y = 500 + 120 * std::sin(t / 13) + jitter(rng);
    const double p = 2000 + 1500 * std::sin(20 * u) + 50 * jitter(rng);
    s->points.push_back(new c_pen_point(x, y, p, i * 5.0));
  }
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

