#include "platform/core/threads.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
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

// A manual-reset event on a futex word: every set and pulse advances the
// generation and wakes the threads asleep on it. A waiter that saw the old
// generation leaves; a later waiter sees the new one and sleeps until the next
// set or pulse (unless the event is signalled). No lock is shared between the
// waker and the woken, so waking many waiters costs one system call and they
// do not queue on a lock afterwards; with nobody asleep it costs none.
struct kv_event final : kv_handle {
  std::atomic<uint32_t> generation{0};
  std::atomic<bool> signalled{false};
  std::atomic<int32_t> sleepers{0};

  DWORD wait(DWORD ms) override {
    const uint32_t seen = generation.load(std::memory_order_seq_cst);
    if (signalled.load(std::memory_order_seq_cst)) return WAIT_OBJECT_0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms == INFINITE ? 0 : ms);
    for (;;) {
      timespec limit{};
      timespec* timeout = nullptr;
      if (ms != INFINITE) {
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return WAIT_TIMEOUT;
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
        limit.tv_sec = time_t(ns / 1000000000), limit.tv_nsec = long(ns % 1000000000);
        timeout = &limit;
      }
      // Counted before the last look at the generation, and the waker counts
      // the sleepers after it advances it: one of the two sees the other.
      sleepers.fetch_add(1, std::memory_order_seq_cst);
      // The kernel sleeps only while the word still holds the generation seen.
      syscall(SYS_futex, reinterpret_cast<uint32_t*>(&generation), FUTEX_WAIT_PRIVATE, seen, timeout, nullptr, 0);
      sleepers.fetch_sub(1, std::memory_order_seq_cst);
      if (generation.load(std::memory_order_seq_cst) != seen) return WAIT_OBJECT_0;
    }
  }

  void wake_all() {
    generation.fetch_add(1, std::memory_order_seq_cst);
    if (sleepers.load(std::memory_order_seq_cst) > 0)
      syscall(SYS_futex, reinterpret_cast<uint32_t*>(&generation), FUTEX_WAKE_PRIVATE, INT32_MAX, nullptr, nullptr, 0);
  }
};
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t) && std::atomic<uint32_t>::is_always_lock_free);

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

// A critical section: a lock word (0 free, 1 held, 2 held and perhaps waited
// on, so that leaving must wake a sleeper) and the owner with its depth of
// entries for recursion.
struct kv_critical_section {
  std::atomic<uint32_t> state{0};
  std::atomic<DWORD> owner{0};
  uint32_t depth = 0;
};

inline void cpu_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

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
  e->signalled.store(initial_state != FALSE);
  return static_cast<kv_handle*>(e);
}

BOOL SetEvent(HANDLE event) {
  kv_event* e = as_event(event);
  if (!e) return FALSE;
  e->signalled.store(true, std::memory_order_seq_cst);
  e->wake_all();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  kv_event* e = as_event(event);
  if (!e) return FALSE;
  e->signalled.store(false, std::memory_order_seq_cst);
  return TRUE;
}

BOOL PulseEvent(HANDLE event) {
  kv_event* e = as_event(event);
  if (!e) return FALSE;
  e->signalled.store(false, std::memory_order_seq_cst);
  e->wake_all();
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

void InitializeCriticalSection(CRITICAL_SECTION* cs) {
  cs->impl = new kv_critical_section;
  cs->spin_count = 0;
}

BOOL InitializeCriticalSectionAndSpinCount(CRITICAL_SECTION* cs, DWORD spin_count) {
  InitializeCriticalSection(cs);
  cs->spin_count = spin_count;
  return TRUE;
}

void EnterCriticalSection(CRITICAL_SECTION* cs) {
  auto* c = static_cast<kv_critical_section*>(cs->impl);
  const DWORD me = GetCurrentThreadId();
  // Only this thread can have written its own id there, and it clears it
  // before it lets go.
  if (c->owner.load(std::memory_order_relaxed) == me) {
    ++c->depth;
    return;
  }
  uint32_t expected = 0;
  bool taken = c->state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
  // Spin on reads and try again only when the lock looks free, backing off
  // after each failed try, so that the spinners do not keep taking the line
  // from the owner and from each other.
  DWORD backoff = 1;
  for (DWORD i = 0; !taken && i < cs->spin_count;) {
    for (DWORD k = 0; k < backoff; ++k) cpu_pause();
    i += backoff;
    if (c->state.load(std::memory_order_relaxed) != 0) continue;
    expected = 0;
    taken = c->state.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed);
    if (!taken && backoff < 64) backoff *= 2;
  }
  if (!taken) {
    // 2 marks a lock that may have sleepers, so that leaving wakes one.
    while (c->state.exchange(2, std::memory_order_acquire) != 0) c->state.wait(2, std::memory_order_relaxed);
  }
  c->owner.store(me, std::memory_order_relaxed);
  c->depth = 1;
}

void LeaveCriticalSection(CRITICAL_SECTION* cs) {
  auto* c = static_cast<kv_critical_section*>(cs->impl);
  if (--c->depth > 0) return;
  c->owner.store(0, std::memory_order_relaxed);
  if (c->state.exchange(0, std::memory_order_release) == 2) c->state.notify_one();
}

void DeleteCriticalSection(CRITICAL_SECTION* cs) {
  delete static_cast<kv_critical_section*>(cs->impl);
  cs->impl = nullptr;
}

void Sleep(DWORD ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
