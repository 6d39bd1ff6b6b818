// The drawing backend behind LGraphics: one render target, the brush and the
// text format made on it, and the frame of one paint. Every primitive adds the
// owner's current origin (the position of the control being drawn) and does
// nothing while there is no target.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/gui/gui_types.h"
#include "platform/gui/paint2d.h"
#include "plugin/graphics/d2d_resources.h"
#include "plugin/graphics/geometry.h"

namespace kvplus {

class LBitmap;
class LGraphics;

// Result codes of the target and frame operations.
using result_code = int32_t;
constexpr result_code result_ok = 0;
constexpr result_code result_fail = int32_t(0x80004005);
// The frame failed and the target was dropped; the next paint makes a new one.
constexpr result_code result_recreate_target = int32_t(0x8899000C);

class D2dGraphics {
public:
  D2dGraphics() = default;
  virtual ~D2dGraphics() = default;
  D2dGraphics(const D2dGraphics&) = delete;
  D2dGraphics& operator=(const D2dGraphics&) = delete;

  // Follows the window's size; nothing before the target exists.
  virtual void resize(float width, float height);
  // Makes the target unless it exists.
  virtual result_code create_target() = 0;
  // Drops the brush, the text format and the target.
  virtual result_code discard_target();

  // One frame: makes the target when needed, then, with a root paint, sets
  // the owner's origin to (0, 0), clips to the owner's clip rectangle and runs
  // it. A frame whose end fails discards the target (its content is lost; the
  // next paint draws everything again).
  result_code paint(const std::function<void()>& root_paint);

  // Clip layers in root coordinates, as the paint pass pushes them.
  void push_clip_layer(float x, float y, float w, float h);
  void pop_clip_layer();

  void set_color(const LColor& c);
  void ensure_text_format();

  void fill_rect(const LRect& r, const LColor& c);
  // A 1.0-wide outline half a unit inside the rectangle.
  void draw_rect(const LRect& r, const LColor& c);
  void draw_line(float width, float x1, float y1, float x2, float y2, const LColor& c);
  void draw_ellipse(float cx, float cy, float rx, float ry, float width, const LColor& c);
  // alignment: 0 leading, 2 trailing, anything else centred; it stays on the
  // shared format.
  void draw_text(int alignment, const std::string& text, const LRect& r, const LColor& c);
  // Width with trailing white space, and height; (0, 0) without a format.
  LSize measure_text(const std::string& text, float max_width, float max_height);
  void draw_bitmap(float opacity, const LBitmap& bitmap, const LRect& r);
  // An empty handle without a target or for a size the backend refuses.
  std::shared_ptr<LBitmap> create_bitmap(int width, int height);
  // An empty handle for a missing file; a damaged file throws std::exception.
  std::shared_ptr<LBitmap> load_bitmap_file(const std::string& path);

  std::unique_ptr<paint::draw2d::render_target> target;
  LGraphics* owner = nullptr;
  std::shared_ptr<D2dSolidColorBrush> brush;
  std::shared_ptr<D2dTextFormat> text_format;

private:
  paint::draw2d::rect offset(float left, float top, float right, float bottom) const;
  paint::draw2d::color current_color() const;
};

// The backend of one program window that shows a panel.
class D2dHwndGraphics : public D2dGraphics {
public:
  explicit D2dHwndGraphics(HWND window) : window(window) {}
  result_code create_target() override;

  HWND window;
};

// A backend drawing into memory, for tests and off-screen rendering.
class D2dMemoryGraphics : public D2dGraphics {
public:
  D2dMemoryGraphics(int width, int height) : width(width), height(height) {}
  result_code create_target() override;
  void resize(float w, float h) override;
  // 0xAARRGGBB of the target's pixel; 0 without a target.
  uint32_t pixel(int x, int y) const { return target ? target->pixel(x, y) : 0; }

  int width, height;
};

}  // namespace kvplus
