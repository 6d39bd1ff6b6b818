// The colour family's contents: the colour panel, the tool box's colour box,
// the key, page and text panels.
#include "app/windows/tool_form.h"
#include "panels/color/color_ctrl_object.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/swatch.h"
#include "panels/contents/control_content.h"
#include "panels/contents/panel_contents.h"
#include "panels/tabs/key_ctrl_object.h"
#include "panels/tabs/page_ctrl_object.h"
#include "panels/tabs/text_ctrl_object.h"
#include "platform/gui/vcl/stdctrls.h"

namespace paint {

namespace {

// The panel window a parent control sits in, or null.
TToolForm* tool_form_of(TWinControl* parent) {
  for (TWinControl* c = parent; c; c = c->Parent())
    if (auto* f = dynamic_cast<TToolForm*>(c)) return f;
  return nullptr;
}

// The colour panel keys its settings by the window's name only in a tab; the
// colour window's own panel has none.
class c_color_content : public c_object_content<TColorCtrl1Object> {
public:
  c_color_content(TWinControl* parent, const std::string& name, bool in_tab)
      : c_object_content(parent, in_tab ? name : std::string()) {
    object.window = tool_form_of(parent);
    object.resize_window = !in_tab;
    object.UpdateLayout();
  }
  void save_config(c_config_file* store) override {
    if (object.panel_alive()) object.SaveConfig(store);
  }
  void load_config(c_config_file* store) override {
    if (object.panel_alive()) object.LoadConfig(store);
  }
  void receive_notice(const std::string& name, void*) override {
    if (name == "swatch changed" && object.panel_alive()) object.swatch->RedrawPalettes();
  }
  void layout() override {
    if (object.panel_alive()) object.UpdateLayout();
  }
  // Its height is the stack's, which the layout gives the window itself.
  SIZE needed_size() override { return SIZE{object.panel_alive() ? object.NeededWidth() : 0, 0}; }
};

// The tool box sizes the box and asks for the layout: the boxes then lie in
// opposite corners, as the tool box shows them.
class c_color_box_content : public c_control_content {
public:
  explicit c_color_box_content(TFBColorControl* box) : c_control_content(box), box_(box) {}
  void layout() override { box_->SetBoxSize(box_->Width()); }

private:
  TFBColorControl* box_;
};

}  // namespace

panel_content_ptr make_color_content(TWinControl* parent, const std::string& name, bool in_tab) {
  return std::make_unique<c_color_content>(parent, name, in_tab);
}

panel_content_ptr make_color_box_content(TWinControl* parent, const std::string&, bool) {
  auto* box = new TFBColorControl(parent);
  box->SetParent(parent);
  return std::make_unique<c_color_box_content>(box);
}

panel_content_ptr make_keys_content(TWinControl* parent, const std::string&, bool) {
  return std::make_unique<c_object_content<TKeyCtrlObject>>(parent);
}

panel_content_ptr make_page_content(TWinControl* parent, const std::string&, bool) {
  return std::make_unique<c_object_content<TPageCtrlObject>>(parent);
}

panel_content_ptr make_text_content(TWinControl* parent, const std::string&, bool) {
  return std::make_unique<c_object_content<TTextCtrlObject>>(parent);
}

}  // namespace paint
