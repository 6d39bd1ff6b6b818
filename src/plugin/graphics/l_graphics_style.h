// The look of the standard controls that share one drawing: the check box.
#pragma once

#include <string>

namespace kvplus {

class LGraphics;

class LGraphicsStyle {
public:
  explicit LGraphicsStyle(LGraphics* graphics) : graphics(graphics) {}
  virtual ~LGraphicsStyle() = default;
  virtual void spare() {}
  // A box of height − 8 at (4, 4), ticked with an inner square, and the
  // caption left-aligned from x = height + 4, for a control of that size.
  virtual void draw_check_box(float width, float height, const std::string& caption, bool checked);

  LGraphics* graphics;
};

}  // namespace kvplus
