/*
 * Lets the user pick a colour on a hue ring with a saturation and value triangle inside it. draw
 * makes the ring once per size, the triangle again whenever dirty is set, and then puts two
 * markers over the bitmap. The mouse handlers turn a point into hue or into saturation and value,
 * store it with set_hsv, set dirty and invalidate. Both paths take their geometry from shape() and
 * share the sv_data table, which maps pixels to saturation and value.
 */
#include "plugin/toolkit/l_hsv_control.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "plugin/graphics/hsv_bytes.h"
#include "plugin/graphics/l_graphics.h"

namespace kvplus {

namespace {
using std::numbers::pi;
const double half_root3 = std::sqrt(3.0) / 2;
}  // namespace

// The triangle points right, with its corners on the circle of radius r. For s = 200 and r = 80,
// ax is 180, bx 60, by about 30.7 and ky about 169.3, so k is about 0.577 and the two edges meet
// at y = 100 after 120 columns.
LHsvControl::geometry LHsvControl::shape() const {
  geometry m;
  m.s = image ? image->width : width;
  m.c = m.s / 2;
  m.R = m.s / 2;
  m.r = ring_inner * m.R;
  m.ax = m.c + m.r;
  m.bx = m.c - m.r / 2;
  m.by = m.c - half_root3 * m.r;
  m.ky = m.c + half_root3 * m.r;
  m.k = (m.ky - m.by) / (m.ax - m.bx) / 2;
  return m;
}

LHsv LHsvControl::get_hsv() { return {hue, saturation, value}; }

// The low byte of sv is saturation and the high byte value: 0x80FF gives 255 and 128. This only
// stores; until dirty is set, the triangle keeps its old hue.
void LHsvControl::set_hsv(int h, uint16_t sv) {
  hue = h;
  saturation = uint8_t(sv & 255);
  value = uint8_t(sv >> 8);
}

int LHsvControl::hue_from_point(float x, float y) {
  const geometry m = shape();
  const double dx = x - m.s / 2, dy = y - m.s / 2, d = std::sqrt(dx * dx + dy * dy);
  double a = 0;
  if (d != 0 && dx / d >= -1 && dx / d <= 1) {
    a = std::acos(dx / d);
    if (dy < 0) a = -a;
  }
  // The angle runs clockwise on screen from the right: right of the centre is 150, below 240, left
  // 330, above 60. A point just above the left side gives -179 degrees and so -29, which wraps to
  // 331.
  int h = 150 + int(a * 180 / pi);
  if (h < 0) h += 360;
  if (h >= 360) h -= 360;
  return h;
}

// The upper left corner comes out as saturation 0 and value 1, the right tip as 1 and 1, the lower
// left corner as value 0. There saturation has no meaning and the division by val would fail, so
// 0.5 is used.
void LHsvControl::sv_of(const geometry& m, double x, double y, double& sat, double& val) {
  const double dx = x - m.c, dy = y - m.c;
  const double u = dx * half_root3 + dy * 0.5;
  const double w = -dx * 0.5 + dy * half_root3;
  val = (m.r - w) / (1.5 * m.r);
  if (val == 0) {
    sat = 0.5;
    return;
  }
  sat = std::clamp(0.5 + u / (std::sqrt(3.0) * m.r * val), 0.0, 1.0);
}

void LHsvControl::build_sv_data() {
  if (sv_data) return;
  const geometry m = shape();
  const int s = int(m.s);
  sv_data = std::make_shared<SvData>(s, s);
  // The edges close in by k per column; draw_triangle steps through the columns in the same way,
  // so that it reads the cells filled here.
  double top = m.by, bottom = m.ky;
  for (int x = int(m.bx); x <= m.ax; ++x) {
    for (int y = 0; y < s; ++y) {
      if (y < top || y > bottom || x < 0 || x >= s) continue;
      double sat, val;
      sv_of(m, x, y, sat, val);
      sv_data->at(x, y) = {uint8_t(sat * 255 + 0.5), uint8_t(std::clamp(val, 0.0, 1.0) * 255 + 0.5), 1};
    }
    top += m.k;
    bottom -= m.k;
  }
}

LHsv LHsvControl::sv_from_point(float px, float py) {
  build_sv_data();
  const geometry m = shape();
  double x = px, y = py;
  // A point outside is pulled onto the triangle, first in x, then straight up or down. Below and
  // left of the lower left corner gives black; past the tip gives full saturation and value.
  if (x < m.bx) {
    if (y >= m.ky) return {0, 0, 0};
    x = m.bx;
  }
  if (x > m.ax) return {0, 255, 255};
  const double top = m.by + (x - m.bx) * m.k, bottom = m.ky - (x - m.bx) * m.k;
  const double yc = std::clamp(y, top, bottom);
  LHsv out;
  const int ix = int(x), iy = int(yc);
  if (ix >= 0 && iy >= 0 && ix < sv_data->width && iy < sv_data->height && sv_data->at(ix, iy).inside) {
    out.saturation = sv_data->at(ix, iy).saturation;
    out.value = sv_data->at(ix, iy).value;
  } else {
    double sat, val;
    sv_of(m, x, yc, sat, val);
    out.saturation = uint8_t(sat * 255);
    out.value = uint8_t(std::clamp(val, 0.0, 1.0) * 255);
  }
  // Saturation is full along the whole lower edge, so it is set outright instead of being read
  // from a nearby cell.
  if (y >= bottom) out.saturation = 255;
  return out;
}

void LHsvControl::make_image(LGraphics* g) {
  const int s = int(width);
  image = std::make_shared<Image32>(s, s);
  bitmap = g->create_bitmap(s, s);
}

void LHsvControl::draw_ring() {
  const geometry m = shape();
  const int s = image->width;
  const double r = m.r, R = m.R;
  for (int y = 0; y < s; ++y)
    for (int x = 0; x < s; ++x) {
      const double q = (x - m.c) * (x - m.c) + (y - m.c) * (y - m.c);
      uint8_t ring[3];
      hsv_to_rgb_bytes(ring, hue_from_point(float(x), float(y)), 0xFFFF);
      uint8_t* px = image->at(x, y);
      // n is the share of grey in sixteenths. At distance r + 0.5 the steps k = 9 to 15 pass, so n
      // is 7 and a ring byte of 255 becomes 221.
      auto blend = [&](int n) {
        for (int i = 0; i < 3; ++i) px[i] = uint8_t((n * 178 + ring[i] * (16 - n)) / 16);
      };
      if (q >= r * r && q < (r + 1) * (r + 1)) {
        int n = 0;
        for (int k = 0; k < 16; ++k) n += q < (r + k / 16.0) * (r + k / 16.0);
        blend(n);
      } else if (q >= (R - 1) * (R - 1) && q < R * R) {
        int n = 0;
        for (int k = 0; k < 16; ++k) n += q < (R - 1 + k / 16.0) * (R - 1 + k / 16.0);
        blend(16 - n);
      } else if (q >= (r + 1) * (r + 1) && q < (R - 1) * (R - 1)) {
        px[0] = ring[0], px[1] = ring[1], px[2] = ring[2];
      } else {
        px[0] = px[1] = px[2] = 178;
      }
      px[3] = 255;
    }
}

void LHsvControl::draw_triangle() {
  if (!dirty) return;
  dirty = 0;
  build_sv_data();
  const geometry m = shape();
  const int s = image->width;
  const LHsv now = get_hsv();
  double top = m.by, bottom = m.ky;
  for (int x = int(m.bx); x < m.ax; ++x) {
    for (int y = 0; y < s; ++y) {
      if (y < top || y > bottom || x < 0 || x >= s) continue;
      const auto& e = sv_data->at(x, y);
      uint8_t* px = image->at(x, y);
      hsv_to_rgb_bytes(px, now.hue, uint32_t(e.saturation) | uint32_t(e.value) << 8);
      px[3] = 255;
    }
    top += m.k;
    bottom -= m.k;
  }
}

void LHsvControl::draw_marker(LGraphics* g, float x, float y) {
  g->draw_ellipse(x, y, 4, 4, 1, {1, 1, 1, 1});
  g->draw_ellipse(x, y, 2, 2, 1, {0, 0, 0, 1});
}

void LHsvControl::draw(LGraphics* g) {
  if (int(width) <= 0) return;  // no 0 × 0 picture
  if (!image) {
    make_image(g);
    draw_ring();
  }
  draw_triangle();
  if (bitmap) bitmap->copy_pixels({image->width, image->height, image->stride, image->pixels.data()});
  g->draw_bitmap(1.0f, bitmap, {0, 0, width, height});

  const LHsv now = get_hsv();
  if (sv_data) {
    long best = -1;
    int bx = 0, by = 0;
    for (int y = 0; y < sv_data->height; ++y)
      for (int x = 0; x < sv_data->width; ++x) {
        const auto& e = sv_data->at(x, y);
        if (!e.inside) continue;
        const long ds = long(e.saturation) - now.saturation, dv = long(e.value) - now.value;
        const long d = ds * ds + dv * dv;
        if (best < 0 || d < best) best = d, bx = x, by = y;
      }
    if (best >= 0) draw_marker(g, float(bx), float(by));
  }
  const geometry m = shape();
  // Reverses hue_from_point: with R = 100, hue 240 gives 90 degrees and puts the marker at (100,
  // 185).
  const double angle = (now.hue - 150) * pi / 180;
  draw_marker(g, float(int(std::cos(angle) * m.R * 0.85 + m.R)), float(int(std::sin(angle) * m.R * 0.85 + m.R)));
}

void LHsvControl::resized(float w, float h) {
  // Without an image, shape() takes the new width, and the next draw makes the picture and table
  // again.
  image.reset();
  bitmap.reset();
  sv_data.reset();
  dirty = 1;
  LControl::resized(w, h);
}

void LHsvControl::left_button_down(LMouseEvent* e) {
  const geometry m = shape();
  const double q = (e->x - m.R) * (e->x - m.R) + (e->y - m.R) * (e->y - m.R);
  if (q > m.r * m.r && q < m.R * m.R) {
    drag_mode = 1;
    const LHsv now = get_hsv();
    set_hsv(hue_from_point(e->x, e->y), uint16_t(now.saturation | now.value << 8));
    dirty = 1;
    invalidate();
  } else if (q <= m.r * m.r) {
    drag_mode = 2;
    drag_step(e->x, e->y);
  }
}

void LHsvControl::mouse_move(LMouseEvent* e) {
  if (e->left_down) drag_step(e->x, e->y);
}

void LHsvControl::drag_step(float x, float y) {
  if (drag_mode == 0) return;
  const LHsv now = get_hsv();
  if (drag_mode == 1) {
    // Only the angle counts, so the pointer may leave the ring during the drag; saturation and
    // value pass through unchanged.
    set_hsv(hue_from_point(x, y), uint16_t(now.saturation | now.value << 8));
  } else {
    const LHsv sv = sv_from_point(x, y);
    set_hsv(now.hue, uint16_t(sv.saturation | sv.value << 8));
  }
  dirty = 1;
  invalidate();
}

}  // namespace kvplus
