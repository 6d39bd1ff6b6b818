// A value slider drawn by the program: the caption at the left, the number at
// the right and a knob on a sunken track along the bottom.
//
// Mapping, with W' the width (less the rightmost Height pixels when popup_area
// is on) and 5-pixel margins at both ends of the track:
//   PosToValue(x) = min + (x - 5) * (max - min) / (W' - 10), clamped; max when
//                   the track has no length;
//   ValueToPos(v) = (v - min) * (W' - 10) / (max - min) + 5; 5 when
//                   max - min truncates to 0 (a range narrower than 1 shows
//                   its knob at the start).
// Values are truncated toward zero to multiples of 1/steps when steps > 0.
// The number shown is value / max * display_max, truncated to multiples of
// 1/display_factor, followed by the suffix.
//
// Input: a left press on the track drags (input state 1); holding Shift
// moves at one eighth of the pointer's travel from where Shift was first
// held. Each change of value calls ValueChanged; the release fires OnChange
// and ChangeDone once more. A right press, or any key routed here while the
// slider is the receiver of typed keys, starts typed entry (state 2): digits
// and one decimal point collect, Enter commits value = max * number /
// display_max, Esc cancels, a left release commits. At most one slider
// receives typed keys (set_key_input_slider, sgui_host.h).
//
// A non-zero Tag binds the slider to the tool parameter of that id: every
// change by the user is written to it (set_param_double) before OnChange.
// SetValue, SetRange and SetIntRange fire nothing.
//
// Look keys: "slider_height" 20, "slider_font_size" 8, "slider_font_name"
// "MSゴシック".
#pragma once

#include <string>

#include "platform/gui/vcl/menus.h"
#include "sgui/graphic_control2.h"

namespace sgui {

class TKVSlider : public TGraphicControl2 {
public:
  // Input states.
  enum { input_idle = 0, input_dragging = 1, input_typing = 2 };

  explicit TKVSlider(TComponent* owner);
  // A slider that goes while it receives typed keys stops receiving them.
  ~TKVSlider() override;

  double value = 0;  // always within [min, max]
  double min = 0, max = 100;
  int steps = 0;
  std::string suffix;
  double display_max = 100;
  double display_factor = 10;
  int user_id = 0;  // the owner's own id (the brush panel keeps a brush parameter here)
  int font_size = 8;
  std::string font_name;
  bool dragging = false;
  int fine_anchor_x = 0;
  bool fine_anchored = false;
  TNotifyEvent OnChange;
  int input_state = input_idle;
  std::string typed_text;
  double typed_value = 0;
  // The rightmost Height pixels open popup_menu; the track ends before them.
  bool popup_area = false;
  TPopupMenu* popup_menu = nullptr;  // not owned

  double GetValue() const { return value; }
  // Stores the range, clamps the value into it and repaints.
  void SetRange(double min, double max);
  // The same with steps 1 and display_max = max: the number shown is the value.
  void SetIntRange(int min, int max);
  // Clamps, truncates to 1/steps, stores; invalidates only when max is not 0
  // and the value changed.
  void SetValue(double v);

  void BeginKeyInput();
  // A virtual-key code routed to the slider.
  void KeyInput(int key);
  void CommitKeyInput();

  // The number shown for a value, with the suffix (see the mapping above).
  std::string ShownText(double v) const;
  std::string ShownText() const { return ShownText(value); }

  // Width of the track area (W').
  int TrackWidth() const { return popup_area ? Width() - Height() : Width(); }
  // The width at which the caption and the widest number of the range (at
  // either end or at the value) keep the margin H / 4 from the ends of the
  // track area and from each other.
  int NeededWidth() const;

  virtual double PosToValue(double x);
  virtual double ValueToPos(double v);
  // A change of value by the user: the bound parameter, OnChange, ChangeDone.
  virtual void ValueChanged();
  virtual void ChangeDone();

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void RButtonDown(int x, int y, int keys) override;

protected:
  // Sets the value at the pointer position; ValueChanged when it changed.
  void SetFromPos(double x);

private:
  bool TypedNumber(double& number) const;
};

}  // namespace sgui
