// One pen sample and the lists that carry samples through a stroke.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"

namespace paint {

// A pen sample. The raw values keep where the pen really was; x, y and pressure
// start equal to them and are then moved by the stroke correction.
class c_packet {
public:
  virtual ~c_packet() = default;

  uint32_t status = 0;  // device status bits (0x10: the eraser end)
  double raw_x = 0;     // screen pixels, as received
  double raw_y = 0;
  double raw_pressure = 0;  // 0 to 4095
  double x = 0;             // after correction
  double y = 0;
  double pressure = 0;
  double time = 0;  // milliseconds; 0 for points added by hand
  int32_t azimuth = 0;  // tenths of a degree
  int32_t altitude = 0;
};

// An ordered list of packets; it does not own them (the tablet does).
class c_packets : public ptrvector<c_packet> {};

}  // namespace paint
