// Natural cubic spline curves: pressure curves and tone curves.
//
// A curve is a list of control points in the unit square, in order of
// increasing x, interpolated by a natural cubic spline (second derivative 0 at
// both ends). It is stored as a curve text: the coordinates x0 y0 x1 y1 …, each
// × 4096 and truncated, separated by single blanks ("0 0 4096 4096" is the
// identity).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/ptrvector.h"

namespace paint {

struct c_spline_point {
  double x, y;
  c_spline_point(double x_, double y_) : x(x_), y(y_) {}
};

class c_spline {
public:
  c_spline() = default;
  c_spline(const c_spline&) = delete;
  c_spline& operator=(const c_spline&) = delete;
  // Deletes every point.
  virtual ~c_spline();

  void add_point(double x, double y);
  // Before the point at index (0 … count; count appends).
  void insert_point(double x, double y, int index);
  // Deletes the point unless it is the first or the last: a curve keeps its
  // two end points.
  void remove_point(int index);

  // Works out the coefficients for the current points. Evaluation uses only
  // what the last prepare saw, so call it after the points change.
  virtual void prepare();
  // y at x. Outside the first and last x the end intervals' cubics go on; the
  // result is not clamped.
  virtual double eval(double x) const;

  ptrvector<c_spline_point> points;  // owned

private:
  // prepared count + 3 doubles each, reallocated only when the count changes.
  std::vector<double> x_, y_, z_, work_, h_;
  int prepared_ = 0;
};

// The curve text of the spline ("" for none).
std::string spline_to_text(const c_spline* spline);

// A new prepared spline from a curve text; the caller owns it. The empty text
// gives the identity (0, 0)–(1, 1). Curve texts come from files, so a text that
// is not a well-formed curve (an odd count of numbers, anything but digits,
// blanks and tabs, a number that does not fit, or x not strictly increasing)
// gives the identity curve too and writes a debug line; evaluation can then
// never yield NaN.
c_spline* spline_from_text(std::string_view text);

}  // namespace paint
