// The path of a stored vector stroke: its items in path order, each a cubic
// Bézier anchor with a control point on either side and the pressures along
// the segment that starts at it. The vector-layer file stores these fields as
// they stand.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"
#include "picture/vector/path_point.h"

namespace paint::vec {

class c_path_item {
public:
  c_path_item() = default;
  virtual ~c_path_item() = default;

  c_path_point in_handle;   // the second handle of the segment ending here
  c_path_point out_handle;  // the first handle of the segment starting here
  c_path_point anchor;
  double anchor_pressure = 0.0;
  // Pressures at ¼, ½ and ¾ of the segment starting here.
  double pressure_samples[3] = {1.0, 1.0, 1.0};
  uint8_t flag = 1;  // the segment starting here is drawn
};

class Path {
public:
  Path() = default;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  // Deletes every item.
  virtual ~Path();

  ptrvector<c_path_item> items;  // path order; owned
};

}  // namespace paint::vec
