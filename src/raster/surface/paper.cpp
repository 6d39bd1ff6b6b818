#include "raster/surface/paper.h"

#include <algorithm>
#include <cstring>

#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "raster/surface/surface_rows.h"
#include "raster/tiles/tile_view.h"

namespace paint {

namespace {

constexpr int bpp = pixel_bytes, alpha = pixel_format::alpha, row_bytes = 64 * pixel_bytes;

// The colour fields of a surface pixel take a tile pixel's colour bytes: B, G, R
// into the b, g, r fields. A grey goes into channel 1 (the b field), which is
// all that is stored back; it is written into g and r as well, so that the
// brush engine's per-component steps, run on three equal words, give the grey
// form on each.
inline void load_colour(be_pixel* p, const uint8_t* s) {
  p->b = uint16_t(s[0] << 8);
  if constexpr (pixel_format::colours == 3)
    p->g = uint16_t(s[1] << 8), p->r = uint16_t(s[2] << 8);
  else
    p->g = p->r = p->b;
}

// Asks for the 64 pixels from p (twelve cache lines) ahead of their use;
// changes nothing. Storing a tile reads rows a surface row apart, mostly out
// of the cache at the end of a stroke, and the processor does not guess that
// stride by itself. An asm statement, so that the compiler keeps the loop.
inline void prefetch_tile_row(const be_pixel* p) {
  const char* b = reinterpret_cast<const char*>(p);
  for (int k = 0; k < 64 * int(sizeof(be_pixel)); k += 64) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(b[k]));
#else
    __builtin_prefetch(b + k);
#endif
  }
}
// How many rows ahead of the one stored the rows are asked for.
constexpr int rows_ahead = 4;

// A tile row of the 64 surface pixels from p: each channel's high byte.
inline void store_row(uint8_t* d, const be_pixel* p) {
  static_assert(bpp == 4 || bpp == 2, "a surface row goes into the colour or the grey format");
  if constexpr (bpp == 4)
    surface_row_to_bgra(d, p, 64);
  else
    surface_row_to_grey(d, p, 64);
}

inline void store_colour(uint8_t* d, const be_pixel* p) {
  d[0] = uint8_t(p->b >> 8);
  if constexpr (pixel_format::colours == 3) d[1] = uint8_t(p->g >> 8), d[2] = uint8_t(p->r >> 8);
}

}  // namespace

CanvasTile::~CanvasTile() { kv_free(block); }

void c_paper_tiles_info::set_all_states(int state) {
  for (int i = 0; i < count; ++i) records[i].state = state;
}

c_paper::c_paper(CPicture* pic, int width, int height) : picture(pic) {
  if (width < 0 || height < 0) throw_error("error");
  tile_cols = (width + 63) / 64;
  tile_rows = (height + 63) / 64;
  try {
    canvas_tiles = new CanvasTile[size_t(tile_cols) * size_t(tile_rows)];
    paper = new be_bitmap(64 * tile_cols, 64 * tile_rows);
    create_mask(width, height);
    tiles_info = new c_paper_tiles_info(tile_cols, tile_rows);
  } catch (const std::bad_alloc&) {
    delete[] canvas_tiles;
    delete paper;
    delete mask;
    throw kv_bad_alloc();
  } catch (...) {
    delete[] canvas_tiles;
    delete paper;
    delete mask;
    throw;
  }
}

c_paper::~c_paper() {
  delete paper;
  delete mask;  // and with it its bitmap
  delete tiles_info;
  delete[] canvas_tiles;
}

CanvasTile* c_paper::canvas_tile(int column, int row) {
  if (column < 0 || row < 0 || column >= tile_cols || row >= tile_rows) return nullptr;
  return canvas_tiles + column + row * tile_cols;
}

bool c_paper::mask_block_has_pixels(int column, int row) { return mask && mask->block_has_pixels(column, row); }

void c_paper::set_all_tile_states(int state) { tiles_info->set_all_states(state); }

void c_paper::create_mask(int width, int height) {
  if (mask) return;
  const int w = 64 * ((width + 63) / 64), h = 64 * ((height + 63) / 64);
  // Cleared by the system: an unselected canvas touches none of its pages.
  auto bitmap = std::make_unique<c_bitmap<unsigned char>>(w + 15, h + 15, true);
  mask = new c_bitmap_shift<unsigned char>(bitmap.get(), 1, 1, w, h, true);
  mask_summary_.reset_zero(mask->bitmap);
  bitmap.release();
}

void c_paper::mask_changed(int x, int y, int w, int h) {
  if (mask && mask_summary_.describes(mask->bitmap)) mask_summary_.mark(x + mask->x, y + mask->y, w, h);
}

void c_paper::mask_changed_all() {
  // The mask may be another bitmap now, even one at the address of a bitmap
  // described before: the summary describes none until it is read again.
  mask_summary_.reset_zero(nullptr);
}

void c_paper::mask_filled(int x, int y, int w, int h, uint8_t value) {
  if (mask && mask_summary_.describes(mask->bitmap)) mask_summary_.filled(x + mask->x, y + mask->y, w, h, value);
}

void c_paper::mask_inverted(int x, int y, int w, int h) {
  if (mask && mask_summary_.describes(mask->bitmap)) mask_summary_.inverted(x + mask->x, y + mask->y, w, h);
}

const c_mask_summary* c_paper::refreshed_mask_summary() {
  if (!mask) return nullptr;
  mask_summary_.refresh(mask->bitmap);
  return &mask_summary_;
}

void c_paper::create_bitmap(int width, int height) {
  if (paper) return;
  paper = new be_bitmap(64 * ((width + 63) / 64), 64 * ((height + 63) / 64));
  if (tiles_info) tiles_info->set_all_states(0);
}

void c_paper::ensure_bitmap() {
  if (!paper) create_bitmap(64 * tile_cols, 64 * tile_rows);
}

void c_paper::free_bitmap() {
  delete paper;
  paper = nullptr;
}

void c_paper::check_size(int width, int height) {
  const int cols = (width + 63) / 64, rows = (height + 63) / 64;
  const int w = 64 * cols, h = 64 * rows;
  if (cols != tile_cols || rows != tile_rows) throw_error("error");
  if (!paper || paper->width != w || paper->height != h) throw_error("error");
  if (!tiles_info || tiles_info->columns != cols || tiles_info->rows != rows) throw_error("error");
  if (!mask || mask->bitmap->width != w + 15 || mask->bitmap->height != h + 15) throw_error("error");
}

void c_paper::check_tile_position(int x, int y) const {
  if (!paper || x < 0 || y < 0 || x % 64 || y % 64 || x + 64 > paper->width || y + 64 > paper->height)
    throw_error("error");
}

void c_paper::load_tile(const t_tile<64, pixel_bytes>* tile, int x, int y) {
  check_tile_position(x, y);
  t_tile_r<64, pixel_bytes> v(tile);
  for (int j = 0; j < 64; ++j) {
    be_pixel* p = paper->row(y + j) + x;
    const uint8_t* s = v.data ? v.data + j * row_bytes : nullptr;
    for (int i = 0; i < 64; ++i, ++p) {
      if (s && s[bpp * i + alpha]) {
        load_colour(p, s + bpp * i);
        p->a = uint16_t(s[bpp * i + alpha] << 8);
      } else {
        p->a = 0, p->b = p->g = p->r = 65535;
      }
      p->flag0 = p->flag1 = 0;
    }
  }
}

void c_paper::load_mask_tile(const t_tile<64, 1>* tile, int x, int y, unsigned char fill) {
  check_tile_position(x, y);
  t_tile_r<64, 1> v(tile);
  for (int j = 0; j < 64; ++j) {
    be_pixel* p = paper->row(y + j) + x;
    for (int i = 0; i < 64; ++i) p[i].a = uint16_t((v.data ? v.data[j * 64 + i] : fill) << 8);
  }
}

void c_paper::load_tile_alpha(const t_tile<64, pixel_bytes>* tile, int x, int y) {
  check_tile_position(x, y);
  t_tile_r<64, pixel_bytes> v(tile);
  for (int j = 0; j < 64; ++j) {
    be_pixel* p = paper->row(y + j) + x;
    for (int i = 0; i < 64; ++i) p[i].aux = v.data ? v.data[(j * 64 + i) * bpp + alpha] : 0;
  }
}

void c_paper::store_tile(t_tile<64, pixel_bytes>* tile, int x, int y) {
  check_tile_position(x, y);
  t_tile_w<64, pixel_bytes> w(tile);
  if (!w.data) return;
  for (int j = 0; j < rows_ahead; ++j) prefetch_tile_row(paper->row(y + j) + x);
  for (int j = 0; j < 64; ++j) {
    const be_pixel* p = paper->row(y + j) + x;
    if (j + rows_ahead < 64) prefetch_tile_row(paper->row(y + j + rows_ahead) + x);
    store_row(w.data + j * row_bytes, p);
  }
}

void c_paper::store_mask_tile(t_tile<64, 1>* tile, int x, int y) {
  check_tile_position(x, y);
  t_tile_w<64, 1> w(tile);
  if (!w.data) return;
  for (int j = 0; j < 64; ++j) {
    const be_pixel* p = paper->row(y + j) + x;
    for (int i = 0; i < 64; ++i) w.data[j * 64 + i] = uint8_t(p[i].a >> 8);
  }
}

void c_paper::store_tile_masked(t_tile<64, pixel_bytes>* tile, int x, int y, const t_tile<64, pixel_bytes>* alpha_tile) {
  check_tile_position(x, y);
  if (!t_tile<64, pixel_bytes>::has_data(tile) || !t_tile<64, pixel_bytes>::has_data(alpha_tile)) return;
  t_tile_r<64, pixel_bytes> alpha_view(alpha_tile);
  t_tile_w<64, pixel_bytes> w(tile);
  if (!w.data || !alpha_view.data) return;
  for (int j = 0; j < rows_ahead; ++j) prefetch_tile_row(paper->row(y + j) + x);
  for (int j = 0; j < 64; ++j) {
    const be_pixel* p = paper->row(y + j) + x;
    if (j + rows_ahead < 64) prefetch_tile_row(paper->row(y + j + rows_ahead) + x);
    uint8_t* d = w.data + j * row_bytes;
    const uint8_t* a = alpha_view.data + j * row_bytes;
    for (int i = 0; i < 64; ++i, ++p, d += bpp) {
      const uint8_t av = a[bpp * i + alpha];
      if (av) store_colour(d, p);
      d[alpha] = av;
    }
  }
}

void c_paper::clear_left_border(int first_row, int count) {
  if (!paper) return;
  const int y0 = std::max(first_row, -1), y1 = std::min(first_row + count, paper->height + 1);
  for (int y = y0; y < y1; ++y) {
    be_pixel& p = paper->at(-1, y);
    p.a = p.b = p.g = p.r = 0;
  }
}

void c_paper::clear_top_border(int first_column, int count) {
  if (!paper) return;
  const int x0 = std::max(first_column, -1), x1 = std::min(first_column + count, paper->width + 1);
  be_pixel* row = paper->row(-1);
  for (int x = x0; x < x1; ++x) row[x].a = row[x].b = row[x].g = row[x].r = 0;
}

c_paper_tile_info& c_paper::stamp_tile(int column, int row, int stamp) {
  if (column < 0 || row < 0 || column >= tile_cols || row >= tile_rows) throw_error("error");
  c_paper_tile_info& info = tiles_info->at(column, row);
  info.stamp = stamp;
  return info;
}

void c_paper::reset_for_layer(const Layer* layer) {
  if (layer) tiles_info->set_all_states(0);
}

}  // namespace paint
