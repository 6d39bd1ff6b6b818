// The printable list of shortcuts: an HTML table with one row per key of a
// fixed list and one cell pair per combination of Ctrl, Shift and Alt, naming
// the catalogue command that combination runs. It shows the catalogue in
// memory, so the user's key.txt changes are on it.
#pragma once

#include <string>

namespace paint {

class c_cmd_info_list;
class c_string_list;

// Writes the list of the settings owner's catalogue; nothing without one.
void show_shortcut_list();
// Writes program folder + "/key.html" (UTF-8, CR LF; a file that cannot be
// written raises the string list's file error) and opens it with the desktop's
// handler, whose result is not examined.
void export_shortcut_list(const c_cmd_info_list& catalogue);
// The page's lines: the charset line, the table's start, 85 rows, its end.
void shortcut_list_lines(const c_cmd_info_list& catalogue, c_string_list& lines);

// "<tr>", the eight cell pairs of the key, "</tr>". The pairs go none, Ctrl,
// Shift, Alt, Ctrl + Shift, Ctrl + Alt, Shift + Alt, Ctrl + Shift + Alt.
std::string shortcut_table_row(const c_cmd_info_list& catalogue, int key);
std::string shortcut_table_row_named(const c_cmd_info_list& catalogue, const std::string& key_name);
// "<td>" shortcut text "</td><td>" command name "</td>", the name empty when
// no entry has the combination in any of its slots. Both texts are escaped.
std::string shortcut_table_cell(const c_cmd_info_list& catalogue, int mods_word, int key);

}  // namespace paint
