#include "platform/gui/gdi.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "platform/gui/gdi_internal.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/region.h"
#include "platform/gui/screen.h"

HFONT__::HFONT__() = default;
HFONT__::~HFONT__() = default;

namespace paint::gui {
namespace {

std::mutex g_global_mutex;
struct global_block {
  std::vector<std::uint8_t> data;
  int locks = 0;
};
// Moveable memory by handle; handles only grow, so a freed one is not found.
std::unordered_map<std::uintptr_t, std::unique_ptr<global_block>> g_globals;
std::uintptr_t g_last_global = 0x40000;

std::uintptr_t key(const void* h) { return reinterpret_cast<std::uintptr_t>(h); }

template <class T>
T* make_stock() {
  auto* o = new T;  // lives as long as the process
  o->stock = true;
  return o;
}

HGDIOBJ stock(int which) {
  static const std::array<HGDIOBJ, 20> objs = [] {
    std::array<HGDIOBJ, 20> a{};
    auto brush = [](COLORREF c, bool null) {
      auto* b = make_stock<HBRUSH__>();
      b->colour = c;
      b->null = null;
      return b;
    };
    auto pen = [](COLORREF c, int style) {
      auto* p = make_stock<HPEN__>();
      p->colour = c;
      p->style = style;
      return p;
    };
    a[WHITE_BRUSH] = brush(RGB(255, 255, 255), false);
    a[BLACK_BRUSH] = brush(RGB(0, 0, 0), false);
    a[NULL_BRUSH] = brush(0, true);
    a[WHITE_PEN] = pen(RGB(255, 255, 255), PS_SOLID);
    a[BLACK_PEN] = pen(RGB(0, 0, 0), PS_SOLID);
    a[NULL_PEN] = pen(0, PS_NULL);
    auto* f = make_stock<HFONT__>();
    f->lf.lfHeight = -12;
    f->lf.lfWeight = 400;
    a[SYSTEM_FONT] = a[DEFAULT_GUI_FONT] = f;
    // What a DC has before the program selects anything.
    gdi_default_objects[int(gdi_kind::pen)] = a[BLACK_PEN];
    gdi_default_objects[int(gdi_kind::brush)] = a[WHITE_BRUSH];
    gdi_default_objects[int(gdi_kind::font)] = a[SYSTEM_FONT];
    return a;
  }();
  return which >= 0 && which < 20 ? objs[which] : nullptr;
}

// Every DC has the default pen, brush and font from the start, also DCs made
// by the core before any of the GUI's own calls.
[[maybe_unused]] const bool g_defaults_installed = (stock(0), true);

// A coverage mask over a device rectangle.
struct mask {
  QRect box;
  std::vector<std::uint8_t> bits;
  explicit mask(const QRect& b) : box(b), bits(std::size_t(std::max(0, b.width())) * std::max(0, b.height())) {}
  std::size_t at(int x, int y) const { return std::size_t(y - box.top()) * box.width() + (x - box.left()); }
  bool in(int x, int y) const { return box.contains(x, y) && bits[at(x, y)]; }
  void set(int x, int y, bool v = true) {
    if (box.contains(x, y)) bits[at(x, y)] = v;
  }
};

void paint_mask(const target& t, const mask& m, std::uint32_t rgb, int rop) {
  if (rop == R2_NOP || m.box.isEmpty()) return;
  for (const QRect& r : t.clip.intersected(m.box))
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        if (m.bits[m.at(x, y)])
          put_px(t.px, x, y, rop == R2_COPYPEN ? rgb : rop2(rop, rgb, get_px(t.px, x, y)));
}

// Applies a colour with a raster operation to every pixel of an area, inside
// the clip.
void paint_region(const target& t, const QRegion& area, std::uint32_t rgb, int rop) {
  if (rop == R2_NOP) return;
  for (const QRect& r : t.clip.intersected(area))
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x)
        put_px(t.px, x, y, rop == R2_COPYPEN ? rgb : rop2(rop, rgb, get_px(t.px, x, y)));
}

// The same for single pixels, as a line plots them.
class plotter {
public:
  plotter(const target& t, std::uint32_t rgb, int rop)
      : t_(t), rgb_(rgb), rop_(rop), box_(t.clip.boundingRect()), simple_(t.clip.rectCount() == 1) {}
  void operator()(int x, int y) const {
    if (!box_.contains(x, y) || (!simple_ && !t_.clip.contains(QPoint(x, y)))) return;
    put_px(t_.px, x, y, rop_ == R2_COPYPEN ? rgb_ : rop2(rop_, rgb_, get_px(t_.px, x, y)));
  }

private:
  const target& t_;
  std::uint32_t rgb_;
  int rop_;
  QRect box_;
  bool simple_;
};

// Splits a shape into its outline, pen_width pixels deep, and its interior.
void split_outline(const mask& shape, int pen_width, mask& outline, mask& interior) {
  interior = shape;
  outline = mask(shape.box);
  for (int k = 0; k < pen_width; ++k) {
    std::vector<QPoint> edge;
    for (int y = shape.box.top(); y <= shape.box.bottom(); ++y)
      for (int x = shape.box.left(); x <= shape.box.right(); ++x)
        if (interior.in(x, y) &&
            (!interior.in(x - 1, y) || !interior.in(x + 1, y) || !interior.in(x, y - 1) || !interior.in(x, y + 1)))
          edge.push_back(QPoint(x, y));
    for (const QPoint& p : edge) {
      interior.set(p.x(), p.y(), false);
      outline.set(p.x(), p.y());
    }
  }
}

// Device coordinates in 64 bits: a caller's int coordinates plus the origin,
// and the differences between them, stay exact.
using i64 = std::int64_t;
using i128 = __int128;

// A device rectangle in 64 bits, right and bottom exclusive.
struct box64 {
  i64 left = 0, top = 0, right = 0, bottom = 0;
  bool empty() const { return left >= right || top >= bottom; }
};

// The part of b inside limit, as a QRect (empty when none).
QRect cut(const box64& b, const QRect& limit) {
  const i64 l = std::max<i64>(b.left, limit.left()), t = std::max<i64>(b.top, limit.top());
  const i64 r = std::min<i64>(b.right, i64(limit.right()) + 1), bo = std::min<i64>(b.bottom, i64(limit.bottom()) + 1);
  if (l >= r || t >= bo) return QRect();
  return QRect(int(l), int(t), int(r - l), int(bo - t));
}

// The clip's bounding rectangle grown by margin on every side, within the int
// range: where a shape's pixels, or the neighbours its outline depends on,
// can matter.
QRect clip_area(const target& t, int margin) {
  const QRect c = t.clip.boundingRect();
  if (c.isEmpty()) return QRect();
  const i64 big = 1 << 30;
  const i64 l = std::max(i64(c.left()) - margin, -big), tp = std::max(i64(c.top()) - margin, -big);
  const i64 r = std::min(i64(c.right()) + margin, big), b = std::min(i64(c.bottom()) + margin, big);
  return QRect(QPoint(int(l), int(tp)), QPoint(int(r), int(b)));
}

// The pixels of the line from (x0, y0) to (x1, y1), the end point only when
// asked, that lie inside box, plotted in the order the walk along the whole
// line meets them: exactly the pixels that walk would plot there, found
// without walking the part outside (a caller's line may be billions of pixels
// long).
//
// Along the line's major axis the walk takes one pixel per step; at step k
// the minor axis has moved d(k) = floor((2mk + M) / 2M) pixels, for a line
// M pixels long on its major and m on its minor axis (ties round up). So the
// steps inside box form one range, found by division, and the walk starts at
// its first step with d known there.
template <class F>
void line_pixels(i64 x0, i64 y0, i64 x1, i64 y1, bool include_end, const QRect& box, F plot) {
  if (box.isEmpty()) return;
  const i64 dx = x1 - x0, dy = y1 - y0;
  const bool x_major = std::abs(dx) >= std::abs(dy);
  const i64 M = x_major ? std::abs(dx) : std::abs(dy), m = x_major ? std::abs(dy) : std::abs(dx);
  const i64 steps = M + (include_end ? 1 : 0);
  if (steps == 0) return;
  const i64 p0 = x_major ? x0 : y0, q0 = x_major ? y0 : x0;
  const int ps = (x_major ? dx : dy) < 0 ? -1 : 1, qs = (x_major ? dy : dx) < 0 ? -1 : 1;
  const i64 plo = x_major ? box.left() : box.top(), phi = x_major ? box.right() : box.bottom();
  const i64 qlo = x_major ? box.top() : box.left(), qhi = x_major ? box.bottom() : box.right();
  // Steps whose major coordinate is inside.
  i64 k0 = std::max<i64>(0, ps > 0 ? plo - p0 : p0 - phi);
  i64 k1 = std::min<i64>(steps - 1, ps > 0 ? phi - p0 : p0 - plo);
  if (k0 > k1) return;
  // Minor offsets that are inside; d runs from 0 to m.
  const i64 dlo = qs > 0 ? qlo - q0 : q0 - qhi, dhi = qs > 0 ? qhi - q0 : q0 - qlo;
  if (dhi < 0 || dlo > m) return;
  const i128 M2 = i128(2) * M, m2 = i128(2) * m;
  if (m > 0) {
    // d(k) >= dlo from k = ceil((2M·dlo − M) / 2m); d(k) <= dhi up to the step
    // before ceil((2M·(dhi + 1) − M) / 2m). Both numerators are positive.
    auto ceil_div = [](i128 a, i128 b) { return (a + b - 1) / b; };
    if (dlo > 0) k0 = std::max<i64>(k0, i64(ceil_div(M2 * dlo - M, m2)));
    if (dhi < m) k1 = std::min<i64>(k1, i64(ceil_div(M2 * (dhi + 1) - M, m2) - 1));
    if (k0 > k1) return;
  }
  i64 d = M > 0 ? i64((m2 * k0 + M) / M2) : 0;
  // e >= 0 when the step after k moves the minor axis too.
  i128 e = m2 * (k0 + 1) - i128(M) * (2 * d + 1);
  for (i64 k = k0;; ++k) {
    const i64 p = p0 + ps * k, q = q0 + qs * d;
    plot(int(x_major ? p : q), int(x_major ? q : p));
    if (k == k1) return;
    if (e >= 0) {
      ++d;
      e -= M2;
    }
    e += m2;
  }
}

// Cuts the segment a–b to the rectangle r (Liang–Barsky); false when nothing
// of it is inside.
bool cut_segment(QPointF& a, QPointF& b, const QRectF& r) {
  double t0 = 0, t1 = 1;
  const double dx = b.x() - a.x(), dy = b.y() - a.y();
  const double p[4] = {-dx, dx, -dy, dy};
  const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
  for (int i = 0; i < 4; ++i) {
    if (p[i] == 0) {
      if (q[i] < 0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    if (p[i] < 0)
      t0 = std::max(t0, t);
    else
      t1 = std::min(t1, t);
    if (t0 > t1) return false;
  }
  const QPointF from = a;
  a = QPointF(from.x() + t0 * dx, from.y() + t0 * dy);
  b = QPointF(from.x() + t1 * dx, from.y() + t1 * dy);
  return true;
}

// A rectangle with elliptic corners of radii (a, b), pixel centres tested; a
// whole ellipse when the radii are half the box. Only the pixels inside limit
// are tested and kept.
mask round_shape(const box64& box, double a, double b, const QRect& limit) {
  mask m(cut(box, limit));
  const double l = double(box.left), t = double(box.top), r = double(box.right), bo = double(box.bottom);
  for (int y = m.box.top(); y <= m.box.bottom(); ++y)
    for (int x = m.box.left(); x <= m.box.right(); ++x) {
      double px = x + 0.5, py = y + 0.5;
      bool inside = true;
      if (a > 0 && b > 0) {
        double cx = std::clamp(px, l + a, r - a), cy = std::clamp(py, t + b, bo - b);
        double ex = (px - cx) / a, ey = (py - cy) / b;
        inside = ex * ex + ey * ey <= 1.0;
      }
      if (inside) m.set(x, y);
    }
  return m;
}

box64 normalised_box(const target& t, int left, int top, int right, int bottom) {
  const i64 l = std::min(left, right), tp = std::min(top, bottom);
  return box64{l + t.org.x(), tp + t.org.y(), i64(std::max(left, right)) + t.org.x(),
               i64(std::max(top, bottom)) + t.org.y()};
}

int pen_width_of(const HPEN__* pen) {
  if (!pen || pen->style == PS_NULL) return 0;
  return std::max(1, pen->width);
}

// Fills and outlines a closed shape with the DC's brush and pen.
void draw_shape(const target& t, const mask& shape) {
  const gui_dc& g = state_of(t.dc);
  HPEN__* pen = dc_pen(t.dc);
  HBRUSH__* brush = dc_brush(t.dc);
  mask outline(shape.box), interior(shape.box);
  split_outline(shape, pen_width_of(pen), outline, interior);
  if (brush && !brush->null) paint_mask(t, interior, rgb_of(brush->colour), g.st.rop2);
  if (pen_width_of(pen)) paint_mask(t, outline, rgb_of(pen->colour), g.st.rop2);
  finish(t, shape.box);
}

// Marks in m the pixels a line of a wide pen covers. Only the part of the
// line near m's box is drawn (its caps lie outside), so the drawing stays
// within the range the painter handles whatever the line's length.
void wide_line(mask& m, i64 ax, i64 ay, i64 bx, i64 by, int width) {
  if (m.box.isEmpty()) return;
  const QPointF origin(m.box.topLeft()), centre(0.5, 0.5);
  QPointF a = QPointF(double(ax), double(ay)) - origin, b = QPointF(double(bx), double(by)) - origin;
  const double reach = 2.0 * width + 2;
  if (!cut_segment(a, b, QRectF(-reach, -reach, m.box.width() + 2 * reach, m.box.height() + 2 * reach))) return;
  QImage img(m.box.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(a + centre, b + centre);
  }
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) >= 128) m.set(m.box.left() + x, m.box.top() + y);
}

}  // namespace

gui_dc& state_of(HDC dc) {
  if (!dc->extension) dc->extension = std::make_unique<gui_dc>();
  return static_cast<gui_dc&>(*dc->extension);
}

bool window_dc::get_surface(dc_surface& s) const {
  window_rec* w = find_window(hwnd);
  if (!w || w->surface.isNull()) return false;
  QImage& img = w->surface;
  s.bits = img.bits();
  s.width = img.width();
  s.height = img.height();
  s.stride = int(img.bytesPerLine());
  s.bytes_per_pixel = 4;
  s.top_down = true;
  QPoint org = extension ? static_cast<const gui_dc&>(*extension).st.org : QPoint();
  s.origin = POINT{org.x(), org.y()};
  QRegion clip(0, 0, img.width(), img.height());
  if (paint_clip) clip &= *paint_clip;
  if (extension)
    if (const auto& c = static_cast<const gui_dc&>(*extension).st.clip) clip &= *c;
  QRect b = clip.boundingRect();
  s.clip = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return true;
}

void window_dc::changed(const RECT& r) {
  if (window_rec* w = find_window(hwnd))
    flush_window(*w, QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)));
}

bool screen_dc::get_source_surface(const RECT& area, dc_surface& s) const {
  int w = area.right - area.left, h = area.bottom - area.top;
  // Only small reads (a colour pick): each pixel is asked for on its own, and a
  // failed read fails the transfer rather than answering black.
  if (w <= 0 || h <= 0 || std::size_t(w) * std::size_t(h) > 4096) return false;
  pixels_.assign(std::size_t(w) * h * 4, 0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      COLORREF c;
      if (!paint::read_screen_pixel(area.left + x, area.top + y, &c)) return false;
      std::uint8_t* p = &pixels_[(std::size_t(y) * w + x) * 4];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  s.bits = pixels_.data();
  s.width = w;
  s.height = h;
  s.stride = w * 4;
  s.bytes_per_pixel = 4;
  s.top_down = true;
  s.origin = POINT{-area.left, -area.top};
  s.clip = RECT{0, 0, w, h};
  return true;
}

HDC make_window_dc(HWND h, const QRegion* paint_clip) {
  if (!find_window(h)) return nullptr;
  stock(0);  // the defaults are in place before the first SelectObject
  auto* dc = new window_dc;
  dc->hwnd = h;
  if (paint_clip) dc->paint_clip = *paint_clip;
  return dc;
}

pixel_view view_of(QImage& s) {
  pixel_view v;
  if (s.isNull()) return v;
  v.row0 = s.bits();
  v.stride = s.bytesPerLine();
  v.width = s.width();
  v.height = s.height();
  v.bpp = 32;
  v.opaque_alpha = true;
  return v;
}

std::uint32_t get_px(const pixel_view& v, int x, int y) {
  const std::uint8_t* p = v.row(y);
  switch (v.bpp) {
    case 32:
      p += std::size_t(x) * 4;
      return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    case 24:
      p += std::size_t(x) * 3;
      return (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[1]) << 8) | p[0];
    case 8:
      return std::uint32_t(p[x]) * 0x010101;  // read as grey
    default:
      return 0;
  }
}

void put_px(const pixel_view& v, int x, int y, std::uint32_t rgb) {
  std::uint8_t* p = v.row(y);
  switch (v.bpp) {
    case 32:
      p += std::size_t(x) * 4;
      p[0] = std::uint8_t(rgb);
      p[1] = std::uint8_t(rgb >> 8);
      p[2] = std::uint8_t(rgb >> 16);
      p[3] = v.opaque_alpha ? 0xFF : 0;
      break;
    case 24:
      p += std::size_t(x) * 3;
      p[0] = std::uint8_t(rgb);
      p[1] = std::uint8_t(rgb >> 8);
      p[2] = std::uint8_t(rgb >> 16);
      break;
    case 8:  // grey: 0.299 R + 0.587 G + 0.114 B
      p[x] = std::uint8_t((((rgb >> 16) & 0xFF) * 299 + ((rgb >> 8) & 0xFF) * 587 + (rgb & 0xFF) * 114 + 500) / 1000);
      break;
    default:
      break;
  }
}

target target_of(HDC dc) {
  target t;
  dc_surface s;
  if (!dc || !dc->get_surface(s) || !s.bits || s.width <= 0 || s.height <= 0) return t;
  t.dc = dc;
  const gui_dc& g = state_of(dc);
  t.px.width = s.width;
  t.px.height = s.height;
  t.px.bpp = s.bytes_per_pixel * 8;
  t.px.stride = s.top_down ? s.stride : -std::ptrdiff_t(s.stride);
  t.px.row0 = s.top_down ? s.bits : s.bits + std::ptrdiff_t(s.stride) * (s.height - 1);
  auto* wdc = dynamic_cast<window_dc*>(dc);
  t.px.opaque_alpha = wdc != nullptr;
  t.clip = QRegion(QRect(QPoint(s.clip.left, s.clip.top), QPoint(s.clip.right - 1, s.clip.bottom - 1)));
  t.clip &= QRect(0, 0, s.width, s.height);
  if (wdc) {
    t.org = QPoint(s.origin.x, s.origin.y);  // the window DC applies the viewport origin itself
    if (wdc->paint_clip) t.clip &= *wdc->paint_clip;
  } else {
    t.org = QPoint(s.origin.x, s.origin.y) + g.st.org;
  }
  if (g.st.clip) t.clip &= *g.st.clip;
  t.ok = true;
  return t;
}

void finish(const target& t, const QRect& changed) {
  QRect r = changed & t.clip.boundingRect();
  if (t.dc && !r.isEmpty()) t.dc->changed(RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
}

HPEN__* dc_pen(HDC dc) {
  if (auto* p = static_cast<HPEN__*>(dc->selected[int(gdi_kind::pen)])) return p;
  return static_cast<HPEN__*>(stock(BLACK_PEN));
}

HBRUSH__* dc_brush(HDC dc) {
  if (auto* b = static_cast<HBRUSH__*>(dc->selected[int(gdi_kind::brush)])) return b;
  return static_cast<HBRUSH__*>(stock(WHITE_BRUSH));
}

HFONT__* dc_font(HDC dc) {
  if (auto* f = static_cast<HFONT__*>(dc->selected[int(gdi_kind::font)])) return f;
  return static_cast<HFONT__*>(stock(SYSTEM_FONT));
}

// r = f(pen P, destination D), bitwise on each colour channel.
std::uint32_t rop2(int mode, std::uint32_t p, std::uint32_t d) {
  std::uint32_t r;
  switch (mode) {
    case R2_BLACK: r = 0; break;
    case R2_NOTMERGEPEN: r = ~(p | d); break;
    case R2_MASKNOTPEN: r = ~p & d; break;
    case R2_NOTCOPYPEN: r = ~p; break;
    case R2_MASKPENNOT: r = p & ~d; break;
    case R2_NOT: r = ~d; break;
    case R2_XORPEN: r = p ^ d; break;
    case R2_NOTMASKPEN: r = ~(p & d); break;
    case R2_MASKPEN: r = p & d; break;
    case R2_NOTXORPEN: r = ~(p ^ d); break;
    case R2_NOP: r = d; break;
    case R2_MERGENOTPEN: r = ~p | d; break;
    case R2_MERGEPENNOT: r = p | ~d; break;
    case R2_MERGEPEN: r = p | d; break;
    case R2_WHITE: r = 0xFFFFFF; break;
    default: r = p; break;  // R2_COPYPEN
  }
  return r & 0xFFFFFF;
}

void fill_device_rect(const target& t, const QRect& r, std::uint32_t rgb) {
  for (const QRect& c : t.clip.intersected(r))
    for (int y = c.top(); y <= c.bottom(); ++y)
      for (int x = c.left(); x <= c.right(); ++x) put_px(t.px, x, y, rgb);
}

}  // namespace paint::gui

using namespace paint::gui;

HDC GetDC(HWND h) {
  stock(0);
  if (!h) return new screen_dc;
  return make_window_dc(h, nullptr);
}

HDC GetWindowDC(HWND h) { return GetDC(h); }

int ReleaseDC(HWND, HDC dc) { return DeleteDC(dc) ? 1 : 0; }

HGDIOBJ GetCurrentObject(HDC dc, UINT kind) {
  if (!dc) return nullptr;
  switch (kind) {
    case OBJ_PEN: return dc_pen(dc);
    case OBJ_BRUSH: return dc_brush(dc);
    case OBJ_FONT: return dc_font(dc);
    case OBJ_BITMAP: return dc->selected[int(gdi_kind::bitmap)];
    default: return nullptr;
  }
}

HGDIOBJ GetStockObject(int which) { return stock(which); }

HBITMAP CreateCompatibleBitmap(HDC, int w, int h) {
  if (w <= 0 || h <= 0 || w > (1 << 28) / h) return nullptr;
  void* p = std::calloc(std::size_t(w) * std::size_t(h), 4);
  if (!p) return nullptr;
  auto* b = new HBITMAP__;
  b->bits = static_cast<std::uint8_t*>(p);
  b->width = w;
  b->height = h;
  b->bytes_per_pixel = 4;
  b->stride = w * 4;
  b->top_down = true;
  return b;
}

int GetObjectA(HGDIOBJ obj, int size, void* out) {
  if (!obj || !out || obj->kind() != gdi_kind::bitmap || size < int(sizeof(BITMAP))) return 0;
  auto* b = static_cast<HBITMAP>(obj);
  BITMAP bm{0, b->width, b->height, b->stride, 1, WORD(b->bytes_per_pixel * 8), b->bits};
  std::memcpy(out, &bm, sizeof bm);
  return int(sizeof bm);
}

int SaveDC(HDC dc) {
  if (!dc) return 0;
  gui_dc& g = state_of(dc);
  std::copy(std::begin(dc->selected), std::end(dc->selected), std::begin(g.st.selected));
  g.saved.push_back(g.st);
  return int(g.saved.size());
}

BOOL RestoreDC(HDC dc, int saved) {
  if (!dc) return FALSE;
  gui_dc& g = state_of(dc);
  int n = int(g.saved.size());
  int index = saved < 0 ? n + saved : saved - 1;
  if (index < 0 || index >= n) return FALSE;
  g.st = g.saved[std::size_t(index)];
  g.saved.resize(std::size_t(index));
  std::copy(std::begin(g.st.selected), std::end(g.st.selected), std::begin(dc->selected));
  return TRUE;
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  auto* p = new HPEN__;
  p->style = style == PS_NULL ? PS_NULL : PS_SOLID;
  p->width = width;
  p->colour = colour & 0xFFFFFF;
  return p;
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  auto* b = new HBRUSH__;
  b->colour = colour & 0xFFFFFF;
  return b;
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* lb) {
  if (!lb) return nullptr;
  auto* b = new HBRUSH__;
  b->null = lb->lbStyle == BS_NULL;
  b->colour = lb->lbColor & 0xFFFFFF;
  return b;
}

int SetROP2(HDC dc, int mode) {
  if (!dc || mode < R2_BLACK || mode > R2_WHITE) return 0;
  gui_dc& g = state_of(dc);
  int old = g.st.rop2;
  g.st.rop2 = mode;
  return old;
}

int GetROP2(HDC dc) { return dc ? state_of(dc).st.rop2 : 0; }

int SetBkMode(HDC dc, int mode) {
  if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
  gui_dc& g = state_of(dc);
  int old = g.st.bk_mode;
  g.st.bk_mode = mode;
  return old;
}

COLORREF SetBkColor(HDC dc, COLORREF c) {
  if (!dc) return CLR_INVALID;
  gui_dc& g = state_of(dc);
  COLORREF old = g.st.bk;
  g.st.bk = c & 0xFFFFFF;
  return old;
}

COLORREF SetTextColor(HDC dc, COLORREF c) {
  if (!dc) return CLR_INVALID;
  gui_dc& g = state_of(dc);
  COLORREF old = g.st.text;
  g.st.text = c & 0xFFFFFF;
  return old;
}

BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old) {
  if (!dc) return FALSE;
  gui_dc& g = state_of(dc);
  if (old) *old = POINT{g.st.org.x(), g.st.org.y()};
  g.st.org = QPoint(x, y);
  return TRUE;
}

BOOL GetViewportOrgEx(HDC dc, POINT* p) {
  if (!dc || !p) return FALSE;
  const gui_dc& g = state_of(dc);
  *p = POINT{g.st.org.x(), g.st.org.y()};
  return TRUE;
}

static int region_type(const QRegion& r) {
  if (r.isEmpty()) return NULLREGION;
  return r.rectCount() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
  target t = target_of(dc);
  if (!dc) return ERROR_REGION;
  gui_dc& g = state_of(dc);
  QPoint org = t.ok ? t.org : g.st.org;
  QRect r = QRect(QPoint(std::min(left, right), std::min(top, bottom)) + org,
                  QSize(std::abs(right - left), std::abs(bottom - top)));
  const int big = 1 << 29;
  QRegion base = g.st.clip ? *g.st.clip : QRegion(-big, -big, 2 * big, 2 * big);
  g.st.clip = base.intersected(r);
  return region_type(*g.st.clip);
}

int GetClipBox(HDC dc, RECT* r) {
  if (!dc || !r) return ERROR_REGION;
  target t = target_of(dc);
  QRect b = t.ok ? t.clip.boundingRect().translated(-t.org) : QRect();
  *r = b.isEmpty() ? RECT{0, 0, 0, 0} : RECT{b.left(), b.top(), b.left() + b.width(), b.top() + b.height()};
  return t.ok ? region_type(t.clip) : ERROR_REGION;
}

BOOL MoveToEx(HDC dc, int x, int y, POINT* old) {
  if (!dc) return FALSE;
  gui_dc& g = state_of(dc);
  if (old) *old = POINT{g.st.pos.x(), g.st.pos.y()};
  g.st.pos = QPoint(x, y);
  return TRUE;
}

BOOL LineTo(HDC dc, int x, int y) {
  if (!dc) return FALSE;
  gui_dc& g = state_of(dc);
  QPoint from = g.st.pos;
  g.st.pos = QPoint(x, y);
  target t = target_of(dc);
  if (!t.ok) return FALSE;
  const i64 ax = i64(from.x()) + t.org.x(), ay = i64(from.y()) + t.org.y();
  const i64 bx = i64(x) + t.org.x(), by = i64(y) + t.org.y();
  HPEN__* pen = dc_pen(dc);
  int width = pen_width_of(pen);
  if (!width) return TRUE;
  const QRect box = cut(box64{std::min(ax, bx) - width, std::min(ay, by) - width, std::max(ax, bx) + width + 1,
                              std::max(ay, by) + width + 1},
                        t.clip.boundingRect());
  if (box.isEmpty()) return TRUE;
  if (width == 1) {
    // The end point is left out, so joined lines touch each corner once; a
    // line never plots a pixel twice.
    if (g.st.rop2 != R2_NOP) line_pixels(ax, ay, bx, by, false, box, plotter(t, rgb_of(pen->colour), g.st.rop2));
  } else {
    mask m(box);
    wide_line(m, ax, ay, bx, by, width);
    paint_mask(t, m, rgb_of(pen->colour), g.st.rop2);
  }
  finish(t, box);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  target t = target_of(dc);
  if (!t.ok) return FALSE;
  const box64 full = normalised_box(t, left, top, right, bottom);
  if (full.empty()) return TRUE;
  // The pen frames the inside of the box; the brush fills what is left. Both
  // are cut to the clip only once the frame's inner edge is known.
  const gui_dc& g = state_of(dc);
  HPEN__* pen = dc_pen(dc);
  HBRUSH__* brush = dc_brush(dc);
  int w = pen_width_of(pen);
  const QRect area = clip_area(t, 1);
  const QRect box = cut(full, area);
  QRect inner = cut(box64{full.left + w, full.top + w, full.right - w, full.bottom - w}, area);
  if (brush && !brush->null) paint_region(t, inner, rgb_of(brush->colour), g.st.rop2);
  if (w) paint_region(t, QRegion(box) - QRegion(inner), rgb_of(pen->colour), g.st.rop2);
  finish(t, box);
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  target t = target_of(dc);
  if (!t.ok) return FALSE;
  const box64 box = normalised_box(t, left, top, right, bottom);
  const double a = double(box.right - box.left) / 2, b = double(box.bottom - box.top) / 2;
  // The outline is found from each pixel's neighbours: a pen width beyond
  // the clip is enough to know it inside.
  draw_shape(t, round_shape(box, a, b, clip_area(t, pen_width_of(dc_pen(dc)) + 1)));
  return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cw, int ch) {
  target t = target_of(dc);
  if (!t.ok) return FALSE;
  const box64 box = normalised_box(t, left, top, right, bottom);
  const double a = std::min(std::abs(double(cw)) / 2.0, double(box.right - box.left) / 2.0);
  const double b = std::min(std::abs(double(ch)) / 2.0, double(box.bottom - box.top) / 2.0);
  draw_shape(t, round_shape(box, a, b, clip_area(t, pen_width_of(dc_pen(dc)) + 1)));
  return TRUE;
}

namespace {

// Cuts a closed polygon to the rectangle r (Sutherland–Hodgman). Inside r
// every point keeps its winding number, so the alternate fill stays the same
// there.
QPolygonF cut_polygon(QPolygonF poly, const QRectF& r) {
  auto edge = [&](auto inside, auto cross) {
    QPolygonF out;
    for (int i = 0; i < poly.size(); ++i) {
      const QPointF a = poly[i], b = poly[(i + 1) % poly.size()];
      if (inside(a)) out << a;
      if (inside(a) != inside(b)) out << cross(a, b);
    }
    poly = out;
  };
  auto at_x = [](QPointF a, QPointF b, double x) { return QPointF(x, a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x())); };
  auto at_y = [](QPointF a, QPointF b, double y) { return QPointF(a.x() + (b.x() - a.x()) * (y - a.y()) / (b.y() - a.y()), y); };
  edge([&](QPointF p) { return p.x() >= r.left(); }, [&](QPointF a, QPointF b) { return at_x(a, b, r.left()); });
  edge([&](QPointF p) { return p.x() <= r.right(); }, [&](QPointF a, QPointF b) { return at_x(a, b, r.right()); });
  edge([&](QPointF p) { return p.y() >= r.top(); }, [&](QPointF a, QPointF b) { return at_y(a, b, r.top()); });
  edge([&](QPointF p) { return p.y() <= r.bottom(); }, [&](QPointF a, QPointF b) { return at_y(a, b, r.bottom()); });
  return poly;
}

}  // namespace

BOOL Polygon(HDC dc, const POINT* pts, int count) {
  target t = target_of(dc);
  if (!t.ok || !pts || count < 2) return FALSE;
  count = std::min(count, 100);
  std::vector<std::array<i64, 2>> corner(static_cast<std::size_t>(count));
  box64 bounds{INT64_MAX, INT64_MAX, INT64_MIN, INT64_MIN};
  for (int i = 0; i < count; ++i) {
    corner[i] = {i64(pts[i].x) + t.org.x(), i64(pts[i].y) + t.org.y()};
    bounds = box64{std::min(bounds.left, corner[i][0]), std::min(bounds.top, corner[i][1]),
                   std::max(bounds.right, corner[i][0] + 1), std::max(bounds.bottom, corner[i][1] + 1)};
  }
  // Only the part inside the clip is worked out.
  const QRect box = cut(bounds, t.clip.boundingRect());
  if (box.isEmpty()) return TRUE;
  // The filled area: pixel centres inside (alternate rule), with the polygon
  // cut to a little beyond the box when it reaches far outside it.
  QPolygonF poly;
  for (const auto& c : corner) poly << QPointF(double(c[0] - box.left()), double(c[1] - box.top()));
  const QRectF reach(-2, -2, box.width() + 4, box.height() + 4);
  const bool far = !reach.contains(poly.boundingRect());
  if (far) poly = cut_polygon(poly, reach);
  QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  if (poly.size() >= 3) {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    if (far)
      p.drawPolygon(poly, Qt::OddEvenFill);
    else
      p.drawPolygon(poly.toPolygon(), Qt::OddEvenFill);
  }
  mask fill(box), outline(box);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) >= 128) fill.set(box.left() + x, box.top() + y);
  HPEN__* pen = dc_pen(dc);
  if (pen_width_of(pen))
    for (int i = 0; i < count; ++i) {  // a corner shared by two edges is plotted once
      const auto& a = corner[i];
      const auto& b = corner[(i + 1) % count];
      line_pixels(a[0], a[1], b[0], b[1], true, box, [&](int x, int y) {
        outline.set(x, y);
        fill.set(x, y, false);
      });
    }
  const gui_dc& g = state_of(dc);
  HBRUSH__* brush = dc_brush(dc);
  if (brush && !brush->null) paint_mask(t, fill, rgb_of(brush->colour), g.st.rop2);
  if (pen_width_of(pen)) paint_mask(t, outline, rgb_of(pen->colour), g.st.rop2);
  finish(t, box);
  return TRUE;
}

int FillRect(HDC dc, const RECT* r, HBRUSH brush) {
  target t = target_of(dc);
  if (!t.ok || !r || !brush) return 0;
  if (brush->null) return 1;
  QRect box(QPoint(r->left, r->top) + t.org, QSize(r->right - r->left, r->bottom - r->top));
  if (box.isEmpty()) return 1;
  fill_device_rect(t, box, rgb_of(brush->colour));
  finish(t, box);
  return 1;
}

COLORREF GetPixel(HDC dc, int x, int y) {
  if (!dc) return CLR_INVALID;
  if (dynamic_cast<screen_dc*>(dc)) {
    COLORREF c;
    return paint::read_screen_pixel(x, y, &c) ? c : CLR_INVALID;
  }
  target t = target_of(dc);
  QPoint p = QPoint(x, y) + t.org;
  if (!t.ok || !t.clip.contains(p)) return CLR_INVALID;
  return colorref_of(get_px(t.px, p.x(), p.y()));
}

COLORREF SetPixel(HDC dc, int x, int y, COLORREF c) {
  target t = target_of(dc);
  QPoint p = QPoint(x, y) + t.org;
  if (!t.ok || !t.clip.contains(p)) return CLR_INVALID;
  put_px(t.px, p.x(), p.y(), rgb_of(c));
  finish(t, QRect(p, QSize(1, 1)));
  return colorref_of(get_px(t.px, p.x(), p.y()));
}

BOOL SetRect(RECT* r, int left, int top, int right, int bottom) {
  if (!r) return FALSE;
  *r = RECT{left, top, right, bottom};
  return TRUE;
}

BOOL IntersectRect(RECT* out, const RECT* a, const RECT* b) {
  if (!out || !a || !b) return FALSE;
  RECT r{std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right),
         std::min(a->bottom, b->bottom)};
  if (r.left >= r.right || r.top >= r.bottom) {
    *out = RECT{0, 0, 0, 0};
    return FALSE;
  }
  *out = r;
  return TRUE;
}

BOOL PtInRect(const RECT* r, POINT p) {
  return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL IsRectEmpty(const RECT* r) { return !r || r->right <= r->left || r->bottom <= r->top; }

HGLOBAL GlobalAlloc(UINT, std::size_t bytes) {
  auto b = std::make_unique<global_block>();
  try {
    b->data.assign(bytes, 0);  // always zeroed
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  std::lock_guard lock(g_global_mutex);
  auto id = ++g_last_global;
  g_globals.emplace(id, std::move(b));
  return reinterpret_cast<HGLOBAL>(id);
}

void* GlobalLock(HGLOBAL h) {
  std::lock_guard lock(g_global_mutex);
  auto it = g_globals.find(key(h));
  if (it == g_globals.end() || it->second->data.empty()) return nullptr;
  ++it->second->locks;
  return it->second->data.data();
}

BOOL GlobalUnlock(HGLOBAL h) {
  std::lock_guard lock(g_global_mutex);
  auto it = g_globals.find(key(h));
  if (it == g_globals.end() || it->second->locks == 0) return FALSE;
  return --it->second->locks > 0;
}

std::size_t GlobalSize(HGLOBAL h) {
  std::lock_guard lock(g_global_mutex);
  auto it = g_globals.find(key(h));
  return it == g_globals.end() ? 0 : it->second->data.size();
}

HGLOBAL GlobalFree(HGLOBAL h) {
  std::lock_guard lock(g_global_mutex);
  return g_globals.erase(key(h)) ? nullptr : h;
}
