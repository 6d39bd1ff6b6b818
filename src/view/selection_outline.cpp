#include "view/selection_outline.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "base/math/truncate.h"
#include "raster/bitmap/bitmap.h"
#include "raster/bitmap/bitmap_shift.h"
#include "raster/surface/mask_summary.h"
#include "view/blit_kernels.h"

namespace paint {

namespace {

// Folds the grid bytes p[from … to] into the two findings.
inline void fold_bytes(const uint8_t* p, int64_t from, int64_t to, bool& below, bool& above) {
  uint8_t least = 255, most = 0;
  for (int64_t i = from; i <= to; ++i) least = std::min(least, p[i]), most = std::max(most, p[i]);
  below |= least < 64, above |= most >= 64;
}

// Whether the grid bytes under a parallelogram of walk positions (its corners
// exact 16.16 positions, none wrapped) lie all at 64 or more, or all below it
// with places outside [0, iw) × [0, ih) counting as below. False when unsure:
// positions that do not fit 32 bits (the walk wraps there), or more than 20
// bytes a cell to read. With the grid's summary, uniform blocks answer for
// their bytes.
bool uniform_under(const c_bitmap<unsigned char>& grid, const c_mask_summary* summary, uint32_t iw, uint32_t ih,
                   std::pair<int64_t, int64_t> c00, std::pair<int64_t, int64_t> c10, std::pair<int64_t, int64_t> c01,
                   std::pair<int64_t, int64_t> c11, int64_t cells) {
  const std::pair<int64_t, int64_t> q[4] = {c00, c10, c11, c01};  // in order round the parallelogram
  int64_t x_lo = INT64_MAX, x_hi = INT64_MIN, y_lo = INT64_MAX, y_hi = INT64_MIN;
  for (const auto& [x, y] : q) {
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return false;
    x_lo = std::min(x_lo, x), x_hi = std::max(x_hi, x), y_lo = std::min(y_lo, y), y_hi = std::max(y_hi, y);
  }
  const double area = std::fabs(double(c10.first - c00.first) * double(c01.second - c00.second) -
                                double(c10.second - c00.second) * double(c01.first - c00.first)) /
                      (65536.0 * 65536.0);
  if (area > 20.0 * double(cells)) return false;
  // Grid rows j0 … j1 and columns i0 … i1 hold every position's pixel.
  const int64_t j0 = y_lo >> 16, j1 = y_hi >> 16, i0 = x_lo >> 16, i1 = x_hi >> 16;
  bool below = j0 < 0 || i0 < 0 || j1 >= int64_t(ih) || i1 >= int64_t(iw);
  bool above = false;
  const int64_t ja = std::max<int64_t>(j0, 0), jb = std::min<int64_t>(j1, int64_t(ih) - 1);
  if (ja > jb) return true;
  struct span {
    int64_t from, to;  // from > to: nothing to read
  };
  // The parallelogram's extent over the band of positions [ya, yb]: its
  // corners within the band and its edges' crossings of the band's two lines;
  // a pixel of margin on each side for rounding. Grid columns, cut to the
  // grid; places cut off count as below.
  auto extent = [&](double ya, double yb) {
    double lo = INFINITY, hi = -INFINITY;
    for (int k = 0; k < 4; ++k) {
      const double ax = double(q[k].first), ay = double(q[k].second);
      const double bx = double(q[(k + 1) & 3].first), by = double(q[(k + 1) & 3].second);
      if (ay >= ya && ay <= yb) lo = std::min(lo, ax), hi = std::max(hi, ax);
      for (double yl : {ya, yb})
        if ((ay - yl) * (by - yl) < 0) {
          const double x = ax + (bx - ax) * (yl - ay) / (by - ay);
          lo = std::min(lo, x), hi = std::max(hi, x);
        }
    }
    if (lo > hi) return span{1, 0};
    const int64_t a = int64_t(std::floor(lo / 65536.0)) - 1, b = int64_t(std::floor(hi / 65536.0)) + 1;
    if (a < 0 || b >= int64_t(iw)) below = true;
    return span{std::max<int64_t>(a, 0), std::min<int64_t>(b, int64_t(iw) - 1)};
  };
  auto row_extent = [&](int64_t j) { return extent(double(j) * 65536.0, double(j) * 65536.0 + 65535.0); };
  if (summary) {
    // A band of 16 grid rows at a time: when every block the band's extent
    // meets is uniform, the blocks answer; a band meeting a mixed block reads
    // that block's bytes under each row's own extent.
    constexpr int shift = c_mask_summary::shift;
    const int columns = summary->columns();
    for (int64_t band = ja >> shift; band <= jb >> shift; ++band) {
      const int64_t r0 = std::max(ja, band << shift), r1 = std::min(jb, (band << shift) + c_mask_summary::side - 1);
      const span all = extent(double(r0) * 65536.0, double(r1) * 65536.0 + 65535.0);
      if (all.from > all.to) continue;
      const uint8_t* states = summary->states() + band * columns;
      bool mixed = false;
      for (int64_t b = all.from >> shift; b <= all.to >> shift; ++b) {
        const uint8_t st = states[b];
        mixed |= st == c_mask_summary::mixed;
        below |= st == c_mask_summary::zeros, above |= st == c_mask_summary::full;
      }
      if (below && above) return false;
      if (!mixed) continue;
      for (int64_t j = r0; j <= r1; ++j) {
        const span sp = row_extent(j);
        if (sp.from > sp.to) continue;
        const uint8_t* p = grid.data + j * int64_t(grid.row_bytes);
        for (int64_t b = sp.from >> shift; b <= sp.to >> shift; ++b)
          if (states[b] == c_mask_summary::mixed)
            fold_bytes(p, std::max(sp.from, b << shift), std::min(sp.to, (b << shift) + c_mask_summary::side - 1),
                       below, above);
        if (below && above) return false;
      }
    }
    return true;
  }
  // Each grid row's columns to read, first for every row: the rows lie a
  // grid row apart in memory and the processor fetches them one by one
  // unless asked ahead, so each row's lines are asked for a few rows before
  // they are read.
  std::vector<span> spans(size_t(jb - ja + 1));
  for (int64_t j = ja; j <= jb; ++j) spans[size_t(j - ja)] = row_extent(j);
  constexpr int64_t ahead = 6;  // rows
  auto ask = [&](int64_t j) {
    const span& sp = spans[size_t(j - ja)];
    if (sp.from > sp.to) return;
    const uint8_t* p = grid.data + j * int64_t(grid.row_bytes);
    for (int64_t i = sp.from; i <= sp.to; i += 64) __builtin_prefetch(p + i);
    __builtin_prefetch(p + sp.to);
  };
  for (int64_t j = ja; j < std::min(ja + ahead, jb + 1); ++j) ask(j);
  for (int64_t j = ja; j <= jb; ++j) {
    if (j + ahead <= jb) ask(j + ahead);
    const span& sp = spans[size_t(j - ja)];
    if (sp.from > sp.to) continue;
    fold_bytes(grid.data + j * int64_t(grid.row_bytes), sp.from, sp.to, below, above);
    if (below && above) return false;
  }
  return true;
}

}  // namespace

void draw_selection_outline(c_dib24_base& buffer, const c_dib24_base& flat_image,
                            const c_bitmap_shift<unsigned char>& mask, double angle, double ox, double oy, int x0,
                            int y0, int w, int h, bool mirror_h, bool mirror_v, double scale, int phase,
                            const c_mask_summary* summary) {
  if (!buffer.bits || !mask.bitmap) return;
  const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
  const int cx1 = int(std::min<int64_t>(int64_t(x0) + w, buffer.width));
  const int cy1 = int(std::min<int64_t>(int64_t(y0) + h, buffer.height));
  if (cx0 >= cx1 || cy0 >= cy1) return;

  // Steps in flattened-image units per window pixel: the blits' steps at
  // step 1 divided by the scale.
  const blit_walk walk = blit_steps(angle, 1.0, scale, mirror_h, mirror_v);
  auto at = [](int32_t start, int32_t step, int64_t k) {
    return int32_t(uint32_t(start) + uint32_t(step) * uint32_t(uint64_t(k)));
  };
  const int32_t sx0 = trunc_to_int((ox + 1.0) * 65536), sy0 = trunc_to_int((oy + 1.0) * 65536);

  // Cells of the rectangle grown by one pixel on every side; cell (u, v) is
  // window pixel (cx0 − 1 + u, cy0 − 1 + v).
  const int gw = cx1 - cx0 + 2, gh = cy1 - cy0 + 2;
  std::unique_ptr<uint8_t[]> cells(new uint8_t[size_t(gw) * size_t(gh)]);
  const c_bitmap<unsigned char>& grid = *mask.bitmap;
  if (summary && !summary->describes(&grid)) summary = nullptr;
  // Both the flattened image's test and the grid's: one bound on each axis.
  const uint32_t iw = std::min(uint32_t(flat_image.width - 1), uint32_t(grid.width));
  const uint32_t ih = std::min(uint32_t(flat_image.height - 1), uint32_t(grid.height));
  const int64_t row_bytes = grid.row_bytes;
  // A cell's position without the wrap-around, INT64_MIN past 64 bits.
  auto start_exact = [&](int u, int v) {
    const __int128 dx = int64_t(cx0 - 1 + u) - x0, dy = int64_t(cy0 - 1 + v) - y0;
    const __int128 x = sx0 + walk.dxx * dx + walk.dyx * dy, y = sy0 + walk.dxy * dx + walk.dyy * dy;
    auto narrow = [](__int128 t) { return t < INT64_MIN || t > INT64_MAX ? INT64_MIN : int64_t(t); };
    return std::pair<int64_t, int64_t>{narrow(x), narrow(y)};
  };
  // Most tiles lie wholly inside the selection or wholly outside it and draw
  // nothing, yet walking their cells costs a scattered read each. The bytes
  // under the cells' parallelogram, read row by row in address order, tell
  // that sooner; where they are all on one side of 64 (places off the grid
  // counting as below), every cell is equal and no pixel is an edge. Not
  // tried when a cell covers so many bytes that reading them would cost more.
  if (uniform_under(grid, summary, iw, ih, start_exact(0, 0), start_exact(gw - 1, 0), start_exact(0, gh - 1),
                    start_exact(gw - 1, gh - 1), int64_t(gw) * gh))
    return;

  // A rotated walk meets a new grid row at nearly every cell, which the
  // processor does not foresee: the cells go by blocks, and every sixteenth
  // cell's grid byte of a whole block is asked for before the block is read.
  // That keeps many misses in flight at once; the lines in between come
  // with the neighbouring cells' rows. (Asking row by row, a few rows ahead,
  // gained nothing.)
  // With the summary only the bytes of mixed blocks are read.
  constexpr int block = 96, prefetch_step = 16;
  auto start_of = [&](int u, int v, int32_t& sx, int32_t& sy) {
    const int64_t dx = int64_t(cx0 - 1 + u) - x0, dy = int64_t(cy0 - 1 + v) - y0;
    sx = at(at(sx0, walk.dxx, dx), walk.dyx, dy), sy = at(at(sy0, walk.dxy, dx), walk.dyy, dy);
  };
  constexpr int shift = c_mask_summary::shift;
  const uint8_t* const states = summary ? summary->states() : nullptr;
  const int64_t state_columns = summary ? summary->columns() : 0;
  auto state_at = [&](uint32_t i, uint32_t j) { return states[int64_t(j >> shift) * state_columns + (i >> shift)]; };
  for (int bv = 0; bv < gh; bv += block) {
    const int v1 = std::min(bv + block, gh);
    for (int bu = 0; bu < gw; bu += block) {
      const int u1 = std::min(bu + block, gw);
      for (int v = bv; v < v1; ++v) {
        int32_t sx, sy;
        start_of(bu, v, sx, sy);
        for (int u = bu; u < u1; u += prefetch_step) {
          const uint32_t i = uint32_t(sx >> 16), j = uint32_t(sy >> 16);
          if (i < iw && j < ih && (!states || state_at(i, j) == c_mask_summary::mixed))
            __builtin_prefetch(grid.data + j * row_bytes + i);
          sx = at(sx, walk.dxx, prefetch_step), sy = at(sy, walk.dxy, prefetch_step);
        }
      }
      for (int v = bv; v < v1; ++v) {
        int32_t sx, sy;
        start_of(bu, v, sx, sy);
        uint8_t* c = &cells[size_t(v) * gw];
        if (states) {
          for (int u = bu; u < u1; ++u) {
            const uint32_t i = uint32_t(sx >> 16), j = uint32_t(sy >> 16);
            uint8_t in = 0;
            if (i < iw && j < ih) {
              const uint8_t st = state_at(i, j);
              in = st == c_mask_summary::full || (st == c_mask_summary::mixed && grid.data[j * row_bytes + i] >= 64);
            }
            c[u] = in;
            sx = at(sx, walk.dxx, 1), sy = at(sy, walk.dxy, 1);
          }
          continue;
        }
        for (int u = bu; u < u1; ++u) {
          const uint32_t i = uint32_t(sx >> 16), j = uint32_t(sy >> 16);
          c[u] = i < iw && j < ih && grid.data[j * row_bytes + i] >= 64;
          sx = at(sx, walk.dxx, 1), sy = at(sy, walk.dxy, 1);
        }
      }
    }
  }

  for (int y = cy0; y < cy1; ++y) {
    const uint8_t* row = &cells[size_t(y - cy0 + 1) * gw];
    uint8_t* o = buffer.get_ptr(cx0, y);
    for (int x = cx0; x < cx1; ++x, o += 3) {
      const int u = x - cx0 + 1;
      if (!row[u]) continue;
      if (row[u - 1] && row[u + 1] && row[u - gw] && row[u + gw]) continue;
      const uint8_t g = ((x + y + phase) & 4) ? 255 : 0;
      o[0] = o[1] = o[2] = g;
    }
  }
}

}  // namespace paint
