// Brush pixel kernels over one dab row of 256 pixels with varied coverage and
// alpha, reported as pixels per second; the normal kernel's and stamp
// marking's forms also over the short rows of small dabs (11 pixels), and the
// normal kernel's block forms with stamp marking over whole dabs; the grey
// edition's normal kernel beside the colour editions'.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

#include "brush/record/brush.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/kernels/stroke_stamps.h"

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

// A square dab of state.range(0) pixels a side in a wider plane, as the dab
// blit hands the block kernel: full coverage inside, the antialiased edge of
// a tip at a sub-pixel offset around it, stamp marking on. The pixels are
// random (a dab over other colours), or with on_stroke those a stroke of the
// dab's colour leaves behind: mostly opaque, each channel the colour or one
// above it, a few still clear, the stamp mostly the dab's.
void run_rows_over(benchmark::State& state, bool (*k)(const kernel_block&), bool on_stroke) {
  const int n = int(state.range(0)), stride = n + 64;
  kernel_block empty;
  if (!k(empty)) {
    state.SkipWithError("not on this processor");
    return;
  }
  std::mt19937 rng(6);
  std::vector<uint16_t> coverage(size_t(n) * n);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const int edge = std::min({x, y, n - 1 - x, n - 1 - y});
      coverage[size_t(y) * n + x] = uint16_t(edge == 0 ? 255 * (40 + rng() % 180) : 255 * 255);
    }
  const uint16_t source[3] = {0x2000, 0x8000, 0xF000};
  std::vector<be_pixel> pixels(size_t(stride) * n);
  for (auto& p : pixels)
    if (!on_stroke)
      p = be_pixel{uint16_t(rng()), uint16_t(rng() % 65281), uint16_t(rng() % 65281), uint16_t(rng() % 65281), 0, 0,
                   uint8_t(rng() % 4), 0};
    else if (rng() % 16 == 0)
      p = be_pixel{0, 0, 0, 0, 0, 0, 0, 0};
    else
      p = be_pixel{uint16_t(rng() % 8 ? 65535 : 65535 - rng() % 4096), uint16_t(source[0] + rng() % 2),
                   uint16_t(source[1] + rng() % 2), uint16_t(source[2] + rng() % 2), 0, 0,
                   uint8_t(rng() % 8 ? 7 : 6), 0};
  const std::vector<be_pixel> start = pixels;
  kernel_block b;
  b.coverage = coverage.data();
  b.coverage_stride = n;
  b.pixels = pixels.data();
  b.pixel_stride = stride;
  b.count = n;
  b.rows = n;
  b.color_source = source;
  b.stamp = true;
  b.stamp_value = 7;
  for (auto _ : state) {
    k(b);
    benchmark::DoNotOptimize(pixels.data());
    if ((state.iterations() & 63) == 0) pixels = start;
  }
  state.SetItemsProcessed(state.iterations() * n * n);
}

void run_rows(benchmark::State& state, bool (*k)(const kernel_block&)) { run_rows_over(state, k, false); }
void run_rows_on_stroke(benchmark::State& state, bool (*k)(const kernel_block&)) { run_rows_over(state, k, true); }

bool normal_rows_plain(const kernel_block& b) {
  kernel_normal_rows_plain(b);
  return true;
}

// The grey edition's block form, the fastest the processor has.
bool normal_grey_rows(const kernel_block& b) {
  kernel_normal_grey_rows(b);
  return true;
}

// The rows one by one through the row kernels, as the blit ran them before
// the block kernel: kernel_normal, then stamp marking.
bool normal_rows_by_row(const kernel_block& b) {
  stroke_stamps.counter = b.stamp_value;
  for (int y = 0; y < b.rows; ++y) {
    kernel_row r;
    r.coverage = const_cast<uint16_t*>(b.coverage + y * b.coverage_stride);
    r.pixels = b.pixels + y * b.pixel_stride;
    r.count = b.count;
    r.color_source = const_cast<uint16_t*>(b.color_source);
    kernel_normal(r);
    if (b.stamp) kernel_stamp_mark(r);
  }
  return true;
}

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
// The grey edition's normal kernel: the fastest form, then each.
BENCHMARK_CAPTURE(run_plain, normal_grey, kernel_normal_grey)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_plain, normal_grey_plain, kernel_normal_grey_plain)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_form, normal_grey_avx2, kernel_normal_grey_avx2)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_form, normal_grey_avx512, kernel_normal_grey_avx512)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_plain, stamp_mark_plain, kernel_stamp_mark_plain)->Arg(11)->Arg(256);
BENCHMARK_CAPTURE(run_form, stamp_mark_avx512, kernel_stamp_mark_avx512)->Arg(11)->Arg(256);

// Dab blocks of the sizes of radius 2, 5, 10, 25 and 50.
BENCHMARK_CAPTURE(run_rows, normal_rows_plain, normal_rows_plain)->Arg(5)->Arg(11)->Arg(21)->Arg(51)->Arg(101);
BENCHMARK_CAPTURE(run_rows, normal_rows_by_row, normal_rows_by_row)->Arg(5)->Arg(11)->Arg(21)->Arg(51)->Arg(101);
BENCHMARK_CAPTURE(run_rows, normal_rows_avx512, kernel_normal_rows_avx512)
    ->Arg(5)->Arg(11)->Arg(21)->Arg(51)->Arg(101);
BENCHMARK_CAPTURE(run_rows, normal_grey_rows, normal_grey_rows)->Arg(5)->Arg(11)->Arg(21)->Arg(51)->Arg(101);
BENCHMARK_CAPTURE(run_rows, normal_grey_rows_avx512, kernel_normal_grey_rows_avx512)
    ->Arg(5)->Arg(11)->Arg(21)->Arg(51)->Arg(101);
BENCHMARK_CAPTURE(run_rows_on_stroke, normal_rows_plain, normal_rows_plain)->Arg(5)->Arg(11)->Arg(21)->Arg(51)->Arg(101);
BENCHMARK_CAPTURE(run_rows_on_stroke, normal_rows_avx512, kernel_normal_rows_avx512)
    ->Arg(5)->Arg(11)->Arg(21)->Arg(51)->Arg(101);
BENCHMARK_CAPTURE(run_rows_on_stroke, normal_grey_rows_avx512, kernel_normal_grey_rows_avx512)
    ->Arg(5)->Arg(11)->Arg(21)->Arg(51)->Arg(101);
