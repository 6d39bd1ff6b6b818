// Whole-window passes of the tiled redraw: a seeded painted 4000 × 4000
// picture with a selection, a 1920 × 1080 view at 0.33 and 30°. The fast pass
// (the one after every change) and the antialiased pass (4 × 4 supersampled,
// half a second after the last transform change), on one thread (no pool)
// and on the pool with 2, 4 and every processor. Counters: Mpix/s of window
// pixels, and the threads that worked (the pool's workers and the caller).
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <random>

#include "base/services.h"
#include "base/task_mgr.h"
#include "picture/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "raster/bitmap.h"
#include "raster/bitmap_shift.h"
#include "raster/dib_cache.h"
#include "raster/services.h"
#include "view/pic_view.h"

namespace {

using namespace paint;

constexpr int side = 4000, win_w = 1920, win_h = 1080;

struct scene {
  int processors;
  c_services services;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<PicView> view;
  uint32_t now = 100000;

  explicit scene(int n) : processors(n) {
    test_hooks().clock = [this] { return now; };
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
    std::mt19937 rng(30);
    for (int s = 0; s < 400; ++s) {
      double x = rng() % side, y = rng() % side;
      const int c[3] = {int(rng() % 256), int(rng() % 256), int(rng() % 256)};
      const int r = 4 + rng() % 40;
      for (int k = 0; k < 60; ++k) {
        x += int(rng() % 41) - 20, y += int(rng() % 41) - 20;
        for (int dy = -r; dy <= r; ++dy)
          for (int dx = -r; dx <= r; ++dx) {
            const int px = int(x) + dx, py = int(y) + dy, d2 = dx * dx + dy * dy;
            if (px < 0 || py < 0 || px >= side || py >= side || d2 > r * r) continue;
            const int a = 255 - 255 * d2 / (r * r + 1);
            uint8_t* p = pic->flat_image->get_ptr(px + 1, py + 1);
            for (int ch = 0; ch < 3; ++ch) p[ch] = uint8_t((p[ch] * (255 - a) + c[ch] * a) / 255);
          }
      }
    }
    for (c_dib_cache* cache : {pic->reduced_2, pic->reduced_4, pic->reduced_8})
      for (int r = 0; r < pic->tile_rows; ++r)
        for (int c = 0; c < pic->tile_cols; ++c) cache->update_tile(c, r);
    // A selection: its outline is drawn over every tile it crosses.
    for (int y = 1000; y < 3000; ++y)
      for (int x = 800; x < 3200; ++x) pic->get_selection_mask()->bitmap->at(x + 1, y + 1) = 255;
    pic->has_selection = 1;
    view = std::make_unique<PicView>(nullptr, nullptr, pic.get());
    view->set_client_size(win_w, win_h);
    view->set_view(side / 2 + 0.37, side / 2 + 0.21, 0.33, 30 * 3.141592653589793 / 180);
    view->update_changed_tiles();
  }
};

// The pool reads the processor count once per services object, so a row
// with another count builds the scene again on new services.
scene& the_scene(int processors) {
  static std::unique_ptr<scene> s;
  if (!s || s->processors != processors) {
    s.reset();
    test_hooks().processor_count = processors;
    s = std::make_unique<scene>(processors);
  }
  return *s;
}

// range(0): the processor count, 1 for one thread (no pool), 0 for every
// processor.
void pass(benchmark::State& state, bool antialiased) {
  scene& s = the_scene(int(state.range(0)));
  c_task_mgr* pool = get_task_mgr("view_update2");
  s.now += 1000;  // the last transform change is old: antialiasing allowed
  for (auto _ : state) {
    s.view->invalidate_all_tiles();
    s.view->redraw_whole(antialiased ? 1 << 20 : 0);
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(win_w) * win_h * state.iterations() / 1e6, benchmark::Counter::kIsRate);
  state.counters["threads"] = pool ? pool->worker_count + 1 : 1;
}

void fast_pass(benchmark::State& s) { pass(s, false); }
void antialiased_pass(benchmark::State& s) { pass(s, true); }

BENCHMARK(fast_pass)->Arg(1)->Arg(2)->Arg(4)->Arg(0)->ArgName("processors")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(antialiased_pass)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->ArgName("processors")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
