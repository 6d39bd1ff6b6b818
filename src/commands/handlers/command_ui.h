// What the command handlers ask of the windows, dialogs and editions around
// them. The default answers call what the program has; a window or dialog
// whose owner has not joined yet is a no-op here (and answers "closed",
// "hidden" or "none"), so its command is inert rather than wrong. A
// c_command_ui among the services takes the default's place; only the tests
// install one, to record what the handlers ask. In the program no other
// c_command_ui is added: the defaults answer.
#pragma once

#include <string>

class TForm;

namespace paint {

class Pic;
class PicView;

class c_command_ui {
public:
  virtual ~c_command_ui() = default;

  // --- editions ---
  // The page commands exist only in the edition with the notebook.
  virtual bool notebook_mode();
  virtual bool vector_layers_enabled();
  virtual bool grey_edition();

  // --- pictures and documents ---
  // A copy of the picture at the given size in a new view.
  virtual void duplicate_picture(Pic* picture, int width, int height);
  virtual void close_active_view();
  virtual void show_option_dialog();
  // The open notebook's active page index, or -1 when no notebook is open.
  virtual int notebook_page();
  virtual void next_page();
  virtual void prev_page();
  // Opens the named notebook at the page (-1: where it was left); the name
  // of the open notebook, empty with none.
  virtual void open_notebook(const std::string& name, int page);
  virtual std::string notebook_name();
  virtual void show_about();
  virtual void show_shortcut_list();
  virtual void export_kisekae(Pic* picture);

  // --- the active canvas view ---
  virtual void move_float_by(PicView* view, int dx, int dy);
  virtual void stroke_current_path(PicView* view);
  virtual void fill_current_path(PicView* view);
  virtual void flash_brush_circle(PicView* view, double size);
  // The current (back) colour from the active layer under the mouse cursor.
  virtual void pick_layer_color(PicView* view, bool back);
  virtual void clear_koma_guides(PicView* view);

  // --- colours and the screen ---
  virtual void pick_screen_color(bool back);
  virtual void toggle_hsv_control_style();
  virtual void resize_tool_box(int delta);

  // --- panel windows (window menu) ---
  // Makes the panel window a window-menu id names when it does not exist yet.
  virtual void open_panel_form(int command_id);
  // The panel window the id names, or null.
  virtual TForm* panel_form(int command_id);
  // A hidden window is shown and focused, a visible one hidden; nothing for
  // null.
  virtual void toggle_panel_form(TForm* form);
  virtual void toggle_panels();
  virtual void toggle_all_tool_forms();
  virtual void create_custom_panel();
  virtual void show_vec_pressure_form();
  virtual void show_key_form();
  virtual bool layer_view_exists();
  virtual void save_layout(int slot);
  virtual void load_layout(int slot);
  virtual void toggle_tool_box_icon_size();
  virtual void toggle_tool_box_color_box();
  virtual bool is_tool_box_color_box_visible();
  virtual void toggle_tool_box_arrangement();
  // The simple panel's parts: 0 colour, 1 brush 1, 2 brush 2.
  virtual bool simple_panel_exists();
  virtual bool is_simple_panel_part_visible(int part);
  virtual void set_simple_panel_part_visible(int part, bool visible);

  // --- the main windows ---
  virtual bool has_active_main_form();
  virtual bool is_page_open(int page_id);
  virtual void open_page(int page_id);
  virtual void toggle_tab_bar();
};

// The c_command_ui among the services, or the default.
c_command_ui& command_ui();

}  // namespace paint
