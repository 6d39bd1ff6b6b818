#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "base/math/point.h"
#include "base/services.h"
#include "tools/pen/correction_window.h"
#include "tools/pen/smoothing.h"
#include "tools/pen/tablet.h"

#include "pen_param_registry.h"
#include "pen_strokes.h"

using namespace paint;
using kvtest::bare_tablet;
using kvtest::stroke_sample;

namespace {

c_packet packet_at(double x, double y, double pressure = 0) {
  c_packet p;
  p.x = p.raw_x = x;
  p.y = p.raw_y = y;
  p.pressure = p.raw_pressure = pressure;
  return p;
}

// The registry holding the pull-back strength.
class StrokeCorrection : public ::testing::Test {
protected:
  void SetUp() override { params = kvtest::add_pen_params(services); }
  void set_pull_back(int s) { params->set(30612, s); }

  c_services services;
  kvtest::pen_param_registry* params = nullptr;
};

// --- kernels -------------------------------------------------------------------

TEST(SmoothingKernels, WeightsAndPullBack) {
  // Neighbours at 0 and 10 around a mid packet moved to 8 from its raw 6.
  const c_packet prev = packet_at(0, 0, 0), next = packet_at(10, 20, 1000);
  auto mid = [] {
    c_packet m = packet_at(6, 6, 500);
    m.x = 8;
    m.y = 4;
    return m;
  };
  struct Case {
    const char* name;
    double s;
    double x, y, pressure;
  };
  const Case cases[] = {
      // 0.98 * 8 + 0.01 * 0 + 0.01 * 10 = 7.94; pull back 0.6 % towards 6 at S = 20.
      {"light S0", 0, 7.94, 0.98 * 4 + 0.2, 0.98 * 500 + 10},
      {"light S20", 20, 0.994 * 7.94 + 0.006 * 6, 0.994 * (0.98 * 4 + 0.2) + 0.006 * 6, 0.98 * 500 + 10},
  };
  for (const Case& c : cases) {
    c_packet m = mid();
    smooth_light(prev, m, next, c.s);
    EXPECT_NEAR(m.x, c.x, 1e-12) << c.name;
    EXPECT_NEAR(m.y, c.y, 1e-12) << c.name;
    EXPECT_NEAR(m.pressure, c.pressure, 1e-12) << c.name;
    EXPECT_EQ(m.raw_x, 6) << c.name;
  }

  // Position: b = 0.0002 a; pressure untouched; S = 20 pulls 0.04 %.
  for (double s : {0.0, 20.0}) {
    c_packet m = mid();
    smooth_position(prev, m, next, 50, s);
    const double b = 0.01, e = s * 0.00002;
    EXPECT_NEAR(m.x, (1 - e) * ((1 - 2 * b) * 8 + b * 10) + e * 6, 1e-12) << s;
    EXPECT_NEAR(m.y, (1 - e) * ((1 - 2 * b) * 4 + b * 20) + e * 6, 1e-12) << s;
    EXPECT_EQ(m.pressure, 500);
  }

  // Pressure: b = 0.05 strength; positions untouched.
  c_packet m = mid();
  smooth_pressure(prev, m, next, 0.5);
  EXPECT_NEAR(m.pressure, 0.95 * 500 + 0.025 * 1000, 1e-12);
  EXPECT_EQ(m.x, 8);
}

TEST(SmoothingKernels, CircleStep) {
  struct Case {
    const char* name;
    c_dpoint p0, p1, p2, p3;
    double w;
    double x2, y2;  // p2 afterwards
  };
  const Case cases[] = {
      // p3 back on top of p1: the angle at p2 is 0, no circle step.
      {"reversal", {0, 0}, {10, 0}, {20, 1}, {10, 0}, 1.0, 20, 1},
      // Collinear on a horizontal run: both bisectors are vertical and the
      // centre falls back to the origin; r = 10, D = 12 passes the ratio
      // test, so p2 moves halfway to the point 10 from the origin.
      {"horizontal run", {10, 0}, {11, 0}, {12, 0}, {13, 0}, 0.5, 11, 0},
      // Same, but r = 1, D = 3: the ratio test fails.
      {"ratio fails", {1, 0}, {2, 0}, {3, 0}, {4, 0}, 0.5, 3, 0},
      // A sharp corner at p1: the angle there is far below T.
      {"corner at p1", {0, 0}, {10, 0}, {10, 10}, {10, 20}, 1.0, 10, 10},
  };
  for (const Case& c : cases) {
    c_packet p0 = packet_at(c.p0.x, c.p0.y), p1 = packet_at(c.p1.x, c.p1.y);
    c_packet p2 = packet_at(c.p2.x, c.p2.y), p3 = packet_at(c.p3.x, c.p3.y);
    smooth_on_circle(p0, p1, p2, p3, c.w, 0);
    EXPECT_NEAR(p2.x, c.x2, 1e-12) << c.name;
    EXPECT_NEAR(p2.y, c.y2, 1e-12) << c.name;
  }

  // Points on a circle of radius 100 around (0, 0), p2 pushed 10 outwards:
  // with w = 1 it lands back on the circle; p1 is only pulled back.
  auto on = [](double deg, double r) {
    const double a = deg * 3.14159265358979323846 / 180;
    return packet_at(r * std::cos(a), r * std::sin(a));
  };
  c_packet p0 = on(0, 100), p1 = on(10, 100), p2 = on(20, 110), p3 = on(30, 100);
  p1.raw_x -= 1;  // S pulls p1 towards its raw position, and only p1
  smooth_on_circle(p0, p1, p2, p3, 1.0, 20);
  EXPECT_NEAR(std::hypot(p2.x, p2.y), 100, 1e-6);
  EXPECT_NEAR(std::atan2(p2.y, p2.x), 20 * 3.14159265358979323846 / 180, 1e-9);
  EXPECT_NEAR(p1.x, on(10, 100).x - 20 * 0.00002, 1e-12);
  EXPECT_EQ(p1.y, on(10, 100).y);
}

// --- the fast form of the passes -------------------------------------------------

// A small deterministic generator (the standard distributions differ between
// libraries, so goldens use their own).
struct lcg {
  uint64_t state;
  double next() {  // in [-1, 1)
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return double(state >> 11) / double(1ull << 52) - 1.0;
  }
  int below(int n) { return int((next() + 1) / 2 * n); }
};

// Windows of the shapes the circle step's decisions care about.
std::vector<c_packet> random_window(lcg& r, int shape) {
  const int n = 4 + r.below(40);
  std::vector<c_packet> w;
  double x = 500 * r.next(), y = 500 * r.next(), heading = 3.2 * r.next();
  for (int i = 0; i < n; ++i) {
    switch (shape) {
      case 0:  // a wandering pen with jitter
        heading += 0.3 * r.next();
        x += 3 * std::cos(heading) + 0.5 * r.next();
        y += 3 * std::sin(heading) + 0.5 * r.next();
        break;
      case 1:  // exactly horizontal, vertical or diagonal runs
        x += r.below(3) - 1;
        y += shape == 1 && i % 7 < 3 ? 0 : r.below(3) - 1;
        break;
      case 2:  // back and forth along the x axis, repeats included
        x += (i % 5 < 2 ? 1 : -1) * r.below(3);
        y += r.below(4) == 0 ? r.next() * 1e-9 : 0;
        break;
      default:  // coordinates at large magnitudes
        x = 1e150 * r.next();
        y = 1e-150 * r.next();
        break;
    }
    c_packet p = packet_at(x, y, 4095 * (r.next() + 1) / 2);
    p.raw_x += r.next();
    p.raw_y += r.next();
    w.push_back(p);
  }
  return w;
}

uint64_t fnv_bits(uint64_t h, double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  for (int i = 0; i < 8; ++i) {
    h ^= (bits >> (8 * i)) & 0xFF;
    h *= 1099511628211ull;
  }
  return h;
}

// The fast form against the plain one, bit for bit, over seeded windows and
// settings; the checksum folds every output of both.
TEST(CorrectionWindow, FastFormMatchesThePlainOne) {
  lcg r{2024};
  c_correction_window fast;
  uint64_t plain_sum = 1469598103934665603ull, fast_sum = plain_sum;
  int compared = 0;
  auto compare = [&](std::vector<c_packet> packets, int s, int s2, const c_correction_passes& passes) {
    std::vector<c_packet> copy = packets;
    c_packets a, b;
    for (auto& p : packets) a.push_back(&p);
    for (auto& p : copy) b.push_back(&p);
    smooth_window_plain(a, s, s2, passes);
    fast.smooth(b, s, s2, passes);
    for (size_t i = 0; i < packets.size(); ++i) {
      for (double v : {packets[i].x, packets[i].y, packets[i].pressure}) plain_sum = fnv_bits(plain_sum, v);
      for (double v : {copy[i].x, copy[i].y, copy[i].pressure}) fast_sum = fnv_bits(fast_sum, v);
      ++compared;
    }
    EXPECT_EQ(plain_sum, fast_sum) << "window of " << packets.size() << " from " << s;
  };
  for (int i = 0; i < 400; ++i) {
    std::vector<c_packet> w = random_window(r, i % 4);
    const int n = w.size();
    const int s = r.below(n - 3);
    const int s2 = std::max({0, n - 4, s});
    c_correction_passes passes;
    passes.cycles = r.below(9);
    passes.pressure_strength = (r.next() + 1) / 2;
    passes.circle_weight = std::pow(passes.pressure_strength, 4) * 1.08;
    passes.position_strength = passes.pressure_strength * r.below(16);
    passes.pull_back = r.below(21);
    compare(w, s, s2, passes);
    if (HasFailure()) return;
  }
  EXPECT_GT(compared, 4000);
}

// The circle step's angle decisions without arc cosines agree with the plain
// test, also right at the limits and for directions along the x axis, where
// the plain test's arc cosines are least precise.
TEST(CorrectionWindow, TurnDecisionsMatchThePlainTest) {
  constexpr double T = 2.761165418194154, pi = 3.14159265358979323846;
  for (double limit : {T / 8, T})
    for (double along : {0.3, 0.0, 1e-8, -1e-8, pi / 2, pi - 1e-8, -pi + 1e-8, -limit + 1e-8, -limit - 1e-8})
      for (double d : {-1e-3, -1e-9, -1e-12, 0.0, 1e-12, 1e-9, 1e-3})
        for (double side : {1.0, -1.0})
          for (double length : {10.0, 1e-3}) {
            // a at `along` from the centre, b turned from it by limit + d.
            const double cx = 110, cy = 53, turn = side * (limit + d);
            const double ax = cx + 10 * std::cos(along), ay = cy + 10 * std::sin(along);
            const double bx = cx + length * std::cos(along + turn), by = cy + length * std::sin(along + turn);
            const bool plain = std::fabs(angle_between(ax, ay, bx, by, cx, cy)) > limit;
            EXPECT_EQ(turn_exceeds(ax, ay, bx, by, cx, cy, limit, std::cos(limit)), plain)
                << "limit " << limit << " along " << along << " d " << d << " side " << side;
          }
  // Points on the centre and far away.
  EXPECT_FALSE(turn_exceeds(1, 1, 5, 5, 1, 1, T / 8, std::cos(T / 8)));
  EXPECT_EQ(turn_exceeds(1e200, 1, -1e200, 2, 0, 0, T, std::cos(T)),
            std::fabs(angle_between(1e200, 1, -1e200, 2, 0, 0)) > T);
}

// --- hold-back ---------------------------------------------------------------------

TEST(StrokeCorrectionHoldBack, RulesOfTheEntryInUse) {
  bare_tablet t;
  t.entries = t.standard_entries;
  t.begin_stroke();
  t.hold_back = true;
  EXPECT_TRUE(t.has_stalled_motion());  // an empty queue always waits
  // Six packets 1 pixel apart: path 5 from read_pos 0, n = 6 - 0 - 3 = 3.
  for (int i = 0; i < 6; ++i) t.add_point(i, 0, 100);
  struct Case {
    int entry;
    bool hold_back;
    bool stalled;
  } cases[] = {
      {0, true, false},   // no rules
      {1, true, false},   // 10:1, 1 > 3 fails
      {4, true, true},    // 10:7, 7 > 3
      {4, false, false},  // never without hold-back
      {14, true, true},
      {39, true, true},   // beyond the table: entry 14
      {-5, true, false},  // below it: entry 0
  };
  for (const auto& c : cases) {
    t.entry_index = c.entry;
    t.hold_back = c.hold_back;
    EXPECT_EQ(t.has_stalled_motion(), c.stalled) << c.entry << " " << c.hold_back;
  }
  // A long path releases: entry 4's 70:1 needs fewer than 1 pending beyond 3.
  t.entry_index = 4;
  t.hold_back = true;
  t.add_point(200, 0, 100);
  EXPECT_FALSE(t.has_stalled_motion());
}

// --- the full correction ---------------------------------------------------------

// About 60 samples of a pen drawing a curve that speeds up and slows down,
// with jitter, and a pressure that rises and falls.
std::vector<stroke_sample> seeded_stroke(int n = 60, uint64_t seed = 12345) {
  lcg r{seed};
  std::vector<stroke_sample> s;
  double t = 0;
  for (int i = 0; i < n; ++i) {
    const double u = double(i) / (n - 1);
    t += 0.5 + 1.5 * std::sin(3.14159265358979323846 * u);
    s.push_back({200 + 6 * t + 0.7 * r.next(), 300 + 40 * std::sin(t / 8) + 0.7 * r.next(),
                 4095 * std::sin(3.14159265358979323846 * (0.05 + 0.9 * u)) + 40 * r.next()});
  }
  return s;
}

uint64_t fnv(uint64_t h, int64_t v) {
  for (int i = 0; i < 8; ++i) {
    h ^= uint64_t(v >> (8 * i)) & 0xFF;
    h *= 1099511628211ull;
  }
  return h;
}

// Micro-pixel rounding keeps the checksum stable against last-bit differences.
uint64_t fnv_value(uint64_t h, double v) { return fnv(h, std::llround(v * 1e6)); }

struct run_result {
  uint64_t checksum = 1469598103934665603ull;
  int first_settled = -1;  // settled count of the first full pass that released any
  std::vector<stroke_sample> final;  // every packet's corrected values at the end
};

// Drives the tablet as the canvas view does: one packet per pen pass, a full
// correction every `interval` passes and the cheap one between, then the pen
// lifts and the rest is released. Checks the invariants of every full pass.
run_result run_stroke(bare_tablet& t, const std::vector<stroke_sample>& stroke) {
  run_result res;
  kvtest::drive_stroke(t, stroke, [&](size_t, bool full) {
    if (!full) {
      t.reset_corrected_points();
      return;
    }
    const int pos = t.read_pos, entry = t.entry_index;
    t.correct_points();
    EXPECT_EQ(t.entry_index, entry);
    EXPECT_EQ(t.read_pos, pos + t.settled.size());
    // settled then provisional: the pending packets, each once, in order.
    EXPECT_EQ(t.settled.size() + t.provisional.size(), t.queue.size() - pos);
    for (int i = 0; i < t.settled.size(); ++i) EXPECT_EQ(t.settled[i], t.queue[pos + i]);
    for (int i = 0; i < t.provisional.size(); ++i)
      EXPECT_EQ(t.provisional[i], t.queue[pos + t.settled.size() + i]);
    res.checksum = fnv(fnv(res.checksum, t.settled.size()), t.provisional.size());
    for (const c_packets* list : {&t.settled, &t.provisional})
      for (const c_packet* p : *list)
        res.checksum = fnv_value(fnv_value(fnv_value(res.checksum, p->x), p->y), p->pressure);
    if (res.first_settled < 0 && pos > 0 && t.settled.size() > 0) res.first_settled = t.settled.size();
  });
  EXPECT_EQ(t.read_pos, t.queue.size());
  for (const c_packet* p : t.queue) res.final.push_back({p->x, p->y, p->pressure});
  return res;
}

// One row of settings over the seeded stroke.
run_result run_row(bool alternate, int entry, unsigned level) {
  bare_tablet t;
  t.entries = alternate ? t.alternate_entries : t.standard_entries;
  t.entry_index = entry;
  t.level = level;
  return run_stroke(t, seeded_stroke());
}

std::string row_name(bool alternate, int entry, unsigned level) {
  return std::string(alternate ? "alternate" : "standard") + " entry " + std::to_string(entry) + " level " +
         std::to_string(level);
}

// The settled and provisional values of every full pass, as checksums, for
// both tables at a spread of entries and levels. The loops of the correction
// run in a fixed order; a change of that order changes these on purpose.
TEST_F(StrokeCorrection, GoldenStrokes) {
  const std::vector<stroke_sample> stroke = seeded_stroke();
  struct Row {
    bool alternate;
    int entry;
    unsigned level;
    uint64_t checksum;
  };
  const Row rows[] = {
      // Entry 0 releases each packet as it comes: nothing is left to smooth.
      {false, 0, 0, 0x799dd2d92b21d591ull},
      {false, 0, 1, 0x799dd2d92b21d591ull},
      {false, 0, 3, 0x799dd2d92b21d591ull},
      {false, 0, 8, 0x799dd2d92b21d591ull},
      {false, 1, 0, 0x2c6e7a3feafbd01eull},
      {false, 1, 1, 0xf088e55d153b3646ull},
      {false, 1, 3, 0x13b148a07fe712ecull},
      {false, 1, 8, 0xa1eadc536910e322ull},
      {false, 4, 0, 0xbd63b70133359347ull},
      {false, 4, 1, 0x32616cec107f606full},
      {false, 4, 3, 0x11ab2b48e7b220a5ull},
      {false, 4, 8, 0x92f896b3498a790aull},
      {false, 9, 0, 0x65de38dc59f416c5ull},
      {false, 9, 1, 0xc7e8dda4ada110adull},
      {false, 9, 3, 0x605dbe0376e1de72ull},
      {false, 9, 8, 0xc76dfbd13a782401ull},
      {false, 14, 0, 0x3daada983182719aull},
      {false, 14, 1, 0x46e19f181dab9425ull},
      {false, 14, 3, 0x41aa0d707f910cc6ull},
      {false, 14, 8, 0x3ceb2b897008a9a6ull},
      {true, 0, 0, 0x799dd2d92b21d591ull},
      {true, 0, 1, 0x799dd2d92b21d591ull},
      {true, 0, 3, 0x799dd2d92b21d591ull},
      {true, 0, 8, 0x799dd2d92b21d591ull},
      {true, 1, 0, 0x2c6e7a3feafbd01eull},
      {true, 1, 1, 0xf088e55d153b3646ull},
      {true, 1, 3, 0x13b148a07fe712ecull},
      {true, 1, 8, 0xa1eadc536910e322ull},
      {true, 4, 0, 0x42396d9c6e147b58ull},
      {true, 4, 1, 0xd65b8550fb6a9369ull},
      {true, 4, 3, 0x3b1e12aa7e8015ddull},
      {true, 4, 8, 0xed19ee56adcee9aaull},
      {true, 9, 0, 0xf3272bc05e7f0659ull},
      {true, 9, 1, 0xac51e1f5d7d44107ull},
      {true, 9, 3, 0x174fc5b0e5fd69f4ull},
      {true, 9, 8, 0xad8d937054cecf45ull},
      {true, 14, 0, 0x76bb3fbc2e86f9d5ull},
      {true, 14, 1, 0x524140efd9b2ddd2ull},
      {true, 14, 3, 0xaa0e7f8509ed22b2ull},
      {true, 14, 8, 0x8148dad18316224cull},
  };
  for (const Row& row : rows) {
    const run_result res = run_row(row.alternate, row.entry, row.level);
    const std::string name = row_name(row.alternate, row.entry, row.level);
    EXPECT_EQ(res.checksum, row.checksum) << name << std::hex << " got 0x" << res.checksum;
    // Whatever the setting, the corrected path stays near the pen's (the
    // strongest settings pull the bends of this stroke in by some 20 pixels).
    double worst = 0;
    for (size_t i = 0; i < stroke.size(); ++i)
      worst = std::max(worst, std::hypot(res.final[i].x - stroke[i].x, res.final[i].y - stroke[i].y));
    EXPECT_LT(worst, 30.0) << name;
    // The press point leaves unchanged.
    EXPECT_EQ(res.final[0].x, stroke[0].x) << name;
    EXPECT_EQ(res.final[0].y, stroke[0].y) << name;
    EXPECT_EQ(res.final[0].pressure, 0) << name;
    // Level 0 smooths pressure only.
    if (row.level == 0) {
      for (size_t i = 0; i < stroke.size(); ++i) {
        EXPECT_EQ(res.final[i].x, stroke[i].x) << name << " packet " << i;
        EXPECT_EQ(res.final[i].y, stroke[i].y) << name << " packet " << i;
      }
    }
  }
}

TEST_F(StrokeCorrection, ExplicitValues) {
  struct Row {
    bool alternate;
    int entry;
    unsigned level;
    int first_settled;  // released by the first full pass that released any
    stroke_sample p30, p57;    // packets 30 and 57 after the stroke
  } rows[] = {
      {false, 4, 3, 1, {471.768507, 276.892263, 4065.441465}, {711.016009, 262.580006, 1014.103931}},
      {false, 14, 8, 2, {466.738322, 290.359346, 4063.497507}, {708.748011, 263.401247, 1011.634401}},
      {true, 4, 3, 1, {471.711427, 276.958123, 4065.535171}, {711.016701, 262.545723, 1013.306619}},
      {true, 14, 8, 2, {471.389051, 278.811165, 4063.601691}, {710.457158, 263.067977, 1011.706705}},
  };
  for (const Row& row : rows) {
    const run_result res = run_row(row.alternate, row.entry, row.level);
    const std::string name = row_name(row.alternate, row.entry, row.level);
    EXPECT_EQ(res.first_settled, row.first_settled) << name;
    for (auto [i, want] : {std::pair{30, row.p30}, std::pair{57, row.p57}}) {
      EXPECT_NEAR(res.final[i].x, want.x, 1e-6) << name << " packet " << i;
      EXPECT_NEAR(res.final[i].y, want.y, 1e-6) << name << " packet " << i;
      EXPECT_NEAR(res.final[i].pressure, want.pressure, 1e-6) << name << " packet " << i;
    }
  }
}

TEST_F(StrokeCorrection, EntryBeyondTheTableActsAsTheLast) {
  // Brush value 40 gives entry index 39: it works as entry 14 and stays 39.
  const std::vector<stroke_sample> stroke = seeded_stroke();
  bare_tablet a, b;
  a.entry_index = 14;
  b.entry_index = 39;
  EXPECT_EQ(run_stroke(a, stroke).checksum, run_stroke(b, stroke).checksum);
  EXPECT_EQ(b.entry_index, 39);
}

TEST_F(StrokeCorrection, PullBackComesFromItsParameter) {
  const std::vector<stroke_sample> stroke = seeded_stroke();
  auto checksum = [&] {
    bare_tablet t;
    t.entry_index = 9;
    t.level = 8;
    return run_stroke(t, stroke).checksum;
  };
  const uint64_t by_default = checksum();
  set_pull_back(15);
  EXPECT_EQ(checksum(), by_default);
  set_pull_back(0);
  EXPECT_NE(checksum(), by_default);
}

TEST_F(StrokeCorrection, WhatIsReleasedAtOnce) {
  struct Case {
    int entry;
    bool hold_back;
    bool all;  // every pending packet settles
  } cases[] = {{0, true, true}, {9, false, true}, {9, true, false}};
  for (const Case& c : cases) {
    bare_tablet t;
    t.entry_index = c.entry;
    t.begin_stroke();
    t.hold_back = c.hold_back;
    for (int i = 0; i < 12; ++i) t.add_point(i, 0.1 * i * i, 1000);
    t.correct_points();
    EXPECT_EQ(t.settled.size() == 12, c.all) << c.entry << " " << c.hold_back;
    EXPECT_EQ(t.settled.size() + t.provisional.size(), 12);
    // The first packet always goes out untouched.
    ASSERT_GT(t.settled.size(), 0);
    EXPECT_EQ(t.settled[0]->x, 0);
    EXPECT_EQ(t.settled[0]->pressure, 1000);
  }
}

TEST_F(StrokeCorrection, LightFormHoldsBackThenSmooths) {
  bare_tablet t;
  t.entries = t.standard_entries;
  t.entry_index = 4;
  t.begin_stroke();
  t.hold_back = true;
  // A straight run with one sample 2 pixels off it.
  for (int i = 0; i < 8; ++i) t.add_point(i, i == 4 ? 2 : 0, i == 4 ? 2000 : 1000);
  ASSERT_TRUE(t.next_packet());  // the first goes out as it is
  EXPECT_FALSE(t.next_packet());  // under 10 pixels of path: entry 4 holds back
  EXPECT_EQ(t.read_pos, 1);
  EXPECT_EQ(t.queue[4]->y, 2);

  t.hold_back = false;
  while (t.next_packet()) {
  }
  EXPECT_EQ(t.read_pos, 8);
  // 50 rounds per release pulled the odd sample towards its neighbours, and
  // S pulled it back a little; its raw values keep where the pen was.
  EXPECT_LT(t.queue[4]->y, 1.0);
  EXPECT_GT(t.queue[4]->y, 0.0);
  EXPECT_LT(t.queue[4]->pressure, 2000);
  EXPECT_EQ(t.queue[4]->raw_y, 2);
  EXPECT_EQ(t.queue[0]->y, 0);  // handed out before: never moved
}

}  // namespace
