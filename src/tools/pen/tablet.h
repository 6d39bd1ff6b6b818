// The tablet with stroke correction: the pending packets of a stroke are held
// back until the pen has moved far enough or enough of them have piled up,
// and every release smooths the whole pending part again, so a released point
// already lies on a calm curve.
//
// How much is held back comes from a correction entry (two tables of 15, the
// brush picks one), how much is smoothed from the level (0 to 8). The canvas
// view either drains next_packet (the light form) or, for brushes that use the
// full correction, runs correct_points every interval passes and
// reset_corrected_points between them.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/pen/correction_window.h"
#include "tools/pen/tablet_base.h"

namespace paint {

// One hold-back rule: while the pending path is shorter than distance (screen
// pixels), keep at least count packets pending.
struct c_hosei_data {
  double distance = 0;
  int32_t count = 0;
};

// A correction entry: its rules in increasing distance and its smoothing
// strength.
struct c_hosei {
  std::vector<c_hosei_data> holds;
  double strength = 1.0;
};

class c_tablet : public c_tablet_base {
public:
  static constexpr int kEntryCount = 15;
  static constexpr unsigned kLevelCount = 9;

  explicit c_tablet(HWND window);

  // Does nothing: the tablet keeps collecting until the next begin_stroke.
  void end_stroke() override;
  // The light form: held back like the full form, then 50 rounds of
  // smooth_light over the pending packets before one is handed out.
  bool next_packet() override;
  // True while the packets after read_pos must stay pending.
  virtual bool has_stalled_motion();

  // Releases at most one packet with the full correction; true when one was.
  bool correction_step();
  // Fills settled with what the correction releases now and provisional with
  // the rest of the queue as it would be drawn now (released with ever
  // smaller entries). read_pos and entry_index are left as they were, so the
  // provisional packets are worked on again by the next call.
  void correct_points();
  // The smoothing of correct_points without filling the lists.
  void reset_corrected_points();

  // The entry entry_index selects: entry_index comes from brush values, which
  // come from files, so it is clamped to the table here.
  int entry_in_use() const;

  bool inverted = false;  // the eraser end is in use
  const c_hosei* entries;  // standard_entries or alternate_entries
  c_hosei standard_entries[kEntryCount];
  c_hosei alternate_entries[kEntryCount];
  int32_t entry_index = 4;
  uint32_t level = 3;  // outside 0 to 8 it acts as 1
  int32_t interval = 0;  // passes between full corrections; the view writes it
  c_packets settled;
  c_packets provisional;

private:
  bool correction_step(double pull_back);
  // The common part of correct_points and reset_corrected_points; fill says
  // whether the lists are filled.
  void correct(bool fill);

  c_correction_window window_;
};

}  // namespace paint
