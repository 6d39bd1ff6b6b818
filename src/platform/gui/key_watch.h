// A watch for one key while the GUI thread is busy and the message loop does
// not turn (a script that runs for long): the window system's input is not
// taken meanwhile, so neither the key table nor the windows hear the key.
// The watch asks what can still be known: the input already queued, the
// presses on the program's windows that the X server reports to the watch's
// own connection (a press and release between two questions counts), and the
// keyboard itself (the X server's key map, which answers also before any
// window is shown and whatever window has the focus).
#pragma once

#include <chrono>
#include <cstdint>

namespace paint {

// Whether the key is down at this moment, asked of the keyboard itself (the
// key table is only as new as the last input the loop took); where the
// keyboard cannot be asked (no X server), the key table's answer. Each call
// is a round trip to the window system.
bool key_down_now(int vk);

class c_key_press_watch {
public:
  explicit c_key_press_watch(int vk);
  ~c_key_press_watch();
  c_key_press_watch(const c_key_press_watch&) = delete;
  c_key_press_watch& operator=(const c_key_press_watch&) = delete;

  // True when the key went down since the watch began. A queued press
  // answers it and is taken out of the queue with its character (the other
  // input stays, in its order), and a press the X server reported is dropped
  // when the loop takes it later, so the press that was used here does not
  // act again once the loop turns. On the keyboard a key counts once it is
  // seen up and then down, so a key already held when the watch began, or
  // one the loop has handled since (a press that closed a message box on the
  // way), is not taken for a new press. The keyboard is asked at most every
  // 10 ms: each question is a round trip to the window system.
  bool pressed();

private:
  int vk_;
  bool seen_up_ = false;
  std::uint64_t loop_mark_;
  std::chrono::steady_clock::time_point next_ask_{};
};

}  // namespace paint
