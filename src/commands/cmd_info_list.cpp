/*
 * Builds the command catalogue, looks entries up by id or shortcut, and turns them into names and
 * hints for display. The free functions at the end go through the settings owner and fall back
 * when it or its catalogue is missing.
 */
#include "commands/cmd_info_list.h"

#include <exception>

#include "commands/config.h"
#include "platform/core/debug.h"
#include "platform/core/paths.h"

namespace paint {

c_cmd_info_list::c_cmd_info_list() {
  alt_mods.alt = 1;
  ctrl_mods.ctrl = 1;
  shift_mods.shift = 1;
  // The modifier presets above must be set first, since the default keys are built from them. The
  // user file is loaded last so that its lines override the table.
  add_default_commands();
  user_file_path = get_kv_dir() + "/config/key.txt";
  load_user_shortcuts();
}

c_cmd_info_list::~c_cmd_info_list() {
  // An exception leaving a destructor would end the program, so a failed write is caught and
  // logged here.
  try {
    save_user_shortcuts();
  } catch (const std::exception& e) {
    dputs("config: " + user_file_path + " not written: " + e.what());
  }
}

void c_cmd_info_list::add_command(int id, const std::string& name, const c_shortcut& s1, const c_shortcut& s2,
                                  const c_shortcut& s3) {
  c_cmd_info* info = find_by_id(id);
  if (!info) {
    entries.push_back(std::make_unique<c_cmd_info>());
    info = entries.back().get();
    info->id = id;
  }
  info->name = name;
  info->shortcuts = {s1, s2, s3};
}

c_cmd_info* c_cmd_info_list::find_by_id(int id) const {
  for (const auto& e : entries)
    if (e->id == id) return e.get();
  return nullptr;
}

c_cmd_info* c_cmd_info_list::find_by_shortcut(int mods_word, int key) const {
  // Unused slots have key 0 and would otherwise match.
  if (key == 0) return nullptr;
  const c_shortcut wanted = make_shortcut(c_key_mods::from_word(mods_word), key);
  for (const auto& e : entries)
    for (const c_shortcut& s : e->shortcuts)
      if (s == wanted) return e.get();
  return nullptr;
}

c_cmd_info* find_cmd_info(int id) {
  c_config* config = get_config();
  return config && config->cmd_info_list ? config->cmd_info_list->find_by_id(id) : nullptr;
}

std::string get_command_name(int id) {
  if (id == 0) return "";
  if (const c_cmd_info* info = find_cmd_info(id)) return info->name;
  return std::to_string(id);
}

std::string command_hint(int id) {
  const c_cmd_info* info = find_cmd_info(id);
  if (!info) return "";
  const c_shortcut& s = info->shortcuts[0];
  if (s.key == 0 && s.mods_word() == 0) return info->name;
  return info->name + "(" + shortcut_to_text(s.mods_word(), s.key) + ")";
}

}  // namespace paint
