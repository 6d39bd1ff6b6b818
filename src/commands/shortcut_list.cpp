/*
 * Builds the shortcut table as HTML from the inside out: a cell pair looks one combination up in
 * the catalogue, a row joins the pairs of one key, and shortcut_list_lines adds the rows in a
 * fixed key order. export_shortcut_list saves those lines and opens the page, and
 * show_shortcut_list starts it for the catalogue held by the settings.
 */
#include "commands/shortcut_list.h"

#include "base/text/html_text.h"
#include "base/text/string_list.h"
#include "commands/cmd_info_list.h"
#include "commands/config.h"
#include "commands/shortcut.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/dialogs.h"

namespace paint {

namespace {

// The same bit positions as c_key_mods::word, so these values can be passed wherever a modifier
// word is expected.
constexpr int ALT = 0x1, SHIFT = 0x100, CTRL = 0x10000;
// The order here is the column order of the table.
constexpr int kModifierSets[8] = {0, CTRL, SHIFT, ALT, CTRL | SHIFT, CTRL | ALT, SHIFT | ALT, CTRL | SHIFT | ALT};

// Keys that have no single code range, listed by their names.
const char* const kNamedKeys[] = {"numplus", "num-", "num*", "num.", "num/", "@", ";", ":", ",",
                                  ".",       "[",    "]",    "/",    "^",    "-", "＼", "\\"};

}  // namespace

std::string shortcut_table_cell(const c_cmd_info_list& catalogue, int mods_word, int key) {
  std::string cell = "<td>" + html_escape(shortcut_to_text(mods_word, key)) + "</td><td>";
  // A null result means no command has the combination; the second cell is still closed, so the
  // columns stay aligned.
  if (const c_cmd_info* info = catalogue.find_by_shortcut(mods_word, key)) cell += html_escape(info->name);
  return cell + "</td>";
}

std::string shortcut_table_row(const c_cmd_info_list& catalogue, int key) {
  std::string row = "<tr>";
  for (int mods : kModifierSets) row += shortcut_table_cell(catalogue, mods, key);
  return row + "</tr>";
}

// The name must be one key_name_to_code knows; an unknown one would give a row for key 0.
std::string shortcut_table_row_named(const c_cmd_info_list& catalogue, const std::string& key_name) {
  return shortcut_table_row(catalogue, key_name_to_code(key_name));
}

void shortcut_list_lines(const c_cmd_info_list& catalogue, c_string_list& lines) {
  lines.add("<meta http-equiv=\"content-type\" content=\"text/html;charset=utf-8\">");
  lines.add("<table border=\"1\" bordercolor=\"#333333\" cellspacing=\"0\" cellpadding=\"5\">");
  // Both ends are included: 0x41 to 0x5A makes 26 rows.
  auto range = [&](int first, int last) {
    for (int key = first; key <= last; ++key) lines.add(shortcut_table_row(catalogue, key));
  };
  range(0x41, 0x5A);  // A … Z
  range(0x70, 0x7B);  // F1 … F12
  range(0x30, 0x39);  // 0 … 9
  for (int key : {0x26, 0x28, 0x25, 0x27, 0x21, 0x22, 0x24, 0x23, 0x08, 0x2E}) lines.add(shortcut_table_row(catalogue, key));
  range(0x61, 0x69);  // num1 … num9
  // num0 has the code just below num1 but is listed after num9.
  lines.add(shortcut_table_row(catalogue, 0x60));
  for (const char* name : kNamedKeys) lines.add(shortcut_table_row_named(catalogue, name));
  lines.add("</table>");
}

void export_shortcut_list(const c_cmd_info_list& catalogue) {
  c_string_list lines;
  shortcut_list_lines(catalogue, lines);
  const std::string path = get_kv_dir() + "/key.html";
  // The file has to be complete before the desktop is asked to open it; if saving throws, nothing
  // is opened.
  lines.save_to_file(path);
  ShellExecuteA(nullptr, "open", path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void show_shortcut_list() {
  c_config* config = get_config();
  // Either pointer may be null, and then the request does nothing.
  if (config && config->cmd_info_list) export_shortcut_list(*config->cmd_info_list);
}

}  // namespace paint
