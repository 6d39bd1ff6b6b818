// The window-free part of GDI: DIB sections, memory device contexts and blits
// between them.
//
// A device context draws on a pixel surface that it describes through
// get_surface(); a memory DC's surface is the DIB selected into it. The GUI half
// of the platform derives window DCs from HDC__ and further object kinds (pens,
// brushes, fonts, regions) from HGDIOBJ__, so the blits here work on both.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/win_types.h"

struct BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;  // positive: bottom-up rows; negative: top-down
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  uint8_t rgbBlue, rgbGreen, rgbRed, rgbReserved;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
static_assert(sizeof(BITMAPINFO) == 44);

constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_BITFIELDS = 3;
constexpr UINT DIB_RGB_COLORS = 0;
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr int COLORONCOLOR = 3;


enum class gdi_kind { bitmap, pen, brush, font, region };

// Base of every GDI object; HGDIOBJ points to one.
struct HGDIOBJ__ {
  virtual ~HGDIOBJ__() = default;
  virtual gdi_kind kind() const = 0;
  bool stock = false;  // a stock object: DeleteObject leaves it alone
};
using HGDIOBJ = HGDIOBJ__*;

// A DIB section: pixels on the heap, rows stored as the header says.
struct HBITMAP__ : HGDIOBJ__ {
  gdi_kind kind() const override { return gdi_kind::bitmap; }
  uint8_t* bits = nullptr;
  int width = 0;
  int height = 0;  // always positive here
  bool top_down = false;
  int bytes_per_pixel = 0;
  int stride = 0;
  ~HBITMAP__() override;
};
using HBITMAP = HBITMAP__*;

// What a device context draws on. Row y (from the top, in DC coordinates
// shifted by origin) lies at row_start(y); pixels outside clip are never touched.
struct dc_surface {
  uint8_t* bits = nullptr;
  int width = 0, height = 0;
  int stride = 0;  // bytes between rows in memory
  int bytes_per_pixel = 0;
  bool top_down = false;
  POINT origin{0, 0};  // DC coordinate (0, 0) lies at surface pixel origin
  RECT clip{0, 0, 0, 0};  // in surface pixels

  uint8_t* row_start(int y) const {
    return bits + int64_t(stride) * (top_down ? y : height - 1 - y);
  }
};

// Per-DC state that the GUI half keeps (pen mode, colours, clip region ...).
struct dc_extension {
  virtual ~dc_extension() = default;
};

struct HDC__ {
  HDC__() = default;
  HDC__(const HDC__&) = delete;
  HDC__& operator=(const HDC__&) = delete;
  virtual ~HDC__() = default;
  // Fills s and returns true when the DC has pixels to draw on.
  virtual bool get_surface(dc_surface& s) const;
  // The same for a transfer that reads only the DC rectangle area; the screen
  // DC of the GUI half reads just those pixels.
  virtual bool get_source_surface(const RECT& area, dc_surface& s) const {
    (void)area;
    return get_surface(s);
  }
  // Told after pixels inside r (surface pixels) were changed; window DCs flush.
  virtual void changed(const RECT& r) { (void)r; }

  HGDIOBJ selected[5] = {};  // per gdi_kind
  int stretch_mode = COLORONCOLOR;
  std::unique_ptr<dc_extension> extension;
};
using HDC = HDC__*;

// CreateDIBSection(dc, info, usage, &bits, section, offset): 24 or 32 bits (8 with
// a palette) per pixel, uncompressed; null on a bad header or when out of memory.
HBITMAP CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                         DWORD offset);
bool DeleteObject(HGDIOBJ obj);

// The stock objects a DC starts with, per gdi_kind: SelectObject answers with
// them for an empty slot, so that the usual "select, draw, select the old one
// back" restores the default. The GUI half fills the pen, brush and font.
extern HGDIOBJ gdi_default_objects[5];

// A memory DC; its initial bitmap is a 1 x 1 stock bitmap, as on Windows.
HDC CreateCompatibleDC(HDC reference);
bool DeleteDC(HDC dc);
// Selects obj into dc and returns the object of the same kind it replaces.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj);
int SetStretchBltMode(HDC dc, int mode);

// Copies w x h pixels (SRCCOPY) from (sx, sy) of src to (x, y) of dst, clipped to
// both. 24 <-> 32 bit copies drop the fourth byte or write it as 0.
bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop);
// Nearest-neighbour stretch (COLORONCOLOR) of the source rectangle onto the destination one.
bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop);
