/*
 * Turns a seed colour and a tolerance into bound checks, writes filled spans into the selection,
 * and runs c_seed_fill for five fixed pairings of source and fill object. The select entry points
 * change the selection mask through c_fill_select_obj and return nothing. The bitmap entry points
 * write to a separate bitmap and hand the filled box back through the options. Both groups pass
 * through one small template, so the source and check types are the sole difference between
 * members of a group.
 */
#include "brush/fill/seed_fill.h"

#include <climits>

#include "picture/cpicture.h"
#include "raster/surface/paper.h"

namespace paint {

void c_fill_select_obj::fill(int x, int y, int n, unsigned char* visited) {
  picture->has_selection = 1;
  // This has to come before the loop below: the mask still holds its old values here, and they are
  // what undo needs.
  if (region_update) region_update(x, y, n, 1);
  // The paper is told when its own mask is the one being written; a fill into another mask leaves
  // it alone.
  if (c_paper* paper = picture->get_paper(); paper && paper->mask == mask) paper->mask_changed(x, y, n, 1);
  unsigned char* out = mask->row(y) + x;
  for (int i = 0; i < n; ++i)
    if (!visited[i]) {
      out[i] = value;
      visited[i] = 1;
    }
}

// A channel of 250 with tolerance 32 gives 218 to 255, and one of 10 gives 0 to 42. Blue is read
// from bits 16 to 23 and comes first in the result.
c_src_dib24::bound_check_col_range make_dib24_bounds(uint32_t seed, int tolerance) {
  auto lo = [&](int shift) { return std::max(0, int((seed >> shift) & 255) - tolerance); };
  auto hi = [&](int shift) { return std::min(255, int((seed >> shift) & 255) + tolerance); };
  return {lo(16), hi(16), lo(8), hi(8), lo(0), hi(0)};
}

// 255 becomes 65280, not 65535; make_color_bounds scales the tolerance by the same 256, so seed
// and tolerance stay on one scale.
rgba16 color_to_rgba16(uint32_t color) {
  return {int32_t(color & 255) * 256, int32_t((color >> 8) & 255) * 256,
          int32_t((color >> 16) & 255) * 256, int32_t((color >> 24) & 255) * 256};
}

c_src_color_bitmap::bound_check_col_range make_color_bounds(const rgba16& seed, int tolerance) {
  const int d = tolerance * 256;
  auto lo = [&](int c) { return std::max(0, c - d); };
  auto hi = [&](int c) { return std::min(65535, c + d); };
  // The colour limits are wide open here, so alpha alone decides: tolerance 32 accepts alpha 0 to
  // 8192.
  if (seed.a == 0) return {0, INT32_MAX, 0, INT32_MAX, 0, INT32_MAX, 0, std::min(65535, d)};
  // An opaque seed of alpha 65280 with tolerance 255 would reach down to 0; the floor of 1 still
  // keeps fully transparent pixels out.
  return {lo(seed.b), hi(seed.b), lo(seed.g), hi(seed.g), lo(seed.r),
          hi(seed.r), std::max(1, seed.a - d), hi(seed.a)};
}

void fill_rect_by_corners(c_bitmap<unsigned char>& bitmap, int left, int top, int right, int bottom,
                          unsigned char value) {
  // An empty or inverted box ends here, so fill_rect gets no negative width or height.
  if (right <= left || bottom <= top) return;
  bitmap.fill_rect(left, top, right - left, bottom - top, value);
}

namespace {

template <class Source, class Check, class Obj>
void run_select(c_fill_wait& wait, Source& source, Check& check, Obj& obj, int x, int y, int width,
                int height, bool use_size, int size, bool contiguous) {
  c_seed_fill<Source, Check, Obj> fill(&source, &check, &obj, width, height);
  fill.run(wait, x, y, use_size, size, contiguous);
}

template <class Source, class Check>
void run_bitmap(c_fill_wait& wait, Source& source, Check& check, c_fill_bitmap_obj& obj, int x,
                int y, int width, int height, c_seed_fill_options& options) {
  c_seed_fill<Source, Check, c_fill_bitmap_obj> fill(&source, &check, &obj, width, height);
  fill.run(wait, x, y, options.use_size, options.size, options.contiguous);
  // Copied after run returns, so an exception from it leaves the old result box in the options.
  // With contiguous off, the box is the whole limit, not the extent of the pixels taken.
  options.result_left = fill.filled_left;
  options.result_right = fill.filled_right;
  options.result_top = fill.filled_top;
  options.result_bottom = fill.filled_bottom;
}

}  // namespace

void seed_fill_select_dib24(c_fill_wait& wait, c_src_dib24& source,
                            c_src_dib24::bound_check_col_range& check, c_fill_select_obj& obj, int x,
                            int y, int width, int height, bool use_size, int size, bool contiguous) {
  run_select(wait, source, check, obj, x, y, width, height, use_size, size, contiguous);
}

void seed_fill_select_color(c_fill_wait& wait, c_src_color_bitmap& source,
                            c_src_color_bitmap::bound_check_col_range& check, c_fill_select_obj& obj,
                            int x, int y, int width, int height, bool use_size, int size,
                            bool contiguous) {
  run_select(wait, source, check, obj, x, y, width, height, use_size, size, contiguous);
}

void seed_fill_bitmap_byte(c_fill_wait& wait, c_src_bitmap_byte& source, bound_check_bitmap& check,
                           c_fill_bitmap_obj& obj, int x, int y, int width, int height,
                           c_seed_fill_options& options) {
  run_bitmap(wait, source, check, obj, x, y, width, height, options);
}

void seed_fill_bitmap_dib24(c_fill_wait& wait, c_src_dib24& source,
                            c_src_dib24::bound_check_col_range& check, c_fill_bitmap_obj& obj, int x,
                            int y, int width, int height, c_seed_fill_options& options) {
  run_bitmap(wait, source, check, obj, x, y, width, height, options);
}

void seed_fill_bitmap_color(c_fill_wait& wait, c_src_color_bitmap& source,
                            c_src_color_bitmap::bound_check_col_range& check, c_fill_bitmap_obj& obj,
                            int x, int y, int width, int height, c_seed_fill_options& options) {
  run_bitmap(wait, source, check, obj, x, y, width, height, options);
}

}  // namespace paint
