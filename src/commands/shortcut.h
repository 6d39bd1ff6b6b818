// Keyboard shortcuts: three modifier flags and a virtual-key code, and their
// names in both directions.
//
// The names are the key caps of a Japanese keyboard: 187 is the ";" key, 186
// the ":" key, 192 the "@" key, 222 the "^" key, 220 the yen/backslash key and
// 226 the backslash/underscore key beside the right Shift, named "＼" (the
// full-width backslash). Named keys:
//   0x70–0x7B "F1" … "F12"        0x26 0x28 0x25 0x27 "↑" "↓" "←" "→"
//   0x21 0x22 0x24 0x23 "PageUp" "PageDown" "Home" "End"
//   0x08 0x2E 0x2D "Backspace" "Delete" "Insert"
//   0x20 0x09 0x1B 0x0D "Space" "Tab" "Esc" "Enter"
//   0x61–0x69, 0x60 "num1" … "num9", "num0"
//   0x6B 0x6D 0x6A 0x6E 0x6F "numplus" "num-" "num*" "num." "num/"
//   192 187 186 188 190 "@" ";" ":" "," "."
//   219 221 191 222 189 "[" "]" "/" "^" "-"
//   226 220 "＼" "\"
// Any other key is named by the one character whose byte value is its code
// ("A" for 0x41, "5" for 0x35).
#pragma once

#include <cstdint>
#include <string>

namespace paint {

// A set of modifier keys. Where a set travels as one integer (the modifier
// word) alt is bits 0–7, shift bits 8–15 and ctrl bits 16–23; a byte counts as
// set when it is not 0.
struct c_key_mods {
  uint8_t alt = 0;
  uint8_t shift = 0;
  uint8_t ctrl = 0;

  void clear() { alt = shift = ctrl = 0; }
  // Flag by flag: set when either input is set.
  static c_key_mods combine(const c_key_mods& a, const c_key_mods& b);
  int word() const;
  // The flags of a modifier word, each 0 or 1.
  static c_key_mods from_word(int word);
};

// One shortcut; key 0 means there is none. Equal when the three flags and the
// key code are.
struct c_shortcut {
  uint8_t alt = 0;
  uint8_t shift = 0;
  uint8_t ctrl = 0;
  int32_t key = 0;

  c_shortcut() = default;
  // The key of a character, no modifiers: the character's byte value, except
  // that "-", "[" and "]" give their keys 189, 219 and 221.
  explicit c_shortcut(char c);

  c_key_mods mods() const { return {alt, shift, ctrl}; }
  int mods_word() const { return mods().word(); }
  bool operator==(const c_shortcut& other) const = default;
};

c_shortcut make_shortcut(const c_key_mods& mods, int key);
// The key named as key_name_to_code reads it.
c_shortcut make_shortcut_named(const c_key_mods& mods, const std::string& name);
c_shortcut make_key_shortcut_named(const std::string& name);

// The key's name (table above); the empty text for 0.
std::string key_code_to_name(int key);
// The code of a key name, ignoring the case of ASCII letters ("pageup" is
// 0x21, "x" is 0x58); also "ALT" 18, "SHIFT" 16 and "CTRL" 17. 0 when the text
// names no key ("Page Up", with its blank, names none).
int key_name_to_code(const std::string& name);
// A shortcut written as key names joined by "+", blanks and tabs around each
// ignored: "Ctrl + Shift + S", "shift+ctrl+s". ALT, SHIFT and CTRL set their
// flags; any other piece, one naming no key included, becomes the key, a later
// one replacing an earlier one. Modifiers alone give key 0.
c_shortcut parse_key_text(const std::string& text);
// The set modifiers in the order Ctrl, Alt, Shift, each followed by " + ",
// then the key's name: "Ctrl + Shift + S", "Delete".
std::string shortcut_to_text(int mods_word, int key);

}  // namespace paint
