/*
 * Works out how strongly and with which colours a dab touches each pixel. render_dab multiplies
 * the tip by opacity, selection and texture into the coverage plane, and for some operations also
 * fills a floor plane that limits how far alpha may drop. stamp_dab runs it before the blit,
 * because the row plan reads floor_mode and each row reads the coverage. The colour buffers hold
 * one paint colour per brush pixel: mix_row blends canvas colour in and saves the canvas pixel
 * before painting, and supply_row then uses that saved pixel to prepare the colours carried
 * onward.
 */
#include "brush/types/brush_data.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "brush/record/brush.h"
#include "brush/types/brush_host.h"
#include "brush/tips/brush_tip.h"
#include "brush/ports/color_mgr.h"
#include "brush/kernels/kernel_row.h"
#include "brush/tips/texture_bitmap.h"
#include "picture/cpicture.h"
#include "platform/core/errors.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

// The texture plane a dab reads, with its addressing.
struct texture_view {
  const c_bitmap<unsigned char>* plane = nullptr;
  bool pow2 = false;
  uint32_t wmask = 0, hmask = 0;

  // Texel of canvas pixel (u, v): masked for power-of-two sides, else the
  // non-negative remainders.
  uint32_t at(int u, int v) const {
    // The unsigned conversion makes negative coordinates wrap too: u = -1 with wmask 63 reads
    // column 63.
    if (pow2) return plane->at(int(uint32_t(u) & wmask), int(uint32_t(v) & hmask));
    int w = plane->width, h = plane->height;
    int x = u % w, y = v % h;
    if (x < 0) x += w;
    if (y < 0) y += h;
    return plane->at(x, y);
  }
};

// A null plane means untextured, and covers no brush, no texture, an unloaded texture and an empty
// plane. Callers must test it before calling at().
texture_view texture_of(const c_brush* brush) {
  texture_view t;
  if (!brush || !brush->texture) return t;
  const c_texture_bitmap* tex = brush->texture;
  if (!tex->plain || !tex->inverted) return t;  // not loaded
  t.plane = brush->get_texture_bitmap();
  if (t.plane && (t.plane->width <= 0 || t.plane->height <= 0)) t.plane = nullptr;
  t.pow2 = tex->pow2;
  t.wmask = tex->width_mask;
  t.hmask = tex->height_mask;
  return t;
}

}  // namespace

// ---- c_brush_data ----------------------------------------------------------

c_brush_data::c_brush_data(int capacity)
    : coverage(std::make_unique<BrushBitmap>(capacity)), floor(std::make_unique<BrushBitmap>(capacity)) {}

c_brush_data::~c_brush_data() = default;

// Tip values run on a 0 to 255 scale and c lifts them to 16 bits: 255 * 256 = 65280. Results are
// cut to 16 bits, so c above 257 would wrap a full tip value. The source tip is only pointed to,
// not owned, which is why stamp_dab clears the pointer before a tip of its own is freed.
void c_brush_data::render_dab(const BrushBitmap* src, CPicture* picture, int x, int y, uint32_t c,
                              const c_brush* brush, bool use_selection) {
  tip = src;
  const int n = src->size;
  // A tip larger than the planes gets planes of its size.
  if (n > coverage->capacity()) {
    coverage = std::make_unique<BrushBitmap>(n);
    floor = std::make_unique<BrushBitmap>(n);
  }
  coverage->size = n;
  const uint32_t d = brush->params[bp::texture].value_u32;
  const int effect = brush->params[bp::texture_effect].value_i32;
  const texture_view tex = texture_of(brush);
  const bool textured = effect != 2 && d != 0 && tex.plane;
  const int W = picture->width, H = picture->height;

  if (use_selection) {
    const c_bitmap_shift<unsigned char>* mask = picture->get_selection_mask();
    const bool overlaps = x < W && x + n >= 0;
    for (int i = 0; i < n; ++i) {
      const int v = y + i;
      // Skipped rows keep whatever an earlier dab left in the plane, so readers must clip to the
      // canvas before using the coverage.
      if (v < 0 || v >= H) continue;
      const uint16_t* t = src->row(i);
      uint16_t* out = coverage->row(i);
      if (!textured && !overlaps) continue;
      for (int j = 0; j < n; ++j) {
        const int u = x + j;
        // The mask has no bytes far outside the canvas; those pixels are
        // clipped away by the blit, so they count as unselected.
        uint32_t s = u >= 0 && u < mask->width ? mask->at(u, v) : 0;
        // A full tip in a full selection at c = 256 gives 255 * 255 * 256 >> 8 = 65025, slightly
        // below the 65280 of the unselected path.
        uint32_t o = t[j] * s * c;
        if (textured)
          out[j] = uint16_t((o >> 8) - (((255 - tex.at(u, v)) * (o >> 8) * d) >> 16));
        else
          out[j] = uint16_t(o >> 8);
      }
    }
  } else if (textured) {
    // The two formulas round differently. At d = 256 and texel 255 the exact one gives 65025 from
    // 65280, while the general one leaves 65280 unchanged. With d = 128, texel 155 and tc = 65280
    // the general one removes 12750 and leaves 52530. Its product fits 32 bits only while d is at
    // most 256.
    const bool exact = d == 256 && tex.pow2;
    for (int i = 0; i < n; ++i) {
      const int v = y + i;
      if (v < 0 || v >= H) continue;
      const uint16_t* t = src->row(i);
      uint16_t* out = coverage->row(i);
      for (int j = 0; j < n; ++j) {
        uint32_t texel = tex.at(x + j, v), tc = t[j] * c;
        out[j] = exact ? uint16_t((tc * texel) >> 8) : uint16_t(tc - (((255 - texel) * tc * d) >> 16));
      }
    }
  } else {
    for (int i = 0; i < n; ++i) {
      const uint16_t* t = src->row(i);
      uint16_t* out = coverage->row(i);
      for (int j = 0; j < n; ++j) out[j] = uint16_t(t[j] * c);
    }
  }

  // Hardens the finished coverage to all or nothing, after selection and texture have had their
  // say. At c = 256 the threshold is 16384, so a plain tip value of 64 becomes 0 and 65 becomes
  // 65280.
  if (!brush->antialias) {
    const uint32_t threshold = c * 64, full = c * 255;
    for (int i = 0; i < n; ++i) {
      uint16_t* out = coverage->row(i);
      for (int j = 0; j < n; ++j) out[j] = uint16_t(out[j] > threshold ? full : 0);
    }
  }

  // Ends as 1 when the floor plane is filled and as -1 otherwise, so blit_row never applies a
  // floor left by an earlier dab.
  floor_mode = effect;
  const int op = picture->operation_id;
  if (textured && effect == 1 && (op == 2 || op == 3)) {
    floor->size = n;
    const bool exact = d == 256 && tex.pow2;
    for (int i = 0; i < n; ++i) {
      const int v = y + i;
      if (!tex.pow2 && v < 0) continue;
      uint16_t* f = floor->row(i);
      for (int j = 0; j < n; ++j) {
        uint32_t texel = tex.at(x + j, v);
        f[j] = exact ? uint16_t(texel * 256) : uint16_t(65535 - (255 - texel) * d);
      }
    }
  } else {
    floor_mode = -1;
  }
}

// Lowers alpha by the coverage but stops at the floor: alpha 50000 with coverage 20000 becomes
// 40000 over a floor of 40000, and 30000 over a floor of 20000. Pixels already at or below the
// floor stay as they are.
void apply_alpha_floor(kernel_row& row) {
  be_pixel* px = row.pixels;
  for (int i = 0; i < row.count; ++i, ++px) {
    int32_t c = row.coverage[i], f = row.floor[i], a = px->a;
    if (c != 0 && f < a) px->a = uint16_t(std::max(f, a - c));
  }
}

// ---- c_brush_color_data ------------------------------------------------------

c_brush_color_data::c_brush_color_data(int capacity)
    : capacity_x(std::max(0, capacity)), capacity_y(std::max(0, capacity)), stride(4 * std::max(0, capacity)) {
  try {
    plane1.assign(size_t(stride) * capacity_y, 0);
    plane2.assign(size_t(stride) * capacity_y, 0);
  } catch (const std::bad_alloc&) {
    throw kv_bad_alloc();
  }
  set_window(0);
}

c_brush_color_data::~c_brush_color_data() = default;

// Centres the window without moving any data, so a change of size keeps the same colours around
// the middle. Capacity 100 with n = 41 starts at row and column 29.
void c_brush_color_data::set_window(int n) {
  // A window wider than the planes would start before them.
  n = std::clamp(n, 0, std::min(capacity_x, capacity_y));
  window_size = n;
  size_t offset = size_t((capacity_y - n) / 2) * stride + 4 * size_t((capacity_x - n) / 2);
  window1 = plane1.data() + offset;
  window2 = plane2.data() + offset;
}

// Coordinates are relative to the window but the limits are those of the whole plane, so with
// capacity 100 and a window of 41, x may run from -29 to 70.
bool c_brush_color_data::inside(int x, int y) const {
  int ox = (capacity_x - window_size) / 2, oy = (capacity_y - window_size) / 2;
  return x + ox >= 0 && x + ox < capacity_x && y + oy >= 0 && y + oy < capacity_y;
}

void c_brush_color_data::prepare(const c_brush* brush, uint16_t r, uint16_t g, uint16_t b) {
  if (r == last_color[0] && g == last_color[1] && b == last_color[2] && brush->size == last_size) return;
  // The first fill covers the whole plane, so a window that grows later finds paint there instead
  // of zeros. Later calls recolour the window alone.
  if (!filled) {
    filled = true;
    for (size_t i = 0; i + 3 < plane1.size(); i += 4) plane1[i] = b, plane1[i + 1] = g, plane1[i + 2] = r;
  }
  last_color[0] = r, last_color[1] = g, last_color[2] = b;
  last_size = brush->size;
  set_window(int(std::trunc(last_size)));
  for (int y = 0; y < window_size; ++y)
    for (int x = 0; x < window_size; ++x) {
      uint16_t* e = element(x, y);
      e[0] = b, e[1] = g, e[2] = r;
    }
}

void c_brush_color_data::pick_up(c_brush_host& engine, double x, double y, const c_brush* brush, uint16_t r,
                                 uint16_t g, uint16_t b) {
  const double s = brush->size;
  set_window(int(std::trunc(s)));
  const int W = engine.picture_width(), H = engine.picture_height();
  const int left = int(std::trunc(x - s / 2)), top = int(std::trunc(y - s / 2));
  const int x0 = std::max(0, left), y0 = std::max(0, top);
  const int x1 = std::min(int(std::trunc(x + s / 2)), W), y1 = std::min(int(std::trunc(y + s / 2)), H);
  engine.region_update(x0, y0, x1 - x0 + 1, y1 - y0 + 1);
  c_paper* paper = engine.paper();
  if (!paper || !paper->paper) return;
  const int64_t mS = brush->params[bp::mix_s].value_u32, sS = brush->params[bp::supplement_s].value_u32;
  const int64_t col[3] = {b, g, r};
  for (int row = y0; row < y1; ++row)
    for (int column = x0; column < x1; ++column) {
      if (!inside(column - left, row - top)) continue;
      const be_pixel& p = paper->paper->at(column, row);
      uint16_t* e = element(column - left, row - top);
      const int64_t pv[4] = {p.b, p.g, p.r, p.a};
      // Weights are out of 256, and the canvas goes in before the brush colour. With mS = 64, a
      // stored 20000 over a canvas value of 40000 becomes 25000; sS = 128 with colour 0 then
      // halves it to 12500.
      for (int k = 0; k < 4; ++k) e[k] = uint16_t((pv[k] * mS + e[k] * (256 - mS)) / 256);
      for (int k = 0; k < 3; ++k) e[k] = uint16_t((col[k] * sS + e[k] * (256 - sS)) / 256);
      e[3] = uint16_t((65280 * sS + e[3] * (256 - sS)) / 256);
    }
}

void c_brush_color_data::mix_row(kernel_row& row, const c_brush* brush) {
  const int64_t mS = brush->params[bp::mix_s].value_u32, sS = brush->params[bp::supplement_s].value_u32;
  const int64_t dab[3] = {row.color[2], row.color[1], row.color[0]};  // B, G, R
  be_pixel* p = row.pixels;
  uint16_t* a = row.color_source;
  uint16_t* b = row.color_source2;
  for (int i = 0; i < row.count; ++i, ++p, a += row.color_stride, b += row.color_stride) {
    const int64_t pv[3] = {p->b, p->g, p->r};
    // The fourth element of the second buffer has two uses: the saved alpha between mix_row and
    // supply_row, and the stroke mark afterwards. An element already marked with this serial keeps
    // its carried colour and skips the initial blend.
    if (b[3] != stroke_serial) {
      int64_t u = (mS * p->a) >> 16;
      for (int k = 0; k < 3; ++k) {
        int64_t m = (a[k] * (256 - sS) + dab[k] * sS) / 256;
        a[k] = uint16_t((m * (256 - u) + pv[k] * u) / 256);
      }
    }
    // Must be copied before the row is painted, since supply_row needs the canvas as it was.
    b[0] = p->b, b[1] = p->g, b[2] = p->r, b[3] = p->a;
  }
}

// Moves each carried colour towards the target, then towards the saved canvas pixel by its alpha.
// With sup = 64, 10000 and target 20000 give 12500; u = 128 with a saved 40000 then gives 26250.
void c_brush_color_data::supply_row(kernel_row& row, const c_brush* brush) {
  const int64_t mix = brush->params[bp::mix].value_u32, sup = brush->params[bp::supplement].value_u32;
  int64_t T[3] = {row.color[2], row.color[1], row.color[0]};  // B, G, R
  // With the texture effect "foreground and background colour" the target walks
  // the colour manager's gradient by the texture.
  const c_bitmap<unsigned char>* plane =
      brush->params[bp::texture_effect].value_i32 == 2 && brush->texture ? brush->get_texture_bitmap() : nullptr;
  if (plane && (plane->width <= 0 || plane->height <= 0)) plane = nullptr;
  const c_mix_table* table = plane ? &get_mix_table() : nullptr;
  const int64_t d = brush->params[bp::texture].value_u32;
  int tx = 0, ty = 0;
  if (plane) {
    tx = std::max(0, row.x % plane->width);
    ty = std::max(0, row.y % plane->height);
  }
  uint16_t* a = row.color_source;
  uint16_t* b = row.color_source2;
  for (int i = 0; i < row.count; ++i, a += row.color_stride, b += row.color_stride) {
    if (plane) {
      int64_t texel = plane->at(tx, ty);
      // Texel 155 at d = 128 picks entry 205; d = 0 picks entry 255 whatever the texel.
      int k = int(255 - ((255 - texel) * d) / 256);
      const c_rgb& e = table->entry[std::clamp(k, 0, 255)];
      T[0] = e.b, T[1] = e.g, T[2] = e.r;
      if (++tx == plane->width) tx = 0;
    }
    int64_t u = (int64_t(b[3]) * mix) >> 16, v = 256 - u;
    for (int k = 0; k < 3; ++k) a[k] = uint16_t((((a[k] * (256 - sup) + T[k] * sup) / 256) * v + b[k] * u) / 256);
    // Overwrites the saved alpha, so it has to follow the computation of u.
    b[3] = stroke_serial;
  }
}

}  // namespace paint
