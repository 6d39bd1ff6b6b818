// Opening 4096 × 4096 PSDs on one thread, against ImageMagick's
// `convert f.psd null:` with one thread on the same file in the same run:
//   strokes  10 painted layers (seeded soft strokes over transparent areas),
//            each record covering its painted bounds;
//   full     10 layers over the whole canvas, every other one with a mask of
//            the whole canvas, in two folders.
// Each side runs in a child process so that its wall time and peak resident
// size are its own; every figure is the median of five runs.
//
// ImageMagick runs with one thread and a resource policy of its own (through
// MAGICK_CONFIGURE_PATH: the command line cannot lift the system's policy)
// whose memory, map, area and disk limits let it keep the pixels in memory
// instead of spilling its pixel cache to disk or refusing the file.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/services.h"
#include "formats/psd_loader.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/streams.h"
#include "psd_emitter.h"
#include "raster/tiles/services.h"
#include "support/interleaved_rounds.h"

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

// A layer over the whole canvas: a colour pattern of 8-pixel runs, mostly
// opaque with a soft band, and (with_mask) a mask of 16-pixel steps.
psdtest::layer full_layer(int index, bool with_mask) {
  psdtest::layer l;
  l.right = l.bottom = side;
  l.name = "full " + std::to_string(index);
  const int base[3] = {40 * index, 255 - 20 * index, 90 + 13 * index};
  l.channels.push_back(psdtest::make_channel(-1, side, side, [](int x, int y) {
    const int band = (x + y) / 16 % 64;
    return band < 8 ? 64 + 24 * band : 255;
  }));
  for (int c = 0; c < 3; c++)
    l.channels.push_back(psdtest::make_channel(c, side, side, [&, c](int x, int y) {
      return (base[c] + ((x >> 3) ^ (y >> 3))) & 255;
    }));
  if (with_mask) {
    l.has_mask = true;
    l.mask.right = l.mask.bottom = side;
    l.channels.push_back(psdtest::make_channel(-2, side, side, [](int x, int y) { return (x >> 4) ^ (y >> 6); }));
  }
  return l;
}

// A folder's opening record (kind 1) or its closing divider (kind 3).
psdtest::layer folder_record(int kind, const std::string& name) {
  psdtest::layer l;
  l.name = name;
  for (int id : {-1, 0, 1, 2}) {
    psdtest::channel c;
    c.id = id;
    l.channels.push_back(c);
  }
  l.extra = psdtest::lsct(kind);
  return l;
}

std::string make_file(const std::string& name, bool full) {
  std::string path = (std::filesystem::temp_directory_path() / ("kv_psd_load_bench_" + name + ".psd")).string();
  if (std::filesystem::exists(path)) return path;
  // Made in a child, so the measured children do not inherit its memory.
  pid_t pid = fork();
  if (pid == 0) {
    psdtest::document d;
    d.width = d.height = side;
    if (full) {
      // Records go bottom first: a divider, the folder's layers, the folder.
      for (int f = 0; f < 2; f++) {
        d.layers.push_back(folder_record(3, "</Layer group>"));
        for (int i = 0; i < layer_count / 2; i++) {
          const int index = f * layer_count / 2 + i;
          d.layers.push_back(full_layer(index, index % 2 == 0));
        }
        d.layers.push_back(folder_record(1, "folder " + std::to_string(f)));
      }
    } else {
      std::mt19937 rng(7);
      for (int i = 0; i < layer_count; i++) d.layers.push_back(painted_layer(rng, i));
    }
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

// A folder holding ImageMagick's resource policy.
std::string magick_policy_dir() {
  const auto dir = std::filesystem::temp_directory_path() / ("kv_psd_load_bench_magick_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::ofstream(dir / "policy.xml") << R"(<policymap>
  <policy domain="resource" name="memory" value="16GiB"/>
  <policy domain="resource" name="map" value="16GiB"/>
  <policy domain="resource" name="area" value="16GP"/>
  <policy domain="resource" name="disk" value="16GiB"/>
  <policy domain="resource" name="width" value="64KP"/>
  <policy domain="resource" name="height" value="64KP"/>
</policymap>
)";
  return dir.string();
}

struct run_result {
  bench::c_took took;  // the child's wall time, and its own CPU time (user and system)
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
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  auto tv_ms = [](const timeval& t) { return 1e3 * double(t.tv_sec) + 1e-3 * double(t.tv_usec); };
  return {{ms, tv_ms(usage.ru_utime) + tv_ms(usage.ru_stime)}, usage.ru_maxrss / 1024.0, status};
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Five interleaved rounds (support/interleaved_rounds.h) after a warm-up
// round that brings the file and the programs into the page cache. A child's
// CPU time is its own, not the measuring thread's. x_convert is convert's
// time over ours (the median of the rounds' ratios, with quartiles; > 1: ours
// is faster).
void psd_open_vs_imagemagick(benchmark::State& state, const char* name, bool full) {
  const std::string path = make_file(name, full), policy = magick_policy_dir();
  std::vector<double> ours_mb, theirs_mb;
  bool failed = false;
  auto side = [&](std::vector<double>& peaks, auto body) {
    return [&peaks, &failed, body] {
      const run_result r = in_child(body);
      failed |= r.status != 0;
      peaks.push_back(r.peak_mb);
      return r.took;
    };
  };
  auto ours = side(ours_mb, [path] {
    c_services services;
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    auto stream = std::make_unique<c_read_stream>(new TFileStream(path, fmOpenRead));
    delete load_psd_picture(get_tile_mgr(), stream.get());
    return 0;
  });
  auto theirs = side(theirs_mb, [path, policy] {
    setenv("MAGICK_CONFIGURE_PATH", policy.c_str(), 1);
    execl("/usr/bin/convert", "convert", "-limit", "thread", "1", path.c_str(), "null:", (char*)nullptr);
    return 127;
  });
  bench::c_interleaved_rounds rounds({"ours", "convert"});
  rounds.warm_up(1, ours, theirs);
  ours_mb.clear(), theirs_mb.clear();
  for (auto _ : state) {
    for (int run = 0; run < 5; run++) rounds.round(ours, theirs);
    state.SetIterationTime(rounds.wall(0).median / 1000);
  }
  std::filesystem::remove_all(policy);
  if (failed) state.SkipWithError("a reader failed");
  rounds.report_times(state);
  rounds.report_ratio(state, "x_convert", 1, 0);
  state.counters["ours_peak_MB"] = median(ours_mb);
  state.counters["convert_peak_MB"] = median(theirs_mb);
  state.counters["peak_ratio"] = median(ours_mb) / median(theirs_mb);
}
BENCHMARK_CAPTURE(psd_open_vs_imagemagick, strokes, "strokes", false)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(psd_open_vs_imagemagick, full, "full", true)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
