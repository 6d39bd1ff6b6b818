// The scanline flood fill behind the magic wand and the bucket. c_seed_fill is
// a template over three policies: the source of the pixels, the bound check
// that decides whether a pixel may join the region (otherwise it is a wall),
// and the fill object that writes a span of the region. Connectivity is
// four-way: a span connects only to the rows directly above and below through
// overlapping columns, so a diagonal contact does not let the fill through.
//
// No recursion and no per-pixel allocation: the memory is the visited bitmap
// (one byte a pixel) and the span stack.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/dib/dib.h"
#include "brush/fill/seed_fill_stack.h"
#include "raster/surface/be_bitmap.h"
#include "raster/pixel_format.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"

namespace paint {

class CPicture;

// Keeps the wait cursor alive during long fills (the GUI passes one that
// forwards to its cursor timer; the default does nothing).
// Filled in the program by the canvas's cursor_fill_wait (canvas/canvas_press.cpp).
class c_fill_wait {
public:
  virtual ~c_fill_wait() = default;
  virtual void tick() {}
};

// ---- sources ----

// The flattened picture as a 24-bit DIB whose canvas pixel (x, y) lies at
// (x + 1, y + 1).
struct c_src_dib24 {
  const c_dib24_base* dib = nullptr;
  int32_t x_offset = 1, y_offset = 1;
  int32_t width = 0, height = 0;

  const unsigned char* pixel(int x, int y) const { return dib->get_ptr(x + x_offset, y + y_offset); }

  // Low and high limits, ends included, for blue, green and red.
  struct bound_check_col_range {
    int32_t b_low, b_high, g_low, g_high, r_low, r_high;
    bool operator()(const c_src_dib24& s, int x, int y) const {
      const unsigned char* p = s.pixel(x, y);
      return p[0] >= b_low && p[0] <= b_high && p[1] >= g_low && p[1] <= g_high && p[2] >= r_low &&
             p[2] <= r_high;
    }
  };
};

// The work surface's 16-bit pixel plane.
struct c_src_color_bitmap {
  const be_bitmap* bitmap = nullptr;
  int32_t width = 0, height = 0;
  int32_t x_offset = 0, y_offset = 0;

  const be_pixel& pixel(int x, int y) const { return bitmap->at(x + x_offset, y + y_offset); }

  // Limits on the 16-bit scale, ends included.
  struct bound_check_col_range {
    int32_t b_low, b_high, g_low, g_high, r_low, r_high, a_low, a_high;
    // A grey record is judged by its first colour word (the grey) and alpha.
    bool operator()(const c_src_color_bitmap& s, int x, int y) const {
      const be_pixel& p = s.pixel(x, y);
      const bool colour = pixel_format::colours == 1 || (p.g >= g_low && p.g <= g_high && p.r >= r_low &&
                                                          p.r <= r_high);
      return p.b >= b_low && p.b <= b_high && colour && p.a >= a_low && p.a <= a_high;
    }
  };
};

// A plain byte bitmap, usually a wall mask.
struct c_src_bitmap_byte {
  const c_bitmap<unsigned char>* bitmap = nullptr;
  int32_t width = 0, height = 0;
};

// A byte is open when it is 0 and a wall otherwise.
struct bound_check_bitmap {
  bool operator()(const c_src_bitmap_byte& s, int x, int y) const { return s.bitmap->at(x, y) == 0; }
};

// ---- fill objects: fill(x, y, n, visited) writes the span [x, x + n) of row y
// for the pixels whose visited byte (visited[0 … n)) is 0 and marks them 1. ----

// Adds (value 255) or removes (value 0) the span in the picture's selection.
struct c_fill_select_obj {
  unsigned char value = 255;
  CPicture* picture = nullptr;
  c_bitmap_shift<unsigned char>* mask = nullptr;
  // Lets the picture keep what undo needs before the span changes.
  std::function<void(int x, int y, int w, int h)> region_update;

  void fill(int x, int y, int n, unsigned char* visited);
};

// Writes 255 into the output bitmap.
struct c_fill_bitmap_obj {
  c_bitmap<unsigned char>* output = nullptr;

  void fill(int x, int y, int n, unsigned char* visited) {
    unsigned char* out = output->row(y) + x;
    for (int i = 0; i < n; ++i)
      if (!visited[i]) {
        out[i] = 255;
        visited[i] = 1;
      }
  }
};

// What the wand and the bucket hand down to the fills.
struct c_seed_fill_options {
  int32_t expand = 0;      // dilation radius of the result, 0 … 16
  int32_t tolerance = 0;   // 0 … 255
  bool use_all_layers = false;
  bool antialias = false;
  bool use_size = false;   // limit the fill to a square around the seed
  int32_t size = 1;        // half the side of that square, 1 … 3600
  bool contiguous = true;  // false: every in-range pixel of the limit is taken
  bool close_gaps = false;
  int32_t gap = 1;         // 1 … 20
  int32_t target = 0;      // 0 the layer, 1 the selection channel
  bool use_selection = false;
  int32_t limit_left = 0, limit_right = 0, limit_top = 0, limit_bottom = 0;
  int32_t result_left = 0, result_right = 0, result_top = 0, result_bottom = 0;
};

template <class Source, class BoundCheck, class FillObj>
class c_seed_fill {
public:
  BoundCheck* bound_check;
  FillObj* fill_obj;
  seed_fill_stack stack;
  Source* source;
  int32_t width, height;
  std::unique_ptr<c_bitmap<unsigned char>> visited;  // 1: already filled
  int32_t limit_top, limit_bottom, limit_left, limit_right;
  int32_t filled_left = 0, filled_right = 0, filled_top = 0, filled_bottom = 0;

  // kv_bad_alloc when the visited bitmap cannot be had.
  c_seed_fill(Source* src, BoundCheck* check, FillObj* obj, int w, int h)
      : bound_check(check), fill_obj(obj), source(src), width(w), height(h),
        visited(std::make_unique<c_bitmap<unsigned char>>(w, h)),
        limit_top(0), limit_bottom(h), limit_left(0), limit_right(w) {}
  virtual ~c_seed_fill() = default;
  c_seed_fill(const c_seed_fill&) = delete;
  c_seed_fill& operator=(const c_seed_fill&) = delete;

  // Fills from (x, y), which the caller has checked lies inside the picture.
  // Afterwards the filled box holds what the fill reached. kv_bad_alloc when the
  // span stack cannot grow (the region is then only partly filled).
  void run(c_fill_wait& wait, int x, int y, bool use_size, int size, bool contiguous) {
    if (use_size) {
      limit_left = std::max(0, x - size);
      limit_right = std::min(width, x + size);
      limit_top = std::max(0, y - size);
      limit_bottom = std::min(height, y + size);
    }
    for (int r = limit_top; r < limit_bottom; ++r)
      std::fill(visited->row(r) + limit_left, visited->row(r) + limit_right, 0);
    if (!contiguous) {
      run_all();
      return;
    }
    filled_left = x;
    filled_right = x + 1;
    filled_top = y;
    filled_bottom = y + 1;
    stack.top = 0;
    int c = x, e = x + 1, r = y;
    for (;;) {
      int f = c;
      while (f > limit_left && in_range(f - 1, r)) --f;
      int g = e - 1;
      while (g < limit_right && in_range(g, r)) ++g;
      filled_left = std::min(f, filled_left);
      filled_right = std::max(g, filled_right);
      if (g >= f) {
        if (g > f) fill_obj->fill(f, r, g - f, visited->row(r) + f);
        if (r + 1 < limit_bottom) push_row(f, g, r + 1);
        if (r > limit_top) push_row(f, g, r - 1);
      }
      if (stack.empty()) break;
      seed_fill_stack::entry s = stack.pop();
      c = s.left;
      e = s.right;
      r = s.row;
      filled_top = std::min(r, filled_top);
      filled_bottom = std::max(r + 1, filled_bottom);
      if (r % 128 == 0) wait.tick();
    }
  }

private:
  bool in_range(int x, int y) const { return (*bound_check)(*source, x, y); }

  // Pushes the runs of in-range pixels of row y within [f, g) whose first
  // pixel is not yet filled.
  void push_row(int f, int g, int y) {
    const unsigned char* v = visited->row(y);
    int q = f;
    while (q < g) {
      while (q < g && !in_range(q, y)) ++q;
      int s = q;
      while (s < g && in_range(s, y)) ++s;
      if (s > q && !v[q]) stack.push(q, s, y);
      q = s;
    }
  }

  void run_all() {
    for (int y = limit_top; y < limit_bottom; ++y) {
      int q = limit_left;
      while (q < limit_right) {
        while (q < limit_right && !in_range(q, y)) ++q;
        int s = q;
        while (s < limit_right && in_range(s, y)) ++s;
        if (s > q) fill_obj->fill(q, y, s - q, visited->row(y) + q);
        q = s;
      }
    }
    filled_left = limit_left;
    filled_right = limit_right;
    filled_top = limit_top;
    filled_bottom = limit_bottom;
  }
};

// ---- bounds ----

// From a seed packed 0x00BBGGRR: each channel ± tolerance, clamped to 0 … 255.
c_src_dib24::bound_check_col_range make_dib24_bounds(uint32_t seed, int tolerance);

// Red, green, blue, alpha of a colour packed 0xAABBGGRR, each × 256.
struct rgba16 {
  int32_t r, g, b, a;
};
rgba16 color_to_rgba16(uint32_t color);

// d = tolerance × 256; colours ± d in 0 … 65535, alpha in 1 … 65535 so that a
// seed with alpha never takes a fully transparent pixel. A transparent seed
// takes every pixel with alpha ≤ d whatever its colour.
c_src_color_bitmap::bound_check_col_range make_color_bounds(const rgba16& seed, int tolerance);

// Sets [left, right) × [top, bottom) of the bitmap, clipped to it.
void fill_rect_by_corners(c_bitmap<unsigned char>& bitmap, int left, int top, int right, int bottom,
                          unsigned char value);

// ---- the five fills ----

void seed_fill_select_dib24(c_fill_wait& wait, c_src_dib24& source,
                            c_src_dib24::bound_check_col_range& check, c_fill_select_obj& obj, int x,
                            int y, int width, int height, bool use_size, int size, bool contiguous);
void seed_fill_select_color(c_fill_wait& wait, c_src_color_bitmap& source,
                            c_src_color_bitmap::bound_check_col_range& check, c_fill_select_obj& obj,
                            int x, int y, int width, int height, bool use_size, int size,
                            bool contiguous);
// These three write the filled box into the options' result box.
void seed_fill_bitmap_byte(c_fill_wait& wait, c_src_bitmap_byte& source, bound_check_bitmap& check,
                           c_fill_bitmap_obj& obj, int x, int y, int width, int height,
                           c_seed_fill_options& options);
void seed_fill_bitmap_dib24(c_fill_wait& wait, c_src_dib24& source,
                            c_src_dib24::bound_check_col_range& check, c_fill_bitmap_obj& obj, int x,
                            int y, int width, int height, c_seed_fill_options& options);
void seed_fill_bitmap_color(c_fill_wait& wait, c_src_color_bitmap& source,
                            c_src_color_bitmap::bound_check_col_range& check, c_fill_bitmap_obj& obj,
                            int x, int y, int width, int height, c_seed_fill_options& options);

}  // namespace paint
