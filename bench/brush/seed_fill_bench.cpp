// Bucket fill of a 4000 × 4000 line-art layer: a seeded maze of 1-pixel walls
// (a perfect maze, so the fill reaches every open pixel through long winding
// corridors), filled from a corner through the byte wall-mask source.
// Reported as pixels of the picture per second. When OpenCV is at hand the
// same image is filled with its floodFill for comparison, alone and in
// interleaved rounds with ours.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "brush/fill/seed_fill.h"
#include "support/interleaved_rounds.h"

#if defined(KV_HAVE_OPENCV)
#include <opencv2/imgproc.hpp>
#endif

namespace {

using namespace paint;

constexpr int side = 4000;

// Cells at odd coordinates, walls between them; each cell opens to the north
// or to the east at random (the binary-tree maze), the edges open along them.
std::unique_ptr<c_bitmap<unsigned char>> make_maze() {
  auto m = std::make_unique<c_bitmap<unsigned char>>(side, side);
  m->fill_rect(0, 0, side, side, 255);
  std::mt19937 rng(12345);
  for (int y = 1; y < side - 1; y += 2)
    for (int x = 1; x < side - 1; x += 2) {
      m->at(x, y) = 0;
      const bool top = y == 1, right = x + 2 >= side - 1;
      if (top && right) continue;
      if (top || (!right && (rng() & 1))) m->at(x + 1, y) = 0;
      else m->at(x, y - 1) = 0;
    }
  return m;
}

void BM_bucket_fill_maze(benchmark::State& state) {
  auto maze = make_maze();
  c_bitmap<unsigned char> out(side, side);
  c_fill_wait wait;
  c_src_bitmap_byte src{maze.get(), side, side};
  bound_check_bitmap check;
  c_fill_bitmap_obj obj{&out};
  for (auto _ : state) {
    c_seed_fill_options o;
    seed_fill_bitmap_byte(wait, src, check, obj, 1, 1, side, side, o);
    benchmark::DoNotOptimize(out.data);
  }
  state.counters["Mpixel/s"] = benchmark::Counter(double(side) * side * 1e-6 * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_bucket_fill_maze)->Unit(benchmark::kMillisecond);

#if defined(KV_HAVE_OPENCV)
void BM_opencv_flood_fill_maze(benchmark::State& state) {
  auto maze = make_maze();
  cv::Mat src(side, side, CV_8UC1, maze->data);
  for (auto _ : state) {
    cv::Mat img = src.clone();
    cv::floodFill(img, cv::Point(1, 1), cv::Scalar(128), nullptr, cv::Scalar(0), cv::Scalar(0), 4);
    benchmark::DoNotOptimize(img.data);
  }
  state.counters["Mpixel/s"] = benchmark::Counter(double(side) * side * 1e-6 * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}
BENCHMARK(BM_opencv_flood_fill_maze)->Unit(benchmark::kMillisecond);

// Ours and OpenCV's in interleaved rounds (support/interleaved_rounds.h) after
// a warm-up, OpenCV's copy of the maze made outside its timing: x_opencv is
// OpenCV's time over ours (the median of the rounds' ratios, with quartiles;
// > 1: ours is faster). The benchmark's own time is ours.
void BM_bucket_fill_against_opencv(benchmark::State& state) {
  auto maze = make_maze();
  c_bitmap<unsigned char> out(side, side);
  c_fill_wait wait;
  c_src_bitmap_byte src{maze.get(), side, side};
  bound_check_bitmap check;
  c_fill_bitmap_obj obj{&out};
  auto ours = [&] {
    c_seed_fill_options o;
    seed_fill_bitmap_byte(wait, src, check, obj, 1, 1, side, side, o);
    benchmark::DoNotOptimize(out.data);
  };
  const cv::Mat their_src(side, side, CV_8UC1, maze->data);
  cv::Mat img;
  bench::prepared theirs{[&] { their_src.copyTo(img); },
                         [&] {
                           cv::floodFill(img, cv::Point(1, 1), cv::Scalar(128), nullptr, cv::Scalar(0), cv::Scalar(0),
                                         4);
                           benchmark::DoNotOptimize(img.data);
                         }};
  bench::c_interleaved_rounds rounds({"ours", "opencv"});
  rounds.warm_up(1, ours, theirs);
  for (auto _ : state) {
    rounds.round(ours, theirs);
    state.SetIterationTime(rounds.last(0).wall_ms / 1e3);
  }
  rounds.report_times(state);
  rounds.report_ratio(state, "x_opencv", 1, 0);
}
BENCHMARK(BM_bucket_fill_against_opencv)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(15);
#endif

}  // namespace
