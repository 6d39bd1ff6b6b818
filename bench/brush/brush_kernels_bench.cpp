// Brush pixel kernels over one dab row of 256 pixels with varied coverage and
// alpha, reported as pixels per second; the normal kernel's and stamp
// marking's forms also over the short rows of small dabs (11 pixels).
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "brush/record/brush.h"
#include "brush/kernels/brush_kernels.h"

using namespace paint;

namespace {

struct bench_row {
  std::vector<uint16_t> coverage, source;
  std::vector<be_pixel> pixels, start;
  c_brush brush;

  explicit bench_row(int n = 256) : coverage(n), source(4), pixels(n) {
    std::mt19937 rng(5);
    for (auto& c : coverage) c = uint16_t(rng() % 3 == 0 ? 0 : rng());
    for (auto& p : pixels) p = be_pixel{uint16_t(rng()), uint16_t(rng() % 65281), uint16_t(rng() % 65281),
                                        uint16_t(rng() % 65281), 0, 0, uint8_t(rng() % 4), 0};
    source = {0x2000, 0x8000, 0xF000, 0xFF00};
    brush.params[4].value_u32 = 128;
    brush.params[5].value_u32 = 64;
    start = pixels;
  }

  kernel_row row() {
    kernel_row r;
    r.coverage = coverage.data();
    r.pixels = pixels.data();
    r.count = int(pixels.size());
    r.color_source = source.data();
    r.color_stride = 0;
    r.brush = &brush;
    return r;
  }
};

template <class K>
void run_row(benchmark::State& state, K k, int n) {
  bench_row b(n);
  for (auto _ : state) {
    kernel_row r = b.row();
    k(r);
    benchmark::DoNotOptimize(b.pixels.data());
    // Keep the inputs from saturating toward one value.
    if ((state.iterations() & 63) == 0) b.pixels = b.start;
  }
  state.SetItemsProcessed(state.iterations() * n);
}

void run(benchmark::State& state, brush_kernel k) { run_row(state, k, 256); }

// One form of a kernel over rows of state.range(0) pixels; skipped where the
// processor lacks it.
void run_form(benchmark::State& state, bool (*k)(kernel_row&)) {
  kernel_row empty;
  if (!k(empty)) {
    state.SkipWithError("not on this processor");
    return;
  }
  run_row(state, k, int(state.range(0)));
}

void run_plain(benchmark::State& state, brush_kernel k) { run_row(state, k, int(state.range(0))); }

}  // namespace

BENCHMARK_CAPTURE(run, normal, kernel_normal);
BENCHMARK_CAPTURE(run, multiply, kernel_multiply);
BENCHMARK_CAPTURE(run, screen, kernel_screen);
BENCHMARK_CAPTURE(run, overlay, kernel_overlay);
BENCHMARK_CAPTURE(run, fine_normal, kernel_fine_normal);
BENCHMARK_CAPTURE(run, hue, kernel_hue);
BENCHMARK_CAPTURE(run, erase, kernel_erase);
BENCHMARK_CAPTURE(run, line_erase, kernel_line_erase);

BENCHMARK_CAPTURE(run_plain, normal_plain, kernel_normal_plain)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_form, normal_avx2, kernel_normal_avx2)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_form, normal_avx512, kernel_normal_avx512)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_plain, stamp_mark_plain, kernel_stamp_mark_plain)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_form, stamp_mark_avx512, kernel_stamp_mark_avx512)->Arg(11)->Arg(256);
