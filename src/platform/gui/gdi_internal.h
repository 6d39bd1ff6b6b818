// Shared internals of the GDI emulation: the drawing state of a DC, window and
// screen DCs, raw pixel access to surfaces and bitmaps.
#pragma once

#include <QFont>
#include <QImage>
#include <QRegion>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/gui/font.h"
#include "platform/gui/gdi.h"

struct HFONT__::cache {
  QFont font;
};

struct HRGN__::data {
  QRegion rgn;
};

namespace paint::gui {

// What SaveDC keeps.
struct dc_state {
  int rop2 = R2_COPYPEN;
  int bk_mode = OPAQUE;
  COLORREF bk = RGB(255, 255, 255);
  COLORREF text = RGB(0, 0, 0);
  QPoint org;                   // device point of logical (0, 0)
  std::optional<QRegion> clip;  // device coordinates
  QPoint pos;                   // current position, logical
  HGDIOBJ selected[5] = {};
};

struct gui_dc : dc_extension {
  dc_state st;
  std::vector<dc_state> saved;
};

// The DC's drawing state, made on first use.
gui_dc& state_of(HDC dc);

// A window's DC: its surface, with the viewport origin and the clip that
// BeginPaint or the program set; every change is flushed to the screen.
struct window_dc : HDC__ {
  HWND hwnd = nullptr;
  std::optional<QRegion> paint_clip;
  bool get_surface(dc_surface& s) const override;
  void changed(const RECT& r) override;
};

// The screen: only a source of pixels, read just where a transfer asks.
struct screen_dc : HDC__ {
  bool get_surface(dc_surface&) const override { return false; }
  bool get_source_surface(const RECT& area, dc_surface& s) const override;

private:
  mutable std::vector<std::uint8_t> pixels_;
};

HDC make_window_dc(HWND h, const QRegion* paint_clip);

// Raw pixels: rows may run upwards (negative stride). Colours inside the layer
// are 0x00RRGGBB.
struct pixel_view {
  std::uint8_t* row0 = nullptr;
  std::ptrdiff_t stride = 0;
  int width = 0, height = 0, bpp = 0;
  bool opaque_alpha = false;  // a surface: the fourth byte is kept 0xFF

  bool valid() const { return row0 && width > 0 && height > 0; }
  std::uint8_t* row(int y) const { return row0 + stride * y; }
};
pixel_view view_of(QImage& surface);
std::uint32_t get_px(const pixel_view& v, int x, int y);
void put_px(const pixel_view& v, int x, int y, std::uint32_t rgb);

constexpr std::uint32_t rgb_of(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF colorref_of(std::uint32_t rgb) { return rgb_of(rgb); }  // the same swap

// Where a DC's drawing lands: pixels, the device offset of logical (0, 0), the
// clip in device pixels.
struct target {
  HDC dc = nullptr;
  pixel_view px;
  QPoint org;
  QRegion clip;
  bool ok = false;
};
target target_of(HDC dc);
// Tells the DC which device pixels changed (a window DC flushes them).
void finish(const target& t, const QRect& changed);

// The DC's selected objects (stock defaults when none).
HPEN__* dc_pen(HDC dc);
HBRUSH__* dc_brush(HDC dc);
HFONT__* dc_font(HDC dc);

// The font's QFont, found on first use; null without the GUI session.
const QFont* qfont_of(HFONT__& f);

// Raster operation of the pen on 0x00RRGGBB values.
std::uint32_t rop2(int mode, std::uint32_t pen, std::uint32_t dst);

// Fills a device rectangle with a colour (copy), inside the target's clip.
void fill_device_rect(const target& t, const QRect& r, std::uint32_t rgb);

}  // namespace paint::gui
