// A check box drawn by the program: a 12 x 12 rounded box, a tick when
// checked, and the caption (the control's Caption) beside it, on the parent's
// colour (each drawing clears the control first).
//
// A left press flips the state and calls Changed, which writes the state to
// the boolean tool parameter named by a non-zero Tag (set_param_bool) and then
// fires OnChange. SetChecked changes the state from code without either.
//
// Look keys: "check_box_height" 17, "check_box_font_size" 9,
// "check_box_font_name" "MSゴシック".
#pragma once

#include <string>

#include "sgui/graphic_control2.h"

namespace sgui {

class TKVCheckBox : public TGraphicControl2 {
public:
  explicit TKVCheckBox(TComponent* owner);

  TNotifyEvent OnChange;
  bool checked = false;
  TColor text_color = clBlack;
  int font_size = 9;
  std::string font_name;
  bool show_caption = true;

  bool GetChecked() const { return checked; }
  // Stores the state and draws at once; no parameter, no event.
  void SetChecked(bool value);
  // Stores the caption and draws at once.
  void SetCaption(const std::string& text);
  // When the state differs: stores it, repaints and writes the bound
  // parameter; OnChange does not fire.
  void SetCheckedAndNotify(bool value);

  // The user changed the state: the bound parameter, then OnChange.
  virtual void Changed();
  // The width the box and its whole caption take.
  int NeededWidth() const;

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
};

}  // namespace sgui
