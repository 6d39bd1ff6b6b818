// The tool, window and help groups.
#include <string>

#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "commands/group_handlers.h"
#include "commands/handlers/command_ui.h"
#include "commands/handlers/handler_terms.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "tools/tool_data.h"

namespace paint {

using namespace handlers;

namespace {

// Ties a tool command to the number that set_tool takes. The numbers follow no order that could be
// worked out from the ids, so each tool command needs its own row.
struct c_tool_command {
  int command;
  int tool;
};

const c_tool_command tool_commands[] = {
    {cmd::tool_brush, 2},        {cmd::tool_erase, 3},       {cmd::tool_sel_brush, 5},   {cmd::tool_sel_erase, 6},
    {cmd::tool_spuit, 11},       {cmd::tool_bucket, 8},      {cmd::tool_magic_wand, 7},  {cmd::tool_lasso, 13},
    {cmd::tool_rect_select, 15}, {cmd::tool_gradation, 17},  {cmd::tool_lasso_fill, 33}, {cmd::tool_hand, 1},
    {cmd::tool_zoom, 9},         {cmd::tool_rotate, 10},     {cmd::tool_move, 4},        {cmd::tool_path, 12},
    {cmd::tool_vector, 16},      {cmd::tool_koma_guide, 29},
};

constexpr int kLayerViewMirrorParam = 30581;
constexpr int kSoundFolderParam = 30440;

// These three tests rely on consecutive ids. The save and load commands also turn the distance
// from the first id into a slot number from 1 to 6.
bool is_layout_save(int id) { return id >= cmd::window_save_layout_1 && id <= cmd::window_save_layout_6; }
bool is_layout_load(int id) { return id >= cmd::window_load_layout_1 && id <= cmd::window_load_layout_6; }
bool is_custom_form(int id) { return id >= cmd::window_custom_1 && id <= cmd::window_custom_4; }

// The windows the window menu makes on first use and then toggles.
bool is_created_once(int id) {
  switch (id) {
    case cmd::window_brush:
    case cmd::window_layer:
    case cmd::window_color:
    case cmd::window_navigator:
    case cmd::window_panel_1:
    case cmd::window_panel_2:
    case cmd::window_layer_view: return true;
    // The plus forms are tested as a run, apart from the ids listed above.
    default: return id >= cmd::window_plus_form_0 && id <= cmd::window_plus_form_2;
  }
}

bool layout_file_exists(int slot) {
  // Slots count from 1 here too: slot 3 is config/layout3.cfg under the get_kv_dir() folder.
  return FileExists(get_kv_dir() + "/config/layout" + std::to_string(slot) + ".cfg");
}

void set_sound_folder(const std::string& folder) {
  // Writes directly to the string the parameter points at. Without a registry or such a parameter
  // nothing changes.
  if (c_param_registry* r = get_param_registry())
    if (c_s_param* p = r->find_s_param(kSoundFolderParam)) *p->target = folder;
}

}  // namespace

void execute_tool_command(int id) {
  for (const c_tool_command& t : tool_commands)
    if (t.command == id) {
      if (c_paint_app* app = get_app()) app->set_tool(t.tool);
      // A tool id ends here even without an application, so it is never tried as a shape.
      return;
    }
  // Shape modes count from 1, so tool_shape_freehand gives 1 and the next id gives 2.
  if (id >= cmd::tool_shape_freehand && id <= cmd::tool_shape_rect)
    set_brush_shape_mode(get_tool_data(), id - cmd::tool_shape_freehand + 1);
}

// Tries the groups of ids first and the single commands in the switch last. Without an application
// no window command runs, whatever is_window_command_enabled says.
void execute_window_command(int id) {
  if (!get_app()) return;
  c_command_ui& ui = command_ui();
  if (is_created_once(id)) {
    // Opening comes first so that a window not yet made exists when panel_form looks it up for the
    // toggle.
    ui.open_panel_form(id);
    ui.toggle_panel_form(ui.panel_form(id));
    return;
  }
  // These forms are only toggled and not opened first. A custom form that is missing is greyed by
  // is_window_command_enabled.
  if (is_custom_form(id) || id == cmd::window_brush_set || id == cmd::window_tool_option) {
    ui.toggle_panel_form(ui.panel_form(id));
    return;
  }
  if (is_layout_save(id)) {
    ui.save_layout(id - cmd::window_save_layout_1 + 1);
    return;
  }
  if (is_layout_load(id)) {
    ui.load_layout(id - cmd::window_load_layout_1 + 1);
    return;
  }
  switch (id) {
    case cmd::window_toggle_panels: ui.toggle_panels(); break;
    case cmd::window_toggle_tool_forms: ui.toggle_all_tool_forms(); break;
    case cmd::window_vector_pressure: ui.show_vec_pressure_form(); break;
    case cmd::window_create_custom: ui.create_custom_panel(); break;
    case cmd::window_key_settings: ui.show_key_form(); break;
    case cmd::window_layer_view_mirror:
      if (c_param_registry* r = get_param_registry())
        r->set_param_bool(kLayerViewMirrorParam, !get_param_bool(kLayerViewMirrorParam));
      break;
    case cmd::window_tool_box_icon_size: ui.toggle_tool_box_icon_size(); break;
    case cmd::window_tool_box_color_box: ui.toggle_tool_box_color_box(); break;
    case cmd::window_tool_box_direction: ui.toggle_tool_box_arrangement(); break;
    case cmd::window_simple_panel_color:
    case cmd::window_simple_panel_brush_1:
    case cmd::window_simple_panel_brush_2: {
      // Parts count from 0: the colour part is 0 and the two brush parts are 1 and 2.
      // is_window_item_checked in the main menu uses the same numbering.
      const int part = id - cmd::window_simple_panel_color;
      ui.set_simple_panel_part_visible(part, !ui.is_simple_panel_part_visible(part));
      break;
    }
    case cmd::window_tab_bar: ui.toggle_tab_bar(); break;
    case cmd::window_start_page:
    case cmd::window_layout_page: ui.open_page(id); break;
    default: break;  // the submenus and cmd::window_inert do nothing
  }
}

// Saving a layout is possible at any time, while loading one needs its file, which is looked for
// on disk at each call. The remaining answers depend on which forms and pages exist at the moment.
bool is_window_command_enabled(int id) {
  c_command_ui& ui = command_ui();
  if (is_created_once(id) || is_layout_save(id)) return true;
  if (is_custom_form(id)) return ui.panel_form(id) != nullptr;
  if (is_layout_load(id)) return layout_file_exists(id - cmd::window_load_layout_1 + 1);
  switch (id) {
    case cmd::window_submenu:
    case cmd::window_inert:
    case cmd::window_toggle_panels:
    case cmd::window_brush_set:
    case cmd::window_tool_option:
    case cmd::window_toggle_tool_forms:
    case cmd::window_vector_pressure:
    case cmd::window_create_custom:
    case cmd::window_key_settings:
    case cmd::window_save_layout_submenu:
    case cmd::window_load_layout_submenu:
    case cmd::window_tool_box_icon_size:
    case cmd::window_tool_box_color_box:
    case cmd::window_tool_box_direction: return true;
    case cmd::window_layer_view_mirror: return ui.layer_view_exists();
    case cmd::window_simple_panel_color:
    case cmd::window_simple_panel_brush_1:
    case cmd::window_simple_panel_brush_2: return ui.simple_panel_exists();
    case cmd::window_tab_bar: return ui.has_active_main_form();
    case cmd::window_start_page:
    // A page that is already open has its command greyed, so it cannot be opened a second time
    // from the menu.
    case cmd::window_layout_page: return ui.has_active_main_form() && !ui.is_page_open(id);
    default: return false;
  }
}

void execute_help_command(int id) {
  switch (id) {
    case cmd::help_version:
      // Only the about window needs the application. The two sound commands work through the
      // parameter registry alone.
      if (get_app()) command_ui().show_about();
      break;
    case cmd::help_sounds_off: set_sound_folder(""); break;
    case cmd::help_sounds_on: set_sound_folder("wav"); break;
    default: break;  // cmd::help_inert does nothing
  }
}

bool is_help_command_enabled(int id) {
  switch (id) {
    case cmd::help_version: return mouse_up();
    case cmd::help_inert:
    case cmd::help_sounds_off:
    case cmd::help_sounds_on: return true;
    default: return false;
  }
}

}  // namespace paint
