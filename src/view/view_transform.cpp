// The view transform: conversions, setters, fits and the magnify table.
#include <algorithm>
#include <cmath>

#include "base/math/truncate.h"
#include "base/math/geometry.h"
#include "picture/cpicture.h"
#include "platform/core/clock.h"
#include "platform/gui/input.h"
#include "platform/gui/vcl/controls.h"
#include "raster/op_kind.h"
#include "view/pic_view.h"

namespace paint {

namespace {

constexpr double half_degree = 0.008726646259971648;
constexpr double angle_limit = 31415.926535897932;  // 10000π
// The comparison is negated on purpose: NaN fails every comparison and so lands on min_scale,
// while infinity passes and is cut to max_scale.
double clamp_view_scale(double s) {
  if (!(s >= PicView::min_scale)) return PicView::min_scale;  // NaN too
  return std::min(s, PicView::max_scale);
}

}  // namespace

// --- free helpers -----------------------------------------------------------------

double normalize_angle(double a) {
  // The limit also bounds the loops below to about 5000 turns; anything beyond it counts as no
  // rotation.
  if (!(a >= -angle_limit && a <= angle_limit)) return 0.0;  // NaN fails both
  while (a < 0) a += two_pi;
  while (a > two_pi) a -= two_pi;
  // Angles within half a degree of upright snap to exactly 0, from either side: -0.001 first
  // becomes 2π - 0.001 and then 0. The fit test's angle == 0 relies on this exact value.
  if (std::fabs(a) < half_degree || std::fabs(two_pi - a) < half_degree) a = 0.0;
  return a;
}

// The last factor is 1/(2π), so a full turn is 3600 tenths. The sign and whole turns of a are
// kept; nothing is normalized here.
int32_t angle_to_tenths(double a) { return trunc_to_int(a * 3600 * 0.15915494309189535); }

c_dpoint rotate_point(double x, double y, double a) {
  const double c = std::cos(a), s = std::sin(a);
  return c_dpoint(x * c - y * s, x * s + y * c);
}

namespace {

// The smallest and largest coordinate of the origin and the corners (w, 0),
// (w, h), (0, h) rotated by a.
template <class Coord>
double rotated_extent(double w, double h, double a, Coord coord) {
  const c_dpoint p[3] = {rotate_point(w, 0, a), rotate_point(w, h, a), rotate_point(0, h, a)};
  // Starting at 0 accounts for the unrotated corner at the origin. A 4 × 3 rectangle turned a
  // quarter has x from -3 to 0 and y from 0 to 4, hence width 3 and height 4.
  double lo = 0, hi = 0;
  for (const c_dpoint& q : p) lo = std::min(lo, coord(q)), hi = std::max(hi, coord(q));
  return hi - lo;
}

}  // namespace

double rotated_extent_width(double w, double h, double a) {
  return rotated_extent(w, h, a, [](const c_dpoint& p) { return p.x; });
}

double rotated_extent_height(double w, double h, double a) {
  return rotated_extent(w, h, a, [](const c_dpoint& p) { return p.y; });
}

void make_magnify_table(double scale, int32_t table[256]) {
  if (scale >= 1.2) {
    // A hard step at the pixel edge with a ramp one window pixel wide: n
    // fraction steps cover one window pixel, centred on the edge.
    for (int i = 0; i < 256; ++i) table[i] = i < 128 ? 0 : 255;
    // At scale 2, n is 128 and start 64: entries 64 … 191 rise 0, 2, … 254, and the hard step
    // supplies 0 before them and 255 after. From scale 1.2 up n is at most 213, so the ramp stays
    // inside the table.
    const int n = trunc_to_int(256 / scale);
    const int start = (256 - n) / 2;
    for (int k = 0; k < n; ++k) table[start + k] = trunc_to_int(std::min(255.0, k * scale));
  } else {
    // Smoothstep 3t² − 2t³ scaled to 0 … 255, each division toward zero.
    for (int i = 0; i < 256; ++i) table[i] = (-2 * i * i * i) / 65025 + (3 * i * i) / 255;
  }
}

c_dpoint get_cursor_view_point(PicView* view) {
  // The point stays in screen coordinates when there is no view or control to convert it.
  POINT p{0, 0};
  GetCursorPos(&p);
  if (view && view->control) p = view->control->ScreenToClient(p);
  return c_dpoint(p.x, p.y);
}

void sync_linked_view(PicView* source, PicView* linked) {
  if (!source || !linked) return;
  linked->mirror_h = !source->mirror_h;
  if (source->client_width == 0 || source->client_height == 0) return;
  // The smaller ratio is taken so that the source's whole visible area fits: 800 × 600 at scale 1
  // into 400 × 150 gives min(0.25, 0.5) = 0.25. The return above keeps both divisions from meeting
  // a zero size.
  const double s = std::min(double(linked->client_height) / source->client_height * source->scale,
                            source->scale * linked->client_width / source->client_width);
  linked->set_view(source->center_x, source->center_y, s, source->angle);
}

// --- conversions ----------------------------------------------------------------

c_dpoint PicView::view_to_canvas(double x, double y) {
  const double w = client_width, h = client_height;
  if (mirror_v) y = h - y;
  if (mirror_h) x = w - x;
  x -= 0.5 * w;
  y -= 0.5 * h;
  if (scale == 0) scale = 1.0;
  x /= scale;
  y /= scale;
  return c_dpoint(x * cos_a - y * sin_a + center_x, x * sin_a + y * cos_a + center_y);
}

c_dpoint PicView::canvas_to_view(double X, double Y) const {
  const double dx = X - center_x, dy = Y - center_y;
  // Uses the cached sine and cosine of -angle. They are refreshed together with angle in
  // set_angle, so assigning angle directly would make the two conversions disagree with it.
  double x = dx * cos_neg_a - dy * sin_neg_a, y = dx * sin_neg_a + dy * cos_neg_a;
  x = x * scale + 0.5 * client_width;
  y = y * scale + 0.5 * client_height;
  if (mirror_h) x = client_width - x;
  if (mirror_v) y = client_height - y;
  return c_dpoint(x, y);
}

c_dpoint PicView::view_to_canvas_at(double x, double y, c_dpoint /*center*/, double s, double a) const {
  const double w = client_width, h = client_height;
  if (mirror_v) y = h - y;
  if (mirror_h) x = w - x;
  x -= 0.5 * w;
  y -= 0.5 * h;
  if (s == 0) s = 1.0;
  x /= s;
  y /= s;
  // Computed afresh because the cached pair belongs to the view's current angle, not to a.
  const double c = std::cos(a), sn = std::sin(a);
  return c_dpoint(x * c - y * sn + center_x, x * sn + y * c + center_y);
}

// --- setters --------------------------------------------------------------------

void PicView::set_angle(double a, bool repaint) {
  angle = normalize_angle(a);
  cos_a = std::cos(angle), sin_a = std::sin(angle);
  cos_neg_a = std::cos(-angle), sin_neg_a = std::sin(-angle);
  if (repaint) {
    invalidate_all_tiles();
    redraw();
    notify_view_changed();
  }
}

void PicView::set_angle_radians(double a, bool repaint) {
  angle_tenths = angle_to_tenths(a);
  set_angle(a, repaint);
}

void PicView::set_angle_tenths(int t, bool repaint) {
  // Kept as given while angle is normalized: -900 stays -900 here although angle becomes 3π/2. The
  // rotation steps depend on this, since they run from -3600 to 3600.
  angle_tenths = t;
  set_angle(2.0 * t * 3.141592653589793 * (1.0 / 3600), repaint);
}

void PicView::set_scale(double s) {
  // A zero or non-finite scale would make every conversion and blit step
  // meaningless; such requests change nothing.
  if (s == 0 || !std::isfinite(s)) return;
  // A view is zoomed within the range set_view keeps to: far outside it the
  // view's corners lie billions of pixels apart, and whatever draws them (the
  // navigator's frame) has no end of work. The navigator's own view fits the
  // whole canvas at whatever scale that takes.
  if (!is_navigator()) s = clamp_view_scale(s);
  if (s != scale) {
    scale = s;
    invalidate_all_tiles();
    build_magnify_table();
  }
  // Reached even when the scale did not change, for instance on zooming in further at the upper
  // limit.
  notify_view_changed();
  last_transform_change = timeGetTime();
}

void PicView::set_view(double cx, double cy, double s, double a) {
  // Set before the comparison, so it follows a even when the view is otherwise unchanged.
  angle_tenths = angle_to_tenths(a);
  s = clamp_view_scale(s);
  // The scale is compared after clamping, so repeated requests beyond the range count as no
  // change. The angle is compared as passed: 2π against a stored 0 goes on to store_view.
  if (cx == center_x && cy == center_y && s == scale && a == angle) return;
  store_view(cx, cy, s, a);
}

// set_view's change branch, which the anchored operations always take (also
// when the anchor is the centre and nothing moved).
void PicView::store_view(double cx, double cy, double s, double a) {
  center_x = cx, center_y = cy;
  scale = s;
  // No repaint from set_angle: the redraw and notification below come once, after centre, scale,
  // angle and magnify table all agree. The scale is stored as passed, so callers clamp it.
  set_angle(a, false);
  invalidate_all_tiles();
  build_magnify_table();
  redraw();
  notify_view_changed();
  last_transform_change = timeGetTime();
}

void PicView::set_mirror_h(bool flag) {
  if (flag == mirror_h) return;
  mirror_h = flag;
  invalidate_all_tiles();
  redraw();
  notify_view_changed();
}

void PicView::set_mirror_v(bool flag) {
  if (flag == mirror_v) return;
  mirror_v = flag;
  invalidate_all_tiles();
  redraw();
  notify_view_changed();
}

void PicView::set_mirror_h_at(bool flag, double x, double y) { flip_at(mirror_h, flag, x, y); }
void PicView::set_mirror_v_at(bool flag, double x, double y) { flip_at(mirror_v, flag, x, y); }

// Keeps the canvas point under (x, y) in place. field refers to mirror_h or mirror_v, so
// view_to_canvas sees the flip between p and q, and the centre moves back by the difference. In a
// 100 wide window at scale 1, angle 0 and centre 0, x = 20 gives p = -30 and q = 30; centre -60
// puts -30 under x = 20 again.
void PicView::flip_at(bool& field, bool flag, double x, double y) {
  if (flag == field) return;
  const c_dpoint p = view_to_canvas(x, y);
  field = flag;
  const c_dpoint q = view_to_canvas(x, y);
  angle_tenths = angle_to_tenths(angle);
  store_view(center_x - (q.x - p.x), center_y - (q.y - p.y), clamp_view_scale(scale), angle);
}

void PicView::zoom_at(double s, double x, double y) {
  // As in set_scale, a non-finite request is ignored like 0: it would leave a
  // NaN centre behind.
  if (s == 0 || s == scale || !std::isfinite(s)) return;
  const c_dpoint p = view_to_canvas(x, y);
  // Must be assigned between the two conversions, so that q is measured at the new scale. Zooming
  // from 1 to 2 at 50 pixels right of the middle gives offsets 50 and 25, so the centre moves 25
  // to the right.
  scale = s;
  const c_dpoint q = view_to_canvas(x, y);
  angle_tenths = angle_to_tenths(angle);
  store_view(center_x - (q.x - p.x), center_y - (q.y - p.y), clamp_view_scale(s), angle);
}

void PicView::rotate_at(double d, double x, double y) {
  const c_dpoint p = view_to_canvas(x, y);
  // The sign depends on whether exactly one mirror is on, because one mirror reverses the visible
  // sense of turning while two together amount to a half turn and keep it.
  if (mirror_h == mirror_v) d = -d;
  // Refreshes the cached sines needed for q without repainting; store_view does that once the
  // centre is corrected.
  set_angle_radians(angle + d, false);
  const c_dpoint q = view_to_canvas(x, y);
  angle_tenths = angle_to_tenths(angle);
  store_view(center_x - (q.x - p.x), center_y - (q.y - p.y), clamp_view_scale(scale), angle);
}

void PicView::rotate_by(double d) {
  if (mirror_h == mirror_v) d = -d;
  set_angle_radians(angle + d, true);
}

void PicView::set_antialias(bool flag) {
  if (flag == antialias) return;
  antialias = flag;
  invalidate_all_tiles();
  redraw();
}

void PicView::set_high_quality_a(bool flag) {
  if (flag == high_quality_a) return;
  high_quality_a = flag;
  invalidate_all_tiles();
  redraw();
}

void PicView::set_high_quality_b(bool flag) {
  if (flag == high_quality_b) return;
  high_quality_b = flag;
  invalidate_all_tiles();
  redraw();
}

void PicView::set_tool_id(int id) {
  const int16_t t = int16_t(id);
  // Tiles are redrawn only when the old or the new tool is a selection operation; other tool
  // changes just store the id.
  if ((is_selection_op(uint16_t(t)) || is_selection_op(uint16_t(tool_id))) && t != tool_id) {
    tool_id = t;
    invalidate_all_tiles();
    auto* window = dynamic_cast<TWinControl*>(control);
    // Without a window handle nothing is drawn now, but the tiles are already invalid for a later
    // paint.
    if (window && window->HandleAllocated()) redraw();
    return;
  }
  tool_id = t;
}

// --- fits -----------------------------------------------------------------------

int PicView::control_client_width() const { return control ? control->ClientWidth() : client_width; }
int PicView::control_client_height() const { return control ? control->ClientHeight() : client_height; }

void PicView::fit_to_window() {
  if (!pic) return;
  const double s = std::min(double(control_client_width()) / pic->width, double(control_client_height()) / pic->height);
  set_view(pic->width / 2, pic->height / 2, s, 0);
}

void PicView::fit_to_control() {
  if (!pic || !control) return;
  // Measures the control's outer size, not its client area, and leaves centre and angle as they
  // are.
  set_scale(std::min(double(control->Width()) / pic->width, double(control->Height()) / pic->height));
}

void PicView::fit_to_window_rotated() {
  if (!pic) return;
  // Fits the bounding box of the turned picture: 400 × 300 at a quarter turn is 300 × 400, so a
  // 600 × 600 window gives min(2, 1.5) = 1.5.
  const double s = std::min(control_client_width() / rotated_extent_width(pic->width, pic->height, angle),
                            control_client_height() / rotated_extent_height(pic->width, pic->height, angle));
  set_view(pic->width / 2, pic->height / 2, s, angle);
}

bool PicView::is_fit_to_window() {
  if (!pic) return false;
  const double s = std::min(double(control_client_width()) / pic->width, double(control_client_height()) / pic->height);
  // The comparisons are exact and so depend on the same expressions as fit_to_window; change both
  // together.
  return center_x == pic->width / 2 && center_y == pic->height / 2 && angle == 0 && scale == s;
}

bool PicView::is_fit_to_window_rotated() {
  if (!pic) return false;
  const double s = std::min(control_client_width() / rotated_extent_width(pic->width, pic->height, angle),
                            control_client_height() / rotated_extent_height(pic->width, pic->height, angle));
  // The angle needs no test of its own, as s is already derived from the current one.
  return center_x == pic->width / 2 && center_y == pic->height / 2 && scale == s;
}

// --- the mirrored companion and the magnify table ---------------------------------

void PicView::set_mirror_view(PicView* v) {
  mirror_view = v;
  // A null v simply detaches the companion, since sync_linked_view ignores null.
  sync_linked_view(this, v);
}

void PicView::build_magnify_table() { make_magnify_table(scale, magnify_table); }

}  // namespace paint
