// The hold-back test, the light and the full correction of c_tablet.
//
// Every pass works on the pending packets from read_pos - 1 on: the packet
// before read_pos was handed out already, so the kernels read it but never
// move it. The loops run in a fixed order (backward, then forward; cycles of
// circle and position passes, then pressure passes): results, and the stored
// goldens of the tests, depend on it.
#include "tools/pen/tablet.h"

#include <algorithm>

#include "base/math/geometry.h"
#include "tools/pen/pen_params.h"
#include "tools/pen/smoothing.h"

namespace paint {

namespace {

struct level_row {
  int cycles;
  double circle_factor;
  double position_multiplier;
};

// Levels 0 to 8; level 0 smooths pressure only.
constexpr level_row kLevels[c_tablet::kLevelCount] = {
    {0, 0.0, 0}, {1, 0.9, 1}, {2, 0.95, 2}, {3, 1.0, 4}, {4, 1.05, 6},
    {5, 1.06, 8}, {6, 1.07, 10}, {7, 1.08, 8}, {8, 1.08, 15},
};

const level_row& level_of(uint32_t level) { return kLevels[level < c_tablet::kLevelCount ? level : 1]; }

double pull_back_strength() { return pen_param(kParamCorrectionPullBack); }

}  // namespace

int c_tablet::entry_in_use() const { return std::clamp(entry_index, 0, kEntryCount - 1); }

void c_tablet::end_stroke() {}

bool c_tablet::has_stalled_motion() {
  const c_packets& q = queue;
  const int size = q.size();
  if (size == 0) return true;
  double length = 0;
  for (int k = std::max(read_pos, 0); k + 1 < size; ++k)
    length += point_distance(q[k]->x, q[k]->y, q[k + 1]->x, q[k + 1]->y);
  if (!hold_back) return false;
  const int pending = size - read_pos - 3;
  for (const c_hosei_data& rule : entries[entry_in_use()].holds)
    if (length < rule.distance && rule.count > pending) return true;
  return false;
}

bool c_tablet::next_packet() {
  if (read_pos == 0 || !collecting) return c_tablet_base::next_packet();
  if (has_stalled_motion()) return false;
  const c_packets& q = queue;
  const int size = q.size();
  if (read_pos >= size) return false;
  const double pull_back = pull_back_strength();
  const int s = std::max(0, read_pos - 1);
  for (int round = 0; round < 50; ++round) {
    for (int k = size - 3; k >= s; --k) smooth_light(*q[k], *q[k + 1], *q[k + 2], pull_back);
    for (int k = s; k <= size - 3; ++k) smooth_light(*q[k], *q[k + 1], *q[k + 2], pull_back);
  }
  hand_out(*q[read_pos]);
  return true;
}

bool c_tablet::correction_step() { return correction_step(pull_back_strength()); }

bool c_tablet::correction_step(double pull_back) {
  if (read_pos == 0 || !collecting) return c_tablet_base::next_packet();
  if (has_stalled_motion()) return false;
  const c_packets& q = queue;
  const int size = q.size();
  if (read_pos >= size) return false;

  const level_row& lv = level_of(level);
  c_correction_passes passes;
  passes.cycles = lv.cycles;
  passes.pressure_strength = entries[entry_in_use()].strength;
  const double t = passes.pressure_strength;
  passes.circle_weight = t * t * t * t * lv.circle_factor;
  passes.position_strength = t * lv.position_multiplier;
  passes.pull_back = pull_back;
  // Pressure only near the end of the queue: older pending pressures settled
  // in earlier steps.
  const int s = std::max(0, read_pos - 1);
  const int s2 = std::max({0, size - 4, read_pos - 1});
  window_.smooth(q, s, s2, passes);
  hand_out(*q[read_pos]);
  return true;
}

void c_tablet::correct(bool fill) {
  settled.resize(0);
  provisional.resize(0);
  const double pull_back = pull_back_strength();
  while (correction_step(pull_back))
    if (fill) settled.push_back(queue[read_pos - 1]);

  // The rest as it would be drawn now: released with ever smaller entries,
  // whatever none of them releases taken as it stands.
  const int saved_entry = entry_index;
  const int saved_pos = read_pos;
  for (entry_index = entry_in_use() - 1; entry_index >= 1; --entry_index)
    while (correction_step(pull_back))
      if (fill) provisional.push_back(queue[read_pos - 1]);
  for (; read_pos < queue.size(); ++read_pos)
    if (fill) provisional.push_back(queue[read_pos]);
  entry_index = saved_entry;
  read_pos = saved_pos;
}

void c_tablet::correct_points() { correct(true); }

void c_tablet::reset_corrected_points() { correct(false); }

}  // namespace paint
