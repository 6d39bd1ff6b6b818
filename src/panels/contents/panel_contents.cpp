/*
 * Turns a content kind into a content object and registers the service that does it. The switch
 * only chooses a function pointer; the one call after it passes the same arguments to whichever
 * maker was chosen, so a new kind needs just a maker with this signature and a case here.
 */
#include "panels/contents/panel_contents.h"

#include "base/services.h"

namespace paint {

panel_content_ptr c_panel_contents::make(panel_content kind, TWinControl* parent, const std::string& name,
                                         bool in_tab) {
  using maker = panel_content_ptr (*)(TWinControl*, const std::string&, bool);
  // Stays null for a value that no case matches, and the caller then gets a null content instead
  // of a call through an unset pointer.
  maker make_kind = nullptr;
  switch (kind) {
    case panel_content::layer: make_kind = make_layer_content; break;
    case panel_content::channel: make_kind = make_channel_content; break;
    case panel_content::color: make_kind = make_color_content; break;
    case panel_content::brush: make_kind = make_brush_content; break;
    case panel_content::brush_set: make_kind = make_brush_set_content; break;
    case panel_content::keys: make_kind = make_keys_content; break;
    case panel_content::page: make_kind = make_page_content; break;
    case panel_content::text: make_kind = make_text_content; break;
    case panel_content::ruler: make_kind = make_ruler_content; break;
    case panel_content::navi_panel: make_kind = make_navi_panel_content; break;
    case panel_content::navi_view: make_kind = make_navi_view_content; break;
    case panel_content::brush_bitmap: make_kind = make_brush_bitmap_content; break;
    case panel_content::texture_bitmap: make_kind = make_texture_bitmap_content; break;
    case panel_content::simple_panel: make_kind = make_simple_panel_content; break;
    case panel_content::layer_view: make_kind = make_layer_view_content; break;
    case panel_content::color_box: make_kind = make_color_box_content; break;
  }
  return make_kind ? make_kind(parent, name, in_tab) : nullptr;
}

void add_panel_content_maker(c_services& services) {
  // The service is handed over as a unique_ptr, so nothing here keeps a pointer to it.
  services.add<c_panel_content_maker>(std::make_unique<c_panel_contents>());
}

}  // namespace paint
