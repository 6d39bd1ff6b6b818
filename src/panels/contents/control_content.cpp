/*
 * Builds a panel column from chosen control groups and measures the height its controls take.
 * Visibility is set on the group and entry records first, since the controls are then made from
 * those records.
 */
#include "panels/contents/control_content.h"

#include <algorithm>

#include "sgui/panels/kv_panel.h"

namespace paint {

sgui::TKVPanel* make_group_panel(TWinControl* parent, std::initializer_list<int> groups, bool headers,
                                 std::initializer_list<int> hidden_ids) {
  auto* panel = new sgui::TKVPanel(parent);
  panel->SetParent(parent);
  panel->SetBounds(0, 0, parent->ClientWidth(), parent->ClientHeight());
  for (int number : groups) {
    c_ctrl_list* group = panel->FindGroup(number);
    // An unknown number is skipped, so the other groups still show.
    if (!group) continue;
    group->visible = true;
    for (c_ctrl_info* e : group->entries)
      if ((e->id == kCtrlGroupHeader && !headers) || std::find(hidden_ids.begin(), hidden_ids.end(), e->id) != hidden_ids.end())
        e->visible = false;
  }
  panel->RebuildControls();
  panel->UpdateLayout();
  return panel;
}

int group_panel_height(sgui::TKVPanel* panel) {
  // Laid out in a column tall enough for every unweighted control; the last
  // control's bottom is what they take.
  const int height = panel->Height();
  panel->SetHeight(10000);
  panel->UpdateLayout();
  int bottom = 0;
  for (int i = 0; i < panel->ControlCount(); ++i) {
    TControl* c = panel->Controls(i);
    if (c->Visible()) bottom = std::max(bottom, c->Top() + c->Height());
  }
  // The old height and a second layout undo the measuring one.
  panel->SetHeight(height);
  panel->UpdateLayout();
  // A lowest bottom edge of 120 gives 123; with no visible control the result is 3.
  return bottom + 3;
}

}  // namespace paint
