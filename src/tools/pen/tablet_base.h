// The tablet object of a canvas view: the current pen values, the packets of
// the running stroke and the pool they come from.
//
// A driver (query_device, poll) appends one packet per accepted pen sample to
// queue; the view and the tools drain it from read_pos on. Packets are pooled:
// the tablet owns every packet it creates, a stroke's packets go back to spare
// when the next stroke begins, and a new packet is created only while spare is
// empty, so after its longest stroke a tablet allocates no more.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/core/wintab.h"
#include "tools/pen/packet.h"

namespace paint {

class c_tablet_base {
public:
  explicit c_tablet_base(HWND window);
  virtual ~c_tablet_base();
  c_tablet_base(const c_tablet_base&) = delete;
  c_tablet_base& operator=(const c_tablet_base&) = delete;

  // Reads the device's pressure range into pressure_max.
  virtual void query_device() = 0;
  // Asks the device again (query_device), opens the stroke, and returns every
  // queued packet to spare, the last first.
  virtual void begin_stroke();
  // Appends the samples the device accepted since the last call. x, y: the
  // pointer in the canvas window's client coordinates.
  virtual void poll(int x, int y) = 0;
  // Closes the stroke.
  virtual void end_stroke();
  // The packets of the stroke, handed out or not.
  virtual int packet_count();
  // Hands out the packet at read_pos: its x, y, pressure, status and time
  // become the current values, and read_pos advances. False, with nothing
  // changed, when every packet was handed out.
  virtual bool next_packet();

  // Appends a packet at (x, y) with that pressure as both raw and corrected
  // values (mouse input, the press point of a stroke). Status and time stay as
  // the reused packet had them.
  void add_point(double x, double y, double pressure);
  // The last spare packet, or a new one (status 0, time 0) when spare is empty.
  // The tablet keeps owning it.
  c_packet* take_packet();
  // Moves the packets of list, the last first, to the end of spare.
  void recycle_packets(c_packets& list);

  // How many packets this tablet has created in its life.
  int created_packets() const { return static_cast<int>(owned_.size()); }

  HWND window;
  // The current values: the last packet handed out (pressure, status and the
  // orientation also follow every packet the driver accepts).
  double x = 0;
  double y = 0;
  double pressure = 0;
  double time = 0;
  uint32_t status = 0;
  int32_t azimuth = 0;
  int32_t altitude = 0;
  c_packets queue;  // the stroke, oldest first
  c_packets spare;  // ready for reuse
  int32_t received = 0;  // samples the driver examined since the stroke began
  bool hold_back = false;  // the correction may hold packets back
  int32_t read_pos = 0;  // the next packet to hand out
  double pressure_max = 0;  // the device's maximum raw pressure; 0: accept nothing
  int32_t out_org_x = 0;  // the device's output space
  int32_t out_org_y = 0;
  int32_t out_ext_x = 0;
  int32_t out_ext_y = 0;
  bool collecting = false;

protected:
  // Copies the packet's values into the current values and advances read_pos.
  void hand_out(const c_packet& p);

private:
  std::vector<std::unique_ptr<c_packet>> owned_;
};

}  // namespace paint
