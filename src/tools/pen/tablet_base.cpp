/*
 * Keeps the packets of a stroke and the pool they are drawn from. Handing out a packet only
 * advances read_pos, so it stays in queue until begin_stroke recycles the whole list.
 */
#include "tools/pen/tablet_base.h"

namespace paint {

c_tablet_base::c_tablet_base(HWND window) : window(window) {}

c_tablet_base::~c_tablet_base() = default;

void c_tablet_base::begin_stroke() {
  query_device();
  received = 0;
  collecting = true;
  read_pos = 0;
  recycle_packets(queue);
}

void c_tablet_base::end_stroke() {
  collecting = false;
  received = 0;
}

int c_tablet_base::packet_count() { return queue.size(); }

bool c_tablet_base::next_packet() {
  if (read_pos < 0 || read_pos >= queue.size()) return false;
  hand_out(*queue[read_pos]);
  return true;
}

void c_tablet_base::hand_out(const c_packet& p) {
  x = p.x;
  y = p.y;
  pressure = p.pressure;
  status = p.status;
  time = p.time;
  ++read_pos;
}

void c_tablet_base::add_point(double px, double py, double ppressure) {
  c_packet* p = take_packet();
  p->raw_x = p->x = px;
  p->raw_y = p->y = py;
  p->raw_pressure = p->pressure = ppressure;
  queue.push_back(p);
}

c_packet* c_tablet_base::take_packet() {
  if (!spare.empty()) {
    c_packet* p = spare.back();
    spare.pop_back();
    return p;
  }
  // Growing the vector moves the unique_ptrs but not the packets, so pointers held in the lists
  // stay valid.
  owned_.push_back(std::make_unique<c_packet>());
  return owned_.back().get();
}

void c_tablet_base::recycle_packets(c_packets& list) {
  // Going backward leaves the oldest packet at the end of spare, where take_packet picks it up
  // first.
  for (int i = list.size() - 1; i >= 0; --i) spare.push_back(list[i]);
  list.resize(0);
}

}  // namespace paint
