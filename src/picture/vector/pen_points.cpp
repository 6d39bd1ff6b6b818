/*
 * Turns a stroke's path into two lists of points with pressure and measures distances against
 * them. points_from_path checks the items, then flatten_curve halves each curve and appends its
 * pieces to both lists. distance_to reads only the second list, while update_bounds reads the
 * first. The lists hold separate allocations, so each is freed on its own. Rebuilding the points
 * leaves the bounds as they were.
 */
#include "picture/vector/pen_points.h"

#include <algorithm>
#include <cmath>

#include "picture/vector/vec_path.h"

namespace paint {

vec::Path::~Path() {
  for (int i = 0; i < items.size(); i++) delete items[i];
  items.resize(0);
}

c_pen_points::c_pen_points() = default;

namespace {

// The resize drops the dead pointers, so points_from_path can fill the same list again.
void delete_points(ptrvector<c_pen_point>& list) {
  for (int i = 0; i < list.size(); i++) delete list[i];
  list.resize(0);
}

struct flat_point {
  double x, y;
};

// Appends the start points of the curve's pieces to both lists.
void flatten_curve(c_pen_points& stroke, flat_point p0, flat_point p1, flat_point p2,
                   flat_point p3, double w0, double w3, int depth) {
  // A straight curve from x = 0 to 10 with evenly spaced handles spans 10, 5, then 2.5, so it ends
  // as four pieces starting at 0, 2.5, 5 and 7.5.
  if ((std::fabs(p3.y - p0.y) < 3 && std::fabs(p3.x - p0.x) < 3) ||
      depth >= c_pen_points::max_flatten_depth) {
    stroke.points.push_back(new c_pen_point(p0.x, p0.y, w0, 0));
    stroke.points2.push_back(new c_pen_point(p0.x, p0.y, w0, 0));
    return;
  }
  // de Casteljau at t = ½.
  auto mid = [](flat_point a, flat_point b) { return flat_point{(a.x + b.x) / 2, (a.y + b.y) / 2}; };
  const flat_point a = mid(p0, p1), c = mid(p1, p2), e = mid(p2, p3);
  const flat_point d = mid(a, c), g = mid(c, e), h = mid(d, g);
  const double k = (w0 + w3) / 2;
  // The first half goes first to keep the points in path order. Both halves share h and k, so
  // pressures 0.2 and 0.6 meet at 0.4.
  flatten_curve(stroke, p0, a, d, h, w0, k, depth + 1);
  flatten_curve(stroke, h, g, e, p3, k, w3, depth + 1);
}

bool finite_point(const c_path_point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool finite_item(const vec::c_path_item* item) {
  return item && finite_point(item->in_handle) && finite_point(item->out_handle) &&
         finite_point(item->anchor) && std::isfinite(item->anchor_pressure);
}

}  // namespace

c_pen_points::~c_pen_points() {
  delete_points(points);
  delete_points(points2);
  if (brush && brush_deleter) brush_deleter(brush);
  delete path;
}

void c_pen_points::set_brush(c_brush* b, void (*deleter)(c_brush*)) {
  // Setting the same brush again only replaces its deleter.
  if (brush && brush != b && brush_deleter) brush_deleter(brush);
  brush = b;
  brush_deleter = deleter;
}

void c_pen_points::update_bounds() {
  for (int i = 0; i < points.size(); i++) {
    const c_pen_point* p = points[i];
    if (!p) continue;
    // The first point closes an open box to zero size. A box already closed is only widened, so
    // its old extents stay.
    if (bounds[2] < bounds[0]) {
      bounds[0] = bounds[2] = p->x;
      bounds[1] = bounds[3] = p->y;
      continue;
    }
    bounds[0] = std::min(bounds[0], p->x);
    bounds[1] = std::min(bounds[1], p->y);
    bounds[2] = std::max(bounds[2], p->x);
    bounds[3] = std::max(bounds[3], p->y);
  }
}

void c_pen_points::points_from_path() {
  if (!path) return;
  delete_points(points);
  delete_points(points2);
  ptrvector<vec::c_path_item>& items = path->items;
  if (items.size() < 2) return;
  // All items are checked before any is flattened, so a bad last item cannot leave the lists half
  // filled.
  for (int i = 0; i < items.size(); i++)
    if (!finite_item(items[i])) return;
  for (int i = 0; i + 1 < items.size(); i++) {
    const vec::c_path_item* p = items[i];
    const vec::c_path_item* q = items[i + 1];
    flatten_curve(*this, {p->anchor.x, p->anchor.y}, {p->out_handle.x, p->out_handle.y},
                  {q->in_handle.x, q->in_handle.y}, {q->anchor.x, q->anchor.y}, p->anchor_pressure,
                  q->anchor_pressure, 0);
  }
  const vec::c_path_item* last = items.back();
  points.push_back(new c_pen_point(last->anchor.x, last->anchor.y, last->anchor_pressure, 0));
  points2.push_back(new c_pen_point(last->anchor.x, last->anchor.y, last->anchor_pressure, 0));
}

double c_pen_points::distance_to(double x, double y) const {
  double best = 10000000;
  if (!std::isfinite(x) || !std::isfinite(y)) return best;
  bool any = false;
  for (int i = 0; i < points2.size(); i++) {
    const c_pen_point* p = points2.at(i);
    if (!p) continue;
    const double d = std::hypot(p->x - x, p->y - y);
    // The first point replaces the starting value even when it lies farther away than that.
    if (!any || d < best) best = d;
    any = true;
  }
  return best;
}

double min_distance_to_stroke(c_pen_points* stroke, c_pen_points* other) {
  if (!stroke || !other) return -1;
  // This value remains only when the other list gives no point. If the stroke's second list is
  // empty instead, distance_to makes the result 10000000.
  double best = 100000000000.0;
  for (int i = 0; i < other->points.size(); i++) {
    const c_pen_point* p = other->points[i];
    if (!p) continue;
    const double d = stroke->distance_to(p->x, p->y);
    if (d < best) best = d;
  }
  return best;
}

}  // namespace paint
