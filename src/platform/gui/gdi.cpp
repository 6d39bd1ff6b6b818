#include "platform/gui/gdi.h"

#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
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

// The pixels of a line; the end point only when asked.
template <class F>
void line_pixels(int x0, int y0, int x1, int y1, bool include_end, F plot) {
  int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (x0 == x1 && y0 == y1) {
      if (include_end) plot(x0, y0);
      return;
    }
    plot(x0, y0);
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
}

// A rectangle with elliptic corners of radii (a, b), pixel centres tested; a
// whole ellipse when the radii are half the box.
mask round_shape(const QRect& box, double a, double b) {
  mask m(box);
  double l = box.left(), t = box.top(), r = box.left() + box.width(), bo = box.top() + box.height();
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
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


QRect normalised_box(const target& t, int left, int top, int right, int bottom) {
  QPoint a = QPoint(std::min(left, right), std::min(top, bottom)) + t.org;
  return QRect(a.x(), a.y(), std::abs(right - left), std::abs(bottom - top));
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

// Marks in m the pixels a polyline of a wide pen covers.
void wide_line(mask& m, QPoint a, QPoint b, int width) {
  QImage img(m.box.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPointF centre(0.5, 0.5);
    p.drawLine(QPointF(a - m.box.topLeft()) + centre, QPointF(b - m.box.topLeft()) + centre);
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
  QPoint a = from + t.org, b = QPoint(x, y) + t.org;
  HPEN__* pen = dc_pen(dc);
  int width = pen_width_of(pen);
  if (!width) return TRUE;
  QRect box = QRect(a, b).normalized().adjusted(-width, -width, width, width);
  if (width == 1) {
    // The end point is left out, so joined lines touch each corner once; a
    // line never plots a pixel twice.
    if (g.st.rop2 != R2_NOP) line_pixels(a.x(), a.y(), b.x(), b.y(), false, plotter(t, rgb_of(pen->colour), g.st.rop2));
  } else {
    mask m(box);
    wide_line(m, a, b, width);
    paint_mask(t, m, rgb_of(pen->colour), g.st.rop2);
  }
  finish(t, box);
  return TRUE;
}

BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) {
  target t = target_of(dc);
  if (!t.ok) return FALSE;
  QRect box = normalised_box(t, left, top, right, bottom);
  if (box.isEmpty()) return TRUE;
  // The pen frames the inside of the box; the brush fills what is left.
  const gui_dc& g = state_of(dc);
  HPEN__* pen = dc_pen(dc);
  HBRUSH__* brush = dc_brush(dc);
  int w = pen_width_of(pen);
  QRect inner = box.adjusted(w, w, -w, -w);
  if (inner.isEmpty()) inner = QRect();
  if (brush && !brush->null) paint_region(t, inner, rgb_of(brush->colour), g.st.rop2);
  if (w) paint_region(t, QRegion(box) - QRegion(inner), rgb_of(pen->colour), g.st.rop2);
  finish(t, box);
  return TRUE;
}

BOOL Ellipse(HDC dc, int left, int top, int right, int bottom) {
  target t = target_of(dc);
  if (!t.ok) return FALSE;
  QRect box = normalised_box(t, left, top, right, bottom);
  draw_shape(t, round_shape(box, box.width() / 2.0, box.height() / 2.0));
  return TRUE;
}

BOOL RoundRect(HDC dc, int left, int top, int right, int bottom, int cw, int ch) {
  target t = target_of(dc);
  if (!t.ok) return FALSE;
  QRect box = normalised_box(t, left, top, right, bottom);
  double a = std::min(std::abs(cw) / 2.0, box.width() / 2.0), b = std::min(std::abs(ch) / 2.0, box.height() / 2.0);
  draw_shape(t, round_shape(box, a, b));
  return TRUE;
}

BOOL Polygon(HDC dc, const POINT* pts, int count) {
  target t = target_of(dc);
  if (!t.ok || !pts || count < 2) return FALSE;
  count = std::min(count, 100);
  QPolygon poly;
  for (int i = 0; i < count; ++i) poly << QPoint(pts[i].x, pts[i].y) + t.org;
  QRect box = poly.boundingRect().adjusted(0, 0, 1, 1);
  // The filled area: pixel centres inside (alternate rule).
  QImage img(box.size(), QImage::Format_ARGB32_Premultiplied);
  img.fill(0);
  {
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    p.drawPolygon(poly.translated(-box.topLeft()), Qt::OddEvenFill);
  }
  mask fill(box), outline(box);
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x)
      if (qAlpha(img.pixel(x, y)) >= 128) fill.set(box.left() + x, box.top() + y);
  HPEN__* pen = dc_pen(dc);
  if (pen_width_of(pen))
    for (int i = 0; i < count; ++i) {  // a corner shared by two edges is plotted once
      QPoint a = poly[i], b = poly[(i + 1) % count];
      line_pixels(a.x(), a.y(), b.x(), b.y(), true, [&](int x, int y) {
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
