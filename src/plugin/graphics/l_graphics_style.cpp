/*
 * Paints the check box through LGraphics from back to front: fill, outline, tick, caption.
 */
#include "plugin/graphics/l_graphics_style.h"

#include "plugin/graphics/l_graphics.h"

namespace kvplus {

void LGraphicsStyle::draw_check_box(float width, float height, const std::string& caption, bool checked) {
  const float h = height;
  graphics->fill_rect({4, 4, h - 8, h - 8}, {1.0f, 1.0f, 1.0f, 0.7f});
  graphics->draw_rect({4, 4, h - 8, h - 8}, {0, 0, 0, 0.9f});
  // At height 20 the box spans 4 to 16 and the tick 7 to 13, leaving 3 on each side.
  if (checked) graphics->fill_rect({7, 7, h - 14, h - 14}, {0, 0, 0, 0.9f});
  graphics->draw_text(0, caption, {h + 4, 0, width - h, h}, {0, 0, 0, 1.0f});
}

}  // namespace kvplus
