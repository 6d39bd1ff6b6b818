// Brush tips: square grey images that image brushes stamp instead of a round dab,
// and the tip files they come from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace paint {

class c_dib24;

// A square tip of 16-bit coverage values 0..255. The image occupies rows and
// columns 0..size-1 inside a one-pixel frame that the samplers read as zero.
// A tip reused as sampler output may carry a size smaller than its storage; the
// stride and storage stay, so capacity() tells how large it can become.
class BrushBitmap {
public:
  explicit BrushBitmap(int size);
  // The top-left min(width, height) square of the image; pixel = 255 − blue.
  explicit BrushBitmap(const c_dib24& dib);
  virtual ~BrushBitmap() = default;

  BrushBitmap* clone() const;
  // Zeroes the frame once (the border-cleared flag remembers it).
  void clear_frame();

  // Pixel (0, y); row(y)[-1] and row(y)[size] are the frame, row(-1) and row(size) too.
  uint16_t* row(int y) { return &pixels[static_cast<size_t>(y + 1) * stride + 1]; }
  const uint16_t* row(int y) const { return &pixels[static_cast<size_t>(y + 1) * stride + 1]; }
  uint16_t& at(int x, int y) { return row(y)[x]; }
  uint16_t at(int x, int y) const { return row(y)[x]; }
  // The largest size this tip's storage holds.
  int capacity() const { return stride - 2; }
  // Storage for a tip of size n: storage too small is replaced by storage of
  // that size, all zero (frame included); otherwise nothing changes.
  void reserve(int n);

  bool border_cleared = false;
  int stride;
  int size;
  std::vector<uint16_t> pixels;  // stride × stride
};

// One tip file of the program's brush_bitmap folder.
class BrushBitmapSource {
public:
  BrushBitmapSource(std::string name, std::string path, std::string folder);
  virtual ~BrushBitmapSource();

  // Reads the file scaled for the maximum brush size and makes it the tip;
  // nothing when the file does not exist.
  void load_bitmap();
  // The 32 × 32 thumbnail, from its cache file when that is newer than the
  // source, else made from the source and written to the cache.
  c_dib24* get_thumbnail();

  std::string name;    // file name without extension
  std::string path;    // full file path
  std::string folder;  // "/" for the tip root folder, else the subfolder name
  std::unique_ptr<BrushBitmap> tip;
  std::unique_ptr<c_dib24> thumbnail;
};

}  // namespace paint
