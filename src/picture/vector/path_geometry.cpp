// The geometric path operations: halving of cubic segments, the distance to
// a segment, and the segment and ellipse builders.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "picture/vector/pic_path.h"

namespace paint {

namespace {

// Halves never overflow where a sum of two large coordinates would.
c_path_point mid(c_path_point a, c_path_point b) { return {a.x * 0.5 + b.x * 0.5, a.y * 0.5 + b.y * 0.5}; }

bool finite(c_path_point p) { return std::isfinite(p.x) && std::isfinite(p.y); }

double distance(c_path_point a, c_path_point b) {
  const double dx = a.x - b.x, dy = a.y - b.y;
  return std::sqrt(dx * dx + dy * dy);
}

// de Casteljau at t = ½: left = (p0, m01, m012, m), right = (m, m123, m23, p3).
struct halved {
  c_path_point left[4], right[4];
};

halved halve(c_path_point p0, c_path_point c1, c_path_point c2, c_path_point p3) {
  const c_path_point m01 = mid(p0, c1), m12 = mid(c1, c2), m23 = mid(c2, p3);
  const c_path_point m012 = mid(m01, m12), m123 = mid(m12, m23);
  const c_path_point m = mid(m012, m123);
  return {{p0, m01, m012, m}, {m, m123, m23, p3}};
}

double segment_distance(const c_path_point (&s)[4], c_path_point point, int depth) {
  const bool apart = std::fabs(s[3].y - s[0].y) >= 2 || std::fabs(s[3].x - s[0].x) >= 2;
  if (apart && depth < max_distance_depth) {
    const halved h = halve(s[0], s[1], s[2], s[3]);
    return std::min(segment_distance(h.left, point, depth + 1), segment_distance(h.right, point, depth + 1));
  }
  return std::min(distance(point, s[0]), distance(point, s[3]));
}

void append_subdivided_segment(SubPath& copy, c_path_point p0, c_path_point c1, c_path_point c2,
                               c_path_point p3, int depth) {
  if (depth > 0) {
    const halved h = halve(p0, c1, c2, p3);
    append_subdivided_segment(copy, h.left[0], h.left[1], h.left[2], h.left[3], depth - 1);
    append_subdivided_segment(copy, h.right[0], h.right[1], h.right[2], h.right[3], depth - 1);
    return;
  }
  copy.items[copy.items.size() - 1]->out_handle = c1;
  copy.add_item(c2, p3, p3, 1.0, 2.0);
}

}  // namespace

double bezier_distance(c_path_point p0, c_path_point c1, c_path_point c2, c_path_point p3, c_path_point point) {
  if (!finite(p0) || !finite(c1) || !finite(c2) || !finite(p3) || !finite(point))
    return std::numeric_limits<double>::infinity();
  const c_path_point segment[4] = {p0, c1, c2, p3};
  return segment_distance(segment, point, 0);
}

SubPath* SubPath::subdivided_copy(int depth) const {
  if (items.size() <= 1) return clone();
  depth = std::clamp(depth, 0, max_subdivision_depth);
  auto copy = std::make_unique<SubPath>();
  const c_path_point first = items[0]->anchor;
  copy->add_item(first, first, first, 1.0, 2.0);
  for (int i = 0; i + 1 < items.size(); i++) {
    const c_path_item* a = items[i];
    const c_path_item* b = items[i + 1];
    append_subdivided_segment(*copy, a->anchor, a->out_handle, b->in_handle, b->anchor, depth);
  }
  return copy.release();
}

SubPath* new_segment_sub_path(c_path_point p0, c_path_point p1, double aux) {
  auto sub_path = std::make_unique<SubPath>();
  sub_path->add_item(p0, p0, p0, 4095, aux);
  sub_path->add_item(p1, p1, p1, 4095, aux);
  return sub_path.release();
}

void add_ellipse_to_sub_path(SubPath* sub_path, double x0, double y0, double x1, double y1) {
  if (!sub_path) return;
  const double l = std::min(x0, x1), r = std::max(x0, x1);
  const double t = std::min(y0, y1), b = std::max(y0, y1);
  // (√2 − 1) × 2 / 3 of the full axis is 4/3 (√2 − 1) of the half axis: the
  // handle length of a cubic quarter circle.
  const double k = (std::sqrt(2.0) - 1) * 2 / 3;
  const double dx = (r - l) * k, dy = (b - t) * k;
  const double cx = (l + r) / 2, cy = (t + b) / 2;
  for (int i = 0; i < sub_path->items.size(); i++) delete sub_path->items[i];
  sub_path->items.resize(0);
  // On the screen, with y growing downwards: top, left, bottom, right.
  sub_path->add_item({cx + dx, t}, {cx, t}, {cx - dx, t}, 4095, 2.0);
  sub_path->add_item({l, cy - dy}, {l, cy}, {l, cy + dy}, 4095, 2.0);
  sub_path->add_item({cx - dx, b}, {cx, b}, {cx + dx, b}, 4095, 2.0);
  sub_path->add_item({r, cy + dy}, {r, cy}, {r, cy - dy}, 4095, 2.0);
  sub_path->add_item({cx + dx, t}, {cx, t}, {cx - dx, t}, 4095, 2.0);
}

}  // namespace paint
