// Device-independent bitmaps: views of DIB memory owned elsewhere and the DIB
// sections the program owns.
//
// Rows are addressed from the top: pixel (x, y) lies at
// bits + stride * (height - 1 - y) + x * bytes per pixel, so row 0 is the last row
// in memory of a bottom-up DIB. Pixels are B, G, R (and alpha for 32 bits); the
// stride is (bytes per pixel * width + 3) & ~3.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/core/gdi.h"

namespace paint {

// A view of DIB memory: header and pixels belong to someone else.
class c_dib_view {
public:
  virtual ~c_dib_view() = default;

  // Views an existing DIB; the height keeps its sign (negative: top-down).
  void attach(BITMAPINFO* info, void* bits);
  unsigned char* get_ptr(int x, int y) const {
    return bits + int64_t(stride) * (height - y - 1) + int64_t(x) * bytes_per_pixel;
  }
  // Makes the height positive and reverses the row order.
  void flip_vertical();

  BITMAPINFO* info = nullptr;
  unsigned char* bits = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  uint16_t bytes_per_pixel;

protected:
  explicit c_dib_view(uint16_t bpp) : bytes_per_pixel(bpp) {}
  void set_size(int w, int h);
};

class c_dib24_base : public c_dib_view {
public:
  c_dib24_base() : c_dib_view(3) {}

  void fill(int r, int g, int b);
  // Every pixel whose B, G, R equal old_color (0x00BBGGRR) takes new_color.
  void replace_color(uint32_t new_color, uint32_t old_color);
  // Moves the content dx right and dy down in place; uncovered strips keep
  // their old pixels.
  void scroll(int dx, int dy);
  // Copies the rectangle from the same place of src, clipped to both DIBs.
  void copy_rect(const c_dib24_base& src, int x, int y, int w, int h);
};

class c_dib32b_base : public c_dib_view {
public:
  c_dib32b_base() : c_dib_view(4) {}
};

// 8-bit view, used to read 8-bit images with their colour table.
class c_dib8b_base : public c_dib_view {
public:
  c_dib8b_base() : c_dib_view(1) {}
  const RGBQUAD* palette() const { return info ? info->bmiColors : nullptr; }
};

// A DIB section owned by the program. create() may be called once.
class c_dib24 : public c_dib24_base {
public:
  c_dib24();
  ~c_dib24() override;
  c_dib24(const c_dib24&) = delete;
  c_dib24& operator=(const c_dib24&) = delete;

  // Makes a bottom-up 24-bit section of w x h; false (width and height recorded,
  // no pixels) when it cannot be made; throws "error" when one already exists.
  bool create(int w, int h);
  HBITMAP handle() const { return bitmap_; }

  // Whoever backed the pixels with memory ahead of their first writes (a
  // picture made ready to paint) says so here, so as not to do it again; a
  // new section starts unbacked.
  bool backed = false;

private:
  HBITMAP bitmap_ = nullptr;
  std::unique_ptr<BITMAPINFO> header_;
};

class c_dib32b : public c_dib32b_base {
public:
  c_dib32b();
  ~c_dib32b() override;
  c_dib32b(const c_dib32b&) = delete;
  c_dib32b& operator=(const c_dib32b&) = delete;

  bool create(int w, int h);
  HBITMAP handle() const { return bitmap_; }

private:
  HBITMAP bitmap_ = nullptr;
  std::unique_ptr<BITMAPINFO> header_;
};

}  // namespace paint
