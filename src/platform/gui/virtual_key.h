// The virtual-key code of a physical key on the user's keyboard layout: the
// code Windows gives that key on that layout, since the key tables bind codes
// (the stored ones were made on the Japanese layout).
//
// - The digit row is '1'–'9', '0' on every layout, also where its keys type
//   other characters unshifted (the French "&é\"'(-è_çà").
// - A key that types a letter is that letter; on layouts of other scripts a
//   key of the letter block is the letter of its place on a US keyboard.
// - The symbol keys have the codes the layout gives them (VK_OEM_1…VK_OEM_8,
//   VK_OEM_102, VK_OEM_PLUS/COMMA/MINUS/PERIOD) by the key's place; which
//   layout it is shows from what a few keys type. Layouts it does not know
//   have the US codes of their places.
// - "\" is the key the key tables name "＼" (226): on the Japanese layout the
//   key left of the right Shift, elsewhere whichever key types "\" (unshifted,
//   with Shift or behind AltGr), so its bindings work on keyboards without
//   that key. Only the Japanese layout's ¥ key, which types "\" as well, keeps
//   its own code (220).
// - The Japanese layouts (told by their names, or by what a few keys type)
//   keep the codes of their own symbols (vk_from_keysym); keys of a kana
//   layout have the codes of the keys at their places on the standard one.
#pragma once

#include <string_view>

struct xkb_keymap;

namespace paint {

// The Japanese layout's code of a key, from its unshifted keysym (so Shift
// never changes it); evdev_code tells its two backslash keys apart (KEY_YEN,
// 124, is 220). Non-symbol keys (function, editing, modifier, keypad and
// input-method keys) are the same on every layout. 0 for keys the program has
// no code for.
int vk_from_keysym(unsigned keysym, int evdev_code);
// The fallback from the window system's key code, for platforms without a
// keymap: keypad keys by the keypad flag; shifted symbols map to the
// Japanese-layout key they are typed on, and "\" to the "＼" key.
int vk_from_qt_key(int qt_key, bool keypad);
// Virtual-key code of a key event. keycode is the physical key (an X key
// code: the evdev code + 8; 0 when unknown), layout the keymap's active
// layout (X group), text what the key typed, qt_key the window system's code
// of that. keymap may be null (no X server): then the digit row still goes by
// the key's place, and the rest by vk_from_qt_key.
int vk_from_key(xkb_keymap* keymap, unsigned layout, unsigned keycode, int qt_key, bool keypad,
                std::string_view text);

}  // namespace paint
