/*
 * Builds a form's main menu and keeps its items in step with the program. Each item carries its
 * command id in Tag, and a click or an opening normally lands in update_menu_items, which
 * refreshes the item's children and passes it to run_item. The file, check and window popups
 * replace that handler to set captions, visibility or check marks first, then go on to it. Recent
 * files are two lists kept in parallel, items and paths, refilled at each opening of the file
 * menu. Script items are added later, when the script menu opens and a host can name them.
 */
#include "commands/main_menu.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <utility>

#include "app/app_access.h"
#include "app/main_form.h"
#include "app/paint_app.h"
#include "base/settings/config_file.h"
#include "base/edition.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "base/settings/recent_limit.h"
#include "base/services.h"
#include "base/text/string_list.h"
#include "base/text/text_helpers.h"
#include "base/settings/tool_params.h"
#include "commands/cmd_info_list.h"
#include "commands/execute_command.h"
#include "commands/handlers/command_ui.h"
#include "picture/ports/mode_flags.h"
#include "platform/core/files.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/forms.h"
#include "sgui/ports/main_menu_maker.h"

namespace paint {

namespace {

// The menu captions of an id.
struct c_cmd_row {
  int id;
  const char* menu_caption;     // null when no menu item takes its caption from the row
  const char* english_caption;  // null when the item shows menu_caption in either language
};

// The shared command table is read with KV_CMD cut down to the id and its two captions.
// KV_CMD_RANGE expands to nothing, so ids declared only as a range have no row here.
constexpr c_cmd_row kCmdRows[] = {
#define KV_CMD(id, name, catalogue, menu, english, key) {id, menu, english},
#define KV_CMD_RANGE(first, last, name)
#include "base/ids/cmd_table.inc"
#undef KV_CMD
#undef KV_CMD_RANGE
};

// The id's row, or null.
constexpr const c_cmd_row* cmd_row(int id) {
  // A linear search where the first match wins. It is constexpr so that cmd_ids_unique can run it
  // during compilation.
  for (const c_cmd_row& r : kCmdRows)
    if (r.id == id) return &r;
  return nullptr;
}

// A second row with an id would never be found.
constexpr bool cmd_ids_unique() {
  // Compares addresses: a row that finds another row under its own id has an earlier twin that
  // hides it.
  for (const c_cmd_row& r : kCmdRows)
    if (cmd_row(r.id) != &r) return false;
  return true;
}
static_assert(cmd_ids_unique(), "two rows of cmd_table.inc share an id");

// Items whose check marks follow the program state each time their menu opens
// (is_command_checked answers for them), besides
// cmd::option_correction_quality_on.
constexpr int kCheckedIds[] = {cmd::layer_show_current_only, cmd::layer_paint_mask, cmd::select_show, cmd::view_mirror,
                               cmd::view_mirror_vert, cmd::view_antialias, cmd::view_hq_a, cmd::view_hq_b,
                               cmd::view_ruler, cmd::option_no_simd, cmd::option_use_sse2, cmd::option_line_eraser,
                               cmd::option_brush_as_stamp, cmd::option_multi_touch_hand, cmd::option_link_colors,
                               cmd::option_link_h, cmd::option_link_s, cmd::option_link_v, cmd::option_autosave_off,
                               cmd::option_autosave_5min, cmd::option_autosave_10min, cmd::option_autosave_15min,
                               cmd::option_autosave_20min, cmd::option_correction_s_0, cmd::option_correction_s_5,
                               cmd::option_correction_s_10, cmd::option_correction_s_15, cmd::option_correction_s_20};
// The brush items, refreshed with every other child.
constexpr int kBrushCheckedIds[] = {cmd::option_correction_quality_low, cmd::option_correction_quality_mid,
                                    cmd::option_correction_quality_high, cmd::option_brush_pressure_jitter,
                                    cmd::option_brush_pressure_grid, cmd::option_brush_pressure_refill,
                                    cmd::option_brush_pressure_spacing, cmd::option_brush_layer_opacity_jitter};

// Parameter 10504 is the one option_correction_quality_on flips in the option handler, and it is
// read directly. The other ids go to is_command_checked.
bool is_state_checked(int id) {
  if (id == cmd::option_correction_quality_on) return get_param_bool(10504);
  return is_command_checked(id);
}

// A Window-menu item: the tool box's colour box, the parts of the simple
// panel while it exists, otherwise whether the panel window the id names
// exists and is shown.
bool is_window_item_checked(int id) {
  c_command_ui& ui = command_ui();
  if (id == cmd::window_tool_box_color_box) return ui.is_tool_box_color_box_visible();
  // The ids run in the order of the panel's parts, so the distance from the first one is the part
  // number, counted from 0.
  if (id >= cmd::window_simple_panel_color && id <= cmd::window_simple_panel_brush_2)
    return ui.simple_panel_exists() && ui.is_simple_panel_part_visible(id - cmd::window_simple_panel_color);
  return is_panel_form_visible(ui.panel_form(id));
}

template <std::size_t N>
bool contains(const int (&ids)[N], int id) {
  for (int i : ids)
    if (i == id) return true;
  return false;
}

std::string hex_tag(int tag) {
  char b[16];
  // Pads to at least four digits: tag 300 becomes 012C. Larger tags simply come out longer, at
  // most eight digits, which the buffer holds.
  std::snprintf(b, sizeof b, "%04X", unsigned(tag));
  return b;
}

// Writes one line per item, indented two spaces per level, and puts an item's children right after
// it by calling itself one level deeper. It only reads, so marks and captions are those of the
// last refresh and no popup is run.
void dump_items(const TMenuItem* item, int depth, std::string& out) {
  for (int i = 0; i < item->Count(); ++i) {
    const TMenuItem* c = item->Items(i);
    out += std::string(std::size_t(depth) * 2, ' ') + c->Caption() + " [" + hex_tag(c->Tag) + "]";
    // The shortcut and the state words appear only when they apply, so a plain enabled item shows
    // just its caption and tag.
    if (!c->ShortCutText().empty()) out += " {" + c->ShortCutText() + "}";
    if (!c->Enabled()) out += " off";
    if (!c->Visible()) out += " hidden";
    if (c->Checked()) out += " checked";
    out += "\n";
    dump_items(c, depth + 1, out);
  }
}

}  // namespace

c_menu_edition current_menu_edition() {
  // Three fields follow the running program. The others, such as transform_submenu, keep the
  // defaults of c_menu_edition.
  c_menu_edition e;
  e.notebook_mode = edition().notebook_mode;
  e.grey = edition().grey_mode;
  e.english_ui = ui_language_english();
  return e;
}

std::string recent_item_caption(const std::string& path) {
  // The limit counts bytes, so a path with many non-ASCII characters reaches it with fewer than 50
  // of them.
  if (path.size() <= 50) return path;
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return path;
  // The drive part is empty here: what is left is the root and the name.
  std::string shortened = "/.../" + path.substr(slash + 1);
  // A path of 60 bytes with a name of 10 shrinks to 15. A long name directly under the root would
  // grow by four bytes instead, and then the full path is kept.
  return shortened.size() < path.size() ? shortened : path;
}

// Key 0 means no shortcut and gives an empty text whatever the modifiers say. The modifiers always
// come in the order Shift, Ctrl, Alt, so all three give Shift+Ctrl+Alt+ before the key's name.
std::string menu_shortcut_text(int mods_word, int key) {
  if (key == 0) return "";
  const c_key_mods m = c_key_mods::from_word(mods_word);
  std::string text;
  if (m.shift) text += "Shift+";
  if (m.ctrl) text += "Ctrl+";
  if (m.alt) text += "Alt+";
  return text + key_code_to_name(key);
}

std::string dump_menu(const TMenuItem* root) {
  std::string out;
  // A null menu gives an empty text.
  if (root) dump_items(root, 0, out);
  return out;
}

// --- TKorvelMenu ---------------------------------------------------------------

TKorvelMenu::TKorvelMenu(TForm* owner_form, c_menu_edition e) : TComponent(owner_form), form(owner_form), edition(e) {}

TKorvelMenu::~TKorvelMenu() = default;

// All items of the menu are made here, so each one starts with the same click handler. A builder
// that needs a popup routine assigns OnClick again afterwards. The handler captures this object,
// which therefore has to live as long as its items can be clicked.
TMenuItem* TKorvelMenu::add_menu_item(TMenuItem* parent, const std::string& caption, int tag) {
  auto* item = new TMenuItem(parent);
  item->SetCaption(caption);
  // The tag decides what a click does: a command id runs that command, and 0 marks a menu or
  // submenu that only opens.
  item->Tag = tag;
  item->OnClick = [this](TObject* s) { update_menu_items(static_cast<TMenuItem*>(s)); };
  parent->Add(item);
  return item;
}

TMenuItem* TKorvelMenu::add_bilingual_menu_item(TMenuItem* parent, const std::string& japanese,
                                                const std::string& english, int tag) {
  return add_menu_item(parent, edition.english_ui ? english : japanese, tag);
}

TMenuItem* TKorvelMenu::add_command_item(TMenuItem* parent, int id) {
  // An id without a row, or whose row has no menu caption, gets an empty caption instead of
  // failing.
  const c_cmd_row* row = cmd_row(id);
  const std::string japanese = row && row->menu_caption ? row->menu_caption : "";
  if (row && row->english_caption) return add_bilingual_menu_item(parent, japanese, row->english_caption, id);
  return add_menu_item(parent, japanese, id);
}

// The caption "-" is what the VCL draws as a separator. Its cmd::none tag lets window_popup pass
// over it.
TMenuItem* TKorvelMenu::add_menu_separator(TMenuItem* parent) { return add_menu_item(parent, "-", cmd::none); }

TMenuItem* TKorvelMenu::add_top(TMenuItem* root, const std::string& japanese, const std::string& english) {
  return add_bilingual_menu_item(root, japanese, english, 0);
}

// The window with index 0 gets the full menu bar. Any other index leaves out the window, script,
// brush and α menus.
void TKorvelMenu::build_main_menu(TMainMenu* menu, int window_index) {
  // Manual mode keeps the VCL from changing the & letters in the captions by itself.
  menu->AutoHotkeys = maManual;
  TMenuItem* root = menu->Items();
  const bool full = window_index == 0;

  file = add_top(root, "ﾌｧｲﾙ(&F)", "file(&F)");
  build_file(file);
  // Replaces the handler that add_menu_item set. file_popup ends by calling update_menu_items, so
  // the usual refresh still takes place.
  file->OnClick = [this](TObject* s) { file_popup(static_cast<TMenuItem*>(s)); };
  edit = add_top(root, "編集(&E)", "edit(&E)");
  build_edit(edit);
  image = add_top(root, "ｲﾒｰｼﾞ(&I)", "image(&I)");
  build_image(image);
  layer = add_top(root, "ﾚｲﾔｰ(&L)", "layer(&L)");
  build_layer(layer);
  select = add_top(root, "選択範囲(&S)", "select(&S)");
  build_select(select);
  view = add_top(root, "ﾋﾞｭｰ(&V)", "view(&V)");
  build_view(view);
  // These menus have direct children listed in kCheckedIds, and only check_popup refreshes those
  // marks.
  for (TMenuItem* m : {layer, select, view})
    m->OnClick = [this](TObject* s) { check_popup(static_cast<TMenuItem*>(s)); };
  if (full) {
    window = add_top(root, "ｳｨﾝﾄﾞｳ(&W)", "window(&W)");
    build_window(window);
    script = add_top(root, "ｽｸﾘﾌﾟﾄ", "script");
    // The separator gives the script menu a first child before any script is known. script_popup
    // counts on it: a count of 1 means that no scripts were added.
    add_menu_separator(script);
    script->OnClick = [this](TObject* s) { script_popup(static_cast<TMenuItem*>(s)); };
    // This menu keeps the plain handler. Its check marks are refreshed by update_menu_items,
    // through kBrushCheckedIds and the extra test for option_correction_quality_on.
    brush = add_top(root, "ブラシ", "brush");
    build_brush(brush);
  }
  help = add_top(root, "ﾍﾙﾌﾟ(&H)", "help(&H)");
  build_help(help);
  if (full) {
    alpha = add_menu_item(root, "α", 0);
    build_alpha(alpha);
    alpha->OnClick = [this](TObject* s) { check_popup(static_cast<TMenuItem*>(s)); };
  }
}

void TKorvelMenu::build_file(TMenuItem* m) {
  auto add = [&](int id) { return add_command_item(m, id); };
  // In notebook mode the commands for new, open, close and save give way to moving between pages.
  if (!edition.notebook_mode) {
    add(cmd::file_new);
    add(cmd::file_open);
  }
  add_menu_separator(m);
  if (!edition.notebook_mode) {
    add(cmd::file_close);
    add(cmd::file_save);
    add(cmd::file_save_as);
  } else {
    add(cmd::file_prev_page);
    add(cmd::file_next_page);
  }
  add(cmd::file_save_web_as);
  add_menu_separator(m);
  size_parent = m;
  add_size_items(m);
  // Notebook mode gets no recent files, so recent_items stays empty and file_popup has no slots to
  // fill.
  if (!edition.notebook_mode) add_recent_items(m);
  add(cmd::window_start_page);
  add(cmd::window_layout_page);
  add(cmd::window_tab_bar);
  add_menu_separator(m);
  add(cmd::file_preferences);
  add_menu_separator(m);
  // The item itself is kept, because update_menu_items recognises Exit by its pointer and not by
  // its tag.
  exit_item = add(cmd::file_exit);
}

void TKorvelMenu::add_size_items(TMenuItem* parent) {
  // The last used size comes first, then one item per line of the preset file. They all share one
  // tag, and run_item reads the size back out of the clicked item's caption, so the caption is
  // data as well as label.
  add_menu_item(parent, std::to_string(get_param_int(20001)) + " x " + std::to_string(get_param_int(20002)),
                cmd::file_new_with_last_size);
  const std::string dir = get_kv_dir() + "/config/";
  std::string path = dir + "preset_sizes.txt";
  // The grey file is used only when the edition is grey and the file exists. Otherwise the common
  // preset file serves.
  if (edition.grey && FileExists(dir + "preset_sizes_gray.txt")) path = dir + "preset_sizes_gray.txt";
  if (!FileExists(path)) return;
  c_string_list lines;
  try {
    lines.load_from_file(path);
  } catch (const std::exception&) {
    // A preset file that cannot be read leaves just the last used size in the menu.
    return;
  }
  for (int i = 0; i < lines.count(); ++i) add_menu_item(parent, lines.get(i), cmd::file_new_with_last_size);
}

void TKorvelMenu::add_recent_items(TMenuItem* parent) {
  // The number of slots is fixed when the menu is built. The slots start without captions, and
  // file_popup fills or hides them at each opening.
  const int count = get_recent_limit();
  if (count != 0) add_menu_separator(parent);
  for (int i = 0; i < count; ++i) recent_items.push_back(add_menu_item(parent, "", cmd::file_recent));
  // Added even with a limit of 0. file_popup hides this separator while there are no recent files.
  recent_separator = add_menu_separator(parent);
}

void TKorvelMenu::build_edit(TMenuItem* m) {
  auto add = [&](int id) { return add_command_item(m, id); };
  add(cmd::edit_undo);
  add(cmd::edit_redo);
  add_menu_separator(m);
  add(cmd::edit_cut);
  add(cmd::edit_copy);
  add(cmd::edit_copy_with_alpha);
  add(cmd::edit_paste);
  add(cmd::edit_paste_with_alpha);
  add(cmd::edit_erase);
  add_menu_separator(m);
  add(cmd::edit_fill);
  add_menu_separator(m);
  add(cmd::edit_free_transform);
  add_menu_separator(m);
  add(cmd::edit_clear_undo);
  if (edition.transform_submenu) {
    add_menu_separator(m);
    // This item has a command id as well as children. run_item ignores anything with children, so
    // the id serves for its caption and enabling only.
    transform = add(cmd::edit_transform_submenu);
    add_command_item(transform, cmd::edit_transform_scale);
    add_command_item(transform, cmd::edit_transform_rotate);
    add_command_item(transform, cmd::edit_transform_move);
  }
}

void TKorvelMenu::build_image(TMenuItem* m) {
  auto add = [&](int id) { return add_command_item(m, id); };
  add(cmd::image_canvas_size);
  add(cmd::image_trim_to_selection);
  add_menu_separator(m);
  add(cmd::image_tone_curve);
  if (edition.tone_curve_hsv_available) add(cmd::image_tone_curve_hsv);
}

void TKorvelMenu::build_layer(TMenuItem* m) {
  auto add = [&](TMenuItem* p, int id) { return add_command_item(p, id); };
  add(m, cmd::layer_new);
  add(m, cmd::layer_new_vector);
  add(m, cmd::layer_change_color);
  add(m, cmd::layer_new_1bit);
  add(m, cmd::layer_new_8bit);
  add(m, cmd::layer_new_folder);
  add(m, cmd::layer_duplicate);
  add(m, cmd::layer_duplicate_folder);
  add(m, cmd::layer_duplicate_folder_visible);
  add(m, cmd::layer_delete);
  add_menu_separator(m);
  add(m, cmd::layer_merge_down);
  add(m, cmd::layer_dry);
  add_menu_separator(m);
  TMenuItem* mask = add(m, cmd::layer_mask_submenu);
  add(mask, cmd::layer_paint_mask);
  add(mask, cmd::layer_selection_to_mask);
  add(mask, cmd::layer_add_selection_to_mask);
  add(mask, cmd::layer_subtract_selection_from_mask);
  add(mask, cmd::layer_mask_to_selection);
  add(mask, cmd::layer_add_mask_to_selection);
  add(mask, cmd::layer_subtract_mask_from_selection);
  // check_popup looks only at direct children, so the submenu needs the handler itself to refresh
  // the mark of layer_paint_mask.
  mask->OnClick = [this](TObject* s) { check_popup(static_cast<TMenuItem*>(s)); };
  add_menu_separator(m);
  add(m, cmd::layer_save);
  add(m, cmd::layer_load_vector);
  add(m, cmd::layer_save_vector);
  add_menu_separator(m);
  add(m, cmd::layer_extract_line);
  add(m, cmd::layer_hreverse);
  add(m, cmd::layer_vreverse);
  add(m, cmd::layer_show_current_only);
}

void TKorvelMenu::build_select(TMenuItem* m) {
  auto add = [&](int id) { return add_command_item(m, id); };
  add(cmd::select_all);
  add(cmd::select_deselect);
  add(cmd::select_invert);
  // The expand and contract items alternate, so each edition flag is tested twice to keep the
  // order right when just one of them is set.
  if (edition.selection_expand_items) add(cmd::select_modify_expand);
  if (edition.selection_contract_items) add(cmd::select_modify_contract);
  if (edition.selection_expand_items) add(cmd::select_modify_expand_1px);
  if (edition.selection_contract_items) add(cmd::select_modify_contract_1px);
  add_menu_separator(m);
  add(cmd::select_show);
}

void TKorvelMenu::build_view(TMenuItem* m) {
  auto add = [&](int id) { return add_command_item(m, id); };
  if (!edition.notebook_mode) {
    add(cmd::view_new_view);
    add(cmd::view_new_tab);
    add(cmd::view_new_mirror_view);
    add_menu_separator(m);
  }
  add(cmd::view_zoom_in);
  add(cmd::view_zoom_out);
  add(cmd::view_actual_size);
  add(cmd::view_fit_to_window);
  add(cmd::view_fit_to_window_rotated);
  add(cmd::view_reset_rotation);
  add_menu_separator(m);
  add(cmd::view_mirror);
  add(cmd::view_mirror_vert);
  add_menu_separator(m);
  add(cmd::view_antialias);
  add(cmd::view_hq_a);
  add(cmd::view_hq_b);
  if (edition.rulers_in_menu) {
    add_menu_separator(m);
    add(cmd::view_ruler);
    add(cmd::view_ruler_change_axis);
    // Relies on the four save ids being consecutive, and likewise the four load ids. All the saves
    // come before the loads.
    for (int id = cmd::view_save_vanishing_point_1; id <= cmd::view_save_vanishing_point_4; ++id) add(id);
    for (int id = cmd::view_load_vanishing_point_1; id <= cmd::view_load_vanishing_point_4; ++id) add(id);
  }
  add_menu_separator(m);
  add(cmd::view_mirror_symmetry_axis);
  add(cmd::view_rotation_symmetry_center);
  add_menu_separator(m);
  add(cmd::view_next_view);
}

void TKorvelMenu::build_window(TMenuItem* m) {
  auto add = [&](TMenuItem* p, int id) { return add_command_item(p, id); };
  add(m, cmd::window_brush_set);
  add(m, cmd::window_brush);
  add(m, cmd::window_color);
  add(m, cmd::window_layer);
  add(m, cmd::window_navigator);
  add(m, cmd::window_layer_view);
  add(m, cmd::window_tool_option);
  add_menu_separator(m);
  add(m, cmd::window_panel_1);
  add(m, cmd::window_panel_2);
  // Asked once, while the menu is built. The sources must be set before that, and a plug-in loaded
  // later adds no items to a menu already made.
  if (sources.plugin_loaded && sources.plugin_loaded())
    for (int id = cmd::window_plus_form_0; id <= cmd::window_plus_form_2; ++id) add(m, id);
  add(m, cmd::window_key_settings);
  add_menu_separator(m);
  add(m, cmd::window_layer_view_mirror);
  add_menu_separator(m);
  add(m, cmd::window_create_custom);
  for (int id = cmd::window_custom_1; id <= cmd::window_custom_4; ++id) add(m, id);
  add_menu_separator(m);
  TMenuItem* save_layout = add(m, cmd::window_save_layout_submenu);
  for (int id = cmd::window_save_layout_1; id <= cmd::window_save_layout_6; ++id) add(save_layout, id);
  load_layout = add(m, cmd::window_load_layout_submenu);
  for (int id = cmd::window_load_layout_1; id <= cmd::window_load_layout_6; ++id) add(load_layout, id);
  add_menu_separator(m);
  add(m, cmd::window_vector_pressure);
  add_menu_separator(m);
  TMenuItem* tool_box = add(m, cmd::window_submenu);
  add(tool_box, cmd::window_tool_box_icon_size);
  add(tool_box, cmd::window_tool_box_color_box);
  add(tool_box, cmd::window_tool_box_direction);
  // The two submenus share their id; this one names itself.
  TMenuItem* panel1 = add_menu_item(m, "パネル1", cmd::window_submenu);
  add(panel1, cmd::window_simple_panel_color);
  add(panel1, cmd::window_simple_panel_brush_1);
  add(panel1, cmd::window_simple_panel_brush_2);
  // Only these three have items whose marks window_popup sets. The save and load submenus keep the
  // plain handler, since window_popup does not reach below direct children.
  for (TMenuItem* w : {m, tool_box, panel1})
    w->OnClick = [this](TObject* s) { window_popup(static_cast<TMenuItem*>(s)); };
}

void TKorvelMenu::build_brush(TMenuItem* m) {
  auto add = [&](int id) { return add_command_item(m, id); };
  add(cmd::option_correction_quality_on);
  add(cmd::option_correction_quality_low);
  add(cmd::option_correction_quality_mid);
  add(cmd::option_correction_quality_high);
  add_menu_separator(m);
  add(cmd::option_brush_pressure_spacing);
  add(cmd::option_brush_pressure_refill);
  add(cmd::option_brush_pressure_jitter);
  add(cmd::option_brush_pressure_grid);
  add_menu_separator(m);
  add(cmd::option_brush_layer_opacity_jitter);
  add_menu_separator(m);
  add(cmd::option_load_brush);
  add(cmd::option_save_brush);
  add_menu_separator(m);
  add(cmd::option_copy_brush);
  add(cmd::option_paste_brush);
  add_menu_separator(m);
  add(cmd::sample_brush_korvel_pen_4_light);
  add(cmd::sample_brush_korvel_pen_4);
}

void TKorvelMenu::build_help(TMenuItem* m) {
  add_command_item(m, cmd::help_version);
  add_command_item(m, cmd::file_save_help_item);
  if (edition.vector_layers_enabled) add_command_item(m, cmd::layer_new_vector_provisional);
}

void TKorvelMenu::build_alpha(TMenuItem* m) {
  auto add = [&](TMenuItem* p, int id) { return add_command_item(p, id); };
  add(m, cmd::option_shortcut_keys);
  add(m, cmd::option_line_eraser);
  add(m, cmd::option_brush_as_stamp);
  add(m, cmd::option_link_colors);
  add(m, cmd::option_link_h);
  add(m, cmd::option_link_s);
  add(m, cmd::option_link_v);
  add_menu_separator(m);
  add(m, cmd::tool_koma_guide);
  add(m, cmd::option_clear_koma_guides);
  add_menu_separator(m);
  // The tag is 0 because this submenu has no command of its own, which is also why both captions
  // are given here and not taken from the command table.
  TMenuItem* autosave = add_bilingual_menu_item(m, "自動保存", "auto save", 0);
  add(autosave, cmd::option_autosave_off);
  add(autosave, cmd::option_autosave_5min);
  add(autosave, cmd::option_autosave_10min);
  add(autosave, cmd::option_autosave_15min);
  add(autosave, cmd::option_autosave_20min);
  TMenuItem* correct = add_bilingual_menu_item(m, "補正S", "Correct S", 0);
  // Walks the same five consecutive ids that the option handler maps to the values 0, 5, 10, 15
  // and 20.
  for (int id = cmd::option_correction_s_0; id <= cmd::option_correction_s_20; ++id) add(correct, id);
  TMenuItem* temp_tool = add_bilingual_menu_item(m, "ツール一時切り替え", "temp tool change", 0);
  add(temp_tool, cmd::option_temp_tool_off);
  add(temp_tool, cmd::option_temp_tool_300);
  add(temp_tool, cmd::option_temp_tool_500);
  // The temporary tool submenu is left out, as none of its ids is in kCheckedIds.
  for (TMenuItem* sub : {autosave, correct})
    sub->OnClick = [this](TObject* s) { check_popup(static_cast<TMenuItem*>(s)); };
  add_menu_separator(m);
  add(m, cmd::option_division_none);
  add(m, cmd::option_division_2x2);
  add(m, cmd::option_division_4x4);
  add(m, cmd::option_division_4x4_b);
  add(m, cmd::option_crop_to_division);
  add(m, cmd::option_export_kisekae);
  add_menu_separator(m);
  add(m, cmd::option_temp_dir);
  add_menu_separator(m);
  add(m, cmd::option_tool_box_wider);
  add(m, cmd::option_tool_box_narrower);
  add_menu_separator(m);
  add(m, cmd::option_hsv_control_reverse);
  add(m, cmd::option_toggle_hsv_control_style);
  add(m, cmd::layer_select_above);
  add(m, cmd::layer_select_below);
  add_menu_separator(m);
  add(m, cmd::option_no_simd);
  add(m, cmd::option_use_sse2);
  add_menu_separator(m);
  add(m, cmd::option_multi_touch_hand);
}

// --- opening and choosing ------------------------------------------------------

void TKorvelMenu::update_menu_items(TMenuItem* item) {
  if (!item) return;
  // Exit goes past the command system altogether.
  if (item == exit_item) {
    // Posted and not sent, so the form gets the close request from the message loop after this
    // click has been dealt with.
    if (form) PostMessageA(form->Handle(), WM_CLOSE, 0, 0);
    return;
  }
  // Serves both openings and clicks. For a submenu it refreshes the children and run_item then
  // does nothing; a plain item has no children, so the loop is skipped and run_item carries it
  // out.
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    c->SetEnabled(is_command_enabled(c->Tag));
    // These marks are refreshed for the children of any item handled here, with no popup routine
    // needed.
    if (c->Tag == cmd::option_correction_quality_on || contains(kBrushCheckedIds, c->Tag))
      c->SetChecked(is_state_checked(c->Tag));
    const c_cmd_info* info = find_cmd_info(c->Tag);
    // Only the first shortcut of a command is shown, even if it has more.
    const c_shortcut* s = info ? &info->shortcuts[0] : nullptr;
    // An empty text is set when there is no key, which clears a shortcut shown earlier.
    c->SetShortCutText(s && s->key ? menu_shortcut_text(s->mods_word(), s->key) : "");
  }
  run_item(item);
}

void TKorvelMenu::run_item(TMenuItem* item) {
  const int tag = item->Tag;
  if (tag == 0 || item->Count() > 0) {
    // Top-level items and submenus run nothing when they open; the few
    // submenus with a command id are never chosen themselves.
    return;
  }
  if (tag == cmd::file_recent) {
    // All recent items share one tag, so the file is found by the item's position among the slots.
    const auto at = std::find(recent_items.begin(), recent_items.end(), item);
    if (at == recent_items.end()) return;
    const std::size_t index = std::size_t(at - recent_items.begin());
    // There may be more slots than paths, because file_popup stores paths only for the slots it
    // fills.
    if (index >= recent_paths.size()) return;
    if (c_paint_app* app = get_app()) app->open_file(recent_paths[index]);
    return;
  }
  if (tag == cmd::file_new_with_last_size) {
    int width = get_param_int(20001), height = get_param_int(20002);
    // The grey edition keeps its resolution in a parameter of its own, for reading here and for
    // storing below.
    const int resolution_param = edition.grey ? 20004 : 20003;
    int resolution = int(get_param_double(resolution_param));
    try {
      // A caption that does not parse, or that makes the parser throw, runs nothing and leaves the
      // stored size as it was.
      if (!parse_size_text(item->Caption(), width, height, resolution)) return;
    } catch (const std::exception&) {
      return;
    }
    // Stored before the command runs: execute_command takes only the id, so the chosen size is
    // passed on through these parameters.
    if (c_param_registry* params = get_param_registry()) {
      params->set_param_double(20001, width);
      params->set_param_double(20002, height);
      params->set_param_double(resolution_param, resolution);
    }
    execute_command(cmd::file_new_with_last_size);
    return;
  }
  execute_command(tag);
}

void TKorvelMenu::file_popup(TMenuItem* item) {
  c_paint_app* app = get_app();
  c_string_list* recent = app ? app->recent_files.get() : nullptr;
  // Walks the list from its end, so the last entry takes the first slot. With three files and five
  // slots, the slots show entries 2, 1 and 0, and the last two are hidden. Without a list k starts
  // at -1 and every slot is hidden.
  int k = recent ? recent->count() - 1 : -1;
  if (recent_separator) recent_separator->SetVisible(k >= 0);
  recent_paths.clear();
  c_string_list* shared = nullptr;
  // The main form's own list is emptied and refilled in the same order as the menu, so the two
  // agree after each opening.
  if (TMainForm* main = get_main_form(); main && main->recent_paths) {
    shared = main->recent_paths.get();
    shared->list()->Clear();
  }
  for (TMenuItem* r : recent_items) {
    if (k < 0) {
      r->SetVisible(false);
      continue;
    }
    const std::string& path = recent->get(k);
    r->SetCaption(recent_item_caption(path));
    r->SetVisible(true);
    // Grows in step with the visible slots, so recent_paths[i] is the full path behind
    // recent_items[i]. The caption may be shortened and cannot be used to open the file.
    recent_paths.push_back(path);
    if (shared) shared->add(path);
    --k;
  }
  item->SetEnabled(true);
  update_menu_items(item);
}

void TKorvelMenu::check_popup(TMenuItem* item) {
  // Touches only ids in kCheckedIds, so other items keep the mark they have. It ends in
  // update_menu_items, the handler it stands in for.
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* c = item->Items(i);
    if (contains(kCheckedIds, c->Tag)) c->SetChecked(is_state_checked(c->Tag));
  }
  update_menu_items(item);
}

void TKorvelMenu::window_popup(TMenuItem* item) {
  // Without an application the marks stay as they are, but the items are still refreshed below.
  if (get_app())
    for (int i = 0; i < item->Count(); ++i) {
      TMenuItem* c = item->Items(i);
      // Separators and submenus are passed over. Every other child gets its mark set or cleared.
      if (c->Tag != cmd::none && c->Count() == 0) c->SetChecked(is_window_item_checked(c->Tag));
    }
  update_menu_items(item);
}

void TKorvelMenu::script_popup(TMenuItem*) {
  // Called at each opening, but it adds the items only once, as soon as a script host answers.
  add_script_items();
  // A menu of no scripts (its separator alone) would open as an empty box:
  // it shows one greyed line, as the system shows an empty menu.
  const bool empty = script->Count() - (no_scripts_item ? 1 : 0) <= 1;
  // The count above leaves out the placeholder, so an existing one does not make the menu look
  // filled: separator and placeholder give 2 - 1 = 1, which is still empty.
  if (empty && !no_scripts_item) {
    no_scripts_item = add_bilingual_menu_item(script, "(空)", "(Empty)", 0);
    no_scripts_item->SetEnabled(false);
  } else if (!empty && no_scripts_item) {
    // Deleting a VCL menu item also takes it out of its parent. The pointer is cleared so that the
    // next opening does not count or delete it again.
    delete no_scripts_item;
    no_scripts_item = nullptr;
  }
}

void TKorvelMenu::add_script_items() {
  if (scripts_built || !sources.menu_scripts) return;
  // Without a script host the menu stays unbuilt, to be tried at the next
  // opening.
  const std::optional<std::vector<std::string>> names = sources.menu_scripts();
  if (!names) return;
  // An empty list of names counts as built too. Only a missing answer is tried again.
  scripts_built = true;
  // Names past the group's last id get no item.
  for (std::size_t i = 0; i < names->size() && cmd::script_first + int(i) <= cmd::script_last; ++i)
    add_script_menu_item((*names)[i], cmd::script_first + int(i));
}

// Keys are whole folder paths with a slash at the end, such as Tools/Line/, and not single
// captions.
c_script_menu* TKorvelMenu::find_script_menu(const std::string& key) {
  for (auto& m : script_menus)
    if (m->key == key) return m.get();
  return nullptr;
}

// Turns the path into nested submenus. Tools/Line/Fix makes or reuses the submenu Tools, then Line
// inside it, and adds Fix there with the command id. A name without a slash goes directly into the
// script menu.
TMenuItem* TKorvelMenu::add_script_menu_item(const std::string& path, int id) {
  TMenuItem* parent = script;
  std::string key, level;
  // UTF-8 never puts "/" inside a character, so every "/" splits.
  for (char ch : path) {
    if (ch != '/') {
      level += ch;
      continue;
    }
    // The key keeps growing with each level, so submenus of the same name under different parents,
    // such as A/X/ and B/X/, stay apart.
    key += level + "/";
    c_script_menu* entry = find_script_menu(key);
    if (!entry) {
      auto made = std::make_unique<c_script_menu>();
      made->key = key;
      made->item = add_menu_item(parent, level, 0);
      // The raw pointer stays good after the move below, since only the owning pointer changes
      // hands and the entry itself stays where it is.
      entry = made.get();
      script_menus.push_back(std::move(made));
    }
    // The next level, or the final item, goes inside this submenu. The level text starts anew
    // while the key is kept.
    parent = entry->item;
    level.clear();
  }
  return add_menu_item(parent, level, id);
}

// --- the services' maker -------------------------------------------------------

namespace {

// Keeps a copy of the sources, so that each form's menu is built with the same callbacks.
class c_korvel_menu_maker : public c_main_menu_maker {
public:
  explicit c_korvel_menu_maker(c_menu_sources sources) : sources_(std::move(sources)) {}
  void create_menu(TForm* form, int window_index) override {
    auto* menu = new TMainMenu(form);
    // Both the menu and its builder have the form as owner, which frees them. That is why neither
    // is deleted here.
    auto* builder = new TKorvelMenu(form);
    // Has to come before build_main_menu, because the window menu asks plugin_loaded while it is
    // being built.
    builder->sources = sources_;
    builder->build_main_menu(menu, window_index);
    form->SetMenu(menu);
  }

private:
  c_menu_sources sources_;
};

}  // namespace

void add_main_menu_maker(c_services& services, c_menu_sources sources) {
  // A maker that is already registered stays in place, and the sources given here are then not
  // used.
  if (!services.find<c_main_menu_maker>())
    services.add<c_main_menu_maker>(std::make_unique<c_korvel_menu_maker>(std::move(sources)));
}

}  // namespace paint
