// Window timers for controls that repeat an action while a button is held.
// Each LTimer takes a slot of the one LTimerManager; its slot index is the
// system timer id on the program's main window, and one timer procedure
// serves every slot. Ticks arrive through the program's message loop.
#pragma once

#include <functional>
#include <vector>

namespace kvplus {

class LTimer {
public:
  // Registers with the manager when one exists (id −1 otherwise).
  LTimer();
  // Stops the timer, frees its slot, then drops the callback.
  virtual ~LTimer();
  LTimer(const LTimer&) = delete;
  LTimer& operator=(const LTimer&) = delete;

  // Stores interval and callback and sets the system timer on the main
  // window. Without a main window nothing ticks: the tick could not be told
  // from another timer's.
  void start(int interval_ms, std::function<void()> callback);
  // Nothing when not running.
  void stop();

  unsigned char running = 0;
  int interval = 200;
  int id = -1;
  std::function<void()> callback;
};

class LTimerManager {
public:
  // Becomes the library's timer manager.
  LTimerManager();
  // Stops being it; running timers are not stopped.
  virtual ~LTimerManager();
  LTimerManager(const LTimerManager&) = delete;
  LTimerManager& operator=(const LTimerManager&) = delete;

  // The first free slot, or a new one at the end; answers the id.
  int add(LTimer* timer);
  void remove(LTimer* timer);
  // Calls the first live timer whose id is the tick's.
  void tick(int id);

  std::vector<LTimer*> timer_slots;  // null where a timer was destroyed
};

// The library's timer manager, or null.
LTimerManager* get_timer_manager();

}  // namespace kvplus
