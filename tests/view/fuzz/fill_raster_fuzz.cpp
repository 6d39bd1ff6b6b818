// libFuzzer entry for the outline fill's rasteriser (`make fuzz`): a few
// closed outlines, of corners or of cubic segments, now and then with a
// coordinate that is not finite, huge or subnormal, on a canvas of any size
// up to 30000 a side, rasterized with hard or soft edges into the mask the
// output operations use. Nothing may be written outside the mask (the
// address checker sees that), nor into its ring outside the canvas; a hard
// mask holds only 0 and 255; and, when the input asks, the plain forms give
// the same mask byte for byte.
//
// Input, read byte by byte (missing bytes read as 0; u16 is big-endian):
//   flags: bit 0 soft edges, bit 1 compare with the plain forms, bit 2
//          cubic segments (each corner followed by its two handles), bit 3
//          a kind byte before each corner
//   u16 canvas width, u16 canvas height: 1 + v mod 30000
//   u16 x, u16 y of a window of the canvas, u16 its width, u16 its height
//       (within the canvas and at most max_window pixels)
//   outline count: 1 + b mod 3; per outline a corner count, 1 + b mod 32,
//   and per corner [kind] u16 x, u16 y [u16 x, u16 y of each handle]; a
//   coordinate spans the window and an eighth of it (and 4 pixels) beyond
//   each side; a kind below 12 replaces the corner's x (below 6) or y with
//   one of the special values.
// The work of an input stays small: the mask is at most max_mask bytes and
// the halving makes at most max_samples samples (a segment's count is
// bounded from its control points), else the input is passed over.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "picture/vector/pic_path.h"
#include "raster/bitmap/bitmap_shift.h"
#include "view/fill_path_data.h"

using namespace paint;

namespace {

constexpr int max_side = 30000;
constexpr long max_window = 1 << 17, max_mask = 1 << 18;
constexpr double max_samples = 1 << 16;

struct reader {
  const uint8_t* p;
  size_t n;
  unsigned byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  unsigned u16() {
    const unsigned high = byte();
    return high << 8 | byte();
  }
};

const double specials[6] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300, 0x1p-1030};

// An upper bound of the samples the halving takes from a segment: pieces
// under half a pixel in each direction, never more than the depth limit
// allows, and none from pieces wholly above or below the kept rows. Not
// finite: the segment is left out.
double sample_bound(const std::array<double, 8>& v, int height) {
  double length = 0;
  for (int i = 0; i < 3; ++i) {
    const double dx = v[2 * i + 2] - v[2 * i];
    const double y0 = std::clamp(v[2 * i + 1], -2.0, height + 1.0), y1 = std::clamp(v[2 * i + 3], -2.0, height + 1.0);
    length += std::fabs(dx) + std::fabs(y1 - y0);
  }
  if (!std::isfinite(length)) return std::isnan(length) ? 0 : std::ldexp(1.0, c_fill_path_data::max_bezier_depth);
  return std::min(4 * length + 4, std::ldexp(1.0, c_fill_path_data::max_bezier_depth));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  reader r{data, size};
  const unsigned flags = r.byte();
  const bool soft = flags & 1, compare = flags & 2, curved = flags & 4, kinds = flags & 8;
  const int width = 1 + int(r.u16() % max_side), height = 1 + int(r.u16() % max_side);
  const int wx = int(r.u16() % unsigned(width)), wy = int(r.u16() % unsigned(height));
  const int ww = 1 + int(r.u16() % unsigned(width - wx));
  const int wh = 1 + int(r.u16() % unsigned(std::clamp(int(max_window / ww), 1, height - wy)));
  const double mx = 4 + ww / 8.0, my = 4 + wh / 8.0;
  auto coordinate = [&](double low, double span) { return low + span * r.u16() / 65535.0; };
  auto point = [&] { return c_path_point{coordinate(wx - mx, ww + 2 * mx), coordinate(wy - my, wh + 2 * my)}; };

  std::vector<std::unique_ptr<SubPath>> outlines;
  double samples = 0;
  const int outline_count = 1 + int(r.byte() % 3);
  for (int k = 0; k < outline_count; ++k) {
    auto s = std::make_unique<SubPath>();
    const int corners = 1 + int(r.byte() % 32);
    for (int i = 0; i < corners; ++i) {
      const unsigned kind = kinds ? r.byte() : 255;
      c_path_point anchor = point();
      if (kind < 12) (kind < 6 ? anchor.x : anchor.y) = specials[kind % 6];
      const c_path_point in = curved ? point() : anchor, out = curved ? point() : anchor;
      s->add_item(in, anchor, out, 1.0, 2.0);
    }
    const int n = s->items.size();
    for (int i = 0; i < n && n > 1; ++i) {
      const c_path_item* a = s->items[i];
      const c_path_item* b = s->items[(i + 1) % n];
      samples += sample_bound({a->anchor.x, a->anchor.y, a->out_handle.x, a->out_handle.y, b->in_handle.x,
                               b->in_handle.y, b->anchor.x, b->anchor.y},
                              height);
    }
    outlines.push_back(std::move(s));
  }
  if (samples > max_samples) return 0;

  // The rasteriser needs only the canvas's size: a picture of 30000 × 30000
  // would cost seconds an input.
  auto make = [&](bool plain) {
    auto fill = std::make_unique<c_fill_path_data>(nullptr);
    fill->width = width, fill->height = height;
    fill->min_x = width, fill->min_y = height;
    fill->plain_forms = plain;
    for (const auto& s : outlines) fill->add_path(s.get());
    return fill;
  };
  std::unique_ptr<c_fill_path_data> fill = make(false);
  // The mask backs the bounding box and its ring within columns and rows
  // −1 … size.
  const long mask_columns = std::min(fill->max_x, width) - std::max(fill->min_x - 1, -1) + 1;
  const long mask_rows = std::min(fill->max_y, height) - std::max(fill->min_y - 1, -1) + 1;
  if (mask_columns > 0 && mask_rows > 0 && mask_columns * mask_rows > max_mask) return 0;

  auto mask = fill->make_mask();
  fill->rasterize(*mask, soft);
  const c_bitmap<unsigned char>& bitmap = *mask->bitmap;
  // Bitmap pixel (x, y) is canvas pixel (x − mask->x, y − mask->y). The
  // checks keep to whole rows without branches a pixel: they would cost
  // more than the rasterizing under the fuzzer's instrumentation.
  unsigned outside = 0, between = 0;
  for (int y = 0; y < bitmap.height; ++y) {
    const unsigned char* row = bitmap.row(y);
    const int cy = y - mask->y;
    if (cy < 0 || cy >= height) {
      for (int x = 0; x < bitmap.width; ++x) outside |= row[x];
      continue;
    }
    for (int x = 0; x < std::min(bitmap.width, mask->x); ++x) outside |= row[x];
    for (int x = std::max(0, width + mask->x); x < bitmap.width; ++x) outside |= row[x];
    for (int x = 0; x < bitmap.width; ++x) between |= unsigned(row[x]) * (255u - row[x]);
  }
  if (outside != 0) std::abort();
  if (!soft && between != 0) std::abort();
  if (compare) {
    std::unique_ptr<c_fill_path_data> plain = make(true);
    auto want = plain->make_mask();
    plain->rasterize(*want, soft);
    const c_bitmap<unsigned char>& w = *want->bitmap;
    if (w.width != bitmap.width || w.height != bitmap.height || want->x != mask->x || want->y != mask->y)
      std::abort();
    for (int y = 0; y < w.height; ++y)
      if (std::memcmp(w.row(y), bitmap.row(y), size_t(w.width)) != 0) std::abort();
  }
  return 0;
}
