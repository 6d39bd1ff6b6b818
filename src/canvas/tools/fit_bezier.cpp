// The image-fitted Bézier: clicked anchors with dragged handles, whose first
// handle of every segment is searched (direction within a few degrees, length
// in 40ths of the chord) so that the curve runs over the darkest pixels of the
// picture; Enter strokes the fitted curve with a pressure that follows the
// darkness under it. Clicks near an earlier click land on it.
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "brush/record/brush.h"
#include "picture/pic.h"
#include "picture/vector/pic_path.h"
#include "raster/surface/paper.h"
#include "raster/pixel_format.h"
#include "canvas/tools/ctool_terms.h"
#include "canvas/tools/ctools.h"
#include "canvas/tools/m_bezier.h"
#include "tools/key_state.h"
#include "canvas/canvas_view.h"

namespace paint {

using namespace ctool_terms;

namespace {

constexpr int fitted_command = cmd::tool_shape_bezier;
// A click this close to an earlier one (window pixels) lands on it.
constexpr double snap_radius = 5;
constexpr int score_depth = 5;

// The grey of a composite pixel: the grey edition's composite is grey already
// (blue = green = red), the colour editions weigh the channels.
int composite_grey(const Rgb& c) {
  if constexpr (pixel_format::colours == 1)
    return c.b;
  else
    return (77 * c.r + 150 * c.g + 29 * c.b) >> 8;
}

// The sub-current layer's byte of the work surface at a canvas pixel; 0 when
// the picture has no surface.
int work_layer_byte(Pic* p, int x, int y) {
  c_paper* paper = p ? dynamic_cast<c_paper*>(p->get_paper()) : nullptr;
  be_bitmap* plane = paper ? paper->paper : nullptr;
  if (!plane || x >= plane->width || y >= plane->height) return 0;
  return plane->at(x, y).aux;
}

int32_t score_at(const int32_t c[8], int32_t held, CPicture* picture, int depth) {
  if (depth <= 0) {
    if (c[0] < 0 || c[1] < 0) return held;
    const int x = c[0] / 256, y = c[1] / 256;
    if (x >= picture->width || y >= picture->height) return held;
    Pic* p = dynamic_cast<Pic*>(picture);
    if (p && p->get_sub_current_layer()) {
      const int v = std::min(work_layer_byte(p, x, y), 50);
      return v == 0 ? -1 : v;
    }
    const int v = std::min(255 - composite_grey(picture->get_flat_pixel(x, y)), 100);
    return v == 0 ? -51 : v;
  }
  // De Casteljau at ½ with integer midpoints, truncated toward zero.
  auto mid = [](int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); };
  int32_t l[8], r[8];
  for (int k = 0; k < 2; ++k) {
    const int32_t p0 = c[k], p1 = c[2 + k], p2 = c[4 + k], p3 = c[6 + k];
    const int32_t m01 = mid(p0, p1), m12 = mid(p1, p2), m23 = mid(p2, p3);
    const int32_t m012 = mid(m01, m12), m123 = mid(m12, m23), m0123 = mid(m012, m123);
    l[k] = p0, l[2 + k] = m01, l[4 + k] = m012, l[6 + k] = m0123;
    r[k] = m0123, r[2 + k] = m123, r[4 + k] = m23, r[6 + k] = p3;
  }
  int32_t sum = score_at(l, 0, picture, depth - 1) + score_at(r, 0, picture, depth - 1);
  if (sum < -200) sum -= 200;
  if (sum < -100) sum -= 100;
  return sum;
}

int32_t to_fixed(double v) {
  // Points lie on or near the canvas (at most 30000 pixels a side); far ones
  // are held where × 256 still fits. NaN passes through clamp and has no
  // integer, so it counts as 0.
  if (!(v == v)) return 0;
  return int32_t(std::trunc(std::clamp(v, -8.0e6, 8.0e6) * 256));
}

}  // namespace

m_bezier::m_bezier(c_path_point p0_, c_path_point c1_, c_path_point c2_, c_path_point p3_)
    : p0(p0_), c1(c1_), c2(c2_), p3(p3_), data(std::make_unique<m_bezier_i>()) {
  const c_path_point pts[4] = {p0, c1, c2, p3};
  for (int i = 0; i < 4; ++i) {
    data->c[2 * i] = to_fixed(pts[i].x);
    data->c[2 * i + 1] = to_fixed(pts[i].y);
  }
}

int32_t score_curve_darkness(const m_bezier_i& cubic, CPicture* picture, int depth) {
  if (!picture) return cubic.score;
  return score_at(cubic.c, cubic.score, picture, depth);
}

// --- fitting --------------------------------------------------------------------

void c_ctools::fit_segment_to_image(c_path_item* copy_a, c_path_item*, const c_path_item* a, const c_path_item* b,
                                    int range) {
  const c_path_point A = a->anchor, H = a->out_handle, G = b->in_handle, B = b->anchor;
  const double length = std::hypot(B.x - A.x, B.y - A.y);
  if (length == 0 || std::hypot(H.x - A.x, H.y - A.y) == 0 || std::hypot(G.x - B.x, G.y - B.y) == 0) return;
  const double theta = std::atan2(H.y - A.y, H.x - A.x) * 180 / M_PI;
  std::vector<std::unique_ptr<m_bezier>> candidates;
  candidates.push_back(std::make_unique<m_bezier>(A, H, G, B));
  for (int d = -range; d <= range; ++d) {
    const double phi = (theta + d) * M_PI / 180;
    for (int k = 1; k < 40; ++k) {
      const double r = k * (length / 40);
      candidates.push_back(std::make_unique<m_bezier>(A, at(A.x + r * std::cos(phi), A.y + r * std::sin(phi)), G, B));
    }
  }
  const m_bezier* best = nullptr;
  for (auto& c : candidates) {
    c->score = score_curve_darkness(*c->data, picture, score_depth);
    if (!best || c->score > best->score) best = c.get();
  }
  if (best->score > 0) copy_a->out_handle = best->c1;
}

SubPath* c_ctools::fit_sub_path_to_image(const SubPath* s) {
  SubPath* copy = s->clone();
  for (int i = 0; i + 1 < s->items.size(); ++i)
    fit_segment_to_image(copy->items[i], copy->items[i + 1], s->items[i], s->items[i + 1], i == 0 ? 2 : 0);
  return copy;
}

double c_ctools::darkness_weight(double x, double y) {
  c_brush* brush = get_current_brush();
  const double r = brush ? brush->size / 2 : 0;
  const int x0 = int(std::trunc(std::max(0.0, x - r))), x1 = int(std::trunc(std::min(x + r, picture->width - 1.0)));
  const int y0 = int(std::trunc(std::max(0.0, y - r))), y1 = int(std::trunc(std::min(y + r, picture->height - 1.0)));
  Pic* p = dynamic_cast<Pic*>(picture);
  const bool from_layer = p && p->get_sub_current_layer();
  double sum = 0;
  int count = 0;
  for (int j = y0; j <= y1; ++j)
    for (int i = x0; i <= x1; ++i) {
      sum += from_layer ? work_layer_byte(p, i, j) : 255 - composite_grey(picture->get_flat_pixel(i, j));
      ++count;
    }
  if (count == 0) return 1.0;
  return std::max(0.4, std::min(1.0, sum / count / 63)) * get_param_int(shape_pressure_param) * 0.01;
}

const Pos2d* c_ctools::nearest_snap_point(double x, double y) const {
  const Pos2d* best = nullptr;
  double best_d = 1e11;
  for (const auto& q : points) {
    const double d = std::hypot(q->x - x, q->y - y);
    if (d < best_d) best = q.get(), best_d = d;
  }
  return best;
}

// --- the tool -------------------------------------------------------------------

void c_ctools::shape_mode8_press(int x, int y, int) {
  Pic* p = dynamic_cast<Pic*>(picture);
  if (!p) return;
  if (key_state_matches(key_state, "ctrl")) {
    shape_mode8_key(13);
    return;
  }
  p->set_command(fitted_command, &curve_command);
  if (!clicked_sub_path) clicked_sub_path = std::make_unique<SubPath>();
  c_dpoint q = view->view_to_canvas(x, y);
  const Pos2d* snap = nearest_snap_point(q.x, q.y);
  if (!snap || std::hypot(snap->x - q.x, snap->y - q.y) >= view->view_to_canvas_length(snap_radius))
    points.push_back(std::make_unique<Pos2d>(Pos2d{q.x, q.y}));
  else
    q = c_dpoint(snap->x, snap->y);
  clicked_sub_path->add_item(at(q.x, q.y), at(q.x, q.y), at(q.x, q.y), 1.0, 2.0);
  set_work_sub_path(fit_sub_path_to_image(clicked_sub_path.get()));
}

void c_ctools::shape_mode8_drag(int x, int y, int) {
  if (!clicked_sub_path || clicked_sub_path->items.empty()) return;
  const c_dpoint q = view->view_to_canvas(x, y);
  c_path_item* last = clicked_sub_path->items[clicked_sub_path->items.size() - 1];
  last->out_handle = at(q.x, q.y);
  last->in_handle = at(2 * last->anchor.x - q.x, 2 * last->anchor.y - q.y);
  set_work_sub_path(fit_sub_path_to_image(clicked_sub_path.get()));
  show_work_sub_path();
}

void c_ctools::shape_mode8_key(int key) {
  if (key != 13 || !clicked_sub_path) return;
  std::unique_ptr<SubPath> fitted(fit_sub_path_to_image(clicked_sub_path.get()));
  SubPath* dense = fitted->subdivided_copy(4);
  const int n = dense->items.size();
  std::vector<double> w(n);
  for (int i = 0; i < n; ++i) w[i] = darkness_weight(dense->items[i]->anchor.x, dense->items[i]->anchor.y);
  if (n > 0) {
    w[0] /= 2;
    w[n - 1] /= 2;
  }
  for (int pass = 0; pass < 100; ++pass)
    for (int j = 1; j + 1 < n; ++j) w[j] = 0.98 * w[j] + 0.01 * w[j - 1] + 0.01 * w[j + 1];
  for (int i = 0; i < n; ++i) dense->items[i]->weight = w[i];
  set_work_sub_path(dense);
  curve_command.commit();
  clicked_sub_path.reset();
}

}  // namespace paint
