/*
 * Tries the queue first, then the watched presses, and last the keyboard itself, where a press
 * takes two pressed() calls to show: one that finds the key up, a later one that finds it down.
 */
#include "platform/gui/key_watch.h"

#include "platform/core/key_state.h"
#include "platform/gui/gui_internal.h"

namespace paint {

bool key_down_now(int vk) {
  const int down = gui::keyboard_key_down(vk);
  // Negative means the keyboard gave no answer; 0 is up.
  return down < 0 ? GetAsyncKeyState(vk) < 0 : down > 0;
}

c_key_press_watch::c_key_press_watch(int vk) : vk_(vk), loop_mark_(gui::messages_taken()) {
  gui::begin_press_watch();
}

c_key_press_watch::~c_key_press_watch() { gui::end_press_watch(); }

bool c_key_press_watch::pressed() {
  if (gui::take_queued_key_press(vk_)) return true;
  if (gui::take_watched_press(vk_)) return true;
  const auto now = std::chrono::steady_clock::now();
  if (now < next_ask_) return false;
  next_ask_ = now + std::chrono::milliseconds(10);
  const int down = gui::keyboard_key_down(vk_);
  if (down < 0) return false;
  // Whatever the loop took meanwhile may have been this key's press.
  if (const std::uint64_t mark = gui::messages_taken(); mark != loop_mark_) {
    loop_mark_ = mark;
    // Without this, an up seen before the loop ran would make a still-held, already handled key
    // count as new.
    seen_up_ = false;
  }
  if (!down) {
    seen_up_ = true;
    return false;
  }
  // Down at the first question gives false; up, then down at the next, gives true.
  return seen_up_;
}

}  // namespace paint
