// Opening a 4096 × 4096 PSD of 10 painted layers (seeded soft strokes over
// transparent areas) on one thread, against ImageMagick's `convert f.psd null:`
// with one thread on the same file in the same run. Each side runs in a child
// process so that its wall time and peak resident size are its own.
//
// ImageMagick: -limit thread 1, memory and map limits raised to 16 GiB so that
// it keeps the pixels in memory instead of spilling to disk.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/services.h"
#include "formats/psd_loader.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/streams.h"
#include "psd_emitter.h"
#include "raster/services.h"

using namespace paint;

namespace {

constexpr int side = 4096;
constexpr int layer_count = 10;

// One layer: a few seeded strokes of soft round dabs in one colour each,
// over a transparent canvas; the record covers the painted bounds.
psdtest::layer painted_layer(std::mt19937& rng, int index) {
  std::vector<uint8_t> rgba(size_t(side) * side * 4, 0);
  int x0 = side, y0 = side, x1 = 0, y1 = 0;
  std::uniform_real_distribution<double> u(0, 1);
  for (int stroke = 0; stroke < 6; stroke++) {
    double x = u(rng) * side, y = u(rng) * side, angle = u(rng) * 6.28;
    double radius = 20 + u(rng) * 90;
    uint8_t colour[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    for (int step = 0; step < 120; step++) {
      angle += (u(rng) - 0.5) * 0.4;
      x += std::cos(angle) * radius * 0.3;
      y += std::sin(angle) * radius * 0.3;
      int bx0 = std::max(0, int(x - radius)), bx1 = std::min(side, int(x + radius) + 1);
      int by0 = std::max(0, int(y - radius)), by1 = std::min(side, int(y + radius) + 1);
      for (int py = by0; py < by1; py++)
        for (int px = bx0; px < bx1; px++) {
          double d = std::hypot(px - x, py - y) / radius;
          if (d >= 1) continue;
          int a = int(255 * std::min(1.0, (1 - d) * 3));
          uint8_t* p = &rgba[(size_t(py) * side + px) * 4];
          if (a <= p[3]) continue;
          p[0] = colour[0];
          p[1] = colour[1];
          p[2] = colour[2];
          p[3] = uint8_t(a);
        }
      if (bx0 < bx1 && by0 < by1) {
        x0 = std::min(x0, bx0);
        y0 = std::min(y0, by0);
        x1 = std::max(x1, bx1);
        y1 = std::max(y1, by1);
      }
    }
  }
  psdtest::layer l;
  if (x0 >= x1) x0 = y0 = x1 = y1 = 0;
  l.left = x0;
  l.top = y0;
  l.right = x1;
  l.bottom = y1;
  l.name = "layer " + std::to_string(index);
  const int ids[4] = {-1, 0, 1, 2};
  const int bytes[4] = {3, 0, 1, 2};
  for (int c = 0; c < 4; c++) {
    psdtest::channel ch;
    ch.id = ids[c];
    for (int y = y0; y < y1; y++) {
      std::string row(size_t(x1 - x0), '\0');
      for (int x = x0; x < x1; x++) row[size_t(x - x0)] = char(rgba[(size_t(y) * side + x) * 4 + bytes[c]]);
      ch.rows.push_back(std::move(row));
    }
    l.channels.push_back(std::move(ch));
  }
  return l;
}

std::string make_file() {
  std::string path = (std::filesystem::temp_directory_path() / "kv_psd_load_bench.psd").string();
  if (std::filesystem::exists(path)) return path;
  // Made in a child, so the measured children do not inherit its memory.
  pid_t pid = fork();
  if (pid == 0) {
    std::mt19937 rng(7);
    psdtest::document d;
    d.width = d.height = side;
    for (int i = 0; i < layer_count; i++) d.layers.push_back(painted_layer(rng, i));
    // A white merged image, as a writer with layers stores one.
    for (int c = 0; c < 3; c++) d.merged.push_back(psdtest::flat_channel(c, side, side, 255));
    std::ofstream(path + ".part", std::ios::binary) << psdtest::emit(d);
    std::filesystem::rename(path + ".part", path);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return path;
}

struct run_result {
  double ms;
  double peak_mb;
  int status;
};

template <class F>
run_result in_child(F body) {
  auto start = std::chrono::steady_clock::now();
  pid_t pid = fork();
  if (pid == 0) _exit(body());
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return {ms, usage.ru_maxrss / 1024.0, status};
}

void BM_psd_open_vs_imagemagick(benchmark::State& state) {
  std::string path = make_file();
  run_result ours{}, theirs{};
  for (auto _ : state) {
    ours = in_child([&] {
      c_services services;
      add_raster_services(services);
      services.add(std::make_unique<c_mode_flags>());
      auto stream = std::make_unique<c_read_stream>(new TFileStream(path, fmOpenRead));
      delete load_psd_picture(get_tile_mgr(), stream.get());
      return 0;
    });
    theirs = in_child([&] {
      execl("/usr/bin/convert", "convert", "-limit", "thread", "1", "-limit", "memory", "16GiB",
            "-limit", "map", "16GiB", "-limit", "disk", "16GiB", path.c_str(), "null:", (char*)nullptr);
      return 127;
    });
    state.SetIterationTime(ours.ms / 1000);
  }
  if (ours.status != 0 || theirs.status != 0) state.SkipWithError("a reader failed");
  state.counters["ours_ms"] = ours.ms;
  state.counters["convert_ms"] = theirs.ms;
  state.counters["time_ratio"] = ours.ms / theirs.ms;
  state.counters["ours_peak_MB"] = ours.peak_mb;
  state.counters["convert_peak_MB"] = theirs.peak_mb;
  state.counters["peak_ratio"] = ours.peak_mb / theirs.peak_mb;
}
BENCHMARK(BM_psd_open_vs_imagemagick)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
