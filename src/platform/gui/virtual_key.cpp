#include "platform/gui/virtual_key.h"

#include <linux/input-event-codes.h>

#include <QtCore/qnamespace.h>
#include <array>
#include <string_view>

#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/gui/gui_types.h"

namespace paint {

namespace {

// A key's place on the keyboard is its evdev code, the X key code less 8;
// the codes are named after the US legends (KEY_BACKSLASH is the key above
// Return on ISO keyboards, KEY_102ND the one left of Z).
constexpr unsigned kX11KeycodeOffset = 8;

struct place_sym {
  int place;
  unsigned sym;  // unshifted
};

struct place_vk {
  int place;
  int vk;
};

// A layout's codes for its symbol keys, and the unshifted symbols of keys
// that tell it from the other layouts (all must match).
struct layout_codes {
  const char* name;  // for the reader
  std::array<place_sym, 2> signature;
  std::array<place_vk, 12> keys;  // unused entries are {0, 0}
};

// The standard Japanese layout's symbol keys and what they type unshifted.
// Its keys keep the codes vk_from_keysym gives what they type; the kana
// layouts, whose keys type kana that have no code, take the codes of the
// keys at the same places here.
constexpr std::array<place_sym, 12> kJapaneseKeys{{
    {KEY_MINUS, XKB_KEY_minus}, {KEY_EQUAL, XKB_KEY_asciicircum}, {KEY_YEN, XKB_KEY_backslash},
    {KEY_LEFTBRACE, XKB_KEY_at}, {KEY_RIGHTBRACE, XKB_KEY_bracketleft}, {KEY_SEMICOLON, XKB_KEY_semicolon},
    {KEY_APOSTROPHE, XKB_KEY_colon}, {KEY_BACKSLASH, XKB_KEY_bracketright}, {KEY_COMMA, XKB_KEY_comma},
    {KEY_DOT, XKB_KEY_period}, {KEY_SLASH, XKB_KEY_slash}, {KEY_RO, XKB_KEY_backslash},
}};

constexpr place_sym japanese_key(int place) {
  for (const place_sym& k : kJapaneseKeys)
    if (k.place == place) return k;
  return {0, 0};
}

// "@" and ":" where the US layout has "[" and "'".
constexpr std::array<place_sym, 2> kJapaneseSignature{japanese_key(KEY_LEFTBRACE),
                                                      japanese_key(KEY_APOSTROPHE)};

// The other layouts whose symbol keys Windows gives codes of their own, tried
// in turn; the German-like, Nordic and Portuguese ones differ only in where
// "+" is.
constexpr layout_codes kLayouts[] = {
    {"UK, Irish",
     {{{KEY_BACKSLASH, XKB_KEY_numbersign}, {KEY_GRAVE, XKB_KEY_grave}}},
     {{{KEY_GRAVE, VK_OEM_8}, {KEY_MINUS, VK_OEM_MINUS}, {KEY_EQUAL, VK_OEM_PLUS},
       {KEY_LEFTBRACE, VK_OEM_4}, {KEY_RIGHTBRACE, VK_OEM_6}, {KEY_SEMICOLON, VK_OEM_1},
       {KEY_APOSTROPHE, VK_OEM_3}, {KEY_BACKSLASH, VK_OEM_7}, {KEY_102ND, VK_OEM_5},
       {KEY_COMMA, VK_OEM_COMMA}, {KEY_DOT, VK_OEM_PERIOD}, {KEY_SLASH, VK_OEM_2}}}},
    {"French",
     {{{KEY_Q, XKB_KEY_a}, {KEY_EQUAL, XKB_KEY_equal}}},
     {{{KEY_GRAVE, VK_OEM_7}, {KEY_MINUS, VK_OEM_4}, {KEY_EQUAL, VK_OEM_PLUS},
       {KEY_LEFTBRACE, VK_OEM_6}, {KEY_RIGHTBRACE, VK_OEM_1}, {KEY_APOSTROPHE, VK_OEM_3},
       {KEY_BACKSLASH, VK_OEM_5}, {KEY_102ND, VK_OEM_102}, {KEY_M, VK_OEM_COMMA},
       {KEY_COMMA, VK_OEM_PERIOD}, {KEY_DOT, VK_OEM_2}, {KEY_SLASH, VK_OEM_8}}}},
    {"Belgian",
     {{{KEY_Q, XKB_KEY_a}, {KEY_EQUAL, XKB_KEY_minus}}},
     {{{KEY_GRAVE, VK_OEM_7}, {KEY_MINUS, VK_OEM_4}, {KEY_EQUAL, VK_OEM_MINUS},
       {KEY_LEFTBRACE, VK_OEM_6}, {KEY_RIGHTBRACE, VK_OEM_1}, {KEY_APOSTROPHE, VK_OEM_3},
       {KEY_BACKSLASH, VK_OEM_5}, {KEY_102ND, VK_OEM_102}, {KEY_M, VK_OEM_COMMA},
       {KEY_COMMA, VK_OEM_PERIOD}, {KEY_DOT, VK_OEM_2}, {KEY_SLASH, VK_OEM_PLUS}}}},
    {"Swiss",
     {{{KEY_GRAVE, XKB_KEY_section}, {KEY_BACKSLASH, XKB_KEY_dollar}}},
     {{{KEY_GRAVE, VK_OEM_2}, {KEY_MINUS, VK_OEM_4}, {KEY_EQUAL, VK_OEM_6},
       {KEY_LEFTBRACE, VK_OEM_1}, {KEY_RIGHTBRACE, VK_OEM_3}, {KEY_SEMICOLON, VK_OEM_7},
       {KEY_APOSTROPHE, VK_OEM_5}, {KEY_BACKSLASH, VK_OEM_8}, {KEY_102ND, VK_OEM_102},
       {KEY_COMMA, VK_OEM_COMMA}, {KEY_DOT, VK_OEM_PERIOD}, {KEY_SLASH, VK_OEM_MINUS}}}},
    {"German, Austrian, Spanish, Italian",
     {{{KEY_RIGHTBRACE, XKB_KEY_plus}, {0, 0}}},
     {{{KEY_GRAVE, VK_OEM_5}, {KEY_MINUS, VK_OEM_4}, {KEY_EQUAL, VK_OEM_6},
       {KEY_LEFTBRACE, VK_OEM_1}, {KEY_RIGHTBRACE, VK_OEM_PLUS}, {KEY_SEMICOLON, VK_OEM_3},
       {KEY_APOSTROPHE, VK_OEM_7}, {KEY_BACKSLASH, VK_OEM_2}, {KEY_102ND, VK_OEM_102},
       {KEY_COMMA, VK_OEM_COMMA}, {KEY_DOT, VK_OEM_PERIOD}, {KEY_SLASH, VK_OEM_MINUS}}}},
    {"Swedish, Finnish, Norwegian, Danish",
     {{{KEY_MINUS, XKB_KEY_plus}, {0, 0}}},
     {{{KEY_GRAVE, VK_OEM_5}, {KEY_MINUS, VK_OEM_PLUS}, {KEY_EQUAL, VK_OEM_4},
       {KEY_LEFTBRACE, VK_OEM_6}, {KEY_RIGHTBRACE, VK_OEM_1}, {KEY_SEMICOLON, VK_OEM_3},
       {KEY_APOSTROPHE, VK_OEM_7}, {KEY_BACKSLASH, VK_OEM_2}, {KEY_102ND, VK_OEM_102},
       {KEY_COMMA, VK_OEM_COMMA}, {KEY_DOT, VK_OEM_PERIOD}, {KEY_SLASH, VK_OEM_MINUS}}}},
    {"Portuguese",
     {{{KEY_LEFTBRACE, XKB_KEY_plus}, {0, 0}}},
     {{{KEY_GRAVE, VK_OEM_5}, {KEY_MINUS, VK_OEM_4}, {KEY_EQUAL, VK_OEM_6},
       {KEY_LEFTBRACE, VK_OEM_PLUS}, {KEY_RIGHTBRACE, VK_OEM_1}, {KEY_SEMICOLON, VK_OEM_3},
       {KEY_APOSTROPHE, VK_OEM_7}, {KEY_BACKSLASH, VK_OEM_2}, {KEY_102ND, VK_OEM_102},
       {KEY_COMMA, VK_OEM_COMMA}, {KEY_DOT, VK_OEM_PERIOD}, {KEY_SLASH, VK_OEM_MINUS}}}},
    {"Dvorak",
     {{{KEY_Q, XKB_KEY_apostrophe}, {KEY_W, XKB_KEY_comma}}},
     {{{KEY_GRAVE, VK_OEM_3}, {KEY_MINUS, VK_OEM_4}, {KEY_EQUAL, VK_OEM_6},
       {KEY_Q, VK_OEM_7}, {KEY_W, VK_OEM_COMMA}, {KEY_E, VK_OEM_PERIOD},
       {KEY_LEFTBRACE, VK_OEM_2}, {KEY_RIGHTBRACE, VK_OEM_PLUS}, {KEY_APOSTROPHE, VK_OEM_MINUS},
       {KEY_BACKSLASH, VK_OEM_5}, {KEY_102ND, VK_OEM_102}, {KEY_Z, VK_OEM_1}}}},
};

// US and every layout not named above.
constexpr layout_codes kUs{
    "US",
    {},
    {{{KEY_GRAVE, VK_OEM_3}, {KEY_MINUS, VK_OEM_MINUS}, {KEY_EQUAL, VK_OEM_PLUS},
      {KEY_LEFTBRACE, VK_OEM_4}, {KEY_RIGHTBRACE, VK_OEM_6}, {KEY_SEMICOLON, VK_OEM_1},
      {KEY_APOSTROPHE, VK_OEM_7}, {KEY_BACKSLASH, VK_OEM_5}, {KEY_102ND, VK_OEM_102},
      {KEY_COMMA, VK_OEM_COMMA}, {KEY_DOT, VK_OEM_PERIOD}, {KEY_SLASH, VK_OEM_2}}}};

// The letters of a US keyboard's letter block, by place.
constexpr struct {
  int first;
  const char* letters;
} kUsLetterRows[] = {{KEY_Q, "QWERTYUIOP"}, {KEY_A, "ASDFGHJKL"}, {KEY_Z, "ZXCVBNM"}};

// The unshifted keysym of a key in a layout; 0 when it has none. A key with
// fewer layouts than the keymap follows its own rule for the others (wrap,
// clamp or redirect), as the keyboard does.
unsigned unshifted_sym(xkb_keymap* keymap, unsigned layout, unsigned keycode) {
  const xkb_keysym_t* syms = nullptr;
  if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms) <= 0) return 0;
  return syms[0];
}

bool has_signature(xkb_keymap* keymap, unsigned layout, const std::array<place_sym, 2>& signature) {
  bool any = false;
  for (const place_sym& s : signature) {
    if (s.place == 0) continue;
    if (unshifted_sym(keymap, layout, unsigned(s.place) + kX11KeycodeOffset) != s.sym) return false;
    any = true;
  }
  return any;
}

// Every Japanese layout says so in its name, also those whose keys are
// elsewhere (Dvorak) or type kana; the keys tell keymaps without names.
bool is_japanese(xkb_keymap* keymap, unsigned layout) {
  const xkb_layout_index_t layouts = xkb_keymap_num_layouts(keymap);
  const char* name = layouts ? xkb_keymap_layout_get_name(keymap, layout % layouts) : nullptr;
  if (name && std::string_view(name).starts_with("Japanese")) return true;
  return has_signature(keymap, layout, kJapaneseSignature);
}

// Of the layouts other than the Japanese ones.
const layout_codes& layout_of(xkb_keymap* keymap, unsigned layout) {
  for (const layout_codes& codes : kLayouts)
    if (has_signature(keymap, layout, codes.signature)) return codes;
  return kUs;
}

int digit_of_place(int place) {
  if (place >= KEY_1 && place <= KEY_9) return '1' + (place - KEY_1);
  return place == KEY_0 ? '0' : 0;
}

int us_letter_of_place(int place) {
  for (const auto& row : kUsLetterRows) {
    const int i = place - row.first;
    if (i >= 0 && i < int(std::string_view(row.letters).size())) return row.letters[i];
  }
  return 0;
}

// The code of a key of the digit row, of the layout's table or of the letter
// block (a letter of another script, or a symbol there) by its place alone;
// 0 for other keys.
int code_of_place(const layout_codes& codes, int place) {
  if (int digit = digit_of_place(place)) return digit;
  for (const place_vk& k : codes.keys)
    if (k.place != 0 && k.place == place) return k.vk;
  return us_letter_of_place(place);
}

// The same on the standard Japanese layout.
int japanese_code_of_place(int place) {
  if (int digit = digit_of_place(place)) return digit;
  if (const place_sym k = japanese_key(place); k.place != 0) return vk_from_keysym(k.sym, place);
  return us_letter_of_place(place);
}

int letter_of_sym(unsigned sym) {
  if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return int(sym - XKB_KEY_a) + 'A';
  if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return int(sym - XKB_KEY_A) + 'A';
  return 0;
}

}  // namespace

int vk_from_keysym(unsigned sym, int evdev_code) {
  if (int letter = letter_of_sym(sym)) return letter;
  if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return int(sym - XKB_KEY_0) + '0';
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return int(sym - XKB_KEY_F1) + VK_F1;
  if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return int(sym - XKB_KEY_KP_0) + VK_NUMPAD0;
  static const struct {
    unsigned sym;
    int vk;
  } table[] = {
      {XKB_KEY_BackSpace, VK_BACK}, {XKB_KEY_Tab, VK_TAB}, {XKB_KEY_ISO_Left_Tab, VK_TAB},
      {XKB_KEY_Return, VK_RETURN}, {XKB_KEY_KP_Enter, VK_RETURN}, {XKB_KEY_Escape, VK_ESCAPE},
      {XKB_KEY_space, VK_SPACE}, {XKB_KEY_Shift_L, VK_SHIFT}, {XKB_KEY_Shift_R, VK_SHIFT},
      {XKB_KEY_Control_L, VK_CONTROL}, {XKB_KEY_Control_R, VK_CONTROL}, {XKB_KEY_Alt_L, VK_MENU},
      {XKB_KEY_Alt_R, VK_MENU}, {XKB_KEY_Meta_L, VK_MENU}, {XKB_KEY_Meta_R, VK_MENU},
      {XKB_KEY_Pause, VK_PAUSE}, {XKB_KEY_Caps_Lock, VK_CAPITAL}, {XKB_KEY_Prior, VK_PRIOR},
      {XKB_KEY_Next, VK_NEXT}, {XKB_KEY_End, VK_END}, {XKB_KEY_Home, VK_HOME}, {XKB_KEY_Left, VK_LEFT},
      {XKB_KEY_Up, VK_UP}, {XKB_KEY_Right, VK_RIGHT}, {XKB_KEY_Down, VK_DOWN}, {XKB_KEY_Insert, VK_INSERT},
      {XKB_KEY_Delete, VK_DELETE}, {XKB_KEY_Menu, VK_APPS},
      {XKB_KEY_KP_Multiply, VK_MULTIPLY}, {XKB_KEY_KP_Add, VK_ADD}, {XKB_KEY_KP_Subtract, VK_SUBTRACT},
      {XKB_KEY_KP_Decimal, VK_DECIMAL}, {XKB_KEY_KP_Divide, VK_DIVIDE},
      {XKB_KEY_Henkan_Mode, VK_CONVERT}, {XKB_KEY_Muhenkan, VK_NONCONVERT},
      {XKB_KEY_Hiragana_Katakana, VK_KANA}, {XKB_KEY_Katakana, VK_KANA}, {XKB_KEY_Hiragana, VK_KANA},
      // The Japanese layout's symbol keys, by their unshifted symbol.
      {XKB_KEY_colon, VK_OEM_1}, {XKB_KEY_semicolon, VK_OEM_PLUS}, {XKB_KEY_comma, VK_OEM_COMMA},
      {XKB_KEY_minus, VK_OEM_MINUS}, {XKB_KEY_period, VK_OEM_PERIOD}, {XKB_KEY_slash, VK_OEM_2},
      {XKB_KEY_at, VK_OEM_3}, {XKB_KEY_bracketleft, VK_OEM_4}, {XKB_KEY_yen, VK_OEM_5},
      {XKB_KEY_bar, VK_OEM_5}, {XKB_KEY_bracketright, VK_OEM_6}, {XKB_KEY_asciicircum, VK_OEM_7},
      // Symbols no Japanese layout types unshifted, for keys of other layouts
      // outside their layout's table (the Persian keypad's "=").
      {XKB_KEY_equal, VK_OEM_PLUS}, {XKB_KEY_grave, VK_OEM_3}, {XKB_KEY_apostrophe, VK_OEM_7},
  };
  if (sym == XKB_KEY_backslash) return evdev_code == KEY_YEN ? VK_OEM_5 : VK_OEM_102;
  for (const auto& e : table)
    if (e.sym == sym) return e.vk;
  return 0;
}

int vk_from_qt_key(int key, bool keypad) {
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0 + VK_NUMPAD0;
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Enter: return VK_RETURN;
      default: break;  // navigation keys of the keypad: as the main ones
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 'A';
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0 + '0';
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return key - Qt::Key_F1 + VK_F1;
  static const struct {
    int key;
    int vk;
  } table[] = {
      {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Escape, VK_ESCAPE},
      {Qt::Key_Space, VK_SPACE}, {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL},
      {Qt::Key_Alt, VK_MENU}, {Qt::Key_AltGr, VK_MENU}, {Qt::Key_Meta, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
      {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
      {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP},
      {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Insert, VK_INSERT},
      {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Menu, VK_APPS},
      {Qt::Key_Henkan, VK_CONVERT}, {Qt::Key_Muhenkan, VK_NONCONVERT}, {Qt::Key_Hiragana_Katakana, VK_KANA},
      {Qt::Key_Katakana, VK_KANA}, {Qt::Key_Hiragana, VK_KANA},
      // Symbols, unshifted and shifted, as the Japanese layout places them.
      {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Asterisk, VK_OEM_1}, {Qt::Key_Semicolon, VK_OEM_PLUS},
      {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
      {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Equal, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
      {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
      {Qt::Key_At, VK_OEM_3}, {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
      {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_102}, {Qt::Key_yen, VK_OEM_5},
      {Qt::Key_Bar, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
      {Qt::Key_AsciiCircum, VK_OEM_7}, {Qt::Key_AsciiTilde, VK_OEM_7}, {Qt::Key_Underscore, VK_OEM_102},
      {Qt::Key_Exclam, '1'}, {Qt::Key_QuoteDbl, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
      {Qt::Key_Percent, '5'}, {Qt::Key_Ampersand, '6'}, {Qt::Key_Apostrophe, '7'}, {Qt::Key_ParenLeft, '8'},
      {Qt::Key_ParenRight, '9'},
  };
  for (const auto& e : table)
    if (e.key == key) return e.vk;
  return 0;
}

int vk_from_key(xkb_keymap* keymap, unsigned layout, unsigned keycode, int qt_key, bool keypad,
                std::string_view text) {
  if (keypad) return vk_from_qt_key(qt_key, true);
  const int place = keycode > kX11KeycodeOffset ? int(keycode - kX11KeycodeOffset) : 0;
  const unsigned sym = keymap && place ? unshifted_sym(keymap, layout, keycode) : 0;

  if (keymap && place && is_japanese(keymap, layout)) {
    if (int vk = vk_from_keysym(sym, place)) return vk;
    if (text == "\\") return VK_OEM_102;
    // A key that types kana.
    if (int vk = japanese_code_of_place(place)) return vk;
    return vk_from_qt_key(qt_key, false);
  }
  const layout_codes* codes = keymap && place ? &layout_of(keymap, layout) : nullptr;
  if (int letter = letter_of_sym(sym)) return letter;
  // Before the digits: the French layout types "\" with AltGr+8.
  if ((sym == XKB_KEY_backslash || text == "\\") && place != KEY_YEN) return VK_OEM_102;
  if (int digit = digit_of_place(place)) return digit;
  if (codes) {
    if (int vk = code_of_place(*codes, place)) return vk;
    // Function, editing, modifier and input-method keys.
    if (int vk = vk_from_keysym(sym, place)) return vk;
  }
  return vk_from_qt_key(qt_key, false);
}

}  // namespace paint
