// Owning wrappers of the platform's critical section and manual-reset event.
#pragma once

#include "platform/core/threads.h"

namespace paint {

// A recursive lock; c_critical_section::lock enters it for a scope. A spin
// count suits locks held briefly under contention (see
// InitializeCriticalSectionAndSpinCount).
class c_critical_section {
public:
  explicit c_critical_section(DWORD spin_count = 0) { InitializeCriticalSectionAndSpinCount(&cs_, spin_count); }
  ~c_critical_section() { DeleteCriticalSection(&cs_); }
  c_critical_section(const c_critical_section&) = delete;
  c_critical_section& operator=(const c_critical_section&) = delete;

  void enter() { EnterCriticalSection(&cs_); }
  void leave() { LeaveCriticalSection(&cs_); }

  class lock {
  public:
    explicit lock(c_critical_section& cs) : cs_(cs) { cs_.enter(); }
    ~lock() { cs_.leave(); }
    lock(const lock&) = delete;
    lock& operator=(const lock&) = delete;

  private:
    c_critical_section& cs_;
  };

private:
  CRITICAL_SECTION cs_;
};

// A manual-reset event, created unsignalled and unnamed.
class c_mt_event {
public:
  c_mt_event() : handle(CreateEvent(nullptr, TRUE, FALSE, nullptr)) {}
  ~c_mt_event() { CloseHandle(handle); }
  c_mt_event(const c_mt_event&) = delete;
  c_mt_event& operator=(const c_mt_event&) = delete;

  HANDLE handle;
};

}  // namespace paint
