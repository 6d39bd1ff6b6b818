// How late Cancel answers while the whole program opens a large layered PSD
// (offscreen): a 10000 × 10000 document of three full opaque layers, written
// by the program's own PSD writer, opened through c_app0::open_file as the
// Open command opens it, in a progress window that notes each time the open
// asks it whether to stop.
//   BM_OpenLargeLayeredPsd  the open to the end, nothing cancelled. Counters:
//       gap_ms / gap_cpu_ms, the longest stretch between two asks (the first
//       from the window's showing, the last to its going), in wall time and in
//       the GUI thread's CPU time; full_gap_ms / full_gap_cpu_ms, the same
//       once the bar is full (every layer read); tail_ms / tail_cpu_ms, from
//       the last ask to the window's going (the view made and first drawn);
//       asks.
//   BM_CancelWithTheBarFull  Cancel at the first ask once the bar is full.
//       Counters: gone_ms / gone_cpu_ms, from that ask to the window's going;
//       cancelled, 1 when the open ended with no picture and no view.
//   BM_CancelAtTheLastAsk  Cancel at the open's last ask, when it holds the
//       most: the same counters. Its clock jumps 300 ms at every look, so that
//       every check asks and a first run, not cancelled, counts the asks.
// A Cancel is answered at worst one gap, plus the going, after it is pressed.
// Each runs with large pages where the system gives them (large_pages) and
// with none (small_pages), where every page is faulted in, and freed, alone.
// Each run is a child process of its own that starts the program; its
// figures come back through a shared page. The file (1.2 GB) is made once in
// the temporary folder and kept.
#include <benchmark/benchmark.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/main_form.h"
#include "app/paint_app.h"
#include "base/files/stream.h"
#include "base/services.h"
#include "entry/program.h"
#include "formats/psd_form.h"
#include "formats/psd_saver.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/pic.h"
#include "platform/core/streams.h"
#include "platform/core/test_hooks.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "raster/tiles/tile_view.h"
#include "support/source_tree.h"

using namespace paint;

namespace {

constexpr int side = 10000;
constexpr int layer_count = 3;

std::string bench_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() / ("kv_open_cancel_bench_" + name)).string();
}

double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double wall_ms() {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// Three full opaque layers of a smooth pattern with a little noise, each its
// own (photographs compress about so), made in a child of its own so that
// the measured runs do not inherit its memory.
void make_file() {
  const std::string path = bench_path("layers.psd");
  if (std::filesystem::exists(path)) return;
  pid_t pid = fork();
  if (pid == 0) {
    c_services services;
    add_raster_services(services);
    Pic pic(get_tile_mgr(), side, side);
    std::mt19937 rng(7);
    for (int layer_n = 0; layer_n < layer_count; layer_n++) {
      Layer* layer = pic.layers->new_layer(layer_n);
      for (int row = 0; row < pic.tile_rows; row++)
        for (int col = 0; col < pic.tile_cols; col++) {
          t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
          get_tile_mgr()->alloc_tile(tile);
          t_tile_w<64, pixel_bytes> view(tile);
          for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
              uint8_t* p = view.data + (y * 64 + x) * pixel_bytes;
              const int gx = col * 64 + x, gy = row * 64 + y, n = int(rng() % 9) - 4;
              p[0] = uint8_t(std::clamp(gx * 255 / side + n, 0, 255));
              p[1] = uint8_t(std::clamp(gy * 255 / side + n, 0, 255));
              p[2] = uint8_t(std::clamp((gx + gy + 700 * layer_n) % 256 + n, 0, 255));
              p[3] = 255;
            }
        }
      pic.current_layer = layer;
    }
    pic.rebuild_layer_tree();
    pic.mark_all_tiles();
    {
      c_write_stream out(new TFileStream(path + ".part", fmCreate));
      save_psd(&pic, &out);
      out.flush();
    }
    std::filesystem::rename(path + ".part", path);
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

// What a run tells the parent, in a page they share.
struct figures {
  bool cancel_once_full = false;  // Cancel at the first ask once the bar is full
  int cancel_at = -1;             // Cancel at this ask; -1 never
  bool jumping_clock = false;     // every look at the clock finds 300 ms gone
  int asks = 0;
  bool full = false;
  double last_wall = 0, last_cpu = 0;
  double gap_wall = 0, gap_cpu = 0, full_gap_wall = 0, full_gap_cpu = 0;
  double tail_wall = 0, tail_cpu = 0;      // from the last ask to the window's going
  double cancel_wall = 0, cancel_cpu = 0;  // when Cancel was answered
  double gone_wall = 0, gone_cpu = 0;      // from then to the window's going
  bool cancelled = false;
};

class asks_view : public c_progress_view {
public:
  explicit asks_view(figures& f) : f_(f) {
    f_.last_wall = wall_ms();
    f_.last_cpu = thread_cpu_ms();
  }
  ~asks_view() override {
    f_.tail_wall = wall_ms() - f_.last_wall;
    f_.tail_cpu = thread_cpu_ms() - f_.last_cpu;
    note();
    if (f_.cancel_wall > 0) {
      f_.gone_wall = wall_ms() - f_.cancel_wall;
      f_.gone_cpu = thread_cpu_ms() - f_.cancel_cpu;
    }
  }
  void set_caption(const std::string&) override {}
  void set_label(const std::string&) override {}
  void set_range(int, int max) override { max_ = max; }
  void set_position(int position) override { position_ = position; }
  void repaint(int) override {}
  bool cancel_requested() override {
    note();
    ++f_.asks;
    f_.full = f_.full || (max_ > 0 && position_ >= max_);
    const bool stop = (f_.cancel_once_full && f_.full) || f_.asks == f_.cancel_at;
    if (stop) {
      f_.cancel_wall = wall_ms();
      f_.cancel_cpu = thread_cpu_ms();
    }
    return stop;
  }

private:
  void note() {
    const double w = wall_ms(), c = thread_cpu_ms();
    f_.gap_wall = std::max(f_.gap_wall, w - f_.last_wall);
    f_.gap_cpu = std::max(f_.gap_cpu, c - f_.last_cpu);
    if (f_.full) {
      f_.full_gap_wall = std::max(f_.full_gap_wall, w - f_.last_wall);
      f_.full_gap_cpu = std::max(f_.full_gap_cpu, c - f_.last_cpu);
    }
    f_.last_wall = w;
    f_.last_cpu = c;
  }
  figures& f_;
  int max_ = 0, position_ = 0;
};

class asks_ui : public c_progress_ui {
public:
  explicit asks_ui(figures& f) : f_(f) {}
  std::unique_ptr<c_progress_view> create_progress_view(bool reading) override {
    return reading ? std::make_unique<asks_view>(f_) : nullptr;
  }
  void message_box(const std::string&, const std::string&) override {}

private:
  figures& f_;
};

// A fresh program folder with the shipped resources, made by the child.
void program_folder() {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  const auto path = std::filesystem::temp_directory_path() / ("kv_open_cancel_bench_" + std::to_string(::getpid()));
  std::filesystem::remove_all(path);
  std::filesystem::copy(kvtest::source_dir() + "/resources", path, std::filesystem::copy_options::recursive);
  test_hooks().program_folder = path.string();
}

// One run in a child: the program starts, opens the file, and stops. With
// small_pages the child's memory has no large pages (as where the system
// gives none): every page is then faulted in, and freed, alone.
void run(figures* f, const std::string& path, bool small_pages) {
  pid_t pid = fork();
  if (pid == 0) {
    if (small_pages) prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
    program_folder();
    c_services services;
    c_app_start hooks = program_start_hooks();
    hooks.create_ui_mgr = nullptr;
    auto* form = new TMainForm(nullptr, services, hooks);
    form->AfterConstruction();
    bool done = true;
    form->on_app_idle(nullptr, done);
    get_services()->remove<c_progress_ui>();
    get_services()->add<c_progress_ui>(std::make_unique<asks_ui>(*f));
    uint32_t now = 0;
    if (f->jumping_clock) test_hooks().clock = [&now] { return now += 300; };
    c_paint_app* app = get_app();
    Pic* opened = app->open_file(path);
    f->cancelled = !opened && app->pictures.empty() && app->views.empty();
    std::filesystem::remove_all(test_hooks().program_folder);
    _exit(0);  // the program's teardown is not measured
  }
  int status = 0;
  waitpid(pid, &status, 0);
}

figures* shared_figures() {
  static auto* page = static_cast<figures*>(
      mmap(nullptr, sizeof(figures), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  return page;
}

std::string made() {
  make_file();
  return bench_path("layers.psd");
}

void BM_OpenLargeLayeredPsd(benchmark::State& state, bool small_pages) {
  const std::string path = made();
  figures* f = shared_figures();
  for (auto _ : state) {
    *f = figures{};
    run(f, path, small_pages);
  }
  state.counters["asks"] = f->asks;
  state.counters["gap_ms"] = f->gap_wall;
  state.counters["gap_cpu_ms"] = f->gap_cpu;
  state.counters["full_gap_ms"] = f->full_gap_wall;
  state.counters["full_gap_cpu_ms"] = f->full_gap_cpu;
  state.counters["tail_ms"] = f->tail_wall;
  state.counters["tail_cpu_ms"] = f->tail_cpu;
}

void cancelled_counters(benchmark::State& state, const figures& f) {
  state.counters["gone_ms"] = f.gone_wall;
  state.counters["gone_cpu_ms"] = f.gone_cpu;
  state.counters["cancelled"] = f.cancelled;
  state.counters["asks"] = f.asks;
}

void BM_CancelWithTheBarFull(benchmark::State& state, bool small_pages) {
  const std::string path = made();
  figures* f = shared_figures();
  for (auto _ : state) {
    *f = figures{};
    f->cancel_once_full = true;
    run(f, path, small_pages);
  }
  cancelled_counters(state, *f);
}

void BM_CancelAtTheLastAsk(benchmark::State& state, bool small_pages) {
  const std::string path = made();
  figures* f = shared_figures();
  for (auto _ : state) {
    state.PauseTiming();
    *f = figures{};
    f->jumping_clock = true;
    run(f, path, small_pages);
    const int asks = f->asks;
    state.ResumeTiming();
    *f = figures{};
    f->jumping_clock = true;
    f->cancel_at = asks;
    run(f, path, small_pages);
  }
  cancelled_counters(state, *f);
}

#define OPEN_CANCEL_BENCH(name)                                                                   \
  BENCHMARK_CAPTURE(name, large_pages, false)->Unit(benchmark::kMillisecond)->Iterations(1);    \
  BENCHMARK_CAPTURE(name, small_pages, true)->Unit(benchmark::kMillisecond)->Iterations(1)
OPEN_CANCEL_BENCH(BM_OpenLargeLayeredPsd);
OPEN_CANCEL_BENCH(BM_CancelWithTheBarFull);
OPEN_CANCEL_BENCH(BM_CancelAtTheLastAsk);

}  // namespace
