// Points and vectors of two doubles.
#pragma once

namespace paint {

struct c_dpoint {
  double x, y;
  c_dpoint() : x(0), y(0) {}
  c_dpoint(double x_, double y_) : x(x_), y(y_) {}
};

struct c_dvector {
  double x, y;
  c_dvector(double x_, double y_) : x(x_), y(y_) {}
};

}  // namespace paint
