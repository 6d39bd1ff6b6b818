// The path of a stored vector stroke: its items in path order, each a cubic
// Bézier node with a control point on either side and the pressures along the
// segment that starts at it.
#pragma once

#include <cstdint>

#include "base/ptrvector.h"

namespace paint {

struct c_path_point {
  double x = 0, y = 0;
};

class c_path_item {
public:
  c_path_item() = default;
  virtual ~c_path_item() = default;

  c_path_point prev;  // control point toward the previous item
  c_path_point next;  // control point toward the next item
  c_path_point pos;   // the item's own position
  // Pressures at 0, ¼, ½ and ¾ of the segment starting here; the first is
  // the item's pressure.
  double pressure[4] = {0, 1.0, 1.0, 1.0};
  uint8_t flag = 1;  // the segment starting here is drawn
};

namespace vec {

class Path {
public:
  Path() = default;
  Path(const Path&) = delete;
  Path& operator=(const Path&) = delete;
  // Deletes every item.
  virtual ~Path();

  ptrvector<c_path_item> items;  // path order; owned
};

}  // namespace vec
}  // namespace paint
