// The colour family's contents: the colour panel, the key, page and text
// panels.
#include "panels/contents/control_content.h"
#include "panels/contents/panel_contents.h"
#include "sgui/panels/kv_panel.h"

namespace paint {

panel_content_ptr make_color_content(TWinControl* parent, const std::string&, bool) {
  // The colour group's sliders, then the swatches.
  auto* panel = make_group_panel(parent, {40}, false);
  panel->FindGroup(40)->Add(3845)->CreateControl();
  panel->UpdateLayout();
  return std::make_unique<c_control_content>(panel);
}

panel_content_ptr make_keys_content(TWinControl*, const std::string&, bool) { return nullptr; }

panel_content_ptr make_page_content(TWinControl*, const std::string&, bool) { return nullptr; }

panel_content_ptr make_text_content(TWinControl*, const std::string&, bool) { return nullptr; }

}  // namespace paint
