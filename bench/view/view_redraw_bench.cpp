// Whole-window passes of the tiled redraw: a seeded painted 4000 × 4000
// picture of four layers (an opaque paper gradient, then soft strokes in
// normal, multiply and screen at less than full opacity) with a selection, a
// 1920 × 1080 view at 0.33 and 30°. The fast pass (the one after every
// change) and the antialiased pass (4 × 4 supersampled, half a second after
// the last transform change), on one thread (no pool) and on the pool with 2,
// 4 and every processor. Counters: Mpix/s of window pixels, the threads that
// worked (the pool's workers and the caller), and painted: the share of the
// sampled window pixels over the canvas that are not white after the first
// pass. The scene refuses to time a blank picture (painted below one half):
// pixels painted anywhere but in the layers are overwritten by the
// composition before the view draws them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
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
#include "raster/tiles/services.h"
#include "raster/tiles/tile_mgr.h"
#include "view/pic_view.h"

namespace {

using namespace paint;

constexpr int side = 4000, win_w = 1920, win_h = 1080;

// A layer's pixels, straight alpha, row by row: R, G, B, A.
using rgba_canvas = std::vector<uint8_t>;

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
          p[0] = uint8_t(236 - y / 200), p[1] = uint8_t(228 - x / 250), p[2] = uint8_t(205 + (x + y) / 400), p[3] = 255;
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
    pic->has_selection = 1;
    view = std::make_unique<PicView>(nullptr, nullptr, pic.get());
    view->set_client_size(win_w, win_h);
    view->set_view(side / 2 + 0.37, side / 2 + 0.21, 0.33, 30 * 3.141592653589793 / 180);
    view->update_changed_tiles();
    painted = painted_share();
    if (painted < 0.5) {
      std::fprintf(stderr, "view_redraw_bench: the picture the view shows is blank (%.3f of it painted)\n", painted);
      std::abort();
    }
  }

  // Of every 8th pixel of every 8th window row whose centre falls on the
  // canvas, the share that is not white.
  double painted_share() {
    int on_canvas = 0, coloured = 0;
    for (int y = 4; y < win_h; y += 8)
      for (int x = 4; x < win_w; x += 8) {
        const c_dpoint c = view->view_to_canvas(x + 0.5, y + 0.5);
        if (c.x < 2 || c.y < 2 || c.x >= side - 2 || c.y >= side - 2) continue;
        const uint8_t* p = view->render_buffer->get_ptr(x, y);
        ++on_canvas;
        // White reads 253 through the view's interpolating blits.
        coloured += std::min({p[0], p[1], p[2]}) < 245;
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
  for (auto _ : state) {
    s.view->invalidate_all_tiles();
    s.view->redraw_whole(antialiased ? 1 << 20 : 0);
  }
  state.counters["Mpix/s"] =
      benchmark::Counter(double(win_w) * win_h * state.iterations() / 1e6, benchmark::Counter::kIsRate);
  state.counters["threads"] = pool ? pool->worker_count + 1 : 1;
  state.counters["painted"] = s.painted;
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
