// Whole-window passes of the tiled redraw: a seeded painted 4000 × 4000
// picture of four layers (an opaque paper gradient, then soft strokes in
// normal, multiply and screen at less than full opacity) with a selection, a
// 1920 × 1080 view at 0.33 and 30°. The fast pass (the one after every
// change) and the antialiased pass (4 × 4 supersampled, half a second after
// the last transform change), on one thread (no pool) and on the pool with 2,
// 4 and every processor. Each pass is timed on its own; the benchmark's time
// is the mean, and the counters give what to read on a loaded machine:
//   ms, ms_q1, ms_q3          the passes' median wall time and its quartiles;
//   cpu_ms, cpu_ms_q1, _q3    (one thread only) the same in the thread's CPU
//                             time, which waits for the processor do not
//                             stretch;
//   Mpix/s                    window pixels per second at the median;
//   threads                   the threads that worked (workers and caller);
//   painted                   the share of the sampled window pixels over the
//                             canvas that the stroke layers changed: pixels
//                             that differ from what the paper gradient alone
//                             shows there.
// The strokes change about 35 % of the samples (the paper's own samples read
// within 3 of its colour, most stroke samples more than 8 away). The scene
// refuses to time a picture whose strokes do not reach the view (painted
// below one quarter): pixels painted anywhere but in the layers are
// overwritten by the composition before the view draws them, and the paper
// alone would pass for a painted picture. Pin one-thread runs to a core
// (taskset -c N).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/services.h"
#include "base/task_mgr.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "picture/compose/pic_compose.h"
#include "platform/core/test_hooks.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/blend/blend_key.h"
#include "raster/pixel_format.h"
#include "raster/surface/paper.h"
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "view/pic_view.h"
#include "support/interleaved_rounds.h"

namespace {

using namespace paint;

constexpr int side = 4000, win_w = 1920, win_h = 1080;

// A layer's pixels, straight alpha, row by row: R, G, B, A.
using rgba_canvas = std::vector<uint8_t>;

// The paper layer: an opaque gradient, tinted so that no part of it is white.
void paper_colour(int x, int y, uint8_t* rgb) {
  rgb[0] = uint8_t(236 - y / 200), rgb[1] = uint8_t(228 - x / 250), rgb[2] = uint8_t(205 + (x + y) / 400);
}

// Seeded strokes: soft discs of random colours along random walks; where
// strokes cross, the more opaque one wins.
void paint_strokes(rgba_canvas& c, std::mt19937& rng, int strokes) {
  for (int s = 0; s < strokes; ++s) {
    double x = rng() % side, y = rng() % side;
    const uint8_t colour[3] = {uint8_t(rng()), uint8_t(rng()), uint8_t(rng())};
    const int r = 4 + rng() % 40;
    for (int k = 0; k < 60; ++k) {
      x += int(rng() % 41) - 20, y += int(rng() % 41) - 20;
      for (int dy = -r; dy <= r; ++dy)
        for (int dx = -r; dx <= r; ++dx) {
          const int px = int(x) + dx, py = int(y) + dy, d2 = dx * dx + dy * dy;
          if (px < 0 || py < 0 || px >= side || py >= side || d2 > r * r) continue;
          const uint8_t a = uint8_t(255 - 255 * d2 / (r * r + 1));
          uint8_t* p = &c[(size_t(py) * side + px) * 4];
          if (a <= p[3]) continue;
          std::memcpy(p, colour, 3);
          p[3] = a;
        }
    }
  }
}

// The canvas into the layer's tiles; tiles left fully transparent get no block.
void to_layer(Pic& pic, Layer* layer, const rgba_canvas& c) {
  for (int row = 0; row < pic.tile_rows; ++row)
    for (int col = 0; col < pic.tile_cols; ++col) {
      const int x0 = col * 64, y0 = row * 64, w = std::min(64, side - x0), h = std::min(64, side - y0);
      bool any = false;
      for (int y = 0; y < h && !any; ++y)
        for (int x = 0; x < w && !any; ++x) any = c[(size_t(y0 + y) * side + x0 + x) * 4 + 3] != 0;
      if (!any) continue;
      t_tile<64, pixel_bytes>* tile = layer->get_tile(col, row);
      pic.tile_mgr->alloc_tile(tile);
      std::memset(tile->data, 0, t_tile<64, pixel_bytes>::raw_size);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const uint8_t* in = &c[(size_t(y0 + y) * side + x0 + x) * 4];
          uint8_t* out = tile->data + (y * 64 + x) * pixel_bytes;
          pixel_format::put_colour(out, in[0], in[1], in[2]);
          out[pixel_format::alpha] = in[3];
        }
    }
}

struct scene {
  int processors;
  c_services services;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<PicView> view;
  uint32_t now = 100000;
  double painted = 0;  // painted_share() after the first pass

  explicit scene(int n) : processors(n) {
    test_hooks().clock = [this] { return now; };
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
    std::mt19937 rng(30);
    {
      rgba_canvas paper(size_t(side) * side * 4);
      for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
          uint8_t* p = &paper[(size_t(y) * side + x) * 4];
          paper_colour(x, y, p);
          p[3] = 255;
        }
      Layer* l = pic->layers->new_layer(0);
      to_layer(*pic, l, paper);
    }
    const struct {
      uint32_t key;
      uint8_t opacity;
    } stroke_layers[] = {{blend_keys::norm, 255}, {blend_keys::mul, 200}, {blend_keys::scrn, 180}};
    for (const auto& sl : stroke_layers) {
      rgba_canvas c(size_t(side) * side * 4, 0);
      paint_strokes(c, rng, 150);
      Layer* l = pic->layers->new_layer(pic->get_layer_count());
      l->blend_key = sl.key;
      l->opacity = sl.opacity;
      to_layer(*pic, l, c);
    }
    pic->current_layer = pic->layers->layers[pic->get_layer_count() - 1];
    pic->rebuild_layer_tree();
    pic->mark_all_tiles();
    recompose_all(pic.get(), 3);
    pic->compose_unwritten();
    // A selection: its outline is drawn over every tile it crosses.
    for (int y = 1000; y < 3000; ++y)
      for (int x = 800; x < 3200; ++x) pic->get_selection_mask()->bitmap->at(x + 1, y + 1) = 255;
    pic->get_paper()->mask_changed(800, 1000, 2400, 2000);
    pic->has_selection = 1;
    view = std::make_unique<PicView>(nullptr, nullptr, pic.get());
    view->set_client_size(win_w, win_h);
    view->set_view(side / 2 + 0.37, side / 2 + 0.21, 0.33, 30 * 3.141592653589793 / 180);
    view->update_changed_tiles();
    painted = painted_share();
    if (painted < 0.25) {
      std::fprintf(stderr, "view_redraw_bench: the strokes do not reach the view (%.3f of it painted)\n", painted);
      std::abort();
    }
  }

  // Of every 8th pixel of every 8th window row whose centre falls on the
  // canvas, the share whose colour is not the paper's there. The blits
  // average a few canvas pixels and scale by 65025 / 65536 (white reads
  // 253), so the paper reads up to 3 below its own value; a stroke moves at
  // least one byte further than that.
  double painted_share() {
    int on_canvas = 0, coloured = 0;
    for (int y = 4; y < win_h; y += 8)
      for (int x = 4; x < win_w; x += 8) {
        const c_dpoint c = view->view_to_canvas(x + 0.5, y + 0.5);
        if (c.x < 2 || c.y < 2 || c.x >= side - 2 || c.y >= side - 2) continue;
        const uint8_t* p = view->render_buffer->get_ptr(x, y);  // B, G, R
        uint8_t paper[3];
        paper_colour(int(c.x), int(c.y), paper);
        ++on_canvas;
        bool changed = false;
        for (int k = 0; k < 3; ++k) changed |= std::abs(int(p[2 - k]) - int(paper[k])) > 6;
        coloured += changed;
      }
    return on_canvas ? double(coloured) / on_canvas : 0;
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
  std::vector<double> wall, cpu;
  for (auto _ : state) {
    const bench::c_took took = bench::time_call([&] {
      s.view->invalidate_all_tiles();
      s.view->redraw_whole(antialiased ? 1 << 20 : 0);
    });
    state.SetIterationTime(took.wall_ms / 1e3);
    wall.push_back(took.wall_ms), cpu.push_back(took.cpu_ms);
  }
  auto put = [&](const char* name, const bench::c_spread& t) {
    state.counters[name] = t.median;
    state.counters[std::string(name) + "_q1"] = t.q1;
    state.counters[std::string(name) + "_q3"] = t.q3;
  };
  const bench::c_spread w = bench::spread_of(wall);
  put("ms", w);
  // With a pool the caller's CPU time is only its own share of the pass.
  if (!pool) put("cpu_ms", bench::spread_of(cpu));
  state.counters["Mpix/s"] = w.median > 0 ? double(win_w) * win_h / (w.median * 1e3) : 0;
  state.counters["threads"] = pool ? pool->worker_count + 1 : 1;
  state.counters["painted"] = s.painted;
}

void fast_pass(benchmark::State& s) { pass(s, false); }
void antialiased_pass(benchmark::State& s) { pass(s, true); }

BENCHMARK(fast_pass)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->ArgName("processors")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2);
BENCHMARK(antialiased_pass)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(0)
    ->ArgName("processors")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->MinTime(2);

}  // namespace
