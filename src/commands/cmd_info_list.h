// The command catalogue: the commands a user can bind to keys, each with a
// display name and up to three shortcuts. It is the one source of the shortcut
// shown beside a menu item, of the command a key press runs, of the printable
// shortcut list and of a command's name wherever one is shown.
//
// The settings owner (config.h) builds it as the last step of loading the
// settings and deletes it first at exit. It starts from a fixed table of 176
// commands; the user shortcut file "config/key.txt" may then rename commands,
// rebind their keys and add commands the table lacks, and it is written back
// when the catalogue goes.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "commands/shortcut.h"

namespace paint {

class c_cmd_info {
public:
  virtual ~c_cmd_info() = default;

  int32_t id = 0;
  std::string name;  // may be empty
  // The first is the primary shortcut, the one menus show. The default table
  // fills only that one.
  std::array<c_shortcut, 3> shortcuts;
};

class c_cmd_info_list {
public:
  // The default table in its order, then the user shortcut file.
  c_cmd_info_list();
  // Writes the user shortcut file (a failure is logged), then drops the
  // entries.
  virtual ~c_cmd_info_list();
  c_cmd_info_list(const c_cmd_info_list&) = delete;
  c_cmd_info_list& operator=(const c_cmd_info_list&) = delete;

  // An id already present keeps its place and takes the name and all three
  // shortcuts; a new id is appended.
  void add_command(int id, const std::string& name, const c_shortcut& s1, const c_shortcut& s2 = {},
                   const c_shortcut& s3 = {});
  // The entry with the id, or null.
  c_cmd_info* find_by_id(int id) const;
  // The first entry, in catalogue order, with a slot (1, 2, then 3) whose
  // flags and key equal these exactly; null for key 0.
  c_cmd_info* find_by_shortcut(int mods_word, int key) const;

  // The user shortcut file: read at the end of construction, written first at
  // destruction (UTF-8, CR LF, through a temporary file; older files in
  // Shift-JIS read too). A line is the id minus cmd::base in decimal, a blank,
  // the name, then " {" + shortcut_to_text + "} " for each slot that holds a
  // key or a modifier: "516 名前を付けて保存... {Ctrl + Shift + S} ". Entries
  // without a name are not written.
  void load_user_shortcuts();
  void save_user_shortcuts() const;
  // One line of the file: the first decimal number (+ cmd::base) is the id, the
  // text up to the first "{" the name (trimmed), then up to three braced
  // shortcuts; the id takes the name and exactly these shortcuts (a line
  // without braces removes them all), or is appended. A line without a
  // number, or with one too large for an id, is skipped.
  void parse_user_line(const std::string& line);
  // The line save_user_shortcuts writes for the entry.
  static std::string user_line(const c_cmd_info& info);

  // Presets used while building the table.
  c_key_mods alt_mods, ctrl_mods, shift_mods;
  c_shortcut no_shortcut;
  // In catalogue order; ids are unique. The order decides which entry wins
  // when two share a shortcut, and the order of the user file's lines.
  std::vector<std::unique_ptr<c_cmd_info>> entries;
  // Program folder + "/config/key.txt".
  std::string user_file_path;

private:
  void add_default_commands();
};

// At "{" in the line: the shortcut named up to the next "}" (or the end),
// the cursor left behind it; elsewhere an empty shortcut, the cursor unmoved.
c_shortcut parse_braced_key(const std::string& line, size_t& at);

// The catalogue's entry with the id; null without a settings owner, before its
// catalogue is built, or when no entry has the id.
c_cmd_info* find_cmd_info(int id);
// The empty text for 0; the entry's name when the catalogue has the id;
// otherwise the id in decimal ("33287").
std::string get_command_name(int id);
// A button's hint: the name, then "(" + the primary shortcut's text + ")"
// when the command has one ("ブラシ(B)"); empty when the catalogue lacks it.
std::string command_hint(int id);

}  // namespace paint
