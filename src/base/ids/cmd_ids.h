// Command ids by name: cmd::file_new, cmd::layer_dry. Every command that the
// menu, the key catalogue, the buttons and the handlers share is one row of
// cmd_table.inc, which also holds its catalogue name, menu captions and
// default key; this header gives each row's id its name. The menu and the
// catalogue read the other columns themselves.
//
// An id's group is its high byte (cmd::group_file = 0x8200 …): the dispatch
// sends every id from a group's base to base + 0xFE to that group's handler.
#pragma once

#include <climits>
#include <optional>

namespace paint {

namespace cmd {

#define KV_CMD(id, name, ...) inline constexpr int name = id;
#define KV_CMD_RANGE(first, last, name) inline constexpr int name##_first = first, name##_last = last;
#include "base/ids/cmd_table.inc"
#undef KV_CMD
#undef KV_CMD_RANGE

// Not a command: what a key lookup answers when no command is bound, and the
// tag of a menu separator.
inline constexpr int none = 0x8000;
// The user shortcut file, scripts and plug-ins carry a command as its id less
// this.
inline constexpr int base = 0x8000;

// The id such an outside number names; nothing when number + base is no int.
constexpr std::optional<int> id_from_outside(long long number) {
  if (number > INT_MAX - base || number < INT_MIN - (long long)base) return std::nullopt;
  return int(number + base);  // in long long: the number itself need not be an int
}

inline constexpr int group_file = 0x8200;
inline constexpr int group_edit = 0x8300;
inline constexpr int group_image = 0x8400;
inline constexpr int group_layer = 0x8500;
inline constexpr int group_select = 0x8600;
inline constexpr int group_path = 0x8700;
inline constexpr int group_sample_brush = 0x8900;
inline constexpr int group_view = 0x8B00;
inline constexpr int group_tool = 0x8C00;
inline constexpr int group_window = 0x8D00;
inline constexpr int group_help = 0x8E00;
inline constexpr int group_option = 0x9000;
inline constexpr int group_script = 0x9100;
inline constexpr int group_recorder = 0x9B00;
inline constexpr int group_unassigned = 0xA000;
// The last id of a group is its base plus this.
inline constexpr int group_span = 0xFE;

// Groups whose every id is a command: the menu scripts, and the ids that do
// nothing.
inline constexpr int script_first = group_script, script_last = group_script + group_span;
inline constexpr int unassigned_first = group_unassigned, unassigned_last = group_unassigned + group_span;

}  // namespace cmd

}  // namespace paint
