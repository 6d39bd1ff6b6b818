// Pen-to-screen latency of a freehand stroke: a seeded 4000 × 4000 picture in
// a 1920 × 1080 offscreen canvas window at scale 0.33 and 30°, the normal
// brush at radius 16 with the stroke correction at its defaults, and a seeded
// two-second pen recording at 200 Hz. Each sample is injected as a tablet
// packet with the matching mouse move through the canvas window's entry; its
// latency runs from the injection to the return of the move, by which the
// view has presented the stroke's dabs (the correction draws every pending
// packet, provisionally, in the pass that received it).
//
// Counters: median, 99th percentile and maximum in milliseconds. No library
// measures this whole path; the yardstick is the display frame (8 ms median
// and 16 ms at the 99th percentile).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "base/settings/param_registry.h"
#include "base/settings/param_table.h"
#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/ports/color_mgr.h"
#include "picture/layer.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "platform/core/wintab.h"
#include "platform/gui/gdi.h"
#include "platform/gui/vcl/forms.h"
#include "raster/tiles/services.h"
#include "tools/pen/wintab_tablet.h"
#include "tools/tool_data.h"
#include "canvas/canvas_host.h"
#include "canvas/canvas_view.h"
#include "canvas/canvas_window.h"
#include "canvas/view_handle.h"

namespace {

using namespace paint;

constexpr int side = 4000, win_w = 1920, win_h = 1080;
constexpr double pi = 3.141592653589793;

struct bench_colors : c_color_mgr {
  Rgb current{0, 0, 0};
  Rgb get_select_color() const override { return current; }
  void set_select_color(Rgb c) override { current = c; }
  Rgb get_back_color() const override { return Rgb(255, 255, 255); }
  bool is_transparent_color() const override { return false; }
  uint8_t get_layer_mask_color() const override { return 255; }
  const c_mix_table& get_mix_table() const override { return table; }
  c_mix_table table;
};

struct bench_host : c_canvas_host {
  TForm* form = nullptr;
  void add_view(c_view* view) override {
    view->window->SetParent(form);
    view->window->SetBounds(0, 0, win_w, win_h);
    view->window->HandleNeeded();
  }
};

// Seeded strokes over the whole picture, drawn through the engine.
void paint_picture(BrushEngine* engine, Pic* pic, c_brush& brush, bench_colors& colors) {
  std::mt19937 rng(34);
  for (int s = 0; s < 150; ++s) {
    colors.current = Rgb(uint8_t(rng()), uint8_t(rng()), uint8_t(rng()));
    brush.set_size(8 + rng() % 60, false);
    double x = rng() % side, y = rng() % side;
    engine->begin_paint(pic, nullptr, 2);
    engine->stroke_begin(x, y, 4095, 0);
    for (int k = 1; k < 40; ++k) {
      x += int(rng() % 81) - 40, y += int(rng() % 81) - 40;
      engine->stroke_move(x, y, 2000 + rng() % 2000, k * 5);
    }
    engine->stroke_end(x, y, 0, 200);
    engine->end_paint();
  }
}

struct sample {
  double x, y, pressure;
};

// Two seconds at 200 Hz: a seeded smooth curve across the middle of the
// window, pressure rising, holding and fading.
std::vector<sample> pen_recording() {
  std::mt19937 rng(200);
  std::uniform_real_distribution<double> phase(0, 2 * pi);
  const double a = phase(rng), b = phase(rng);
  std::vector<sample> out;
  for (int i = 0; i < 400; ++i) {
    const double t = i / 400.0;
    const double x = 300 + 1300 * t + 80 * std::sin(6 * pi * t + a);
    const double y = 540 + 300 * std::sin(2 * pi * t + b);
    const double p = 4095 * std::min({1.0, t * 8, (1 - t) * 8});
    out.push_back({x, y, std::max(1.0, p)});
  }
  return out;
}

void BM_PenToScreenLatency(benchmark::State& state) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  Application->Initialize();
  scoped_test_hooks hooks;
  std::uint32_t now = 1000;
  test_hooks().clock = [&] { return now; };
  test_hooks().primary_screen = [] { return RECT{0, 0, 2560, 1440}; };
  test_hooks().virtual_screen = [] { return RECT{0, 0, 2560, 1440}; };
  wintab_set_virtual_screen(0, 0, 2560, 1440);
  wintab_inject_pressure_max(4096);

  c_services services;
  add_raster_services(services);
  services.add(std::make_unique<c_mode_flags>());
  c_param_registry* registry = services.add(std::make_unique<c_param_registry>());
  registry->register_table({});
  registry->set_param_bool(30005, true);
  auto* colors = static_cast<bench_colors*>(services.add<c_color_mgr>(std::make_unique<bench_colors>()));
  c_brush_mgr brushes;
  c_brush brush;
  brushes.set_current_brush(&brush, false);
  BrushEngine* engine = services.add(std::make_unique<BrushEngine>());
  c_tool_data* tools = services.add(std::make_unique<c_tool_data>());
  tools->tool_id = tool_brush;
  auto* host = static_cast<bench_host*>(services.add<c_canvas_host>(std::make_unique<bench_host>()));
  auto* form = new TForm(Application);
  form->SetBounds(0, 0, win_w, win_h);
  form->Show();
  host->form = form;

  auto pic = std::make_unique<Pic>(get_tile_mgr(), side, side);
  Layer* layer = pic->layers->new_layer(0);
  pic->rebuild_layer_tree();
  pic->set_current_layer(layer);
  paint_picture(engine, pic.get(), brush, *colors);
  pic->clear_undo_history();

  auto view = std::make_unique<c_view>(pic.get(), false);
  CanvasView* cv = view->canvas_view;
  cv->set_view(side / 2.0, side / 2.0, 0.33, pi / 6);
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  int budget = 1000000;
  bool done = false;
  cv->PicView::idle(&budget, &done);
  auto* tablet = static_cast<c_wintab_tablet*>(cv->get_tablet());
  const POINT origin = cv->window()->ClientOrigin();
  brush.set_size(32, false);
  colors->current = Rgb(20, 20, 20);
  cv->pen_in_proximity = true;

  const std::vector<sample> recording = pen_recording();
  std::vector<double> latencies;
  DWORD packet_time = 0;
  auto inject = [&](const sample& s) {
    PACKET p{};
    p.pkTime = packet_time += 5;
    p.pkCursor = 1;
    p.pkX = LONG(std::lround(8 * (s.x + origin.x + 0.5)));
    p.pkY = LONG(std::lround(8 * (s.y + origin.y + 0.5)));
    p.pkNormalPressure = UINT(s.pressure + 1);
    p.pkOrientation = ORIENTATION{0, 900, 0};
    wintab_inject_packet(tablet->context, p);
  };

  HWND window = view->window->Handle();
  int shown = 0;
  for (auto _ : state) {
    latencies.clear();
    shown = 0;
    cv->mouse_down(0, int(recording[0].x), int(recording[0].y));
    for (size_t i = 0; i < recording.size(); ++i) {
      const sample& s = recording[i];
      now += 5;
      const auto t0 = std::chrono::steady_clock::now();
      inject(s);
      cv->mouse_move(int(s.x), int(s.y));
      const auto t1 = std::chrono::steady_clock::now();
      latencies.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
      // Outside the timing: the window already shows a dark dab at the sample.
      HDC dc = GetDC(window);
      const COLORREF c = GetPixel(dc, int(s.x), int(s.y));
      ReleaseDC(window, dc);
      if (c != CLR_INVALID && GetRValue(c) < 128) ++shown;
    }
    const sample& last = recording.back();
    cv->mouse_up(0, int(last.x), int(last.y));
    pic->undo();
  }
  std::sort(latencies.begin(), latencies.end());
  state.counters["median_ms"] = latencies[latencies.size() / 2];
  state.counters["p99_ms"] = latencies[latencies.size() * 99 / 100];
  state.counters["max_ms"] = latencies.back();
  state.counters["events"] = double(latencies.size());
  state.counters["shown"] = shown;  // events whose dab the window showed on return

  view.reset();
  pic.reset();
  delete form;
  services.remove<c_canvas_host>();
  services.remove<BrushEngine>();
  wintab_forget_tablet();
  wintab_set_virtual_screen(0, 0, 0, 0);
}
BENCHMARK(BM_PenToScreenLatency)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
