// The layer family's contents: the layer panel, the channel panel, the ruler
// panel, the navigator (view and buttons) and the layer view.
#include <algorithm>

#include "panels/contents/control_content.h"
#include "panels/contents/panel_contents.h"
#include "panels/navi/view_ctrls.h"
#include "panels/ruler/ruler_list.h"
#include "sgui/panels/kv_panel.h"

namespace paint {

namespace {

// The ruler angle row, the add button under it and the stored rulers below.
class TRulerPanelBox : public sgui::TWinControl2 {
public:
  explicit TRulerPanelBox(TComponent* owner) : TWinControl2(owner) {
    angle = new RulerAngleCtrl(this);
    angle->SetParent(this);
    add = new TRulerListAddButton(this);
    add->SetParent(this);
    list = new TRulerList(this);
    list->SetParent(this);
    add->list = list;
  }
  void Resized() override {
    const int w = Width(), h = Height();
    angle->SetBounds(2, 2, w - 4, 20);
    add->SetBounds(2, 24, 60, 20);
    list->SetBounds(2, 46, w - 4, std::max(0, h - 48));
  }

  RulerAngleCtrl* angle;
  TRulerListAddButton* add;
  TRulerList* list;
};

}  // namespace

panel_content_ptr make_layer_content(TWinControl* parent, const std::string&, bool) {
  // The blend and opacity row, the layer list taking the rest, the buttons.
  return std::make_unique<c_control_content>(make_group_panel(parent, {20}, false));
}

panel_content_ptr make_channel_content(TWinControl*, const std::string&, bool) { return nullptr; }

panel_content_ptr make_ruler_content(TWinControl* parent, const std::string&, bool) {
  auto* box = new TRulerPanelBox(parent);
  box->SetParent(parent);
  return std::make_unique<c_control_content>(box);
}

panel_content_ptr make_navi_panel_content(TWinControl* parent, const std::string&, bool) {
  // The zoom and rotation rows; the view itself is the navi_view content.
  sgui::TKVPanel* panel = make_group_panel(parent, {30}, false, {4353});
  panel->SetHeight(group_panel_height(panel));
  return std::make_unique<c_control_content>(panel);
}

panel_content_ptr make_navi_view_content(TWinControl* parent, const std::string&, bool) {
  auto* navigator = new TNaviCtrl(parent);
  navigator->SetParent(parent);
  return std::make_unique<c_control_content>(navigator);
}

panel_content_ptr make_layer_view_content(TWinControl* parent, const std::string&, bool) {
  auto* view = new TLayerViewCtrl(parent);
  view->SetParent(parent);
  return std::make_unique<c_control_content>(view);
}

}  // namespace paint
