// The user shortcut file "config/key.txt".
#include "base/files/atomic_file.h"
#include "base/ids/cmd_ids.h"
#include "base/files/stream.h"
#include "base/text/string_list.h"
#include "commands/cmd_info_list.h"
#include "platform/core/files.h"

namespace paint {

namespace {

// A plain comparison, so bytes of UTF-8 text, negative where char is signed, are simply not
// digits.
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Blanks and control bytes at both ends go.
std::string trim(const std::string& text) {
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return text.substr(b, e - b);
}

}  // namespace

// At "{": the shortcut named up to the next "}" (or the end), the cursor
// behind it; elsewhere an empty shortcut and the cursor unmoved.
c_shortcut parse_braced_key(const std::string& line, size_t& at) {
  // Callers may pass a cursor at the end of the line; the size test comes first so that line[at]
  // is not read there.
  if (at >= line.size() || line[at] != '{') return {};
  const size_t close = line.find('}', at + 1);
  const size_t end = close == std::string::npos ? line.size() : close;
  c_shortcut s = parse_key_text(line.substr(at + 1, end - at - 1));
  // With no "}" the rest of the line was the shortcut, so the cursor goes to the end and later
  // slots come out empty.
  at = close == std::string::npos ? line.size() : close + 1;
  return s;
}

// Reads number, name and up to three braced shortcuts. "12 Undo {Ctrl + Z}  {F2} " gives number
// 12, name "Undo", Ctrl + Z in the first slot, F2 in the second and an empty third.
void c_cmd_info_list::parse_user_line(const std::string& line) {
  size_t at = 0;
  while (at < line.size() && !is_digit(line[at])) ++at;
  // Whatever stands before the first digit is skipped; a line with no digit is ignored.
  if (at == line.size()) return;
  long long number = 0;
  for (; at < line.size() && is_digit(line[at]); ++at) {
    number = number * 10 + (line[at] - '0');
    // Tested after each digit, so a long run of digits is given up before number can overflow. It
    // also means the number used in add_command below has already passed.
    if (!cmd::id_from_outside(number)) return;  // no id that large
  }
  const size_t brace = line.find('{', at);
  const std::string name = trim(line.substr(at, brace == std::string::npos ? std::string::npos : brace - at));
  at = brace == std::string::npos ? line.size() : brace;
  c_shortcut slots[3];
  for (int i = 0; i < 3; ++i) {
    // The first slot starts at the brace found above; later ones search on from behind the
    // previous "}". When none is left, npos is cut to the line's length and the slot is empty.
    if (i > 0) at = std::min(line.find('{', at), line.size());
    slots[i] = parse_braced_key(line, at);
  }
  add_command(*cmd::id_from_outside(number), name, slots[0], slots[1], slots[2]);
}

// The number is written without cmd::base. Empty slots are left out, so on reading the remaining
// shortcuts move up to the first slots.
std::string c_cmd_info_list::user_line(const c_cmd_info& info) {
  std::string line = std::to_string(info.id - cmd::base) + " " + info.name;
  for (const c_shortcut& s : info.shortcuts)
    if (s.key != 0 || s.alt || s.shift || s.ctrl) line += " {" + shortcut_to_text(s.mods_word(), s.key) + "} ";
  return line;
}

void c_cmd_info_list::load_user_shortcuts() {
  // Without the file the catalogue stays as it is.
  if (!FileExists(user_file_path)) return;
  c_string_list lines;
  lines.load_from_file(user_file_path);
  for (int i = 0; i < lines.count(); ++i) parse_user_line(lines.get(i));
}

// The whole text is put together before the file is opened, and commit comes last, after the
// write. Entries with an empty name get no line.
void c_cmd_info_list::save_user_shortcuts() const {
  std::string text;
  for (const auto& e : entries)
    if (!e->name.empty()) text += user_line(*e) + "\r\n";
  c_atomic_file file(user_file_path);
  file.stream().write(text.data(), int(text.size()));
  file.commit();
}

}  // namespace paint
