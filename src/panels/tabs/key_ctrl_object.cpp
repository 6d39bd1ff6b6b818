/*
 * Fills the modifier-key lists with tool choices, restores each stored choice and turns later
 * picks into a changed key binding plus a saved setting. The constructor hooks the handlers, fills
 * and selects the lists, then calls KeyListChanged itself for four of them, so the restored
 * choices reach the tool state at once. An entry's number travels as the menu item's tag and ends
 * up as the binding's switch_to. The setting names and defaults stand both in the constructor and
 * in KeyListChanged's table, and the two must agree.
 */
#include "panels/tabs/key_ctrl_object.h"

#include <initializer_list>
#include <string>
#include <utility>

#include "base/settings/config_file.h"
#include "base/settings/tool_params.h"
#include "platform/core/debug.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/menu_list.h"
#include "tools/tool_data.h"

namespace paint {

namespace {

using key_menu_entry = std::pair<const char*, int>;

// The number is what gets saved, so renumbering an entry changes what existing settings mean.
constexpr key_menu_entry kCtrlEntries[] = {{"なし", 0},       {"ﾚｲﾔｰ選択", 36},    {"ﾚｲﾔｰ選択(フォルダ内)", 1100},
                                  {"消しゴム", 3},   {"消しゴム系", 40},  {"移動", 4},
                                  {"ズーム", 9},     {"ズーム 傾き", 21}, {"拡縮回転", 22}};
constexpr key_menu_entry kAltEntries[] = {{"なし", 0},          {"ﾚｲﾔｰ選択", 36}, {"ﾚｲﾔｰ選択(フォルダ内)", 1100},
                                 {"スポイト", 11},     {"回転", 10},     {"回転2", 18},
                                 {"回転 傾き", 20},    {"ズーム", 9},    {"ズーム 傾き", 21},
                                 {"拡縮回転", 22},     {"マルチタッチ風", 26}};

struct list_binding {
  const char* modifiers;
  const char* key;
  int def;
};

// N is deduced from the table, so entries can be added without a count to update. The default
// skip_tag of -1 matches no entry of either table.
template <size_t N>
void fill(sgui::TMenuList* list, const key_menu_entry (&entries)[N], int skip_tag = -1) {
  for (const key_menu_entry& e : entries)
    if (e.second != skip_tag) list->AddItem(e.first, e.second);
}

// The stored choice when the list offers it, else the default: the tag
// becomes the tool a click switches to, and a damaged file must not name a
// tool that does not exist.
void select_stored(sgui::TMenuList* list, const c_config_file* config, const char* key, int def) {
  const int tag = config_get_int(config, key, def);
  bool offered = false;
  // With "ctrl_click1" stored as 10, no Ctrl item has that tag, so the message is written and 36
  // is selected.
  for (const TMenuItem* item : list->items) offered = offered || item->Tag == tag;
  if (!offered) dputs(std::string("config: ") + key + "=" + std::to_string(tag) + " is no choice of its list; " +
                      std::to_string(def) + " used");
  list->SelectTag(offered ? tag : def);
}

}  // namespace

TKeyCtrlObject::TKeyCtrlObject() {
  for (sgui::TMenuList* l : {ctrl_list, shift_list, alt_list, alt_space_list, muhenkan_list})
    l->OnChange = [this, l](TObject*) { KeyListChanged(l); };
  fill(ctrl_list, kCtrlEntries);
  shift_list->AddItem("なし", 0);
  shift_list->AddItem("直線", 0);
  shift_list->AddItem("消しゴム", 3);
  fill(alt_list, kAltEntries);
  // Tag 11 is left out here, so a stored "alt_space_click1" of 11 falls back to 10.
  fill(alt_space_list, kAltEntries, 11);
  fill(muhenkan_list, kAltEntries);
  shift_label->SetVisible(false);
  shift_list->SetVisible(false);
  const c_config_file* config = get_config_file();
  // Must come after the fills: the stored tag is looked up among the items already added. Each
  // default has to be an entry of its own list.
  select_stored(ctrl_list, config, "ctrl_click1", 36);
  select_stored(alt_list, config, "alt_click1", 11);
  select_stored(alt_space_list, config, "alt_space_click1", 10);
  select_stored(muhenkan_list, config, "muhenkan_click1", 9);
  // Applies the selections explicitly, whether or not selecting raised OnChange. This also writes
  // the settings back, so a refused choice is replaced there by the default.
  for (sgui::TMenuList* l : {ctrl_list, alt_list, alt_space_list, muhenkan_list}) KeyListChanged(l);
}

void TKeyCtrlObject::KeyListChanged(sgui::TMenuList* list) {
  const list_binding* b = nullptr;
  static const list_binding kBindings[] = {{"ctrl", "ctrl_click1", 36},
                                           {"alt", "alt_click1", 11},
                                           {"alt space", "alt_space_click1", 10},
                                           {"muhenkan", "muhenkan_click1", 9}};
  if (list == ctrl_list) b = &kBindings[0];
  else if (list == alt_list) b = &kBindings[1];
  else if (list == alt_space_list) b = &kBindings[2];
  else if (list == muhenkan_list) b = &kBindings[3];
  if (!b) return;  // the hidden Shift list
  // Without a tool state or a matching binding only the setting is written. The largest tag
  // offered, 1100, fits the int16_t.
  if (c_tool_data* t = get_tool_data())
    if (c_key_data* k = t->find_exact_binding(b->modifiers, 0, 0)) k->switch_to = int16_t(list->selected_tag);
  config_set_int(get_config_file(), b->key, list->selected_tag);
}

}  // namespace paint
