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

// Where a decoder hands an image a band of rows at a time, so that a reader
// can keep the pixels elsewhere than in one image (a picture's tiles). A
// decoder checks the file's header against the file first (sides 1 …
// image_max_side, data enough for what it claims, where the format allows a
// bound), so nothing is asked for before the claim is believable. Neither
// call may throw: a decoder's frames may be left by longjmp.
class c_image_rows {
public:
  virtual ~c_image_rows() = default;
  // The size and whether rows carry alpha, before any row. A decoder that
  // fails after rows and is followed by another starts again here. False
  // stops the decoder.
  virtual bool start(int width, int height, bool alpha) = 0;
  // Rows y0 … y0 + count − 1 counted from the top: row i's width B, G, R
  // triples at bgr + i × bgr_step, and for an image with alpha its width
  // alpha bytes at alpha + i × alpha_step. Bands come top-down, or from the
  // bottom up where the file stores its rows so. False stops the decoder.
  virtual bool rows(int y0, int count, const uint8_t* bgr, std::ptrdiff_t bgr_step, const uint8_t* alpha,
                    std::ptrdiff_t alpha_step) = 0;
  // Now and then while the decoder works with no rows to give (a progressive
  // JPEG's scans before its first row). False stops the decoder.
  virtual bool busy() { return true; }
};

// How a decode ended: an image, a file this decoder cannot read, or stopped
// by its rows' receiver.
enum class image_read { decoded, failed, stopped };

// The rows of a band: bands are whole tile rows of the readers' grids.
constexpr int image_band_rows = 64;

// Borrowed 24-bit B, G, R rows: row y (from the top) starts at top + y * row_step.
struct c_bgr_rows {
  int width = 0;
  int height = 0;
  const uint8_t* top = nullptr;
  std::ptrdiff_t row_step = 0;
};

}  // namespace paint
