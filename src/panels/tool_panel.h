// The tool palette: fourteen icon buttons in seven pairs, one per tool. A
// button selects its tool at the press; the button of the effective tool
// (the temporary one while keys hold it) is shown down.
//
// Look key "button_size" (ui.cfg, default 18): above 23 the palette uses the
// large icons of "normal/" in cells of 25, else the small ones of "small/" in
// cells of 18.
#pragma once

#include <string>
#include <vector>

#include "panels/controls/command_button.h"
#include "sgui/win_control2.h"

namespace paint {

class TKVToolButton : public TCommandButton {
public:
  TKVToolButton(TComponent* owner, int tool_id, int command);

  short tool_id;

  // Down exactly while its tool is the effective one.
  void IdleUpdate() override;
};

class TToolPanel : public sgui::TWinControl2 {
public:
  // The buttons in creation order: tool id, select command, icon file.
  struct button_spec {
    int tool_id;
    int command;
    const char* icon;
  };
  static const button_spec buttons_table[14];

  explicit TToolPanel(TComponent* owner);

  std::vector<TKVToolButton*> buttons;  // children, in table order
  int icon_size = 1;                     // 1 small, 3 large
  bool vertical = false;                 // stays as created

  // The button of a tool, or null.
  TKVToolButton* button_of(int tool_id) const;

  void SetLayoutWidth(int width) override;

private:
  int loaded_icon_size_ = 0;  // the icons loaded so far (0: none)
  void Layout(int cell, int kind);
};

}  // namespace paint
