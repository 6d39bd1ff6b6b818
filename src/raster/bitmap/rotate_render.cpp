/*
 * Renders a turned and scaled bitmap tile by tile, by mapping destination pixels back into the
 * source. rotation_walk turns angle, scale and area into a start position and per-pixel steps;
 * rotated_tile_touches uses them to rule tiles out early, and render_rotated_tile follows them to
 * copy pixels. Both take the same walk, so the test and the rendering agree.
 */
#include "raster/bitmap/rotate_render.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace paint {

namespace {

constexpr long double half_pi = 1.5707963267948966192313216916397514L;

int64_t fixed(long double v) { return static_cast<int64_t>(v * 65536.0L); }

}  // namespace

c_rotation_walk rotation_walk(const c_rotation& r, int col, int row) {
  const long double theta = r.angle, s = r.scale;
  const long double cs = std::cos(theta), sn = std::sin(theta);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  const long double ua = static_cast<int64_t>(64.0L * col * s - cx);
  const long double va = static_cast<int64_t>(64.0L * row * s - cy);
  const long double fx = cs * ua - sn * va + cx - r.left;
  const long double fy = sn * ua + cs * va + cy - r.top;
  c_rotation_walk w;
  w.p = fixed(fx + 1);
  w.q = fixed(fy + 1);
  w.dpx = fixed(cs * s);
  w.dqx = fixed(sn * s);
  // The step down the rows is the step along a row turned by a quarter: at angle 0 and scale 1
  // they are (0, 1) and (1, 0) pixels.
  w.dpy = fixed(std::cos(theta + half_pi) * s);
  w.dqy = fixed(std::sin(theta + half_pi) * s);
  return w;
}

bool rotated_tile_touches(const c_rotation& r, const c_bitmap2<unsigned char, pixel_bytes>& src, int col,
                          int row) {
  if (src.width < 2 || src.height < 2) return false;
  const c_rotation_walk w = rotation_walk(r, col, row);
  // The walk is linear in x and y, so the corners bound every pixel's position.
  int64_t pmin = INT64_MAX, pmax = INT64_MIN, qmin = INT64_MAX, qmax = INT64_MIN;
  for (int y : {0, 63}) {
    for (int x : {0, 63}) {
      const int64_t p = w.p + x * w.dpx + y * w.dpy, q = w.q + x * w.dqx + y * w.dqy;
      pmin = std::min(pmin, p);
      pmax = std::max(pmax, p);
      qmin = std::min(qmin, q);
      qmax = std::max(qmax, q);
    }
  }
  // Compares bounding boxes, so true is no promise: the box of a turned tile can overlap the
  // source where none of its pixels does.
  return (pmax >> 16) >= 0 && (pmin >> 16) < src.width - 1 && (qmax >> 16) >= 0 &&
         (qmin >> 16) < src.height - 1;
}

void render_rotated_tile(uint8_t* dst, const c_bitmap2<unsigned char, pixel_bytes>& src, const c_rotation& r,
                         int col, int row) {
  const c_rotation_walk w = rotation_walk(r, col, row);
  const int64_t wlim = int64_t(src.width) - 1, hlim = int64_t(src.height) - 1;
  int64_t pr = w.p, qr = w.q;
  for (int y = 0; y < 64; y++, pr += w.dpy, qr += w.dqy) {
    int64_t p = pr, q = qr;
    uint8_t* d = dst + y * 64 * pixel_bytes;
    for (int x = 0; x < 64; x++, p += w.dpx, q += w.dqx, d += pixel_bytes) {
      // The shift rounds down, so p = −1 gives column −1 and is rejected; dividing by 65536 would
      // give column 0.
      const int64_t i = p >> 16, j = q >> 16;
      if (i >= 0 && i < wlim && j >= 0 && j < hlim) {
        std::memcpy(d, src.pixel(int(i), int(j)), pixel_bytes);
      } else {  // white, transparent
        pixel_format::put_colour(d, 255, 255, 255);
        d[pixel_format::alpha] = 0;
      }
    }
  }
}

}  // namespace paint
