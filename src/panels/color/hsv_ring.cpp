/*
 * Paints a hue ring with a saturation and value triangle inside it and turns presses and drags
 * into HSV changes on the colour manager. Draw makes the ring bitmap if it is missing, lets
 * UpdateTriangle colour the triangle into that same bitmap, blits it and puts the markers on top.
 * The dirty flag links these steps: a new size, a colour notice or a drag sets it, and
 * UpdateTriangle clears it. HueAt and RingMarker share one 150 degree offset and must change
 * together.
 */
#include "panels/color/hsv_ring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/dib/dib_draw.h"
#include "base/math/geometry.h"
#include "panels/panel_terms.h"
#include "platform/gui/vcl/graphics.h"

namespace paint {

using namespace panel_terms;

namespace {

// (a × (16 − t) + b × t) / 16 per channel.
Rgb blend16(Rgb a, Rgb b, int t) {
  // t runs from 0 (all a) to 16 (all b); the sums reach at most 255 × 16, so the quotient fits a
  // byte.
  return Rgb(uint8_t((a.r * (16 - t) + b.r * t) / 16), uint8_t((a.g * (16 - t) + b.g * t) / 16),
             uint8_t((a.b * (16 - t) + b.b * t) / 16));
}

struct rotated {
  double x, y;
};

// About (r, r) by −30°.
rotated rotate(double x, double y, double r) {
  const double c = std::cos(-std::numbers::pi / 6), s = std::sin(-std::numbers::pi / 6);
  return {r + (x - r) * c - (y - r) * s, r + (x - r) * s + (y - r) * c};
}

}  // namespace

// For n = 150, r is 75, the left edge stands at x = 46.875 from y = 26.3 to 123.7, the tip is at x
// = 131.25, and d is about 0.577, the slope of both slanted edges per column.
v_hsv_ctrl2::geometry::geometry(int n) {
  r = n / 2.0;
  const double k = 0.75;
  ax = r + k * r * std::cos(4 * std::numbers::pi / 3);
  ay = r + k * r * std::sin(4 * std::numbers::pi / 3);
  by = r + k * r * std::sin(2 * std::numbers::pi / 3);
  cx = r + k * r;
  d = (by - ay) / (cx - ax) / 2;
}

void v_hsv_ctrl2::geometry::fractions(double x, double y, double& fs, double& fv) const {
  // Turned by −30° the triangle stands on its black corner with the edge from white to the pure
  // hue level on top, so value is the height and saturation the place across the width at that
  // height. The middle of the top edge gives value 1 and saturation 0.5.
  const rotated p = rotate(x, y, r), a = rotate(ax, ay, r), b = rotate(ax, by, r), c = rotate(cx, r, r);
  fv = std::clamp((p.y - b.y) / (a.y - b.y), 0.0, 1.0);
  // At the black corner's height the width is zero and the formula below would divide by zero.
  if (p.y == b.y) fs = 0.5;
  else fs = (p.x - b.x) / (c.x - a.x) * (a.y - b.y) / (p.y - b.y) + 0.5;
  fs = std::clamp(fs, 0.0, 1.0);
}

v_hsv_ctrl2::geometry v_hsv_ctrl2::Geometry() const { return geometry(ring ? ring->width : Width()); }

v_hsv_ctrl2::v_hsv_ctrl2(TComponent* owner) : THSVControlBase(owner) {
  erase_background = false;
  focus_on_click = false;
  SetBounds(0, 0, 150, 150);
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->add_listener(&listener_);
  Invalidate();
}

v_hsv_ctrl2::~v_hsv_ctrl2() {
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->remove_listener(&listener_);
}

int v_hsv_ctrl2::HueAt(double x, double y) const {
  const double r = Geometry().r;
  const int a = int(vector_angle(x - r, y - r) * 180 / std::numbers::pi);
  // The second remainder keeps the result in 0 to 359 for a negative angle too: −170 gives −20,
  // then 340.
  return ((a + 150) % 360 + 360) % 360;
}

void v_hsv_ctrl2::RingMarker(int hue, int& x, int& y) const {
  const double r = Geometry().r;
  const double c = (hue - 150) * std::numbers::pi / 180;
  // 0.85 of the radius lies inside the band, which by default runs from 0.75 to 1. With n = 150,
  // hue 150 lands at (138, 75).
  x = int(r + std::cos(c) * r * 0.85);
  y = int(r + std::sin(c) * r * 0.85);
}

void v_hsv_ctrl2::CreateRing() {
  const int n = std::max(Width(), 1);
  ring = std::make_unique<c_dib24>();
  if (!ring->create(n, n)) return;
  const double r = n / 2.0, r_in = inner_ratio * r;
  // Squared radii in steps of a sixteenth of a pixel, so each edge pixel's blend is found by
  // comparing squares, without a square root.
  double t_out[16], t_in[16];
  for (int i = 0; i < 16; ++i) {
    t_out[i] = (r - 1 + i / 16.0) * (r - 1 + i / 16.0);
    t_in[i] = (r_in + i / 16.0) * (r_in + i / 16.0);
  }
  const Rgb face(uint8_t(button_face_color.r), uint8_t(button_face_color.g), uint8_t(button_face_color.b));
  for (int y = 0; y < n; ++y) {
    for (int x = 0; x < n; ++x) {
      const double q = (y - r) * (y - r) + (x - r) * (x - r);
      Rgb pixel = face;
      if (q >= r_in * r_in && q < (r_in + 1) * (r_in + 1)) {
        // Counts the steps still beyond the pixel: 15 at the ring's inner edge, nearly all
        // background, down to 0 one pixel further out.
        int t = 0;
        for (double ti : t_in) t += ti > q;
        pixel = blend16(hsv_to_rgb_exact(Hsv(HueAt(x, y), 255, 255)), face, t);
      } else if (q >= (r - 1) * (r - 1) && q < r * r) {
        int u = 0;
        for (double to : t_out) u += to <= q;
        pixel = blend16(hsv_to_rgb_exact(Hsv(HueAt(x, y), 255, 255)), face, u);
      } else if (q >= (r_in + 1) * (r_in + 1) && q < (r - 1) * (r - 1)) {
        pixel = hsv_to_rgb_exact(Hsv(HueAt(x, y), 255, 255));
      }
      put(*ring, x, y, pixel);
    }
  }
}

void v_hsv_ctrl2::EnsureTriangleMap() {
  if (triangle_map) return;
  const int n = std::max(Width(), 1);
  triangle_map = std::make_unique<c_dib24>();
  if (!triangle_map->create(n, n)) return;
  triangle_map->fill(0, 0, 0);
  const geometry g(n);
  const int x0 = int(std::floor(g.ax));
  double top = g.ay, bottom = g.by;
  // Walks the columns from the left edge to the tip while top moves down and bottom moves up by d.
  // UpdateTriangle has to walk the same way: a pixel not entered in the map holds zeros and would
  // be painted black.
  for (int x = x0; x <= g.cx; ++x, top += g.d, bottom -= g.d) {
    if (x < 0 || x >= n) continue;
    for (int y = std::max(int(top), 0); y <= std::min(int(bottom), n - 1); ++y) {
      double fs, fv;
      g.fractions(x, y, fs, fv);
      unsigned char* p = triangle_map->get_ptr(x, y);
      p[2] = uint8_t(fs * 255 + 0.5);
      p[1] = uint8_t(fv * 255 + 0.5);
      p[0] = 1;
    }
  }
}

void v_hsv_ctrl2::UpdateTriangle() {
  if (!dirty) return;
  dirty = false;
  EnsureTriangleMap();
  if (!ring || !ring->bits || !triangle_map || !triangle_map->bits) return;
  ColorMgr* mgr = get_app_color_mgr();
  const int hue = mgr ? mgr->get_select_hsv().h : 0;
  const int n = std::min(ring->width, triangle_map->width);
  const geometry g(triangle_map->width);
  const int x0 = int(std::floor(g.ax));
  double top = g.ay, bottom = g.by;
  for (int x = x0; x < g.cx; ++x, top += g.d, bottom -= g.d) {
    if (x < 0 || x >= n) continue;
    for (int y = std::max(int(top), 0); y <= std::min(int(bottom), n - 1); ++y) {
      const unsigned char* m = triangle_map->get_ptr(x, y);
      put(*ring, x, y, hsv_to_rgb(hue, m[2], m[1]));
    }
  }
}

void v_hsv_ctrl2::PointToTriangle(double x, double y, int& s, int& v) {
  EnsureTriangleMap();
  const geometry g(triangle_map && triangle_map->width ? triangle_map->width : std::max(Width(), 1));
  if (x < g.ax) {
    if (y >= g.by) {
      s = v = 0;
      return;
    }
    x = g.ax;
  }
  if (x > g.cx) {
    s = v = 255;
    return;
  }
  const double top = g.top(x), bottom = g.bottom(x);
  const bool below = y >= bottom;
  // Near the tip rounding can put top past bottom, and clamp needs a lower bound that is not above
  // the upper one.
  const double cy = std::clamp(y, top, std::max(top, bottom));
  const int ix = int(x), iy = int(cy);
  const unsigned char* m = nullptr;
  if (triangle_map && triangle_map->bits && ix >= 0 && iy >= 0 && ix < triangle_map->width && iy < triangle_map->height)
    m = triangle_map->get_ptr(ix, iy);
  if (m && m[0] == 1) {
    s = m[2];
    v = m[1];
  } else {
    double fs, fv;
    g.fractions(x, cy, fs, fv);
    s = top > bottom ? 0 : int(fs * 255);
    v = int(fv * 255);
  }
  // Below the lower edge (black to the pure hue) the colour keeps full
  // saturation.
  if (below) s = 255;
}

void v_hsv_ctrl2::RepaintNow() {
  if (HandleAllocated()) Draw();
  else Invalidate();
}

void v_hsv_ctrl2::LButtonDown(int x, int y, int keys) {
  const geometry g = Geometry();
  // A press beyond the outer radius matches neither branch and leaves drag_mode as it was,
  // normally 0, so the drag is ignored; one inside the ring but off the triangle counts as a
  // triangle press.
  const double q = (x - g.r) * (x - g.r) + (y - g.r) * (y - g.r), k = inner_ratio * g.r;
  if (q > k * k && q < g.r * g.r) {
    drag_mode = 1;
    if (ColorMgr* mgr = get_app_color_mgr()) {
      const Hsv now = mgr->get_select_hsv();
      mgr->set_select_hsv(Hsv(HueAt(x, y), now.s, now.v));
    }
    dirty = true;
    RepaintNow();
  } else if (q <= k * k) {
    drag_mode = 2;
    LButtonDrag(x, y, keys);
  }
}

void v_hsv_ctrl2::LButtonDrag(int x, int y, int) {
  ColorMgr* mgr = get_app_color_mgr();
  // The mode set at the press holds until the button goes up, so a ring drag keeps changing the
  // hue while the pointer is over the triangle.
  if (drag_mode == 1) {
    if (mgr) {
      const Hsv now = mgr->get_select_hsv();
      mgr->set_select_hsv(Hsv(HueAt(x, y), now.s, now.v));
    }
  } else if (drag_mode == 2) {
    int s = 0, v = 0;
    PointToTriangle(x, y, s, v);
    if (mgr) mgr->set_select_hsv(Hsv(mgr->get_select_hsv().h, uint8_t(s), uint8_t(v)));
  } else {
    return;
  }
  dirty = true;
  RepaintNow();
}

void v_hsv_ctrl2::LButtonUp(int, int, int) { drag_mode = 0; }

void v_hsv_ctrl2::Resized() {
  ring.reset();
  triangle_map.reset();
  dirty = true;
}

void v_hsv_ctrl2::SetSize(int n) {
  SetBounds(Left(), Top(), n, n);
  dirty = true;
}

void v_hsv_ctrl2::ColorChanged() {
  dirty = true;
  RepaintNow();
}

void v_hsv_ctrl2::Draw() {
  if (!ring) {
    CreateRing();
    // A new ring has only background where the triangle goes, so the triangle must be coloured
    // again.
    dirty = true;
  }
  UpdateTriangle();
  if (!ring || !ring->bits) return;
  TCanvas* c = Canvas();
  blit_dib(c->Handle(), ring.get(), 0, 0);
  ColorMgr* mgr = get_app_color_mgr();
  const Hsv hsv = mgr ? mgr->get_select_hsv() : Hsv();
  // The triangle marker on the map pixel nearest the current saturation and
  // value, the first of equal distance in reading order.
  int tx = -1, ty = -1, best = 1 << 30;
  if (triangle_map && triangle_map->bits) {
    for (int y = 0; y < triangle_map->height; ++y) {
      for (int x = 0; x < triangle_map->width; ++x) {
        const unsigned char* m = triangle_map->get_ptr(x, y);
        if (m[0] != 1) continue;
        const int ds = m[2] - hsv.s, dv = m[1] - hsv.v, dist = ds * ds + dv * dv;
        if (dist < best) {
          best = dist;
          tx = x;
          ty = y;
        }
      }
    }
  }
  int rx, ry;
  RingMarker(hsv.h, rx, ry);
  auto marker = [c](int x, int y) {
    c->Pen()->SetColor(clWhite);
    c->Ellipse(x - 4, y - 4, x + 4, y + 4);
    c->Pen()->SetColor(clBlack);
    c->Ellipse(x - 2, y - 2, x + 2, y + 2);
  };
  // Without a usable map the search leaves −1 and only the ring marker is drawn.
  if (tx >= 0) marker(tx, ty);
  marker(rx, ry);
}

}  // namespace paint
