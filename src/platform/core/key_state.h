// The application-wide key state: one table of virtual keys (and mouse
// buttons) for the whole process. The GUI layer feeds it as input arrives;
// code without a GUI (and tests) reads and sets it here.
#pragma once

#include <cstdint>

// The high bit (a negative value) while the key is down; the low bit is its
// toggle, flipped on each press.
std::int16_t GetKeyState(int vk);
// The same table: input is fed as it arrives, so both answer alike.
std::int16_t GetAsyncKeyState(int vk);

namespace paint {

// Marks a key down or up; a press of a key that was up flips its toggle.
void set_key_down(int vk, bool down);
// Every key up and every toggle off.
void clear_key_state();

}  // namespace paint
