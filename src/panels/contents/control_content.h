// Pieces the panel contents are made of: a content that is just one control,
// and the program's panel column (TKVPanel) showing chosen control groups.
#pragma once

#include <initializer_list>

#include "app/windows/panel_content.h"

namespace sgui {
class TKVPanel;
}

namespace paint {

// A content whose whole being is one control, a child of the window, which
// the window system owns.
class c_control_content : public c_panel_content {
public:
  explicit c_control_content(TControl* control) : control_(control) {}
  TControl* control() override { return control_; }

private:
  TControl* control_;
};

// A panel column, a child of parent and as wide as its client area, showing
// the groups with those numbers (sgui/panels/kv_panel.cpp) without the entries
// of the hidden ids, their controls made. Without headers the groups cannot be
// folded and show only their controls.
sgui::TKVPanel* make_group_panel(TWinControl* parent, std::initializer_list<int> groups, bool headers,
                                 std::initializer_list<int> hidden_ids = {});

// The height the column's controls need at its present width.
int group_panel_height(sgui::TKVPanel* panel);

}  // namespace paint
