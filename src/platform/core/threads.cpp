#include "platform/core/threads.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

// Every handle is one of these; the virtual wait tells the kinds apart.
struct kv_handle {
  virtual ~kv_handle() = default;
  virtual DWORD wait(DWORD ms) = 0;
};

// Waits on cv until done() holds or ms pass (INFINITE: no limit).
template <class Pred>
bool wait_for(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, DWORD ms,
              Pred done) {
  if (ms == INFINITE) {
    cv.wait(lock, done);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(ms), done);
}

// A manual-reset event. A pulse advances the generation: the threads waiting at
// that moment saw the old generation and leave; a later waiter sees the new one
// and blocks until the next set or pulse.
struct kv_event final : kv_handle {
  std::mutex mutex;
  std::condition_variable cv;
  bool signalled = false;
  uint64_t generation = 0;

  DWORD wait(DWORD ms) override {
    std::unique_lock<std::mutex> lock(mutex);
    const uint64_t seen = generation;
    return wait_for(cv, lock, ms, [&] { return signalled || generation != seen; })
               ? WAIT_OBJECT_0
               : WAIT_TIMEOUT;
  }
};

// What the running thread and the handle share, so that closing the handle while
// the thread still runs is safe.
struct kv_thread_state {
  std::mutex mutex;
  std::condition_variable cv;
  bool finished = false;
};

struct kv_thread final : kv_handle {
  std::shared_ptr<kv_thread_state> state = std::make_shared<kv_thread_state>();
  std::thread thread;
  std::mutex join_mutex;

  DWORD wait(DWORD ms) override {
    {
      std::unique_lock<std::mutex> lock(state->mutex);
      if (!wait_for(state->cv, lock, ms, [&] { return state->finished; })) return WAIT_TIMEOUT;
    }
    // Only one waiter joins; a later wait on an ended thread just returns.
    std::lock_guard<std::mutex> lock(join_mutex);
    if (thread.joinable()) thread.join();
    return WAIT_OBJECT_0;
  }

  ~kv_thread() override {
    if (thread.joinable()) thread.detach();
  }
};

kv_event* as_event(HANDLE h) { return dynamic_cast<kv_event*>(static_cast<kv_handle*>(h)); }

std::atomic<DWORD> next_thread_id{1};
thread_local DWORD this_thread_id = 0;

}  // namespace

HANDLE CreateThread(void*, size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD,
                    DWORD* thread_id) {
  if (!start) return nullptr;
  auto* t = new kv_thread;
  const DWORD id = next_thread_id.fetch_add(1);
  try {
    t->thread = std::thread([state = t->state, start, parameter, id] {
      this_thread_id = id;
      start(parameter);
      std::lock_guard<std::mutex> lock(state->mutex);
      state->finished = true;
      state->cv.notify_all();
    });
  } catch (const std::system_error&) {
    delete t;
    return nullptr;
  }
  if (thread_id) *thread_id = id;
  return static_cast<kv_handle*>(t);
}

DWORD GetCurrentThreadId() {
  if (this_thread_id == 0) this_thread_id = next_thread_id.fetch_add(1);
  return this_thread_id;
}

HANDLE CreateEvent(void*, BOOL manual_reset, BOOL initial_state, const char* name) {
  if (!manual_reset || name) return nullptr;
  auto* e = new kv_event;
  e->signalled = initial_state != FALSE;
  return static_cast<kv_handle*>(e);
}

BOOL SetEvent(HANDLE event) {
  kv_event* e = as_event(event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> lock(e->mutex);
  e->signalled = true;
  e->cv.notify_all();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  kv_event* e = as_event(event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> lock(e->mutex);
  e->signalled = false;
  return TRUE;
}

BOOL PulseEvent(HANDLE event) {
  kv_event* e = as_event(event);
  if (!e) return FALSE;
  std::lock_guard<std::mutex> lock(e->mutex);
  ++e->generation;
  e->signalled = false;
  e->cv.notify_all();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD ms) {
  if (!handle) return WAIT_FAILED;
  return static_cast<kv_handle*>(handle)->wait(ms);
}

BOOL CloseHandle(HANDLE handle) {
  if (!handle) return FALSE;
  delete static_cast<kv_handle*>(handle);
  return TRUE;
}

void InitializeCriticalSection(CRITICAL_SECTION* cs) { cs->impl = new std::recursive_mutex; }

void EnterCriticalSection(CRITICAL_SECTION* cs) {
  static_cast<std::recursive_mutex*>(cs->impl)->lock();
}

void LeaveCriticalSection(CRITICAL_SECTION* cs) {
  static_cast<std::recursive_mutex*>(cs->impl)->unlock();
}

void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  delete static_cast<std::recursive_mutex*>(cs->impl);
  cs->impl = nullptr;
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
