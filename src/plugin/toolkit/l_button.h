// The push button (with an optional icon and auto-repeat) and the check box.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plugin/toolkit/l_control.h"

namespace kvplus {

class LBitmap;
class LTimer;

class LButton : public LControl {
public:
  explicit LButton(std::string caption = "");
  ~LButton() override;

  // Starts the repeats (when asked), then on_press; the button looks pressed.
  void left_button_down(LMouseEvent* e) override;
  // Stops the repeats, then released, on_click (only while pressed: the
  // pointer is on the button) and on_release.
  void left_button_up(LMouseEvent* e) override;
  void mouse_enter() override { invalidate(); }
  void mouse_leave() override { invalidate(); }
  // While held: pressed follows whether the pointer is on the button, which
  // pauses and resumes the repeats.
  void mouse_move(LMouseEvent* e) override;
  void draw(LGraphics* g) override;
  // Every release, before on_click; command buttons act here.
  virtual void released() {}

  void set_caption(const std::string& text);
  void set_icon(std::shared_ptr<LBitmap> bitmap);

  LColor fill_colour{0.5f, 0.7f, 0.5f, 0.2f};
  LColor pressed_colour{0.7f, 0.9f, 0.7f, 0.8f};
  LColor frame_colour{0, 0, 0, 0.5f};
  int repeat_interval = 0;  // ms; above 0 on_repeat runs while held
  unsigned char repeat_at_press = 0;
  unsigned char pressed = 0;
  std::shared_ptr<LBitmap> icon;
  std::string caption;
  std::shared_ptr<LTimer> repeat_timer;
  std::function<void()> on_click;
  std::function<void()> on_repeat;
  std::function<void(LMouseEvent*)> on_press;
  std::function<void(LMouseEvent*)> on_release;
};

class LCheckBox : public LControl {
public:
  explicit LCheckBox(std::string caption = "", bool checked = false) : caption(std::move(caption)), is_checked(checked) {}
  // Flips the tick, then toggled and on_toggle.
  void left_button_down(LMouseEvent* e) override;
  void draw(LGraphics* g) override;
  virtual void toggled() {}
  void set_caption(const std::string& text);

  std::string caption;
  std::function<void()> on_toggle;
  unsigned char is_checked = 0;
};

}  // namespace kvplus
