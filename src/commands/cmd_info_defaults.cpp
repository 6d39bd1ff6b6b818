// The catalogue's default table: the command table's rows that have a
// catalogue name, in the table's order, with their default keys. No two
// defaults share a shortcut.
#include "commands/cmd_info_list.h"

namespace paint {

void c_cmd_info_list::add_default_commands() {
  const c_key_mods ctrl_shift = c_key_mods::combine(ctrl_mods, shift_mods);
  auto key = [](const char* name) { return make_key_shortcut_named(name); };
  auto ctrl = [this](const char* name) { return make_shortcut_named(ctrl_mods, name); };
  auto shift = [this](const char* name) { return make_shortcut_named(shift_mods, name); };
  auto ctrl_shift_key = [&](const char* name) { return make_shortcut_named(ctrl_shift, name); };
  const c_shortcut none = no_shortcut;

  struct entry {
    int id;
    const char* name;  // null: not in the catalogue
    c_shortcut key;
  };
#define CTRL(name) ctrl(name)
#define SHIFT(name) shift(name)
#define CTRL_SHIFT(name) ctrl_shift_key(name)
#define KEY(name) key(name)
#define CHAR(c) c_shortcut(c)
#define NONE none
#define KV_CMD(id, constant, catalogue, menu, english, default_key) {id, catalogue, default_key},
#define KV_CMD_RANGE(first, last, constant)
  const entry table[] = {
#include "base/ids/cmd_table.inc"
  };
#undef KV_CMD
#undef KV_CMD_RANGE
#undef CTRL
#undef SHIFT
#undef CTRL_SHIFT
#undef KEY
#undef CHAR
#undef NONE
  for (const entry& e : table)
    if (e.name) add_command(e.id, e.name, e.key, no_shortcut, no_shortcut);
}

}  // namespace paint
