// The panel that shows the options of the tool in use. When the effective
// tool changes (a temporary tool included) it hides the previous tool's
// option control and shows the new one's, made on first use and kept, never
// destroyed, until the panel goes. Tools without options leave it empty.
//
// Look key "tool_option_panel_height" (default 200): the panel's height.
#pragma once

#include <memory>
#include <vector>

#include "panels/tool_options/option_ctrls.h"

namespace paint {

class c_tool_option_panel {
public:
  explicit c_tool_option_panel(short tool_id) : tool_id(tool_id) {}
  virtual ~c_tool_option_panel() = default;

  short tool_id;
  TToolOptionCtrl* control = nullptr;  // made on demand; the window tree owns it
};

// The option control of a tool, or null for a tool without options.
TToolOptionCtrl* create_tool_option_ctrl(TComponent* owner, int tool_id);

class TToolOptionPanel : public sgui::TWinControl2 {
public:
  explicit TToolOptionPanel(TComponent* owner);
  ~TToolOptionPanel() override;

  // One entry per tool with options: 2, 3, 5, 6, 8, 13, 15, 17, 11, 7.
  std::vector<std::unique_ptr<c_tool_option_panel>> entries;
  int shown_tool = 0;
  c_tool_option_panel* shown = nullptr;

  void Draw() override {}
  void IdleUpdate() override;
  void SetLayoutWidth(int width) override;
};

}  // namespace paint
