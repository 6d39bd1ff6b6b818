/*
 * Turns a texture image into a grey plane and its inverse, plus the masks that let texture lookups
 * wrap quickly, and keeps a small tiled preview in memory and on disk. load() fills all of these
 * in one pass. get_thumbnail() tries the held picture, then the disk copy, and falls back to
 * load(), so asking for a preview can also replace the planes.
 */
#include "brush/tips/texture_bitmap.h"

#include "base/dib/dib.h"
#include "codec/cx_image.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "raster/bitmap/bitmap.h"

namespace paint {

// For n = 48 the loop stops at b = 64 and gives 63. Above 16384 the powers run out and the result
// is 0, the same as for n = 1, so a caller must compare mask + 1 with the size, as load() does.
uint32_t pow2_mask(int n) {
  for (int b = 1; b < 29999; b *= 2)
    if (b >= n) return static_cast<uint32_t>(b - 1);
  return 0;
}

std::unique_ptr<c_dib24> tile_to_square_dib(const c_dib24& image, int n) {
  if (image.width <= 0 || image.height <= 0) return nullptr;
  auto dib = std::make_unique<c_dib24>();
  if (!dib->create(n, n)) return nullptr;
  for (int y = 0; y < n; y++)
    for (int x = 0; x < n; x++) {
      const unsigned char* s = image.get_ptr(x % image.width, y % image.height);
      unsigned char* d = dib->get_ptr(x, y);
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
    }
  return dib;
}

c_texture_bitmap::c_texture_bitmap(std::string name_, std::string path_, std::string folder_)
    : name(std::move(name_)), path(std::move(path_)), folder(std::move(folder_)) {}

c_texture_bitmap::~c_texture_bitmap() = default;

static std::string texture_thumbnail_file(const c_texture_bitmap& t) {
  return normalize_path(get_kv_dir() + "/config/texture_thumbnail/" + t.folder + "/" + ExtractFileName(t.path));
}

void c_texture_bitmap::load() {
  if (!FileExists(path)) return;
  // A missing file has already returned with the old planes intact. From here on a failed decode
  // leaves both planes null, which texture_of takes as not loaded.
  inverted.reset();
  plain.reset();
  c_dib24 image;
  load_image_to_dib24(&image, path);
  if (!image.bits || image.width <= 0 || image.height <= 0) return;
  const int w = image.width, h = image.height;
  auto inv = std::make_unique<c_bitmap<unsigned char>>(w, h);
  auto pl = std::make_unique<c_bitmap<unsigned char>>(w, h);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      unsigned char v = *image.get_ptr(x, y);
      inv->data[size_t(y) * w + x] = 255 - v;
      pl->data[size_t(y) * w + x] = v;
    }
  inverted = std::move(inv);
  plain = std::move(pl);
  width_mask = pow2_mask(w);
  height_mask = pow2_mask(h);
  pow2 = width_mask + 1 == uint32_t(w) && height_mask + 1 == uint32_t(h);
  if (!thumbnail) {
    ForceDirectories(get_kv_dir() + "/config/texture_thumbnail/" + folder + "/");
    thumbnail = tile_to_square_dib(image, 48);
    if (thumbnail) save_dib24_image(texture_thumbnail_file(*this), thumbnail.get());
  }
}

c_dib24* c_texture_bitmap::get_thumbnail() {
  if (thumbnail) return thumbnail.get();
  std::string file = texture_thumbnail_file(*this);
  // The disk copy counts only when its FileAge is strictly greater than the texture's; equal
  // values rebuild it.
  if (FileExists(file) && FileExists(path) && FileAge(path) < FileAge(file)) {
    auto dib = std::make_unique<c_dib24>();
    load_image_to_dib24(dib.get(), file);
    if (dib->bits) {
      thumbnail = std::move(dib);
      return thumbnail.get();
    }
  }
  load();
  return thumbnail.get();
}

}  // namespace paint
