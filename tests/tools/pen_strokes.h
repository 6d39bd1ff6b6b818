// Strokes for the tablet tests and the correction benchmark: a tablet without
// a device, and a stroke driven through it as the canvas view drives one.
#pragma once

#include <vector>

#include "tools/pen/tablet.h"

namespace kvtest {

// A tablet without a device: packets come from the test.
class bare_tablet : public paint::c_tablet {
public:
  bare_tablet() : c_tablet(nullptr) {}
  void query_device() override {}
  void poll(int, int) override {}
};

struct stroke_sample {
  double x, y, pressure;
};

// The press point with pressure 0, then one packet per pen pass (5 ms apart)
// followed by pass(index, full): full every interval + 1 passes, the view's
// interval at zoom 1 being entry / 2. Then the pen lifts (hold-back off) and
// pass(0, true) releases the rest. pass runs correct_points when full is set
// and reset_corrected_points otherwise.
template <class Pass>
void drive_stroke(bare_tablet& t, const std::vector<stroke_sample>& stroke, Pass pass) {
  t.begin_stroke();
  t.hold_back = true;
  t.add_point(stroke[0].x, stroke[0].y, 0);
  const int interval = t.entry_in_use() / 2;
  int counter = 0;
  for (size_t i = 1; i < stroke.size(); ++i) {
    paint::c_packet* p = t.take_packet();
    p->x = p->raw_x = stroke[i].x;
    p->y = p->raw_y = stroke[i].y;
    p->pressure = p->raw_pressure = stroke[i].pressure;
    p->time = 5.0 * i;
    t.queue.push_back(p);
    const bool full = ++counter > interval;
    if (full) counter = 0;
    pass(i, full);
  }
  t.hold_back = false;
  pass(size_t(0), true);
}

}  // namespace kvtest
