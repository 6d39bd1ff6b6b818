/*
 * Stores square coverage tips inside a one-pixel frame and fills them, and their thumbnails, from
 * image files. A source keeps both results: get_thumbnail() loads the tip if there is none yet,
 * and later calls return the kept thumbnail.
 */
#include "brush/tips/brush_tip.h"

#include <algorithm>

#include "base/dib/dib.h"
#include "brush/brush_settings.h"
#include "codec/cx_image.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"

namespace paint {

BrushBitmap::BrushBitmap(int size_)
    : stride(size_ + 2), size(size_), pixels(static_cast<size_t>(size_ + 2) * (size_ + 2), 0) {}

BrushBitmap::BrushBitmap(const c_dib24& dib) : BrushBitmap(std::max(0, std::min(dib.width, dib.height))) {
  for (int y = 0; y < size; y++) {
    uint16_t* o = row(y);
    // White (255) becomes coverage 0 and black becomes 255.
    for (int x = 0; x < size; x++) o[x] = 255 - *dib.get_ptr(x, y);
  }
}

void BrushBitmap::reserve(int n) {
  if (n <= capacity()) return;
  stride = n + 2;
  // Growing drops the old pixels and invalidates row pointers; size is left for the caller to set.
  pixels.assign(static_cast<size_t>(stride) * stride, 0);
}

BrushBitmap* BrushBitmap::clone() const {
  auto* t = new BrushBitmap(size);
  // Copies row by row, frame included, because the strides differ when this tip's storage is
  // larger than its size.
  for (int y = -1; y <= size; y++) std::copy_n(row(y) - 1, size + 2, t->row(y) - 1);
  t->border_cleared = border_cleared;
  return t;
}

void BrushBitmap::clear_frame() {
  // Once the flag is set, later writes into the frame stay until border_cleared is reset.
  if (border_cleared) return;
  std::fill_n(row(-1) - 1, size + 2, uint16_t(0));
  std::fill_n(row(size) - 1, size + 2, uint16_t(0));
  for (int y = 0; y < size; y++) row(y)[-1] = row(y)[size] = 0;
  border_cleared = true;
}

BrushBitmapSource::BrushBitmapSource(std::string name_, std::string path_, std::string folder_)
    : name(std::move(name_)), path(std::move(path_)), folder(std::move(folder_)) {}

BrushBitmapSource::~BrushBitmapSource() = default;

void BrushBitmapSource::load_bitmap() {
  if (!FileExists(path)) return;
  c_dib24 dib;
  load_image_scaled_to_dib24(&dib, path, static_cast<int>(get_max_brush_size()));
  // An image that fails to load leaves the previous tip in place.
  if (!dib.bits) return;
  tip = std::make_unique<BrushBitmap>(dib);
}

c_dib24* BrushBitmapSource::get_thumbnail() {
  if (thumbnail) return thumbnail.get();
  if (!FileExists(path)) return nullptr;
  std::string dir = get_kv_dir() + "/config/bitmap_thumbnail/" + folder + "/";
  ForceDirectories(dir);
  std::string file = normalize_path(dir + ExtractFileName(path));
  // With equal file times the cached thumbnail is not used but made again.
  if (FileExists(file) && FileAge(path) < FileAge(file)) {
    auto dib = std::make_unique<c_dib24>();
    load_image_to_dib24(dib.get(), file);
    // A cache file that gives no image falls through to a rebuild from the source.
    if (dib->bits) {
      thumbnail = std::move(dib);
      return thumbnail.get();
    }
  }
  if (!tip) load_bitmap();
  c_dib24 image;
  load_image_scaled_to_dib24(&image, path, static_cast<int>(get_max_brush_size()));
  if (!image.bits) return nullptr;
  thumbnail.reset(resize_dib24(&image, 32, 32));
  if (thumbnail) save_dib24_image(file, thumbnail.get());
  return thumbnail.get();
}

}  // namespace paint
