/*
 * Creates pixel bitmaps on the heap, selects them into device contexts and copies pixels between
 * contexts, one to one or stretched. A bitmap from CreateDIBSection becomes a drawing surface once
 * SelectObject has put it into a DC; the blits then ask both DCs for their surfaces, clip, convert
 * row by row and report the changed rectangle to the destination. DCs hold plain pointers to
 * selected objects and own none of them, so a bitmap has to outlive its selection.
 */
#include "platform/core/gdi.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// The pixels come from calloc, hence free rather than delete.
HBITMAP__::~HBITMAP__() { std::free(bits); }

namespace {

// The bitmap a new memory DC starts with; never deleted.
HBITMAP stock_bitmap() {
  static HBITMAP__* bm = [] {
    auto* b = new HBITMAP__;  // lives as long as the process
    b->bits = static_cast<uint8_t*>(std::calloc(1, 4));
    b->width = b->height = 1;
    b->bytes_per_pixel = 4;
    b->stride = 4;
    b->stock = true;
    return b;
  }();
  return bm;
}

// Filling the bitmap slot at once gives get_surface pixels to describe, and gives the first
// SelectObject a bitmap to return.
struct memory_dc : HDC__ {
  memory_dc() { selected[int(gdi_kind::bitmap)] = stock_bitmap(); }
};

// The destination rectangle, in surface pixels, and the matching source origin
// after clipping both sides.
bool clip_copy(const dc_surface& d, const dc_surface& s, int& x, int& y, int& w, int& h, int& sx,
               int& sy) {
  x += d.origin.x;
  y += d.origin.y;
  sx += s.origin.x;
  sy += s.origin.y;
  auto cut = [&](int lo_d, int hi_d, int lo_s, int hi_s, int& pos, int& spos, int& len) {
    // Moves both starts by the larger overhang so that source and destination stay aligned. With a
    // destination 100 wide, a source 30 wide, pos -10, spos 5 and len 50, shift is 10, giving pos
    // 0, spos 15 and len min(40, 100, 15) = 15.
    int shift = std::max({0, lo_d - pos, lo_s - spos});
    pos += shift;
    spos += shift;
    len -= shift;
    len = std::min({len, hi_d - pos, hi_s - spos});
  };
  cut(std::max(0, d.clip.left), std::min(d.width, int(d.clip.right)), std::max(0, s.clip.left),
      std::min(s.width, int(s.clip.right)), x, sx, w);
  cut(std::max(0, d.clip.top), std::min(d.height, int(d.clip.bottom)), std::max(0, s.clip.top),
      std::min(s.height, int(s.clip.bottom)), y, sy, h);
  return w > 0 && h > 0;
}

// Copies n pixels between the formats the DIBs use (1, 3 or 4 bytes a pixel).
void convert_row(uint8_t* dst, int dbpp, const uint8_t* src, int sbpp, int n) {
  if (dbpp == sbpp) {
    // Source and destination may be the same bitmap; memmove allows the two runs to overlap within
    // a row.
    std::memmove(dst, src, size_t(n) * size_t(dbpp));
  } else if (dbpp == 4 && sbpp == 3) {
    for (int i = 0; i < n; ++i, dst += 4, src += 3) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
      dst[3] = 0;
    }
  } else if (dbpp == 3 && sbpp == 4) {
    for (int i = 0; i < n; ++i, dst += 3, src += 4) {
      dst[0] = src[0];
      dst[1] = src[1];
      dst[2] = src[2];
    }
  }
}

// 8-bit pixels copy only to 8-bit ones, because convert_row has no palette to translate them with.
bool copyable(int dbpp, int sbpp) { return dbpp == sbpp || (dbpp >= 3 && sbpp >= 3); }

}  // namespace

bool HDC__::get_surface(dc_surface& s) const {
  // The cast holds because SelectObject files each object under its own kind.
  auto* bm = static_cast<HBITMAP>(selected[int(gdi_kind::bitmap)]);
  if (!bm || !bm->bits) return false;
  s.bits = bm->bits;
  s.width = bm->width;
  s.height = bm->height;
  s.stride = bm->stride;
  s.bytes_per_pixel = bm->bytes_per_pixel;
  s.top_down = bm->top_down;
  s.origin = {0, 0};
  s.clip = {0, 0, bm->width, bm->height};
  return true;
}

HBITMAP CreateDIBSection(HDC, const BITMAPINFO* info, UINT, void** bits, HANDLE, DWORD) {
  // Cleared first, so the caller sees null on every failure below.
  if (bits) *bits = nullptr;
  if (!info) return nullptr;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  int bpp = h.biBitCount / 8;
  if (h.biSize < 40 || h.biWidth <= 0 || h.biHeight == 0 || h.biPlanes != 1 ||
      (h.biBitCount != 8 && h.biBitCount != 24 && h.biBitCount != 32) ||
      (h.biCompression != BI_RGB && h.biCompression != BI_BITFIELDS))
    return nullptr;
  int64_t height = h.biHeight < 0 ? -int64_t(h.biHeight) : int64_t(h.biHeight);
  // Rows are padded to a multiple of 4 bytes: 5 pixels of 24 bits take 15 bytes, and (15 + 3) & ~3
  // gives 16.
  int64_t stride = (int64_t(bpp) * h.biWidth + 3) & ~int64_t(3);
  int64_t total = stride * height;
  if (total > (int64_t(1) << 34)) return nullptr;
  void* p = std::calloc(size_t(total), 1);
  if (!p) return nullptr;
  auto* bm = new HBITMAP__;
  bm->bits = static_cast<uint8_t*>(p);
  bm->width = h.biWidth;
  bm->height = int(height);
  bm->top_down = h.biHeight < 0;
  bm->bytes_per_pixel = bpp;
  bm->stride = int(stride);
  if (bits) *bits = p;
  return bm;
}

bool DeleteObject(HGDIOBJ obj) {
  if (!obj || obj->stock) return false;
  // The virtual destructor frees a bitmap's pixels too, so the pointer handed out through bits
  // dies here. Select the object out of its DC first.
  delete obj;
  return true;
}

HDC CreateCompatibleDC(HDC) { return new memory_dc; }

bool DeleteDC(HDC dc) {
  if (!dc) return false;
  // Selected objects are left alone; the caller still has to delete its own.
  delete dc;
  return true;
}

HGDIOBJ gdi_default_objects[5] = {};

HGDIOBJ SelectObject(HDC dc, HGDIOBJ obj) {
  if (!dc || !obj) return nullptr;
  HGDIOBJ& slot = dc->selected[int(obj->kind())];
  HGDIOBJ old = slot ? slot : gdi_default_objects[int(obj->kind())];
  slot = obj;
  return old;
}

int SetStretchBltMode(HDC dc, int mode) {
  if (!dc) return 0;
  int old = dc->stretch_mode;
  dc->stretch_mode = mode;
  return old;
}

bool BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  dc_surface d, s;
  if (rop != SRCCOPY || !dst || !src || !dst->get_surface(d) ||
      !src->get_source_surface({sx, sy, sx + w, sy + h}, s))
    return false;
  if (!copyable(d.bytes_per_pixel, s.bytes_per_pixel)) return false;
  // A copy clipped away entirely counts as success, and changed() is not called.
  if (!clip_copy(d, s, x, y, w, h, sx, sy)) return true;
  for (int j = 0; j < h; ++j)
    convert_row(d.row_start(y + j) + size_t(x) * d.bytes_per_pixel, d.bytes_per_pixel,
                s.row_start(sy + j) + size_t(sx) * s.bytes_per_pixel, s.bytes_per_pixel, w);
  // clip_copy has rewritten x, y, w and h, so this is the clipped area in surface pixels.
  dst->changed({x, y, x + w, y + h});
  return true;
}

bool StretchBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, int sw, int sh,
                DWORD rop) {
  if (w == sw && h == sh) return BitBlt(dst, x, y, w, h, src, sx, sy, rop);
  dc_surface d, s;
  if (rop != SRCCOPY || !dst || !src || w <= 0 || h <= 0 || sw <= 0 || sh <= 0 ||
      !dst->get_surface(d) || !src->get_source_surface({sx, sy, sx + sw, sy + sh}, s))
    return false;
  if (!copyable(d.bytes_per_pixel, s.bytes_per_pixel)) return false;
  // Only the destination is clipped up front. Clipping the source here would alter the scale, so
  // source positions are tested one by one in the loops.
  int x0 = std::max(x + d.origin.x, std::max(0, int(d.clip.left)));
  int x1 = std::min(x + d.origin.x + w, std::min(d.width, int(d.clip.right)));
  int y0 = std::max(y + d.origin.y, std::max(0, int(d.clip.top)));
  int y1 = std::min(y + d.origin.y + h, std::min(d.height, int(d.clip.bottom)));
  if (x0 >= x1 || y0 >= y1) return true;
  int sl = std::max(0, int(s.clip.left)), sr = std::min(s.width, int(s.clip.right));
  int st = std::max(0, int(s.clip.top)), sb = std::min(s.height, int(s.clip.bottom));
  int db = d.bytes_per_pixel, sbp = s.bytes_per_pixel;
  for (int j = y0; j < y1; ++j) {
    // The centre of destination pixel j maps into source row sy + (j + 0.5) * sh / h.
    int64_t v = (int64_t(2 * (j - y - d.origin.y) + 1) * sh) / (2 * int64_t(h));
    int srow = sy + s.origin.y + int(v);
    if (srow < st || srow >= sb) continue;
    uint8_t* drow = d.row_start(j);
    const uint8_t* srow_p = s.row_start(srow);
    for (int i = x0; i < x1; ++i) {
      // Same centre rule as for rows. Stretching 2 columns to 4 gives u = 2/8, 6/8, 10/8, 14/8,
      // cut to 0, 0, 1, 1; u stays below sw.
      int64_t u = (int64_t(2 * (i - x - d.origin.x) + 1) * sw) / (2 * int64_t(w));
      int scol = sx + s.origin.x + int(u);
      // Destination pixels whose source lies outside the surface or its clip keep their old value.
      if (scol < sl || scol >= sr) continue;
      convert_row(drow + size_t(i) * db, db, srow_p + size_t(scol) * sbp, sbp, 1);
    }
  }
  dst->changed({x0, y0, x1, y1});
  return true;
}
