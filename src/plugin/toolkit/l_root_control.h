// The root of the control tree of one program window (a docked panel or a
// popup). It turns invalidations into repaint requests to the window, answers
// the window's screen position, owns the window's graphics, and routes the
// right and middle buttons to the control they were pressed on.
#pragma once

#include <memory>

#include "plugin/toolkit/l_container.h"
#include "plugin_host/plugin_interface.h"

namespace kvplus {

class LRootControl : public LContainer {
public:
  explicit LRootControl(widget_host_record* record) : record(record) {}

  // The button goes to the descendant under the press (when enabled), which
  // becomes the target of the matching release.
  void left_button_down(LMouseEvent* e) override;
  void left_button_up(LMouseEvent* e) override;
  void right_button_down(LMouseEvent* e) override;
  void right_button_up(LMouseEvent* e) override;
  void middle_button_down(LMouseEvent* e) override;
  void middle_button_up(LMouseEvent* e) override;
  // To the left target, localized, while there is one.
  void mouse_move(LMouseEvent* e) override;
  void draw_background(LGraphics* g) override;
  std::shared_ptr<LGraphics> get_graphics() override { return graphics; }
  // The host window's client origin on the screen; the own (x, y) when the
  // host gave no way to ask.
  LPoint screen_position() override;
  std::shared_ptr<LGraphicsStyle> get_style(LGraphics* g) override;
  LRootControl* root_context() override { return this; }
  // A repaint request to the host window, when the host gave a way.
  void invalidate_rect(float x, float y, float w, float h) override;
  float inset_left() override { return 2; }
  float inset_right() override { return 2; }
  float inset_top() override { return 2; }
  float inset_bottom() override { return 2; }

  std::shared_ptr<LControl> left_target, right_target, middle_target;
  widget_host_record* record;
  std::shared_ptr<LGraphics> graphics;  // made on the window's first paint

private:
  void press(std::shared_ptr<LControl>& target, LMouseEvent* e, void (LControl::*down)(LMouseEvent*));
  void release(std::shared_ptr<LControl>& target, LMouseEvent* e, void (LControl::*up)(LMouseEvent*));
};

// The root of a popup window: a framed background and wider insets.
class LPopupRootControl : public LRootControl {
public:
  using LRootControl::LRootControl;
  void draw_background(LGraphics* g) override;
  float inset_left() override { return 4; }
  float inset_right() override { return 4; }
  float inset_top() override { return 4; }
  float inset_bottom() override { return 4; }
};

// The event e localized to c: its coordinates less c's absolute position.
LMouseEvent localized(const LMouseEvent& e, LControl& c);

}  // namespace kvplus
