// Stroke correction cost per pen pass, driven as the canvas view drives it: a
// seeded 1000-packet stroke at 200 Hz, one packet per pass, correct_points
// every `interval` passes (the view's interval at zoom 1: entry / 2) and
// reset_corrected_points between, then the pen lifts and the rest is
// released. The yardstick is the 5 ms between packets of a 200 Hz pen, which
// must also pay for painting: the slowest pass should stay below 1 ms at the
// strongest setting, and the mean cost per released packet below 0.1 ms with
// a default brush.
//
// Every pass of every iteration is timed in the thread's processor time (on
// a busy machine wall time mostly measures the scheduler). Counters:
//   slowest_pass_us           the largest of the passes' medians over the
//                             iterations: the pass a pen waits longest for;
//   slowest_pass_q1, _q3      that pass's quartiles;
//   slowest_pass_worst_us     that pass's longest iteration;
//   max_pass_best_us          the largest of the passes' least times;
//   mean_us_per_packet        the passes' medians added up over the packets;
//   lift_pass_us              the median of the pass after the pen lifts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <random>
#include <vector>

#include "tools/pen/tablet.h"
#include "pen_strokes.h"
#include "support/interleaved_rounds.h"

using namespace paint;
using kvtest::stroke_sample;

namespace {

// Five seconds of pen: loops and straight runs at changing speed, jitter of
// about a pixel.
std::vector<stroke_sample> pen_stroke(int n) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> jitter(-0.8, 0.8);
  std::vector<stroke_sample> s;
  double t = 0;
  for (int i = 0; i < n; ++i) {
    const double u = double(i) / n;
    t += 0.3 + 2.5 * std::fabs(std::sin(7 * u));  // pixels of path per packet, / 6
    s.push_back({400 + 6 * t + 60 * std::cos(t / 9) + jitter(rng), 500 + 120 * std::sin(t / 13) + jitter(rng),
                 2000 + 1500 * std::sin(20 * u) + 50 * jitter(rng)});
  }
  return s;
}

double thread_us() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

void run(benchmark::State& state, bool alternate, int entry, unsigned level) {
  const std::vector<stroke_sample> stroke = pen_stroke(1000);
  kvtest::bare_tablet t;
  t.entries = alternate ? t.alternate_entries : t.standard_entries;
  t.entry_index = entry;
  t.level = level;
  // Each pass's times over the iterations.
  std::vector<std::vector<double>> pass_us(stroke.size());
  for (auto _ : state) {
    kvtest::drive_stroke(t, stroke, [&](size_t i, bool full) {
      const double start = thread_us();
      if (full)
        t.correct_points();
      else
        t.reset_corrected_points();
      pass_us[i].push_back(thread_us() - start);
    });
    benchmark::DoNotOptimize(t.x);
  }
  // Every packet is released exactly once over the stroke.
  double total = 0, best_worst = 0;
  size_t slowest = 0;
  std::vector<bench::c_spread> spread(stroke.size());
  for (size_t i = 0; i < stroke.size(); ++i) {
    spread[i] = bench::spread_of(pass_us[i]);
    total += spread[i].median;
    if (spread[i].median > spread[slowest].median) slowest = i;
    if (!pass_us[i].empty()) best_worst = std::max(best_worst, *std::min_element(pass_us[i].begin(), pass_us[i].end()));
  }
  state.counters["slowest_pass_us"] = spread[slowest].median;
  state.counters["slowest_pass_q1"] = spread[slowest].q1;
  state.counters["slowest_pass_q3"] = spread[slowest].q3;
  state.counters["slowest_pass_worst_us"] =
      pass_us[slowest].empty() ? 0 : *std::max_element(pass_us[slowest].begin(), pass_us[slowest].end());
  state.counters["max_pass_best_us"] = best_worst;
  state.counters["mean_us_per_packet"] = total / stroke.size();
  state.counters["lift_pass_us"] = spread[0].median;
}

// The strongest correction: alternate entry 14 (brush value 15), level 8.
void BM_CorrectionWorst(benchmark::State& state) { run(state, true, 14, 8); }
// A default brush: value 4 (entry 3), strength 4, the alternate table.
void BM_CorrectionDefaultBrush(benchmark::State& state) { run(state, true, 3, 4); }

}  // namespace

BENCHMARK(BM_CorrectionWorst)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_CorrectionDefaultBrush)->Unit(benchmark::kMillisecond);
