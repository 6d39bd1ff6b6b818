// Keyboard and mouse input as the program sees it: the application-wide key
// state, the mapping of keys to virtual-key codes, the pointer position and the
// input-method result string.
//
// Key state: one table for the whole process, fed as input arrives (keys and
// mouse buttons) and reconciled with the window system's modifier and button
// state when the application or the focus changes. GetKeyState answers with
// the high bit (a negative SHORT) while a key is down and the low bit as its
// toggle; GetAsyncKeyState reads the same table (platform/core/key_state.h,
// where code without a GUI reads it too).
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/core/key_state.h"
#include "platform/gui/gui_types.h"

BOOL GetCursorPos(POINT* p);

// Input-method result strings: WM_IME_COMPOSITION with GCS_RESULTSTR carries a
// committed text, read with ImmGetCompositionStringA as UTF-8 cut at a character
// boundary (a null buffer or size 0 asks for the full length).
HIMC ImmGetContext(HWND h);
BOOL ImmReleaseContext(HWND h, HIMC imc);
LONG ImmGetCompositionStringA(HIMC imc, DWORD index, void* buf, DWORD size);

struct xkb_keymap;

namespace paint {

// Virtual-key code of a key, from the unshifted keysym of the physical key (so
// Shift never changes it). 0 for keys the program has no code for.
//
// "\" is the key the key tables name "＼" (226): on the Japanese layout
// the key left of the right Shift, elsewhere whichever key types "\", so its
// bindings work on keyboards without that key. Only the Japanese layout's ¥
// key (KEY_YEN, evdev_code 124), which types "\" as well, keeps its own code
// (220).
int vk_from_keysym(unsigned keysym, int evdev_code);
// The fallback from the window system's key code, for platforms without a
// keymap: keypad keys by the keypad flag; shifted symbols map to the
// Japanese-layout key they are typed on, and "\" to the "＼" key.
int vk_from_qt_key(int qt_key, bool keypad);
// Virtual-key code of a key event: keypad keys by their key code; else from
// the keymap's unshifted keysym of the physical key (keycode, an X key code)
// when that gives one; else a key that typed "\" (text) is the "＼" key, as on
// layouts that put "\" behind AltGr; else vk_from_qt_key. keymap may be null.
int vk_from_key(xkb_keymap* keymap, unsigned keycode, int qt_key, bool keypad, std::string_view text);

}  // namespace paint
