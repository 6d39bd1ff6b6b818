// The drawing resources of one backend: the solid brush, the text format and
// bitmaps. Brush and text format live with the backend's target; bitmaps
// belong to no target and stay valid when it is discarded.
#pragma once

#include <memory>
#include <string>

#include "platform/gui/paint2d.h"
#include "plugin/graphics/geometry.h"

namespace kvplus {

// The one brush of a backend: its current colour, (1, 1, 1, 1) at first.
class D2dSolidColorBrush {
public:
  void set_color(const LColor& c) { color = c; }
  LColor color{1, 1, 1, 1};
};

class D2dTextFormat {
public:
  explicit D2dTextFormat(std::unique_ptr<paint::draw2d::text_format> format) : format(std::move(format)) {}
  std::unique_ptr<paint::draw2d::text_format> format;
};

class D2dBitmap {
public:
  explicit D2dBitmap(std::shared_ptr<paint::draw2d::bitmap> bitmap) : bitmap(std::move(bitmap)) {}
  std::shared_ptr<paint::draw2d::bitmap> bitmap;
};

// The text in the form the text calls take.
std::u16string to_utf16(const std::string& text);

}  // namespace kvplus
