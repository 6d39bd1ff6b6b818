/*
 * Implements a push button with auto-repeat and a check box. In the button, pressed links the
 * mouse methods: the press sets it, moves while held update it, the repeat callback and the
 * release read it, and the release clears it near its end.
 */
#include "plugin/toolkit/l_button.h"

#include "plugin/graphics/l_graphics.h"
#include "plugin/graphics/l_graphics_style.h"
#include "plugin/toolkit/l_timer.h"

namespace kvplus {

LButton::LButton(std::string caption) : caption(std::move(caption)) {}

LButton::~LButton() = default;

void LButton::left_button_down(LMouseEvent* e) {
  if (repeat_interval > 0) {
    if (!repeat_timer) repeat_timer = std::make_shared<LTimer>();
    // The timer keeps running while the pointer is off the button; the callback just skips those
    // ticks, so repeats resume when pressed is set again.
    repeat_timer->start(repeat_interval, [this] {
      if (pressed && on_repeat) on_repeat();
    });
    if (repeat_at_press && on_repeat) on_repeat();
  }
  if (on_press) on_press(e);
  pressed = 1;
  invalidate();
}

void LButton::mouse_move(LMouseEvent* e) {
  if (!e->left_down) return;
  const LPoint at = screen_position();
  const float px = at.x + e->x, py = at.y + e->y;
  // The left and top edges count as inside, the right and bottom ones do not: at width 80, e->x =
  // 79 is inside and 80 is outside.
  const unsigned char inside = px >= at.x && px < at.x + width && py >= at.y && py < at.y + height;
  if (inside != pressed) {
    pressed = inside;
    invalidate();
  }
}

void LButton::left_button_up(LMouseEvent* e) {
  if (repeat_timer && repeat_timer->running) repeat_timer->stop();
  released();
  if (on_click && pressed) on_click();
  if (on_release) on_release(e);
  // Cleared only after on_click, whose test depends on it.
  pressed = 0;
  invalidate();
}

void LButton::draw(LGraphics* g) {
  float s = 0;
  // Room for the icon: one 16 wide starts the caption at 26, while an icon that is not usable
  // still shifts it by 10.
  if (icon) s = icon->usable() ? float(int(icon->size().width)) + 10 : 10;
  if (enabled && is_hover()) g->fill_rect({0, 0, width, height}, {0, 0, 1, 0.2f});
  const float opacity = enabled ? 1.0f : 0.3f;
  if (pressed) {
    g->fill_rect({0, 0, width, height}, pressed_colour);
    g->draw_text(1, caption, {s + 1, 1, width - s, height}, {0, 0, 0, 1});
    if (icon && icon->usable()) g->draw_bitmap(opacity, icon, {1, 0, icon->size().width, icon->size().height});
    return;
  }
  g->fill_rect({0, 0, width, height}, fill_colour);
  if (enabled) g->draw_rect({0, 0, width, height}, frame_colour);
  g->draw_text(1, caption, {s, 0, width - s, height}, {0, 0, 0, enabled ? 1.0f : 0.3f});
  if (icon && icon->usable()) g->draw_bitmap(opacity, icon, {2, 1, icon->size().width, icon->size().height});
}

void LButton::set_caption(const std::string& text) {
  caption = text;
  invalidate();
}

void LButton::set_icon(std::shared_ptr<LBitmap> bitmap) {
  icon = std::move(bitmap);
  invalidate();
}

void LCheckBox::left_button_down(LMouseEvent*) {
  // The tick changes first, so toggled and on_toggle see the new state.
  is_checked = !is_checked;
  invalidate();
  toggled();
  if (on_toggle) on_toggle();
}

void LCheckBox::draw(LGraphics* g) {
  if (auto style = get_style(g)) style->draw_check_box(width, height, caption, is_checked != 0);
}

void LCheckBox::set_caption(const std::string& text) {
  caption = text;
  invalidate();
}

}  // namespace kvplus
