// The optional game-pad library "plugin/kv_xinput.so" under the program
// folder, through which a controller scrolls, zooms and turns the canvas view.
//
// The program ships no such library: any library that exports the six
// functions below by name can be placed there. "get_state" (pad index) returns
// 0 when that pad is connected; "get_thumb_lx", "get_thumb_ly",
// "get_thumb_rx", "get_thumb_ry" and "get_buttons" take no argument and return
// the stick positions and the button bits of the last get_state, 16 bits
// each. A function the library does not export stays unbound. GUI thread only.
#pragma once

#include <cstdint>

namespace paint {

// One poll of a pad.
struct c_game_pad_state {
  uint16_t buttons = 0;
  int16_t left_x = 0, left_y = 0;
  int16_t right_x = 0, right_y = 0;
};

// Binds the library when the file exists (once, at start-up); a second call
// while one is bound does nothing.
void load_xinput_plugin();
// Frees the library and forgets its functions (at exit).
void unload_xinput_plugin();
// 0 with the pad's state in out; -1 when the library or its "get_state" is
// missing or "get_state" (index) answered non-zero. Missing stick or button
// functions read 0.
int poll_game_pad(int index, c_game_pad_state& out);

// The game-pad switch (tool value 30625, toggled by its command): the views
// poll the pad only while it is on.
bool game_pad_enabled();
// The last poll moved a view: the application's idle step then asks to be
// run again at once instead of waiting for the next message.
bool game_pad_in_motion();
void set_game_pad_in_motion(bool moving);

}  // namespace paint
