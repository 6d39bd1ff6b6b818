// Timing the sides of a comparison (ours against a peer, or against a
// reference of our own) in interleaved rounds: every round runs each side
// once, in an order that turns from round to round, so that a load that comes
// and goes on a shared machine weighs on every side alike and no side always
// runs on the caches another left behind. Each run is timed in wall time and
// in CPU time of the measuring thread, which the waits of a loaded machine do
// not inflate (work a side hands to other threads or processes is not in it).
//
// A ratio is the median of the rounds' own ratios, its spread the quartiles
// of those ratios: a round stretched by a burst of load stretches both of
// its sides and leaves its ratio near the others. Warm-up rounds (caches,
// page faults, lazy initialisation) run before the first timed one and count
// nowhere.
//
// A side is a callable. One that returns c_took is timed by itself (a child
// process, or a part of a longer run); prepared{prepare, run} runs prepare
// untimed before each timed run (a fresh copy of a destination).
//
// A benchmark runs one round an iteration and hands one side's wall time to
// SetIterationTime (UseManualTime), so that its time column is that side's;
// its CPU column then counts every side with its preparation, and the
// counters are what to read.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace paint::bench {

// Wall and measuring-thread CPU time of one run, in milliseconds.
struct c_took {
  double wall_ms = 0, cpu_ms = 0;
};

inline double thread_cpu_ms() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return 1e3 * double(t.tv_sec) + 1e-6 * double(t.tv_nsec);
}

template <class F>
c_took time_call(F&& f) {
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = thread_cpu_ms();
  f();
  const double cpu = thread_cpu_ms() - cpu0;
  return {std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count(), cpu};
}

template <class Prepare, class Run>
struct prepared {
  Prepare prepare;
  Run run;
};
template <class Prepare, class Run>
prepared(Prepare, Run) -> prepared<Prepare, Run>;

// The median and the quartiles of a series (0 for an empty one).
struct c_spread {
  double median = 0, q1 = 0, q3 = 0;
};

inline c_spread spread_of(std::vector<double> v) {
  if (v.empty()) return {};
  std::sort(v.begin(), v.end());
  auto at = [&](double p) {
    const double pos = p * double(v.size() - 1);
    const size_t i = size_t(pos);
    const double f = pos - double(i);
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
  };
  return {at(0.5), at(0.25), at(0.75)};
}

class c_interleaved_rounds {
public:
  explicit c_interleaved_rounds(std::vector<std::string> names)
      : names_(std::move(names)), took_(names_.size()), cpu_elsewhere_(names_.size(), false) {}

  // The side does its work on other threads (a pool, a library's own
  // workers): its CPU time and the CPU ratios it is part of go unreported.
  void cpu_elsewhere(size_t side) { cpu_elsewhere_[side] = true; }

  // Runs every side `rounds` times, untimed.
  template <class... Sides>
  void warm_up(int rounds, Sides&&... sides) {
    for (int r = 0; r < rounds; ++r) (run_side(sides), ...);
  }

  // One timed round, one run of every side (as many as the names given).
  template <class... Sides>
  void round(Sides&&... sides) {
    std::array<std::function<c_took()>, sizeof...(Sides)> runs{[&sides] { return run_side(sides); }...};
    std::vector<c_took> took(runs.size());
    // Rotated by the round, and reversed every other cycle of rotations, so
    // that every side runs in every place and after every other side.
    const size_t n = runs.size(), r = took_.empty() ? 0 : took_[0].size();
    const size_t start = r % n;
    const bool reversed = (r / n) % 2 == 1;
    for (size_t k = 0; k < n; ++k) {
      const size_t i = reversed ? (start + n - k) % n : (start + k) % n;
      took[i] = runs[i]();
    }
    add_round(took);
  }

  // A round measured by the caller: one time per side, in the names' order.
  void add_round(const std::vector<c_took>& took) {
    for (size_t i = 0; i < took_.size() && i < took.size(); ++i) took_[i].push_back(took[i]);
  }

  size_t rounds() const { return took_.empty() ? 0 : took_[0].size(); }
  const c_took& last(size_t side) const { return took_[side].back(); }

  c_spread wall(size_t side) const { return series(side, [](const c_took& t) { return t.wall_ms; }); }
  c_spread cpu(size_t side) const { return series(side, [](const c_took& t) { return t.cpu_ms; }); }

  // The rounds' ratios time(num) / time(den).
  c_spread ratio(size_t num, size_t den, bool cpu) const {
    std::vector<double> v;
    for (size_t r = 0; r < rounds(); ++r) {
      const c_took &a = took_[num][r], &b = took_[den][r];
      const double d = cpu ? b.cpu_ms : b.wall_ms;
      if (d > 0) v.push_back((cpu ? a.cpu_ms : a.wall_ms) / d);
    }
    return spread_of(std::move(v));
  }

  // Counters <name>_ms and <name>_cpu_ms: each named side's median times (a
  // side without a name, one that ran nothing, is left out).
  void report_times(benchmark::State& state) const {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (names_[i].empty()) continue;
      state.counters[names_[i] + "_ms"] = wall(i).median;
      if (!cpu_elsewhere_[i]) state.counters[names_[i] + "_cpu_ms"] = cpu(i).median;
    }
  }

  // Counters <counter> with <counter>_q1 and <counter>_q3 from wall times, and
  // <counter>_cpu with its quartiles from CPU times: time(num) / time(den).
  void report_ratio(benchmark::State& state, const std::string& counter, size_t num, size_t den) const {
    auto put = [&](const std::string& name, const c_spread& s) {
      state.counters[name] = s.median;
      state.counters[name + "_q1"] = s.q1;
      state.counters[name + "_q3"] = s.q3;
    };
    put(counter, ratio(num, den, false));
    if (!cpu_elsewhere_[num] && !cpu_elsewhere_[den]) put(counter + "_cpu", ratio(num, den, true));
  }

private:
  template <class Side>
  static c_took run_side(Side& side) {
    if constexpr (requires { side.prepare(); side.run(); }) {
      side.prepare();
      return time_call(side.run);
    } else if constexpr (std::is_same_v<std::invoke_result_t<Side&>, c_took>) {
      return side();
    } else {
      return time_call(side);
    }
  }

  template <class Get>
  c_spread series(size_t side, Get get) const {
    std::vector<double> v;
    for (const c_took& t : took_[side]) v.push_back(get(t));
    return spread_of(std::move(v));
  }

  std::vector<std::string> names_;
  std::vector<std::vector<c_took>> took_;  // by side, then by round
  std::vector<bool> cpu_elsewhere_;
};

}  // namespace paint::bench
