// The brush engine: round dabs per second against libmypaint's dab on a fixed
// tiled surface, and the real-time factor of replaying a seeded synthetic
// 30-second pen recording through the whole engine.
//
// The dab comparison runs both batch by batch (64 dabs of ours, 64 of
// libmypaint's at the same positions) in interleaved rounds
// (support/interleaved_rounds.h) on the benchmark's thread pinned to one
// processor, each batch timed in wall and thread-CPU time, after every
// position was drawn once by each side untimed. x_mypaint is libmypaint's
// time over ours, the median of the rounds' ratios with its quartiles; the
// benchmark's own time is our batch's. Ours draws one-thread there (dab rows
// off the pool); BM_our_dab_pool gives ours with rows on the pool beside it.
// Positions are either scattered over the surface or along a stroke (each dab
// a quarter radius from the last), where neighbouring dabs share tiles. libmypaint's
// hardness is 1 with antialiasing, the nearest to our round tip with its
// antialiased edge (ours has no hardness to vary).
#include <benchmark/benchmark.h>

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <map>
#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "base/services.h"
#include "brush/record/brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/record/brush_mgr.h"
#include "brush/engine/paint_readiness.h"
#include "picture/layer_list.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "raster/tiles/services.h"
#include "support/interleaved_rounds.h"

#ifdef KV_HAVE_MYPAINT
extern "C" {
#include <mypaint-fixed-tiled-surface.h>
#include <mypaint-surface.h>
void omp_set_num_threads(int);
}
#endif

using namespace paint;

namespace {

constexpr int side = 4096;
constexpr int batch = 64;

enum layout { scattered = 0, along_stroke = 1 };

// 4096 positions: scattered, or a wandering stroke with steps of r / 4 that
// stays on the surface.
std::vector<std::pair<float, float>> dab_positions(layout kind, double r) {
  std::mt19937 rng(2024);
  std::uniform_real_distribution<float> d(120.0f, side - 120.0f);
  std::vector<std::pair<float, float>> v(4096);
  if (kind == scattered) {
    for (auto& p : v) p = {d(rng), d(rng)};
    return v;
  }
  std::uniform_real_distribution<double> turn(-0.2, 0.2);
  const double step = std::max(0.5, r / 4), lo = r + 8, hi = side - r - 8;
  double x = side / 2.0, y = side / 2.0, heading = 0;
  for (auto& p : v) {
    heading += turn(rng);
    double nx = x + std::cos(heading) * step, ny = y + std::sin(heading) * step;
    if (nx < lo || nx > hi || ny < lo || ny > hi) heading += 3.14159, nx = x, ny = y;  // turn back at the edge
    x = nx, y = ny;
    p = {float(x), float(y)};
  }
  return v;
}

// Pins the calling thread to the processor it is on while it lives.
class pin_to_current_cpu {
public:
  pin_to_current_cpu() {
    pthread_getaffinity_np(pthread_self(), sizeof old_, &old_);
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(std::max(0, sched_getcpu()), &one);
    pthread_setaffinity_np(pthread_self(), sizeof one, &one);
  }
  ~pin_to_current_cpu() { pthread_setaffinity_np(pthread_self(), sizeof old_, &old_); }
  pin_to_current_cpu(const pin_to_current_cpu&) = delete;
  pin_to_current_cpu& operator=(const pin_to_current_cpu&) = delete;

private:
  cpu_set_t old_;
};

// Page faults the calling thread has taken so far.
long thread_faults() {
  rusage u{};
  getrusage(RUSAGE_THREAD, &u);
  return u.ru_minflt + u.ru_majflt;
}

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A process's services, a brush manager with one brush, the engine and a picture.
struct engine_setup {
  c_services services;
  c_brush brush;
  std::unique_ptr<c_brush_mgr> mgr;
  BrushEngine* engine = nullptr;
  std::unique_ptr<Pic> pic;

  engine_setup(int w, int h, double size) {
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
    mgr = std::make_unique<c_brush_mgr>();
    brush.set_size(size, false);
    mgr->set_current_brush(&brush, false);
    engine = services.add(std::make_unique<BrushEngine>());
    pic = std::make_unique<Pic>(get_tile_mgr(), w, h);
    Layer* layer = pic->layers->new_layer(0);
    pic->rebuild_layer_tree();
    pic->current_layer = layer;
  }
  ~engine_setup() {
    pic.reset();
    services.remove<BrushEngine>();
    mgr.reset();
  }
};

// Our dabs at the given positions, with tiles prepared by one pass first.
struct our_dabs {
  engine_setup s;
  c_brush_type* type;
  c_paper* paper;
  double r;
  const c_rgb colour{0x3300, 0x6600, 0xCC00};

  // inline_rows: the type's pool threshold (c_brush_type::inline_rows).
  our_dabs(double radius, int inline_rows, const std::vector<std::pair<float, float>>& pos)
      : s(side, side, 2 * radius), r(radius) {
    s.engine->begin_paint(s.pic.get(), nullptr, 2);
    type = s.engine->current_type;
    type->inline_rows = inline_rows;
    paper = s.engine->paper();
    for (const auto& p : pos) stamp(p);
  }
  ~our_dabs() { s.engine->end_paint(); }
  void stamp(const std::pair<float, float>& p) { type->stamp_dab(paper, p.first, p.second, r, colour, nullptr); }
};

// state.range(0) radius, range(1) layout.
void BM_dab_vs_mypaint(benchmark::State& state) {
  const double r = double(state.range(0));
  const auto pos = dab_positions(layout(state.range(1)), r);
  our_dabs ours(r, c_brush_type::all_rows_inline, pos);
  size_t i = 0;
  auto our_batch = [&] {
    for (int k = 0; k < batch; ++k) ours.stamp(pos[i++ & 4095]);
  };
#ifdef KV_HAVE_MYPAINT
  omp_set_num_threads(1);
  MyPaintFixedTiledSurface* surface = mypaint_fixed_tiled_surface_new(side, side);
  MyPaintSurface* theirs = reinterpret_cast<MyPaintSurface*>(surface);
  size_t j = 0;
  auto their_batch = [&] {
    mypaint_surface_begin_atomic(theirs);  // dabs queue until the atomic section ends, which renders them
    for (int k = 0; k < batch; ++k) {
      const auto& p = pos[j++ & 4095];
      mypaint_surface_draw_dab(theirs, p.first, p.second, float(r), 0.2f, 0.4f, 0.8f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f,
                               0.0f, 0.0f);
    }
    MyPaintRectangle roi;
    mypaint_surface_end_atomic(theirs, &roi);
  };
  // Every position once, untimed, as ours had: the surface's memory touched.
  for (size_t k = 0; k < pos.size() / batch; ++k) their_batch();
  bench::c_interleaved_rounds rounds({"ours", "mypaint"});
#else
  auto their_batch = [] {};
  bench::c_interleaved_rounds rounds({"ours", ""});
#endif
  pin_to_current_cpu pin;
  rounds.warm_up(4, our_batch, their_batch);
  for (auto _ : state) {
    rounds.round(our_batch, their_batch);
    state.SetIterationTime(rounds.last(0).wall_ms / 1e3);
  }
  rounds.report_times(state);
  state.counters["our_dabs/s"] = batch * 1e3 / rounds.wall(0).median;
#ifdef KV_HAVE_MYPAINT
  state.counters["mypaint_dabs/s"] = batch * 1e3 / rounds.wall(1).median;
  rounds.report_ratio(state, "x_mypaint", 1, 0);  // > 1: ours is faster
  mypaint_surface_unref(theirs);
#endif
}

// Ours as the engine draws with a pool, in wall time: dabs taller than
// c_brush_type::dab_rows_inline rows share their rows out on the pool.
void BM_our_dab_pool(benchmark::State& state) {
  const double r = double(state.range(0));
  const auto pos = dab_positions(layout(state.range(1)), r);
  our_dabs ours(r, c_brush_type::dab_rows_inline, pos);
  size_t i = 0;
  for (auto _ : state)
    for (int k = 0; k < batch; ++k) ours.stamp(pos[i++ & 4095]);
  state.counters["our_dabs/s"] =
      benchmark::Counter(double(state.iterations()) * batch, benchmark::Counter::kIsRate);
}

// Whether dab rows on the pool pay, radius by radius: the same engine draws
// each batch of 64 dabs once with every row inline and once with its rows on
// the pool whatever the dab's size (the engine's threshold left aside), in
// turn, both in wall time, so that a load that comes and goes weighs on both
// alike. pool_x > 1: the pool is faster. The run ends with a table of the
// gains and the threshold they call for (pool_gain_table below).
void BM_dab_pool_gain(benchmark::State& state) {
  const double r = double(state.range(0));
  const auto pos = dab_positions(layout(state.range(1)), r);
  our_dabs ours(r, 0, pos);
  size_t i = 0, j = 0;
  bench::prepared inline_rows{[&] { ours.type->inline_rows = c_brush_type::all_rows_inline; },
                              [&] {
                                for (int k = 0; k < batch; ++k) ours.stamp(pos[i++ & 4095]);
                              }};
  bench::prepared pool_rows{[&] { ours.type->inline_rows = 0; },
                            [&] {
                              for (int k = 0; k < batch; ++k) ours.stamp(pos[j++ & 4095]);
                            }};
  bench::c_interleaved_rounds rounds({"inline", "pool"});
  rounds.cpu_elsewhere(1);  // the pool's threads are not the measuring thread
  rounds.warm_up(4, inline_rows, pool_rows);
  for (auto _ : state) {
    rounds.round(inline_rows, pool_rows);
    state.SetIterationTime(rounds.last(0).wall_ms / 1e3);
  }
  state.counters["inline_dabs/s"] = batch * 1e3 / rounds.wall(0).median;
  state.counters["pool_dabs/s"] = batch * 1e3 / rounds.wall(1).median;
  rounds.report_ratio(state, "pool_x", 0, 1);
}

constexpr int gain_radii[] = {25, 33, 40, 50, 75, 100, 150, 200};

BENCHMARK(BM_dab_pool_gain)
    ->ArgsProduct({std::vector<int64_t>(std::begin(gain_radii), std::end(gain_radii)), {scattered, along_stroke}})
    ->Unit(benchmark::kMicrosecond)
    ->UseManualTime();

// The gain the pool must bring at a radius to be used there: from radius 50
// on, 1.5 times the inline rate; below it, enough to be more than noise.
double gain_needed(int radius) { return radius >= 50 ? 1.5 : 1.1; }

// The threshold the gains call for: the smallest radius from which the pool
// gains what it must at that radius and every larger one measured, in both
// layouts, as dab rows (c_brush_type::dab_rows_inline: dabs taller than it
// go to the pool; one of that radius is about 2 r + 2 rows tall); -1 when no
// radius qualifies, so that every dab stays inline. gain[k] holds the
// scattered and along-stroke pool_x of gain_radii[k].
int rows_inline_for(const std::vector<std::array<double, 2>>& gain) {
  int from = -1;
  for (int k = int(gain.size()) - 1; k >= 0; --k) {
    const double need = gain_needed(gain_radii[k]);
    if (!(gain[k][0] >= need && gain[k][1] >= need)) break;
    from = k;
  }
  return from < 0 ? -1 : 2 * gain_radii[from] - 1;
}

// The console output as usual, and after it the pool's gain by radius (the
// median of the repetitions when there are any) with the threshold to set.
class pool_gain_table : public benchmark::ConsoleReporter {
public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_name.function_name != "BM_dab_pool_gain" || run.error_occurred) continue;
      const bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
      if (run.run_type == Run::RT_Aggregate && !median) continue;
      int radius = 0, kind = 0;
      if (std::sscanf(run.run_name.args.c_str(), "%d/%d", &radius, &kind) != 2 || kind < 0 || kind > 1) continue;
      const auto counter = run.counters.find("pool_x");
      if (counter == run.counters.end()) continue;
      entry& e = gains_[{radius, kind}];
      if (median) e.median = counter->second.value, e.has_median = true;
      e.sum += median ? 0 : counter->second.value, e.count += median ? 0 : 1;
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::vector<std::array<double, 2>> gain;
    for (int radius : gain_radii) {
      std::array<double, 2> g{0, 0};
      for (int kind : {0, 1}) {
        const auto found = gains_.find({radius, kind});
        if (found == gains_.end()) return;  // filtered out: no table
        const entry& e = found->second;
        g[kind] = e.has_median ? e.median : e.sum / std::max(1, e.count);
      }
      gain.push_back(g);
    }
    std::printf("\ndab rows on the pool: pool_x by radius (needed: %.1f below r 50, %.1f from r 50)\n",
                gain_needed(0), gain_needed(50));
    std::printf("%8s %10s %13s\n", "radius", "scattered", "along_stroke");
    for (size_t k = 0; k < gain.size(); ++k)
      std::printf("%8d %10.2f %13.2f\n", gain_radii[k], gain[k][0], gain[k][1]);
    const int rows = rows_inline_for(gain);
    if (rows < 0)
      std::printf("set c_brush_type::dab_rows_inline = all_rows_inline (the pool pays at no radius measured)\n");
    else
      std::printf("set c_brush_type::dab_rows_inline = %d (the pool from radius %d on); now %d\n", rows,
                  (rows + 1) / 2, c_brush_type::dab_rows_inline);
    std::fflush(stdout);
  }

private:
  struct entry {
    double median = 0, sum = 0;
    bool has_median = false;
    int count = 0;
  };
  std::map<std::pair<int, int>, entry> gains_;
};

void dab_args(benchmark::internal::Benchmark* b) {
  for (int r : {2, 5, 10, 25, 50, 100})
    for (int kind : {scattered, along_stroke}) b->Args({r, kind});
}

BENCHMARK(BM_dab_vs_mypaint)->Apply(dab_args)->Unit(benchmark::kMicrosecond)->UseManualTime();
BENCHMARK(BM_our_dab_pool)->Apply(dab_args)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A stroke with a turned tip: dabs along a stroke, each a quarter radius
// from the last, whose tip is turned by 30° and 7° more every dab (rotation
// mode 3 with a per-dab turn), so that no two neighbouring dabs share an
// angle. A turned tip of diameter d takes d + 3 plus a margin of d / 2 a
// side, so at radius 175 it is larger than the engine's work tip (602 a
// side at the default maximum brush size). Timed by batches of 64 dabs in
// wall time, with the rows on the pool as the engine draws them; every
// position was drawn once before. Counter: dabs/s.
void BM_turned_tip_stroke(benchmark::State& state) {
  const double r = double(state.range(0));
  const auto pos = dab_positions(along_stroke, r);
  engine_setup s(side, side, 2 * r);
  s.brush.params[bp::rot_mode].value_i32 = 3;
  s.brush.params[bp::rot].value_f64 = 30;
  s.brush.params[bp::rot_point].value_f64 = 7;
  s.engine->begin_paint(s.pic.get(), nullptr, 2);
  c_brush_type* type = s.engine->current_type;
  type->inline_rows = c_brush_type::dab_rows_inline;
  c_paper* paper = s.engine->paper();
  const c_rgb colour{0x3300, 0x6600, 0xCC00};
  auto stamp = [&](const std::pair<float, float>& p) { type->stamp_dab(paper, p.first, p.second, r, colour, nullptr); };
  for (const auto& p : pos) stamp(p);
  size_t i = 0;
  for (auto _ : state)
    for (int k = 0; k < batch; ++k) stamp(pos[i++ & 4095]);
  state.counters["dabs/s"] = benchmark::Counter(double(state.iterations()) * batch, benchmark::Counter::kIsRate);
  s.engine->end_paint();
}

BENCHMARK(BM_turned_tip_stroke)->Arg(25)->Arg(100)->Arg(175)->Unit(benchmark::kMicrosecond)->UseRealTime();

// A seeded 30-second recording at 125 samples a second: strokes of varying
// speed with pressure ramps, separated by pen lifts.
struct pen_sample {
  double x, y, p, t;
  int kind;  // 0 begin, 1 move, 2 end
};

std::vector<pen_sample> synthetic_recording() {
  std::mt19937 rng(77);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  std::vector<pen_sample> out;
  const int total = 30 * 125;
  double x = 500, y = 500, heading = 0;
  int i = 0;
  while (i < total) {
    const int len = 60 + int(u(rng) * 240);  // 0.5 … 2.4 s strokes
    const double speed = 2 + u(rng) * 14;    // pixels per sample
    for (int k = 0; k < len && i < total; ++k, ++i) {
      heading += (u(rng) - 0.5) * 0.3;
      x = std::clamp(x + std::cos(heading) * speed, 100.0, 1948.0);
      y = std::clamp(y + std::sin(heading) * speed, 100.0, 1948.0);
      const double ramp = std::min(1.0, std::min(k, len - 1 - k) / 25.0);
      const int kind = k == 0 ? 0 : (k == len - 1 || i == total - 1 ? 2 : 1);
      out.push_back({x, y, 4096 * (0.15 + 0.85 * ramp), i * 8.0, kind});
    }
    i += 20;  // the pen is lifted for 160 ms
  }
  return out;
}

// Each iteration replays into a new engine and picture, made ready to paint
// as the application makes a picture it opens (make_ready_to_paint, timed
// apart as ready_ms), so that its first stroke meets what a painter's first
// stroke meets. Besides the real-time factor: the slowest event (of all, and by kind) and the
// 99th percentile of all events and of pen moves alone, in milliseconds of wall
// time; the same worst case and move percentile in the thread's CPU time (which
// a loaded machine's waits do not inflate), and the most page faults one event
// took.
void BM_stroke_replay(benchmark::State& state) {
  const double r = double(state.range(0));
  const auto rec = synthetic_recording();
  double seconds = 0;
  std::vector<double> moves, events, cpu_moves;
  double worst[3] = {0, 0, 0};  // by kind: begin, move, end
  double worst_cpu = 0;
  long worst_faults = 0;
  double ready_ms = 0;
  for (auto _ : state) {
    engine_setup s(2048, 2048, 2 * r);
    const auto ready = std::chrono::steady_clock::now();
    make_ready_to_paint(s.pic.get());
    ready_ms = std::max(ready_ms, 1000 * seconds_since(ready));
    const auto start = std::chrono::steady_clock::now();
    for (const pen_sample& p : rec) {
      const long f0 = thread_faults();
      const double c0 = bench::thread_cpu_ms();  // page faults in, a loaded machine's waits out
      const auto t0 = std::chrono::steady_clock::now();
      if (p.kind == 0) {
        s.engine->begin_paint(s.pic.get(), nullptr, 2);
        s.engine->stroke_begin(p.x, p.y, p.p, p.t);
      } else if (p.kind == 1) {
        s.engine->stroke_move(p.x, p.y, p.p, p.t);
      } else {
        s.engine->stroke_end(p.x, p.y, p.p, p.t);
        s.engine->end_paint();
      }
      const double ms = 1000 * seconds_since(t0);
      const double cpu = bench::thread_cpu_ms() - c0;
      events.push_back(ms);
      if (p.kind == 1) moves.push_back(ms), cpu_moves.push_back(cpu);
      worst[p.kind] = std::max(worst[p.kind], ms);
      worst_cpu = std::max(worst_cpu, cpu);
      worst_faults = std::max(worst_faults, thread_faults() - f0);
    }
    const double t = seconds_since(start);
    state.SetIterationTime(t);
    seconds += t;
  }
  auto p99 = [](std::vector<double> v) {
    if (v.empty()) return 0.0;
    const size_t k = std::min(v.size() - 1, size_t(0.99 * double(v.size())));
    std::nth_element(v.begin(), v.begin() + long(k), v.end());
    return v[k];
  };
  state.counters["realtime_x"] = 30.0 * double(state.iterations()) / seconds;
  state.counters["samples"] = double(rec.size());
  state.counters["max_ms"] = events.empty() ? 0 : *std::max_element(events.begin(), events.end());
  state.counters["p99_ms"] = p99(events);
  state.counters["move_p99_ms"] = p99(moves);
  state.counters["begin_max_ms"] = worst[0];
  state.counters["move_max_ms"] = worst[1];
  state.counters["end_max_ms"] = worst[2];
  state.counters["cpu_max_ms"] = worst_cpu;
  state.counters["cpu_move_p99_ms"] = p99(cpu_moves);
  state.counters["faults_max"] = double(worst_faults);
  state.counters["ready_ms"] = ready_ms;
}

BENCHMARK(BM_stroke_replay)->Arg(2)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  pool_gain_table reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
