/*
 * Turns the pointer's x into a value and paints it as a filled bar. Press, move and release all
 * pass through value_at and set_value. The dragging flag is changed before the value is set, so a
 * press already reports as a drag and the release as the commit.
 */
#include "plugin/toolkit/l_slider.h"

#include <algorithm>

#include "platform/core/clock.h"
#include "platform/gui/loop.h"
#include "plugin/graphics/l_graphics.h"

namespace kvplus {

double LSlider::value_at(float x) const {
  if (width == 0) return minimum;
  // An x of 50 in a width of 200 over 0 to 100 gives 25. An x outside the slider gives a value out
  // of range, which set_value clamps.
  return minimum + (x / width) * (maximum - minimum);
}

void LSlider::left_button_down(LMouseEvent* e) {
  dragging = 1;
  set_value(value_at(e->x));
}

void LSlider::left_button_up(LMouseEvent* e) {
  dragging = 0;
  set_value(value_at(e->x));
}

void LSlider::mouse_move(LMouseEvent* e) {
  if (DWORD(timeGetTime() - GetMessageTime()) >= 100) return;
  if (!e->left_down) return;
  set_value(value_at(e->x));
}

void LSlider::set_value(double v) {
  // std::clamp needs ordered bounds; the inner max turns a maximum below the minimum into the
  // minimum.
  value = std::clamp(v, minimum, std::max(minimum, maximum));
  if (dragging) {
    if (on_drag) on_drag(this);
    value_dragged();
  } else {
    if (on_change) on_change(this);
    value_committed();
  }
  invalidate();
}

std::string LSlider::value_text() {
  const double n = show_scaled ? value * display_scale / maximum : value;
  // Both numbers count tenths: 12.34 gives t = 123 and i = 120, so the digit after the point is 3.
  const long long t = static_cast<long long>(n * 10);
  const long long i = static_cast<long long>(n) * 10;
  if (t == i) return std::to_string(t / 10);
  return std::to_string(t / 10) + "." + std::to_string(t - i);
}

void LSlider::draw(LGraphics* g) {
  // An empty range would divide by zero below, so nothing is drawn.
  if (maximum == minimum) return;
  const float f = float(width * (value - minimum) / (maximum - minimum));
  if (enabled) {
    g->fill_rect({0, 0, width, height}, {230 / 255.0f, 230 / 255.0f, 230 / 255.0f, 1});
    g->fill_rect({0, 0, f, height}, bar_colour);
  } else {
    g->fill_rect({0, 0, width, height}, {190 / 255.0f, 190 / 255.0f, 190 / 255.0f, 1});
    g->fill_rect({0, 0, f, height}, {180 / 255.0f, 180 / 255.0f, 180 / 255.0f, 1});
  }
  g->draw_text(0, caption, {0, 0, width, height}, {0, 0, 0, 0.9f});
  g->draw_text(2, value_text(), {0, 0, width, height}, {0, 0, 0, 0.9f});
}

void LSlider::set_caption(const std::string& text) {
  caption = text;
  invalidate();
}

}  // namespace kvplus
