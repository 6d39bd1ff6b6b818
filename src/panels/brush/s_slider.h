// A compact bar slider: the bar fills the share of the range the value
// covers, with the caption at the left and the number at the right.
//
// The number shown is display_max × value / max, so a value of 128 on a
// 0..256 slider whose display maximum is 100 reads "50". A left press jumps to
// the pointer and drags; holding Shift while dragging moves at one eighth of
// the pointer's travel from where Shift was first seen down. A right press, or
// a key routed here while the slider receives typed keys, starts typed entry:
// digits and points collect, Enter or a left release commits value =
// max × number / display_max, Esc drops the text. A text that is no number
// ("", ".", "1.2.3") commits nothing.
//
// At most one slider receives typed keys (set_key_input_s_slider); the
// application's key router calls KeyInput on it.
#pragma once

#include <string>

#include "base/math/color.h"
#include "sgui/graphic_control2.h"
#include "sgui/ports/key_input_receiver.h"

namespace paint {

// The number as the slider writes it: without decimals the integer part;
// with them one truncated decimal, left out when it is 0 (2.6 → "2.6",
// 3.0 → "3", 50.19 → "50.1").
std::string format_slider_value(double x, bool decimals);

class s_slider : public sgui::TGraphicControl2, public c_key_input_receiver {
public:
  enum { mode_idle = 0, mode_dragging = 1, mode_typing = 2 };

  explicit s_slider(TComponent* owner);
  // A slider that goes while it receives typed keys stops receiving them.
  ~s_slider() override;

  std::string caption = "ｻｲｽﾞ";
  double value = 100.1;
  double min = 1;
  double max = 200;
  double display_max = 200;
  int anchor_x = 0;
  bool shift_latched = false;
  bool decimals = true;
  bool dragging = false;
  Rgb bar_color{180, 180, 255};
  int mode = mode_idle;
  std::string typed_text;
  double typed_value = 0;

  // Draws nothing while the range is empty (min equals max).
  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void RButtonDown(int x, int y, int keys) override;

  // The value at pointer position x (a fraction of the width).
  virtual void SetFromPosition(double x);
  // Clamps to [min, max], stores and repaints.
  virtual void SetValue(double v);

  // A virtual-key code routed here while the slider receives typed keys:
  // 48..57 and 96..105 digits, 110 and 190 a point, 13 commits, 27 cancels;
  // any key but Shift (16) first starts typed entry.
  void KeyInput(int key) override;

private:
  void StartTyping();
  void CommitTyping();
  void StopReceivingKeys();
  // The typed text as a number; false when it is none.
  bool TypedNumber(double& number) const;
  double TypedToValue(double number) const;
};

}  // namespace paint
