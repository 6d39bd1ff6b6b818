/*
 * Turns a wall mask and a click into a finished region. The plain path clears the two work
 * bitmaps, seed fills into the first and then runs the finishing passes; the gap-closing path runs
 * three fills over altered walls before the same finish. The two bitmaps take turns as source and
 * target, so callers must use the returned pointer and not assume which one holds the result. The
 * options travel along by reference because the finish reads the fill's result box from them and
 * widens it in place.
 */
#include "brush/fill/fill_region.h"

#include <algorithm>
#include <cstdint>

#include "base/debug_log.h"
#include "platform/core/clock.h"

namespace paint {

namespace {

// A box wholly outside comes out with left >= right or top >= bottom, which the loops treat as
// empty: columns 500 to 600 on a bitmap 400 wide become 500 to 400.
fill_rect_box clip(fill_rect_box b, const c_bitmap<unsigned char>& m) {
  return {std::max(0, b.left), std::max(0, b.top), std::min(m.width, b.right),
          std::min(m.height, b.bottom)};
}

template <class F>
void each_row(fill_rect_box b, const c_bitmap<unsigned char>& a, const c_bitmap<unsigned char>& c, F f) {
  b = clip(clip(b, a), c);
  for (int y = b.top; y < b.bottom; ++y)
    for (int x = b.left; x < b.right; ++x) f(x, y);
}

// The box is half-open, so it reaches one pixel less to the right and below: x = 100 with size 10
// gives columns 90 to 109.
fill_rect_box limit_box(int x, int y, int w, int h, const c_seed_fill_options& o) {
  if (!o.use_size) return {0, 0, w, h};
  return {std::max(0, x - o.size), std::max(0, y - o.size), std::min(w, x + o.size),
          std::min(h, y + o.size)};
}

fill_rect_box widened(fill_rect_box b, int m) { return {b.left - m, b.top - m, b.right + m, b.bottom + m}; }

void fill_walls(c_fill_wait& wait, const c_bitmap<unsigned char>& walls, int x, int y,
                c_bitmap<unsigned char>& out, c_seed_fill_options& o) {
  c_src_bitmap_byte src{&walls, walls.width, walls.height};
  bound_check_bitmap check;
  c_fill_bitmap_obj obj{&out};
  seed_fill_bitmap_byte(wait, src, check, obj, x, y, walls.width, walls.height, o);
}

}  // namespace

// The result box grows before the passes run, since both spread the region beyond the filled
// pixels. With expand 3 and antialias the margin is 4, and a left edge of 2 stops at 0. Each pass
// reads one bitmap, writes the other and swaps them: neither or both passes leave the region in
// first, a single one leaves it in second.
c_bitmap<unsigned char>* seed_fill_finish_region(c_bitmap<unsigned char>& first, c_bitmap<unsigned char>& second,
                                c_seed_fill_options& o) {
  const int m = o.expand + (o.antialias ? 1 : 0);
  o.result_left = std::max(0, o.result_left - m);
  o.result_top = std::max(0, o.result_top - m);
  o.result_right = std::min(first.width, o.result_right + m);
  o.result_bottom = std::min(first.height, o.result_bottom + m);
  c_bitmap<unsigned char>* region = &first;
  c_bitmap<unsigned char>* other = &second;
  if (o.antialias) {
    second.antialias_edges(first, o.result_left, o.result_top, o.result_right, o.result_bottom);
    std::swap(region, other);
  }
  // Runs after the soft edge, so the expansion works on the already softened region.
  if (o.expand >= 1) {
    other->dilate_from(*region, o.expand, o.result_left, o.result_top, o.result_right,
                       o.result_bottom);
    std::swap(region, other);
  }
  return region;
}

void seed_fill_clear_region(int x, int y, c_bitmap<unsigned char>& first,
                            c_bitmap<unsigned char>& second, const c_seed_fill_options& o) {
  const fill_rect_box box = limit_box(x, y, first.width, first.height, o);
  const fill_rect_box wide = widened(box, o.expand + (o.antialias ? 1 : 0));
  fill_rect_by_corners(first, wide.left, wide.top, wide.right, wide.bottom, 0);
  fill_rect_by_corners(second, wide.left, wide.top, wide.right, wide.bottom, 0);
}

void copy_rect(c_bitmap<unsigned char>& dst, const c_bitmap<unsigned char>& src, fill_rect_box box) {
  each_row(box, dst, src, [&](int x, int y) { dst.at(x, y) = src.at(x, y); });
}

void mask_by_rect(c_bitmap<unsigned char>& dst, const c_bitmap<unsigned char>& src, fill_rect_box box) {
  each_row(box, dst, src, [&](int x, int y) {
    if (!src.at(x, y)) dst.at(x, y) = 0;
  });
}

void invert_rect(c_bitmap<unsigned char>& dst, fill_rect_box box) {
  each_row(box, dst, dst, [&](int x, int y) { dst.at(x, y) = dst.at(x, y) ? 0 : 255; });
}

void copy_nonzero_rect(c_bitmap<unsigned char>& dst, const c_bitmap<unsigned char>& src,
                       fill_rect_box box) {
  each_row(box, dst, src, [&](int x, int y) {
    if (src.at(x, y)) dst.at(x, y) = src.at(x, y);
  });
}

// The 1024 makes up for the rounding down of the shift: 255 × 255 × 257 + 1024 shifted by 16 is
// 255, where it would be 254 without it. A full region pixel thus takes exactly the texture's
// byte. The texture repeats from the bitmap's top left corner, not from the click.
void multiply_by_texture(c_bitmap<unsigned char>* region, const c_bitmap<unsigned char>* texture) {
  if (!region || !texture || texture->width <= 0 || texture->height <= 0) return;
  for (int y = 0; y < region->height; ++y) {
    unsigned char* r = region->row(y);
    const unsigned char* t = texture->row(y % texture->height);
    for (int x = 0; x < region->width; ++x)
      r[x] = (uint32_t(r[x]) * t[x % texture->width] * 257 + 1024) >> 16;
  }
}

c_bitmap<unsigned char>* seed_fill_region_walls(c_fill_wait& wait, const c_bitmap<unsigned char>& walls,
                                                int x, int y, c_bitmap<unsigned char>& first,
                                                c_bitmap<unsigned char>& second,
                                                c_seed_fill_options& o) {
  if (o.close_gaps) return seed_fill_close_gaps_walls(wait, walls, x, y, first, second, o);
  seed_fill_clear_region(x, y, first, second, o);
  fill_walls(wait, walls, x, y, first, o);
  return seed_fill_finish_region(first, second, o);
}

// Three fills from the same click. The first, over the closed walls, tells what lies inside; the
// second, over the original walls, may leak through gaps; the third runs only where both agree, or
// where the closing added pixels. The region so fills the gap itself but does not spread beyond
// it, and pixels the closing took from corners are won back.
c_bitmap<unsigned char>* seed_fill_close_gaps_walls(c_fill_wait& wait,
                                                    const c_bitmap<unsigned char>& walls, int x,
                                                    int y, c_bitmap<unsigned char>& first,
                                                    c_bitmap<unsigned char>& second,
                                                    c_seed_fill_options& o) {
  const int w = walls.width, h = walls.height;
  const fill_rect_box box = limit_box(x, y, w, h, o);
  const int m = o.expand + (o.antialias ? 1 : 0);
  const fill_rect_box wide = widened(box, m);
  fill_rect_by_corners(first, wide.left, wide.top, wide.right, wide.bottom, 0);
  fill_rect_by_corners(second, wide.left, wide.top, wide.right, wide.bottom, 0);
  // Cleared whole: the block steps read the blocks around the box too.
  c_bitmap<unsigned char> v(w, h), b(w, h);
  v.fill_rect(0, 0, w, h, 0);
  b.fill_rect(0, 0, w, h, 0);
  // V = the walls with gaps up to about 2 × gap closed; B the work bitmap.
  copy_rect(v, walls, box);
  const uint32_t t0 = timeGetTime();
  // Dilating and then eroding by the same amount closes narrow gaps and brings the outer edges of
  // the walls back; the reverse order would remove thin walls instead.
  v.dilate_rect(o.gap, b, box.left, box.top, box.right, box.bottom);
  const uint32_t t1 = timeGetTime();
  v.erode_rect(o.gap, b, box.left, box.top, box.right, box.bottom);
  const uint32_t t2 = timeGetTime();
  // B = closed walls plus the region inside them; V = closed walls plus the
  // region reachable through the original walls.
  copy_rect(b, v, box);
  // This fill must come before the next one, which writes into V and would spoil the closed walls
  // that are read here.
  fill_walls(wait, v, x, y, b, o);
  fill_walls(wait, walls, x, y, v, o);
  // Open in V: reached both ways, or added by the closing, less the walls.
  mask_by_rect(v, b, box);
  // Agreed pixels become 0, which is open, and the rest become walls. The original walls count as
  // agreed too, because the closed walls contain them, so they have to be put back afterwards.
  invert_rect(v, box);
  copy_nonzero_rect(v, walls, box);
  fill_walls(wait, v, x, y, first, o);
  const uint32_t t3 = timeGetTime();
  // How long the closing and its fills took (ms), for the developer.
  dputs_int(int(t1 - t0));
  dputs_int(int(t2 - t1));
  dputs_int(int(t3 - t2));
  return seed_fill_finish_region(first, second, o);
}

}  // namespace paint
