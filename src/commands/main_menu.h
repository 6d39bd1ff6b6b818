// The program's main menu: the menu bar of the menu window and of the main
// windows that carry one.
//
// Every item carries its command id in its Tag (0 for top-level items and
// plain submenus, cmd::none for separators, which no group owns and so report
// disabled). The command items take their captions from the command table
// (base/ids/cmd_table.inc); the menus' order, separators and edition
// conditions are written here. Every item's OnClick is update_menu_items,
// which the class library calls both when an item is chosen and just before
// its submenu opens: it refreshes the children (enabled state, check marks of
// the brush items, the shortcut text of the command catalogue's first
// shortcut), then runs the item's own command. The File, Layer, Select, View,
// Window and "α" menus set their check marks (and File its recent items)
// first; the Script menu adds the menu scripts on its first opening (and
// shows a greyed "(空)" while it has none). While a
// plug-in is loaded when the menu is built, the Window menu has an item for
// each of the three plug-in windows.
//
// The menu of a main window other than window 0 has no Window, Script, Brush
// or "α" menu.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gui/vcl/menus.h"

class TForm;

namespace paint {

// The edition constants that shape the menu.
struct c_menu_edition {
  bool notebook_mode = false;  // previous/next page instead of new, open, close, save
  bool english_ui = false;
  bool transform_submenu = false;
  bool tone_curve_hsv_available = true;
  bool rulers_in_menu = true;
  bool selection_expand_items = true;
  bool selection_contract_items = true;
  bool vector_layers_enabled = true;
  bool grey = false;  // reads its own size presets first; its own resolution setting
};

// The build's edition, in the interface language in use.
c_menu_edition current_menu_edition();

// What the menu asks of the libraries above the commands (the script host,
// the plug-in manager); the program's entry fills it. An empty function
// answers "none".
struct c_menu_sources {
  // The caption paths of the menu scripts in the script host's order; none
  // while there is no script host.
  std::function<std::optional<std::vector<std::string>>()> menu_scripts;
  // Whether the plug-in manager has loaded a plug-in: the Window menu then
  // offers the three plug-in windows.
  std::function<bool()> plugin_loaded;
};

// A submenu made for the menu scripts: its key is every level of its path up
// to and including its own, each followed by "/".
struct c_script_menu {
  std::string key;
  TMenuItem* item = nullptr;
};

class TKorvelMenu : public TComponent {
public:
  // The owner form also owns the builder.
  explicit TKorvelMenu(TForm* form, c_menu_edition edition = current_menu_edition());
  ~TKorvelMenu() override;

  // Builds every menu into the main menu; once per window.
  void build_main_menu(TMainMenu* menu, int window_index);

  TMenuItem* add_menu_item(TMenuItem* parent, const std::string& caption, int tag);
  TMenuItem* add_bilingual_menu_item(TMenuItem* parent, const std::string& japanese, const std::string& english,
                                     int tag);
  // The command's item, its captions from the command table: the English one
  // with the English interface when the row has one, else the menu caption.
  TMenuItem* add_command_item(TMenuItem* parent, int id);
  TMenuItem* add_menu_separator(TMenuItem* parent);

  // The OnClick of every item (see above).
  void update_menu_items(TMenuItem* item);

  // A leaf item for the script path; every "/" opens a submenu level, shared
  // with earlier scripts whose path starts with the same levels.
  TMenuItem* add_script_menu_item(const std::string& path, int id);
  c_script_menu* find_script_menu(const std::string& key);

  // Set before build_main_menu.
  c_menu_sources sources;

  TForm* form;
  c_menu_edition edition;
  bool scripts_built = false;
  TMenuItem *file = nullptr, *edit = nullptr, *image = nullptr, *layer = nullptr, *select = nullptr,
            *view = nullptr, *window = nullptr, *script = nullptr, *brush = nullptr, *help = nullptr,
            *alpha = nullptr, *transform = nullptr, *load_layout = nullptr;
  std::vector<TMenuItem*> recent_items;
  TMenuItem* recent_separator = nullptr;
  TMenuItem* size_parent = nullptr;
  TMenuItem* exit_item = nullptr;
  std::vector<std::unique_ptr<c_script_menu>> script_menus;
  // The greyed "(空)" line of a Script menu with no scripts in it, else null.
  TMenuItem* no_scripts_item = nullptr;
  // The full paths behind the recent items, newest first, filled each time the
  // File menu opens (the hidden main form keeps its own copy when it exists).
  std::vector<std::string> recent_paths;

private:
  void build_file(TMenuItem* root);
  void build_edit(TMenuItem* root);
  void build_image(TMenuItem* root);
  void build_layer(TMenuItem* root);
  void build_select(TMenuItem* root);
  void build_view(TMenuItem* root);
  void build_window(TMenuItem* root);
  void build_brush(TMenuItem* root);
  void build_help(TMenuItem* root);
  void build_alpha(TMenuItem* root);
  void add_size_items(TMenuItem* parent);
  void add_recent_items(TMenuItem* parent);
  TMenuItem* add_top(TMenuItem* root, const std::string& japanese, const std::string& english);

  void file_popup(TMenuItem* item);
  void check_popup(TMenuItem* item);
  void window_popup(TMenuItem* item);
  void script_popup(TMenuItem* item);
  // The menu scripts' items, added once there is a script host.
  void add_script_items();
  void run_item(TMenuItem* item);
};

// A recent path as the File menu shows it: over 50 characters, the folder part
// becomes "/.../" before the file name when that is shorter.
std::string recent_item_caption(const std::string& path);
// The menu text of a catalogue shortcut: "Shift+", "Ctrl+", "Alt+" as held,
// then the key's name; empty for key 0.
std::string menu_shortcut_text(int mods_word, int key);
// The main menu tree as text, one item a line, indented two blanks per level:
// caption, tag in hex, shortcut text, "off" when disabled, "hidden" when
// hidden, "checked" when checked.
std::string dump_menu(const TMenuItem* root);

// Adds the menu builder to the services: the windows' menus come from it,
// each asking the sources.
class c_services;
void add_main_menu_maker(c_services& services, c_menu_sources sources = {});

}  // namespace paint
