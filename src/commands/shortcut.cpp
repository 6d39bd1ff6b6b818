/*
 * Converts a shortcut between its three forms: flags with a key code, the packed modifier word,
 * and text such as "Ctrl + S". Reading and writing share the same name tables, so a name written
 * by key_code_to_name is found again by key_name_to_code. parse_key_text splits a text at "+" and
 * looks up each piece, while shortcut_to_text unpacks a modifier word and appends the key's name.
 * Nothing here keeps state between calls, and text that names no key ends as key 0, not as an
 * error.
 */
#include "commands/shortcut.h"

namespace paint {

namespace {

// Names are compared byte by byte as UTF-8, so the arrows and "＼" must match exactly.
struct key_name {
  int code;
  const char* name;
};

// The keys named by a symbol, in the order names are matched.
constexpr key_name symbol_keys[] = {
    {192, "@"}, {187, ";"}, {186, ":"}, {188, ","}, {190, "."}, {219, "["},
    {221, "]"}, {191, "/"}, {222, "^"}, {189, "-"}, {226, "＼"}, {220, "\\"},
};

// The keys named by a word; matched upper-cased.
constexpr key_name word_keys[] = {
    {0x61, "num1"}, {0x62, "num2"}, {0x63, "num3"}, {0x64, "num4"}, {0x65, "num5"},
    {0x66, "num6"}, {0x67, "num7"}, {0x68, "num8"}, {0x69, "num9"}, {0x60, "num0"},
    {0x6B, "numplus"}, {0x6D, "num-"}, {0x6A, "num*"}, {0x6E, "num."}, {0x6F, "num/"},
    {0x70, "F1"}, {0x71, "F2"}, {0x72, "F3"}, {0x73, "F4"}, {0x74, "F5"}, {0x75, "F6"},
    {0x76, "F7"}, {0x77, "F8"}, {0x78, "F9"}, {0x79, "F10"}, {0x7A, "F11"}, {0x7B, "F12"},
    {0x26, "↑"}, {0x28, "↓"}, {0x25, "←"}, {0x27, "→"},
    {0x21, "PageUp"}, {0x22, "PageDown"}, {0x24, "Home"}, {0x23, "End"},
    {0x08, "Backspace"}, {0x2E, "Delete"}, {0x2D, "Insert"},
    {0x20, "Space"}, {0x09, "Tab"}, {0x1B, "Esc"}, {0x0D, "Enter"},
};

// Modifier keys, which only parse_key_text reads by name.
constexpr key_name modifier_keys[] = {{18, "Alt"}, {16, "Shift"}, {17, "Ctrl"}};

// These must agree with the codes in modifier_keys, since parse_key_text recognises a modifier by
// the code its name gave.
constexpr int alt_key = 18, shift_key = 16, ctrl_key = 17;

// Only ASCII letters change: the bytes of other characters are left alone.
std::string upper_ascii(std::string s) {
  // Bytes of multi-byte UTF-8 characters lie outside 'a' to 'z', so arrow names pass through
  // whole.
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

// Text made of blanks alone gives the empty string: b stops at e and the length is 0.
std::string trim_blanks(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
  return s.substr(b, e - b);
}

}  // namespace

// Any non-zero byte becomes 1. That matters because shortcuts are compared byte by byte, where
// flags 1 and 2 would differ.
c_key_mods c_key_mods::combine(const c_key_mods& a, const c_key_mods& b) {
  c_key_mods m;
  m.alt = (a.alt || b.alt) ? 1 : 0;
  m.shift = (a.shift || b.shift) ? 1 : 0;
  m.ctrl = (a.ctrl || b.ctrl) ? 1 : 0;
  return m;
}

// Packs the bytes as they are; alt and ctrl at 1 give 0x10001.
int c_key_mods::word() const { return int(alt) | int(shift) << 8 | int(ctrl) << 16; }

// Takes each byte apart from its neighbours: 0x10100 gives ctrl and shift set, alt clear.
c_key_mods c_key_mods::from_word(int word) {
  c_key_mods m;
  m.alt = (word & 0xFF) ? 1 : 0;
  m.shift = (word >> 8 & 0xFF) ? 1 : 0;
  m.ctrl = (word >> 16 & 0xFF) ? 1 : 0;
  return m;
}

// Letters are not upper-cased here, so they must come as capitals: 'A' is 0x41, the A key, while
// 'a' is 0x61, the num1 key.
c_shortcut::c_shortcut(char c) {
  switch (c) {
    case '-': key = 189; break;
    case '[': key = 219; break;
    case ']': key = 221; break;
    // The cast keeps bytes from 0x80 up positive where char is signed.
    default: key = uint8_t(c);
  }
}

c_shortcut make_shortcut(const c_key_mods& mods, int key) {
  c_shortcut s;
  s.alt = mods.alt;
  s.shift = mods.shift;
  s.ctrl = mods.ctrl;
  s.key = key;
  return s;
}

c_shortcut make_shortcut_named(const c_key_mods& mods, const std::string& name) {
  return make_shortcut(mods, key_name_to_code(name));
}

c_shortcut make_key_shortcut_named(const std::string& name) { return make_shortcut({}, key_name_to_code(name)); }

// The tables go first because many codes are also the byte of some other character: 0x70 is F1,
// yet as a byte it would read "p".
std::string key_code_to_name(int key) {
  for (const key_name& k : word_keys)
    if (k.code == key) return k.name;
  for (const key_name& k : symbol_keys)
    if (k.code == key) return k.name;
  // A code of 0 is no key; a character of byte 0 would end the text in files.
  if (key == 0) return "";
  return std::string(1, char(key));
}

// Symbols must be tried before the single-character rule. The byte of "-" is 0x2D, which is the
// code of Insert, so without the table "-" would come back as Insert instead of 189.
int key_name_to_code(const std::string& name) {
  const std::string up = upper_ascii(name);
  for (const key_name& k : symbol_keys)
    if (up == k.name) return k.code;
  if (up.size() == 1) return uint8_t(up[0]);
  for (const key_name& k : word_keys)
    if (up == upper_ascii(k.name)) return k.code;
  for (const key_name& k : modifier_keys)
    if (up == upper_ascii(k.name)) return k.code;
  return 0;
}

c_shortcut parse_key_text(const std::string& text) {
  c_shortcut s;
  size_t start = 0;
  for (;;) {
    const size_t plus = text.find('+', start);
    // At the last piece plus is npos; the count is then huge and substr stops at the end of the
    // text. A text ending in "+" leaves an empty piece, which gives key 0.
    const int code = key_name_to_code(trim_blanks(text.substr(start, plus - start)));
    if (code == alt_key)
      s.alt = 1;
    else if (code == shift_key)
      s.shift = 1;
    else if (code == ctrl_key)
      s.ctrl = 1;
    else
      s.key = code;
    if (plus == std::string::npos) break;
    start = plus + 1;
  }
  return s;
}

// With ctrl and shift set and key 0x53 this gives "Ctrl + Shift + S". Key 0 leaves "Ctrl + Shift +
// ", which parse_key_text reads back as the same flags without a key.
std::string shortcut_to_text(int mods_word, int key) {
  const c_key_mods m = c_key_mods::from_word(mods_word);
  std::string text;
  if (m.ctrl) text += "Ctrl + ";
  if (m.alt) text += "Alt + ";
  if (m.shift) text += "Shift + ";
  return text + key_code_to_name(key);
}

}  // namespace paint
