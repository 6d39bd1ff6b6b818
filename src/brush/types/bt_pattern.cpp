/*
 * Turns a dab the stroke asks for into a pattern of ordinary dabs. Each draw_dab works out
 * positions from the point it is given and, for the comb and the ring, from the last position kept
 * in the object, then passes them to c_brush_type::draw_dab, or for t1 to draw_symmetric. The echo
 * only records while the stroke runs and replays in end_paint, because the line from first to last
 * dab is known only then. The comb relies on begin_paint to forget the previous operation's
 * position.
 */
#include "brush/types/bt_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "brush/record/brush.h"
#include "brush/types/brush_host.h"
#include "brush/record/brush_kernel.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

using std::numbers::pi;

}  // namespace

// ---- t1: scatter-erase ----------------------------------------------------------

void c_bt_t1::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  // n in 0 … 999 against the pressure: at 999 and above a dab always paints.
  const double n = random31() % 1000;
  const double p = dab_pressure;
  // At pressure 500, n from 501 to 999 erases, 499 cases in 1000, at strength 3596 / 4096, about
  // 0.88. Both branches set the factor and the routine, so no dab depends on what the one before
  // it chose.
  if (n > p) {
    opacity_factor = (4096 - p) / 4096;
    pixel_routine = kernel_erase;
  } else {
    opacity_factor = 1.0;
    pixel_routine = engine->select_first_kernel();
  }
  draw_symmetric(paper, x, y, r, color);
}

// ---- t3: echo ----------------------------------------------------------------------

c_bt_t3::~c_bt_t3() { clear_recording(); }

void c_bt_t3::clear_recording() {
  for (int i = 0; i < recording.size(); ++i) delete recording[i];
  recording.resize(0);
}

void c_bt_t3::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  c_bt_point* point = new c_bt_point{x, y, r, dab_opacity};
  try {
    recording.push_back(point);
  } catch (...) {
    delete point;
    throw;
  }
  echo_color = color;
  echo_paper = paper;
  c_brush_type::draw_dab(paper, x, y, r, color);
}

void c_bt_t3::end_paint() {
  // The framework's end (the pending pixel of shape strokes) is not wanted here.
  if (recording.empty()) return;
  const c_bt_point* first = recording.front();
  const c_bt_point* last = recording.back();
  // No direction to echo across: keep the recording for the next operation.
  if (last->x == first->x && last->y == first->y) return;
  const double theta = std::atan2(last->y - first->y, last->x - first->x) + pi / 2;
  const double size = brush ? brush->size : 0;
  // For a left-to-right stroke with brush size 10, theta is π / 2 and the step is (0, 7), so the
  // copies lie 7, 14 and 21 pixels to either side.
  const double mx = std::cos(theta) * size * 0.7, my = std::sin(theta) * size * 0.7;
  for (int i = -3; i <= 3; ++i) {
    if (i == 0) continue;
    for (int k = 0; k < recording.size(); ++k) {
      const c_bt_point* d = recording[k];
      dab_opacity = d->opacity;
      // The base version is named outright: this class's own draw_dab would append to the
      // recording being walked, and the loop would never reach its end.
      c_brush_type::draw_dab(echo_paper, d->x + i * mx, d->y + i * my, d->radius, echo_color);
    }
  }
  clear_recording();
}

// ---- t4: comb ------------------------------------------------------------------------

void c_bt_t4::begin_paint() {
  first_comb_dab = true;
  c_brush_type::begin_paint();
}

void c_bt_t4::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  if (first_comb_dab) {
    first_comb_dab = false;
    last_x = x, last_y = y;
    return;
  }
  const double dx = last_x - x, dy = last_y - y;
  // Without movement there is no direction to lay the comb across, so nothing is drawn.
  if (dx == 0 && dy == 0) return;
  const double theta = std::atan2(dy, dx) + pi / 2;
  const double fx = std::cos(theta) * r * 0.4, fy = std::sin(theta) * r * 0.4;
  for (int k = -6; k <= 6; ++k) c_brush_type::draw_dab(paper, x + k * fx, y + k * fy, r, color);
  for (int k = 6; k >= -6; --k) c_brush_type::draw_dab(paper, x + k * fx, y + k * fy, r, color);
  last_x = x, last_y = y;
}

// ---- t5: ring ------------------------------------------------------------------------

void c_bt_t5::draw_dab(c_paper* paper, double x, double y, double, const c_rgb& color) {
  // A dab at the same point as the last gives atan2(0, 0), which is 0, so the ring then starts
  // along the positive x axis.
  const double lambda = std::atan2(last_y - y, last_x - x);
  const double s = brush ? brush->size : 0;
  // j = 0, 3, … 36 of 36ths of a turn: the last dab repeats the first.
  for (int j = 0; j <= 36; j += 3) {
    const double a = lambda + j * 2 * pi / 36;
    c_brush_type::draw_dab(paper, x + s * std::cos(a), y + s * std::sin(a), s, color);
  }
  last_x = x, last_y = y;
}

// ---- t6: gap-seeking -------------------------------------------------------------------

void c_bt_t6::draw_dab(c_paper* paper, double x, double y, double r, const c_rgb& color) {
  const int W = engine->picture_width(), H = engine->picture_height();
  const int l = int(std::trunc(r));
  // The grid widens with the radius to bound the work: r = 50 steps by 5 and looks at 20 × 20
  // points, while below 20 every pixel is tried.
  const int m = int(std::trunc(std::max(1.0, r / 10)));
  const int64_t o = int64_t(std::trunc(r * r));
  double bx = x, by = y;
  be_bitmap* bmp = paper ? paper->paper : nullptr;
  if (bmp && l > 0) {
    // The scanned pixels must hold the layer's current state.
    const int left = int(std::trunc(x)) - l, top = int(std::trunc(y)) - l;
    if (left < area_left || top < area_top || left + 2 * l + 1 > area_right || top + 2 * l + 1 > area_bottom)
      prepare_area(left, top, 2 * l + 1, 2 * l + 1);
    const int w = std::min(W, bmp->width), h = std::min(H, bmp->height);
    int64_t best = 100000000;
    for (int dy = -l; dy < l; dy += m)
      for (int dx = -l; dx < l; dx += m) {
        const int64_t d2 = int64_t(dx) * dx + int64_t(dy) * dy;
        if (d2 >= o) continue;
        const int px = int(std::trunc(x + dx)), py = int(std::trunc(y + dy));
        if (px < 0 || py < 0 || px >= w || py >= h) continue;
        // A clear pixel 5 away costs 25 and beats a centre pixel of alpha 300. On equal cost the
        // first one scanned stays.
        const int64_t c = d2 + bmp->at(px, py).a;
        if (c < best) best = c, bx = px, by = py;
      }
  }
  // A radius of 0 is drawn as 1 by the dab itself.
  c_brush_type::draw_dab(paper, bx, by, double((2 * l) / 10), color);
}

}  // namespace paint
