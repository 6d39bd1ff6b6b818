// Pieces the panel contents are made of: a content that is just one control,
// and the program's panel column (TKVPanel) showing chosen control groups.
#pragma once

#include <initializer_list>
#include <utility>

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

// A panel object (a builder's controller) whose root panel is the content,
// placed in the parent. The content owns the object, the window the panel:
// whichever goes first, the other copes (no control once the panel is gone).
template <class Object>
class c_object_content : public c_panel_content {
public:
  template <class... Args>
  explicit c_object_content(TWinControl* parent, Args&&... args) : object(std::forward<Args>(args)...) {
    object.panel->SetParent(parent);
  }
  TControl* control() override { return object.panel_alive() ? object.panel : nullptr; }
  void update_state() override {
    if (object.panel_alive()) object.UpdateState();
  }

  Object object;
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
