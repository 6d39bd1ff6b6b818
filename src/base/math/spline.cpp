/*
 * Fits a cubic through control points in two stages: prepare copies the points into flat arrays
 * and solves for the curvature terms z, and eval reads just those arrays and prepared_, not the
 * list. spline_to_text and spline_from_text carry a curve to and from its stored text. The reader
 * returns a prepared spline even when it rejects the text.
 */
#include "base/math/spline.h"

#include <cmath>

#include "platform/core/debug.h"
#include "platform/core/numtext.h"

namespace paint {

c_spline::~c_spline() {
  for (c_spline_point* p : points) delete p;
}

void c_spline::add_point(double x, double y) { points.push_back(new c_spline_point(x, y)); }

void c_spline::insert_point(double x, double y, int index) {
  c_spline_point* p = new c_spline_point(x, y);
  // insert throws on an index outside 0 … size; p is in no list then, so it is freed before the
  // exception goes on.
  try {
    points.insert(index, p);
  } catch (...) {
    delete p;
    throw;
  }
}

void c_spline::remove_point(int index) {
  if (index <= 0 || index >= points.size() - 1) return;
  c_spline_point* p = points[index];
  points.remove(p);
  delete p;
}

void c_spline::prepare() {
  const int n = points.size();
  // The empty test covers a first call without points, where n equals prepared_ (both 0) but the
  // arrays have no storage yet.
  if (n != prepared_ || x_.empty()) {
    std::size_t len = static_cast<std::size_t>(n) + 3;
    x_.assign(len, 0);
    y_.assign(len, 0);
    z_.assign(len, 0);
    work_.assign(len, 0);
    h_.assign(len, 0);
  }
  prepared_ = n;
  for (int i = 0; i < n; ++i) {
    x_[i] = points[i]->x;
    y_[i] = points[i]->y;
  }
  if (n < 3) return;

  // Tridiagonal system for z = one sixth of the second derivative, natural ends.
  double* x = x_.data();
  double* y = y_.data();
  double* z = z_.data();
  double* w = work_.data();
  double* h = h_.data();
  z[0] = 0;
  z[n - 1] = 0;
  for (int i = 0; i <= n - 2; ++i) {
    h[i] = x[i + 1] - x[i];
    w[i + 1] = (y[i + 1] - y[i]) / h[i];
  }
  z[1] = w[2] - w[1] - h[0] * z[0];
  w[1] = 2 * (x[2] - x[0]);
  // Forward elimination reuses w: each slot turns from slope into pivot, so z[i + 1] must read w[i
  // + 1] before the next line overwrites it. For (0, 0), (0.5, 1), (1, 0) this loop is skipped:
  // z[1] is -2 - 2 = -4, w[1] is 2, and the last loop gives z[1] = -2.
  for (int i = 1; i <= n - 3; ++i) {
    double t = h[i] / w[i];
    z[i + 1] = w[i + 2] - w[i + 1] - z[i] * t;
    w[i + 1] = 2 * (x[i + 2] - x[i]) - h[i] * t;
  }
  z[n - 2] = z[n - 2] - h[n - 2] * z[n - 1];
  for (int i = n - 2; i >= 1; --i) z[i] = (z[i] - h[i] * z[i + 1]) / w[i];
}

double c_spline::eval(double t) const {
  const int n = prepared_;
  if (n < 2) return t;
  const double* x = x_.data();
  const double* y = y_.data();
  const double* z = z_.data();
  if (n == 2) return y[0] + t * (y[1] - y[0]);
  // Finds the first point with t <= x[k], else the last point, then steps back to the interval's
  // left end. With x = 0, 0.5, 1 and t = 0.5 the search ends at 1 and i becomes 0.
  int i = 0, j = n - 1;
  while (i < j) {
    int k = (i + j) / 2;
    if (t <= x[k]) j = k;
    else i = k + 1;
  }
  if (i > 0) --i;
  double h = x[i + 1] - x[i];
  double d = t - x[i];
  // At d = h the z terms cancel and y[i + 1] remains, so neighbouring cubics meet at the points.
  return y[i] + d * ((y[i + 1] - y[i]) / h - (2 * z[i] + z[i + 1]) * h) + d * d * 3 * z[i] +
         d * d * d * (z[i + 1] - z[i]) / h;
}

std::string spline_to_text(const c_spline* spline) {
  std::string text;
  if (!spline) return text;
  for (const c_spline_point* p : spline->points) {
    if (!text.empty()) text.push_back(' ');
    text += IntToStr(static_cast<int>(p->x * 4096));
    text.push_back(' ');
    text += IntToStr(static_cast<int>(p->y * 4096));
  }
  return text;
}

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The numbers of a curve text, or false when it is not a list of decimal
// integers separated by blanks.
bool read_curve_numbers(std::string_view text, std::vector<int>& numbers) {
  std::size_t i = 0;
  while (true) {
    while (i < text.size() && is_blank(text[i])) ++i;
    if (i == text.size()) return true;
    std::size_t start = i;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    int v;
    // No digit at start means a sign, point or letter, so "-5" and "0.5" both fail.
    if (i == start || !TryStrToInt(text.substr(start, i - start), v)) return false;
    numbers.push_back(v);
  }
}

c_spline* identity_spline() {
  c_spline* s = new c_spline();
  s->add_point(0, 0);
  s->add_point(1, 1);
  s->prepare();
  return s;
}

}  // namespace

c_spline* spline_from_text(std::string_view text) {
  if (text.empty()) return identity_spline();
  std::vector<int> numbers;
  const char* fault = nullptr;
  if (!read_curve_numbers(text, numbers) || numbers.empty()) fault = "not a list of numbers";
  else if (numbers.size() % 2 != 0) fault = "odd count of numbers";
  // Equal x would make h zero in prepare, which divides by it.
  for (std::size_t i = 2; !fault && i < numbers.size(); i += 2)
    if (numbers[i] <= numbers[i - 2]) fault = "x not increasing";
  if (fault) {
    dputs("spline_from_text: " + std::string(fault) + " in curve text '" + std::string(text) +
          "', identity curve used");
    return identity_spline();
  }
  c_spline* s = new c_spline();
  for (std::size_t i = 0; i < numbers.size(); i += 2)
    s->add_point(numbers[i] / 4096.0, numbers[i + 1] / 4096.0);
  s->prepare();
  return s;
}

}  // namespace paint
