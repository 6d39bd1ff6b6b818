/*
 * Switches between per-tool option controls by polling. The idle step compares the current tool
 * with the one last handled and, on a change, hides the old control, looks up the new tool's entry
 * and has the factory build a control if that entry has none yet. Entries live as long as the
 * panel, so the plain pointer to the shown one stays valid.
 */
#include "panels/tool_options/tool_option_panel.h"

#include "base/settings/ui_config.h"
#include "sgui/sgui_host.h"
#include "tools/tool_data.h"

namespace paint {

TToolOptionCtrl* create_tool_option_ctrl(TComponent* owner, int tool_id) {
  switch (tool_id) {
    case 2:
    case 3:
    case 5:
    case 6:
      return new TBrushOptionCtrl(owner);
    case 13:
      return new TLassoOptionCtrl(owner);
    case 15:
      return new TShapeOptionCtrl(owner);
    case 17:
      return new TGradOptionCtrl(owner);
    case 11:
      return new TSpuitOptionCtrl(owner);
    case 7:
      return new TMagicWandOptionCtrl(owner);
    case 8:
      return new TBucketOptionCtrl(owner);
    default:
      return nullptr;
  }
}

TToolOptionPanel::TToolOptionPanel(TComponent* owner) : TWinControl2(owner) {
  for (short id : {2, 3, 5, 6, 8, 13, 15, 17, 11, 7}) entries.push_back(std::make_unique<c_tool_option_panel>(id));
  add_idle_control(this);
}

TToolOptionPanel::~TToolOptionPanel() { remove_idle_control(this); }

void TToolOptionPanel::SetLayoutWidth(int width) {
  SetBounds(Left(), Top(), width, get_ui_config_int("tool_option_panel_height", 200));
}

void TToolOptionPanel::IdleUpdate() {
  const int t = get_current_tool_id();
  if (t == shown_tool) return;
  if (shown && shown->control) shown->control->SetVisible(false);
  shown_tool = t;
  shown = nullptr;
  for (auto& e : entries)
    if (e->tool_id == t) {
      shown = e.get();
      break;
    }
  if (!shown) return;
  if (!shown->control) {
    // The result is used directly, so an id added to entries needs a case in the factory too.
    shown->control = create_tool_option_ctrl(this, t);
    shown->control->SetParent(this);
  }
  shown->control->SetBounds(0, 0, Width(), Height());
  shown->control->SetVisible(true);
}

}  // namespace paint
