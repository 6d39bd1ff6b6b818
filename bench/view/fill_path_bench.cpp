// The outline scan fill of a lasso: a seeded 2000-point star on a 4000 × 4000
// picture, rasterized with antialias into the fill's coverage mask (the mask
// made and cleared each time), against cairo filling the same polygon under
// the even-odd rule into an A8 surface of the picture's size (made each time)
// in the same binary. Counter: outline points per second. The machine is
// shared, so a third benchmark runs the two in interleaved rounds and reports
// the median of the rounds' ratios.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "base/services.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "raster/tiles/services.h"
#include "support/interleaved_rounds.h"
#include "view/fill_path_data.h"
#include "view/pic_view.h"

#ifdef KV_HAVE_CAIRO
#include <cairo.h>
#endif

namespace {

using namespace paint;

constexpr int side = 4000, points = 2000;

std::vector<c_path_point> star() {
  std::mt19937 rng(37);
  std::uniform_real_distribution<double> jitter(0.9, 1.0);
  std::vector<c_path_point> v;
  for (int i = 0; i < points; ++i) {
    const double a = 2 * M_PI * i / points, r = (i % 2 ? 1900 : 700) * jitter(rng);
    v.push_back({side / 2 + r * std::cos(a), side / 2 + r * std::sin(a)});
  }
  return v;
}

struct scene {
  c_services services;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<PicView> view;
  SubPath outline;
  scene() {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
    view = std::make_unique<PicView>(nullptr, nullptr, pic.get());
    for (const c_path_point& p : star()) outline.add_item(p, p, p, 1.0, 2.0);
  }
};

void lasso_fill(const scene& s) {
  c_fill_path_data fill(s.view.get());
  fill.add_path(&s.outline);
  auto mask = fill.make_mask();
  fill.rasterize(*mask, true);
  benchmark::DoNotOptimize(mask->at(side / 2, side / 2));
}

void BM_lasso_outline_scan_fill(benchmark::State& state) {
  scene s;
  for (auto _ : state) lasso_fill(s);
  state.counters["points/s"] = benchmark::Counter(double(points) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_lasso_outline_scan_fill)->Unit(benchmark::kMillisecond);

#ifdef KV_HAVE_CAIRO
void cairo_fill(const std::vector<c_path_point>& v) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, side, side);
  cairo_t* cr = cairo_create(surface);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_move_to(cr, v[0].x, v[0].y);
  for (size_t i = 1; i < v.size(); ++i) cairo_line_to(cr, v[i].x, v[i].y);
  cairo_close_path(cr);
  cairo_fill(cr);
  cairo_surface_flush(surface);
  benchmark::DoNotOptimize(cairo_image_surface_get_data(surface)[size_t(side / 2) * cairo_image_surface_get_stride(surface)]);
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void BM_lasso_cairo_even_odd(benchmark::State& state) {
  const std::vector<c_path_point> v = star();
  for (auto _ : state) cairo_fill(v);
  state.counters["points/s"] = benchmark::Counter(double(points) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_lasso_cairo_even_odd)->Unit(benchmark::kMillisecond);

// Ours and cairo's in interleaved rounds (support/interleaved_rounds.h) after
// a warm-up; counters: the median wall and CPU times of each and x_cairo,
// cairo's time over ours (the median of the rounds' ratios, with quartiles;
// at least 1 is the target). The benchmark's own time is ours.
void BM_lasso_fill_against_cairo(benchmark::State& state) {
  scene s;
  const std::vector<c_path_point> v = star();
  auto ours = [&] { lasso_fill(s); };
  auto theirs = [&] { cairo_fill(v); };
  bench::c_interleaved_rounds rounds({"ours", "cairo"});
  rounds.warm_up(2, ours, theirs);
  for (auto _ : state) {
    rounds.round(ours, theirs);
    state.SetIterationTime(rounds.last(0).wall_ms / 1e3);
  }
  rounds.report_times(state);
  rounds.report_ratio(state, "x_cairo", 1, 0);
}
BENCHMARK(BM_lasso_fill_against_cairo)->Iterations(30)->UseManualTime()->Unit(benchmark::kMillisecond);
#endif

}  // namespace

BENCHMARK_MAIN();
