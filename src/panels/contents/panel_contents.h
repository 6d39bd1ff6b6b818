// The panel windows' contents: the service that makes them, and one make
// function per kind of content. The service only picks the function; each
// function lives with its kind's family (layer_contents.cpp, color_contents.cpp,
// brush_contents.cpp) and returns null while that kind has no panel, so the
// window shows its placeholder.
//
// Every function makes its content's control a child of parent. name is the
// window's settings name; in_tab says the content sits in a tab (it must then
// never resize its window).
#pragma once

#include <memory>
#include <string>

#include "app/windows/panel_content.h"

namespace paint {

class c_services;

using panel_content_ptr = std::unique_ptr<c_panel_content>;

class c_panel_contents : public c_panel_content_maker {
public:
  panel_content_ptr make(panel_content kind, TWinControl* parent, const std::string& name, bool in_tab) override;
};

// Registers a c_panel_contents with the services.
void add_panel_content_maker(c_services& services);

// layer_contents.cpp
panel_content_ptr make_layer_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_channel_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_ruler_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_navi_panel_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_navi_view_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_layer_view_content(TWinControl* parent, const std::string& name, bool in_tab);

// color_contents.cpp
panel_content_ptr make_color_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_keys_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_page_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_text_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_color_box_content(TWinControl* parent, const std::string& name, bool in_tab);

// brush_contents.cpp
panel_content_ptr make_brush_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_brush_set_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_brush_bitmap_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_texture_bitmap_content(TWinControl* parent, const std::string& name, bool in_tab);
panel_content_ptr make_simple_panel_content(TWinControl* parent, const std::string& name, bool in_tab);

}  // namespace paint
