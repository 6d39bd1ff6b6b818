// The brush family's contents: the brush panel, the brush-set panel, the
// brush image and texture pickers, and panel window 1's all-in-one panel.
#include "panels/contents/control_content.h"
#include "panels/contents/panel_contents.h"
#include "sgui/panels/kv_panel.h"

namespace paint {

panel_content_ptr make_brush_content(TWinControl* parent, const std::string&, bool) {
  // The brush parameter groups, each folding under its header.
  return std::make_unique<c_control_content>(make_group_panel(parent, {0, 7, 2, 3, 4, 5}, true));
}

panel_content_ptr make_brush_set_content(TWinControl*, const std::string&, bool) { return nullptr; }

panel_content_ptr make_brush_bitmap_content(TWinControl*, const std::string&, bool) { return nullptr; }

panel_content_ptr make_texture_bitmap_content(TWinControl*, const std::string&, bool) { return nullptr; }

panel_content_ptr make_simple_panel_content(TWinControl*, const std::string&, bool) { return nullptr; }

}  // namespace paint
