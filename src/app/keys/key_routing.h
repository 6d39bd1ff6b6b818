// Where every key press and release of the main windows, the menu window and
// the panel windows goes, and the Alt and Space system keys the application's
// message hook catches.
//
// A slider into which the user is typing a value takes every key. Otherwise
// the application handles it (c_app1::key_down, key_up): the tool state's
// modifier keys; the key presets (key_presets.h), which switch brush, colours
// and current layer while their key is held and are undone on its release
// unless the key was pressed twice within 300 ms or the preset is not
// temporary; the shortcuts of the command catalogue; and the spring-loaded
// tool switch: a tool shortcut held longer than tool parameter 30613 (ms)
// returns to the previous tool on release.
//
// The preset looked up is the plain table's, or the Ctrl table's while Shift
// or Ctrl is held (Alt reads the plain table): presets the assignment window
// stores under Shift or Alt are saved but never applied.
#pragma once

#include "platform/gui/vcl/controls.h"

namespace paint {

class c_key_cmd2;

void route_key_down(WORD key, TShiftState shift);
void route_key_up(WORD key, TShiftState shift);

// The enabled preset for the key under the held modifiers, or null (also for
// a key outside 0 … 255).
c_key_cmd2* find_key_cmd(int key);
// Saves the colours, transparent flag, brush and current layer, then applies
// the key's preset; false without one.
bool apply_key_binding_state(int key);
// Ends the current binding, first putting back what it changed when it is
// temporary and its press came more than 300 ms after the one before; false
// without a binding.
bool restore_key_binding_state();
// Every key but Shift, Ctrl, Alt and Space.
bool is_plain_key(int key);
// The commands that choose a tool: cmd::tool_choose_first … cmd::tool_choose_last.
bool is_tool_command(int id);
// Forgets the current binding and the time of the last press (start-up and
// tests).
void reset_key_routing();

}  // namespace paint
