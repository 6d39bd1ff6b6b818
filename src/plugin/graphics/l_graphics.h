// The drawing facade that every control draws through, and the paint context
// of the paint pass: it carries the origin of the control being drawn (its
// position relative to the root) and the clip rectangle in that control's
// coordinates while the tree is walked. Coordinates given to a primitive are
// the drawn control's own. One LGraphics per program window, made on its
// first paint and kept for the life of the window.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>

#include "plugin/graphics/geometry.h"

namespace kvplus {

class D2dBitmap;
class D2dGraphics;

// RGBA pixels, 4 bytes each, rows top to bottom, pitch bytes apart.
struct LPixelBuffer {
  int width = 0, height = 0, pitch = 0;
  const unsigned char* pixels = nullptr;
};

class LBitmap {
public:
  static constexpr unsigned char kind_d2d = 1;

  LBitmap(std::shared_ptr<D2dBitmap> bitmap, unsigned char kind) : bitmap(std::move(bitmap)), kind(kind) {}
  virtual ~LBitmap() = default;
  // Copies the buffer into the whole bitmap; nothing for an inert handle or
  // null pixels.
  virtual void copy_pixels(const LPixelBuffer& buffer);
  // (0, 0) for an inert handle.
  LSize size() const;
  bool usable() const;

  std::shared_ptr<D2dBitmap> bitmap;
  unsigned char kind;  // only kind_d2d draws
};

class LGraphics {
public:
  explicit LGraphics(std::shared_ptr<D2dGraphics> backend);
  virtual ~LGraphics();
  LGraphics(const LGraphics&) = delete;
  LGraphics& operator=(const LGraphics&) = delete;

  // Every primitive throws "no_impl" without a backend and does nothing while
  // the backend has no target.
  void fill_rect(const LRect& r, const LColor& c);
  void draw_rect(const LRect& r, const LColor& c);
  void draw_line(float width, float x1, float y1, float x2, float y2, const LColor& c);
  void draw_ellipse(float cx, float cy, float rx, float ry, float width, const LColor& c);
  // alignment 0 left, 1 centre, 2 right; vertically centred, never wrapped.
  void draw_text(int alignment, const std::string& text, const LRect& r, const LColor& c);
  LSize measure_text(const std::string& text, float max_width, float max_height);
  // The whole bitmap stretched to the rectangle; nothing for an empty or
  // inert bitmap.
  void draw_bitmap(float opacity, const std::shared_ptr<LBitmap>& bitmap, const LRect& r);
  std::shared_ptr<LBitmap> create_bitmap(int width, int height);
  // One bitmap per path while any owner holds it: the cache keeps weak
  // references. A missing file answers an empty handle; a damaged one throws.
  std::shared_ptr<LBitmap> load_bitmap(const std::string& path);

  float origin_x = 0, origin_y = 0;
  LRect clip;
  std::unordered_map<std::string, std::weak_ptr<LBitmap>> bitmap_cache;
  int generation = 0;  // device-resource generation; nothing advances it
  std::shared_ptr<D2dGraphics> backend;

private:
  D2dGraphics& impl();
};

}  // namespace kvplus
