/*
 * Runs repeating callbacks on Win32 window timers. A timer takes its slot when built, and
 * timer_proc passes the id of each tick to the current manager, which finds the timer and calls
 * it. The manager must exist before the timer is built: otherwise the id stays −1 and start sets
 * no system timer.
 */
#include "plugin/toolkit/l_timer.h"

#include "platform/gui/loop.h"
#include "plugin/host_functions.h"

namespace kvplus {

namespace {

LTimerManager* g_timer_manager = nullptr;

void timer_proc(HWND, UINT, UINT_PTR id, DWORD) {
  if (g_timer_manager) g_timer_manager->tick(int(id));
}

}  // namespace

LTimerManager* get_timer_manager() { return g_timer_manager; }

LTimerManager::LTimerManager() { g_timer_manager = this; }

LTimerManager::~LTimerManager() {
  if (g_timer_manager == this) g_timer_manager = nullptr;
}

int LTimerManager::add(LTimer* timer) {
  for (size_t i = 0; i < timer_slots.size(); ++i)
    if (!timer_slots[i]) {
      timer_slots[i] = timer;
      return int(i);
    }
  timer_slots.push_back(timer);
  return int(timer_slots.size()) - 1;
}

void LTimerManager::remove(LTimer* timer) {
  // Slots are nulled, not erased, because erasing would shift later timers away from their ids.
  for (LTimer*& slot : timer_slots)
    if (slot == timer) slot = nullptr;
}

void LTimerManager::tick(int id) {
  for (size_t i = 0; i < timer_slots.size(); ++i)
    if (LTimer* t = timer_slots[i]; t && t->id == id) {
      // The callback may destroy its own timer: keep it alive for the call.
      std::function<void()> call = t->callback;
      if (call) call();
      return;
    }
}

LTimer::LTimer() {
  if (g_timer_manager) id = g_timer_manager->add(this);
}

LTimer::~LTimer() {
  // The system timer is killed while the slot is still held, since a freed id can go to another
  // timer.
  stop();
  if (g_timer_manager) {
    g_timer_manager->remove(this);
    id = -1;
  }
}

void LTimer::start(int interval_ms, std::function<void()> call) {
  interval = interval_ms;
  callback = std::move(call);
  // Starting again with the same window and id replaces the earlier system timer.
  if (HWND window = host_get_main_window(); window && id >= 0)
    SetTimer(window, UINT_PTR(id), UINT(interval), timer_proc);
  running = 1;
}

void LTimer::stop() {
  if (!running) return;
  if (HWND window = host_get_main_window(); window && id >= 0) KillTimer(window, UINT_PTR(id));
  running = 0;
}

}  // namespace kvplus
