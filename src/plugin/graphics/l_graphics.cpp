/*
 * Passes drawing calls from controls to the shared backend and keeps bitmap handles. Each
 * primitive goes through impl(), so a missing backend ends in an exception rather than a silent
 * skip. The backend points back at its LGraphics through owner, which the constructor sets and the
 * destructor clears.
 */
#include "plugin/graphics/l_graphics.h"

#include <stdexcept>

#include "plugin/graphics/d2d_graphics.h"

namespace kvplus {

void LBitmap::copy_pixels(const LPixelBuffer& buffer) {
  if (!usable() || !buffer.pixels) return;
  bitmap->bitmap->copy_from_memory(buffer.pixels, buffer.pitch);
}

bool LBitmap::usable() const { return kind == kind_d2d && bitmap && bitmap->bitmap; }

LSize LBitmap::size() const {
  // The zero size never equals a real one, so bitmap_from_descriptor replaces an inert handle
  // instead of filling it.
  if (!usable()) return {};
  return {float(bitmap->bitmap->width()), float(bitmap->bitmap->height())};
}

LGraphics::LGraphics(std::shared_ptr<D2dGraphics> backend) : backend(std::move(backend)) {
  if (this->backend) this->backend->owner = this;
}

LGraphics::~LGraphics() {
  // The backend is shared, and a later LGraphics may have made itself the owner; its pointer must
  // survive this destructor.
  if (backend && backend->owner == this) backend->owner = nullptr;
}

D2dGraphics& LGraphics::impl() {
  if (!backend) throw std::runtime_error("no_impl");
  return *backend;
}

void LGraphics::fill_rect(const LRect& r, const LColor& c) { impl().fill_rect(r, c); }

void LGraphics::draw_rect(const LRect& r, const LColor& c) { impl().draw_rect(r, c); }

void LGraphics::draw_line(float width, float x1, float y1, float x2, float y2, const LColor& c) {
  impl().draw_line(width, x1, y1, x2, y2, c);
}

void LGraphics::draw_ellipse(float cx, float cy, float rx, float ry, float width, const LColor& c) {
  impl().draw_ellipse(cx, cy, rx, ry, width, c);
}

void LGraphics::draw_text(int alignment, const std::string& text, const LRect& r, const LColor& c) {
  impl().draw_text(alignment, text, r, c);
}

LSize LGraphics::measure_text(const std::string& text, float max_width, float max_height) {
  return impl().measure_text(text, max_width, max_height);
}

void LGraphics::draw_bitmap(float opacity, const std::shared_ptr<LBitmap>& bitmap, const LRect& r) {
  // Fetched before the bitmap test, so a missing backend throws even when the bitmap is empty.
  D2dGraphics& b = impl();
  if (bitmap) b.draw_bitmap(opacity, *bitmap, r);
}

std::shared_ptr<LBitmap> LGraphics::create_bitmap(int width, int height) {
  return impl().create_bitmap(width, height);
}

std::shared_ptr<LBitmap> LGraphics::load_bitmap(const std::string& path) {
  D2dGraphics& b = impl();
  auto it = bitmap_cache.find(path);
  if (it != bitmap_cache.end())
    if (std::shared_ptr<LBitmap> held = it->second.lock()) return held;
  std::shared_ptr<LBitmap> loaded = b.load_bitmap_file(path);  // throws before the cache changes
  // Also replaces an expired entry. A missing file stores an empty reference, whose lock fails, so
  // the next call tries the file again.
  bitmap_cache[path] = loaded;
  return loaded;
}

}  // namespace kvplus
