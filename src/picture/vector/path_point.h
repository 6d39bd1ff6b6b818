// A point of a path: an anchor or a control point, in canvas pixels.
#pragma once

namespace paint {

struct c_path_point {
  double x = 0, y = 0;
};

}  // namespace paint
