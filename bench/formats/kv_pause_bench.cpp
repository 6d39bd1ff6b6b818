// Opening .kv files whose vector strokes pause for a minute between points,
// painted with a spraying brush as one is usually set (14 pixels, a dab every
// 1.4 ms), as a hostile file would be:
//   OneStrokeOfMinutePauses    one stroke of 1001 points one minute apart
//                              (32 KB);
//   ManyStrokesOfAMinutePause  1000 strokes of four points, the first two
//                              one minute apart (133 KB);
//   SteadyStroke               one stroke of 1001 points 8 ms apart, a real
//                              recording's gaps, for scale.
// Each pause costs a walk step per millisecond and a dab every few, so the
// load's time is what the pause allowances let the walks cover. Counters:
// the file's size and the walked time of its pauses as stored, in minutes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "formats/kv_loader.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "psd_emitter.h"
#include "raster/tiles/services.h"

using namespace paint;

namespace {

struct point {
  double x, y, time;
};

std::string le_double(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, 8);
  std::string s;
  for (int i = 0; i < 8; i++) s += char((bits >> (8 * i)) & 0xFF);
  return s;
}

// A .kv document of one vector layer holding the strokes.
std::string kv_file(const std::vector<std::vector<point>>& strokes) {
  std::string body(1, '\x01');
  psdtest::be32(body, int64_t(strokes.size()));
  for (const auto& stroke : strokes) {
    body += '\x07';
    psdtest::be32(body, int64_t(stroke.size()));
    for (const point& p : stroke) body += le_double(p.x) + le_double(p.y) + le_double(4096) + le_double(p.time);
  }
  psdtest::document d;
  d.width = 400;
  d.height = 300;
  psdtest::layer l;
  l.bottom = d.height;
  l.right = d.width;
  l.name = "strokes";
  for (int id : {-1, 0, 1, 2}) {
    psdtest::channel c;
    c.id = id;
    c.compression = 1;
    c.use_override = true;
    l.channels.push_back(c);
  }
  d.layers = {l};
  d.layer_bodies = {body};
  return psdtest::emit(d);
}

// A zigzag across the canvas, a point every gap milliseconds.
std::vector<point> zigzag(int points, double gap) {
  std::vector<point> s;
  for (int i = 0; i < points; i++) s.push_back({20 + (i % 90) * 4.0, 20 + (i / 90) * 24.0, 1000 + i * gap});
  return s;
}

// The services a load with painting needs, made once: the current brush
// sprays a dab every max(1, 20 × 7 × 0.01) ms.
void make_services() {
  static bool made = [] {
    auto* services = new c_services;
    add_raster_services(*services);
    services->add(std::make_unique<c_mode_flags>());
    auto* brushes = new c_brush_mgr;
    auto* spray = new c_brush;
    spray->set_size(14, false);
    spray->params[3].value_f64 = 20;
    spray->params[23].value_i32 = 1;
    brushes->set_current_brush(spray, false);
    services->add(std::make_unique<BrushEngine>());
    return true;
  }();
  (void)made;
}

void load(benchmark::State& state, const std::string& file, double paused_ms) {
  make_services();
  for (auto _ : state) {
    auto stream = psdtest::stream_of(file);
    std::unique_ptr<Pic> pic(load_kv_picture(get_tile_mgr(), stream.get()));
    benchmark::DoNotOptimize(pic.get());
  }
  state.counters["bytes"] = double(file.size());
  state.counters["stored_pause_min"] = paused_ms / 60000;
}

void BM_OneStrokeOfMinutePauses(benchmark::State& state) {
  load(state, kv_file({zigzag(1001, 60000)}), 1000 * 60000.0);
}

void BM_ManyStrokesOfAMinutePause(benchmark::State& state) {
  std::vector<std::vector<point>> strokes;
  for (int i = 0; i < 1000; i++) {
    // A curve is drawn up to the sample before the latest: two more points
    // 8 ms apart let the pause's segment be drawn.
    std::vector<point> s = zigzag(4, 8);
    for (size_t k = 1; k < s.size(); k++) s[k].time += 60000;
    for (point& p : s) p.y += (i % 10) * 24;
    strokes.push_back(s);
  }
  load(state, kv_file(strokes), 1000 * 60000.0);
}

void BM_SteadyStroke(benchmark::State& state) { load(state, kv_file({zigzag(1001, 8)}), 0); }

}  // namespace

// One load each: without the allowances a load takes minutes.
BENCHMARK(BM_OneStrokeOfMinutePauses)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ManyStrokesOfAMinutePause)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SteadyStroke)->Unit(benchmark::kMillisecond)->Iterations(3);
