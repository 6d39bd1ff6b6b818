// The tool, window and help groups.
#include <string>

#include "app/paint_app.h"
#include "base/param_registry.h"
#include "commands/group_handlers.h"
#include "commands/handlers/command_ui.h"
#include "commands/handlers/handler_terms.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "tools/tool_data.h"

namespace paint {

using namespace handlers;

namespace {

struct c_tool_command {
  int command;
  int tool;
};

const c_tool_command tool_commands[] = {
    {0x8C01, 2},  {0x8C02, 3},  {0x8C03, 5},  {0x8C04, 6}, {0x8C10, 11}, {0x8C20, 8},
    {0x8C21, 7},  {0x8C22, 13}, {0x8C23, 15}, {0x8C24, 17}, {0x8C25, 33}, {0x8C30, 1},
    {0x8C31, 9},  {0x8C32, 10}, {0x8C40, 4},  {0x8C50, 12}, {0x8C51, 16}, {0x8C60, 29},
};

constexpr int kBrushShapeFirst = 0x8CA1, kBrushShapeLast = 0x8CA6;
constexpr int kLayerViewMirrorParam = 30581;
constexpr int kSoundFolderParam = 30440;
// The application keeps three plug-in panel windows.
constexpr int kPlusFormFirst = 0x8D90, kPlusFormLast = 0x8D92;

bool is_layout_save(int id) { return id >= 0x8D31 && id <= 0x8D36; }
bool is_layout_load(int id) { return id >= 0x8D41 && id <= 0x8D46; }
bool is_custom_form(int id) { return id >= 0x8D11 && id <= 0x8D14; }

// The windows the window menu makes on first use and then toggles.
bool is_created_once(int id) {
  switch (id) {
    case 0x8D01:
    case 0x8D02:
    case 0x8D03:
    case 0x8D04:
    case 0x8D1B:
    case 0x8D1C:
    case 0x8D28: return true;
    default: return id >= kPlusFormFirst && id <= kPlusFormLast;
  }
}

bool layout_file_exists(int slot) {
  return FileExists(get_kv_dir() + "/config/layout" + std::to_string(slot) + ".cfg");
}

void set_sound_folder(const std::string& folder) {
  if (c_param_registry* r = get_param_registry())
    if (c_s_param* p = r->find_s_param(kSoundFolderParam)) *p->target = folder;
}

}  // namespace

void execute_tool_command(int id) {
  for (const c_tool_command& t : tool_commands)
    if (t.command == id) {
      if (c_paint_app* app = get_app()) app->set_tool(t.tool);
      return;
    }
  if (id >= kBrushShapeFirst && id <= kBrushShapeLast) set_brush_shape_mode(get_tool_data(), id - kBrushShapeFirst + 1);
}

void execute_window_command(int id) {
  if (!get_app()) return;
  c_command_ui& ui = command_ui();
  if (is_created_once(id)) {
    ui.open_panel_form(id);
    ui.toggle_panel_form(ui.panel_form(id));
    return;
  }
  if (is_custom_form(id) || id == 0x8D07 || id == 0x8D08) {
    ui.toggle_panel_form(ui.panel_form(id));
    return;
  }
  if (is_layout_save(id)) {
    ui.save_layout(id - 0x8D30);
    return;
  }
  if (is_layout_load(id)) {
    ui.load_layout(id - 0x8D40);
    return;
  }
  switch (id) {
    case 0x8D06: ui.toggle_panels(); break;
    case 0x8D09: ui.toggle_all_tool_forms(); break;
    case 0x8D1A: ui.show_vec_pressure_form(); break;
    case 0x8D20: ui.create_custom_panel(); break;
    case 0x8D21: ui.show_key_form(); break;
    case 0x8D29:
      if (c_param_registry* r = get_param_registry())
        r->set_param_bool(kLayerViewMirrorParam, !get_param_bool(kLayerViewMirrorParam));
      break;
    case 0x8D60: ui.toggle_tool_box_icon_size(); break;
    case 0x8D61: ui.toggle_tool_box_color_box(); break;
    case 0x8D62: ui.toggle_tool_box_arrangement(); break;
    case 0x8D70:
    case 0x8D71:
    case 0x8D72: {
      const int part = id - 0x8D70;
      ui.set_simple_panel_part_visible(part, !ui.is_simple_panel_part_visible(part));
      break;
    }
    case 0x8D7A: ui.toggle_tab_bar(); break;
    case 0x8D80:
    case 0x8D81: ui.open_page(id); break;
    default: break;  // 0x8D00, 0x8D05, 0x8D30, 0x8D40: submenus
  }
}

bool is_window_command_enabled(int id) {
  c_command_ui& ui = command_ui();
  if (is_created_once(id) || is_layout_save(id)) return true;
  if (is_custom_form(id)) return ui.panel_form(id) != nullptr;
  if (is_layout_load(id)) return layout_file_exists(id - 0x8D40);
  switch (id) {
    case 0x8D00:
    case 0x8D05:
    case 0x8D06:
    case 0x8D07:
    case 0x8D08:
    case 0x8D09:
    case 0x8D1A:
    case 0x8D20:
    case 0x8D21:
    case 0x8D30:
    case 0x8D40:
    case 0x8D60:
    case 0x8D61:
    case 0x8D62: return true;
    case 0x8D29: return ui.layer_view_exists();
    case 0x8D70:
    case 0x8D71:
    case 0x8D72: return ui.simple_panel_exists();
    case 0x8D7A: return ui.has_active_main_form();
    case 0x8D80:
    case 0x8D81: return ui.has_active_main_form() && !ui.is_page_open(id);
    default: return false;
  }
}

void execute_help_command(int id) {
  switch (id) {
    case 0x8E10:
      if (get_app()) command_ui().show_about();
      break;
    case 0x8E15: set_sound_folder(""); break;
    case 0x8E16: set_sound_folder("wav"); break;
    default: break;  // 0x8E11 is inert
  }
}

bool is_help_command_enabled(int id) {
  switch (id) {
    case 0x8E10: return mouse_up();
    case 0x8E11:
    case 0x8E15:
    case 0x8E16: return true;
    default: return false;
  }
}

}  // namespace paint
