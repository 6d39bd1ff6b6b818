// The pixels behind a cx_image: 24-bit B, G, R rows padded to 4 bytes and stored
// bottom-up, and an optional alpha plane of one byte a pixel, also bottom-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace paint {

// Sides an image may have, as for a canvas.
constexpr int image_max_side = 30000;

struct c_image_data {
  int width = 0;
  int height = 0;
  int stride = 0;
  std::unique_ptr<uint8_t[]> bits;
  std::unique_ptr<uint8_t[]> alpha;

  bool empty() const { return !bits; }
  // Allocates uninitialised pixels (and alpha) for w x h after checking both
  // sides lie in 1 ... image_max_side; false, and the image empty, otherwise.
  // Memory is touched only as a decoder writes rows, so a file that lies about
  // its size and then ends costs little.
  bool allocate(int w, int h, bool with_alpha);
  // Adds an opaque alpha plane (255) when there is none; false when out of memory.
  bool create_alpha();
  void clear();

  // Row y counted from the top.
  uint8_t* row(int y) const { return bits.get() + int64_t(stride) * (height - 1 - y); }
  uint8_t* alpha_row(int y) const { return alpha.get() + int64_t(width) * (height - 1 - y); }
};

// Borrowed 24-bit B, G, R rows: row y (from the top) starts at top + y * row_step.
struct c_bgr_rows {
  int width = 0;
  int height = 0;
  const uint8_t* top = nullptr;
  std::ptrdiff_t row_step = 0;
};

}  // namespace paint
