// A horizontal value slider: a press or a drag sets the value from the
// pointer's x; set_value notifies on every call (on_drag and value_dragged
// while dragging, on_change and value_committed otherwise).
#pragma once

#include <functional>
#include <string>

#include "plugin/toolkit/l_control.h"

namespace kvplus {

class LSlider : public LControl {
public:
  void left_button_down(LMouseEvent* e) override;
  void left_button_up(LMouseEvent* e) override;
  // Ignored without the left button, and when the message waited 100 ms or
  // more in the queue (a late move would jump back behind the pointer).
  void mouse_move(LMouseEvent* e) override;
  void draw(LGraphics* g) override;

  // The value (scaled when show_scaled) with one truncated decimal, none when
  // it is 0: 12.34 → "12.3", 7 → "7".
  virtual std::string value_text();
  // Subclasses write the value to the program here.
  virtual void value_changed() {}
  virtual void value_committed() { value_changed(); }
  virtual void value_dragged() { value_changed(); }
  // Clamps and stores, then notifies (also for an unchanged value).
  virtual void set_value(double v);

  void set_caption(const std::string& text);
  // The value at x: minimum at 0, maximum at the width (minimum for width 0).
  double value_at(float x) const;

  double minimum = 0;
  double maximum = 100;
  double display_scale = 0;
  unsigned char show_scaled = 0;
  double value = 20;
  unsigned char dragging = 0;
  LColor bar_colour{0.5f, 0.7f, 0.5f, 1.0f};
  std::string caption;
  std::function<void(LSlider*)> on_change;
  std::function<void(LSlider*)> on_drag;
};

}  // namespace kvplus
