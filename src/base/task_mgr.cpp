#include "base/task_mgr.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "base/services.h"
#include "platform/core/debug.h"
#include "platform/core/errors.h"
#include "platform/core/kv_alloc.h"
#include "platform/core/sysinfo.h"

namespace paint {

namespace {

inline void cpu_relax() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

// Waits for a count that other threads are about to raise. Batches are small, so a
// short spin is the norm; on an overloaded machine (or under a checking tool)
// the worker may have lost its processor, so after a while the spin yields.
void spin_until_reached(const std::atomic<int32_t>& count, int32_t target) {
  for (int spins = 0; count.load(std::memory_order_acquire) < target; ++spins) {
    if (spins < 4096)
      cpu_relax();
    else
      std::this_thread::yield();
  }
}

// The pool's place among the services: the processor count read once, and the
// pool once made.
struct c_task_mgr_slot {
  int processors = 0;
  std::unique_ptr<c_task_mgr> mgr;
};

c_task_mgr* current_task_mgr() {
  c_services* s = get_services();
  c_task_mgr_slot* slot = s ? s->find<c_task_mgr_slot>() : nullptr;
  return slot ? slot->mgr.get() : nullptr;
}

}  // namespace

// --- c_thread ------------------------------------------------------------------

c_thread::~c_thread() {
  if (handle) {
    WaitForSingleObject(handle, INFINITE);
    CloseHandle(handle);
  }
}

bool c_thread::start() {
  if (!handle) {
    // Started just before a batch begins: the worker sees that batch as new.
    seen_batch = mgr->batch_starts_.load(std::memory_order_acquire);
    handle = CreateThread(nullptr, 0, thread_main, this, 0, &thread_id);
  }
  return handle != nullptr;
}

DWORD c_thread::thread_main(void* self) {
  static_cast<c_thread*>(self)->loop();
  return 0;
}

void c_thread::loop() {
  // When the worker last finished a task; it watches for batches until
  // watch_time_us after that, or after it was woken, then sleeps.
  std::chrono::steady_clock::time_point worked{};
  for (;;) {
    mgr->await_batch(*this, worked);
    if (stop.load(std::memory_order_acquire)) return;
    progress = 92;
    c_task* task = mgr->next_task(nullptr);
    const bool took = task != nullptr;
    while (task) {
      progress = 95;
      if (task->destroyed != 0) {
        // A task was deleted while still queued: the pool's state cannot be
        // trusted any more, and this ends the program.
        progress = 96;
        throw_error("error");
      }
      progress = 98;
      if (task->run_stamp != mgr->batch_counter) task->run_stamp = 0;
      task->started = 1;
      progress = 102;
      mgr->run_task(task);
      progress = 103;
      task = mgr->next_task(task);
    }
    if (took) worked = std::chrono::steady_clock::now();
  }
}

// --- c_task_mgr ----------------------------------------------------------------

c_task_mgr::c_task_mgr(int n) : worker_count(n) {
  for (int i = 0; i < n; ++i) workers.push_back(new c_thread(this));
}

c_task_mgr::~c_task_mgr() {
  // A batch that another thread is running finishes first.
  std::lock_guard<std::mutex> batch(batch_mutex_);
  for (int i = 0; i < workers.size(); ++i) workers.at(i)->stop = 1;
  // Set, not pulsed: a worker on its way to the wait must not miss it.
  SetEvent(wake.handle);
  for (int i = 0; i < workers.size(); ++i) delete workers.at(i);
  workers.resize(0);
  // Tasks submitted but never run: the pool owns those without keep.
  for (int i = 0; i < task_list.size(); ++i)
    if (!task_list.at(i)->keep) delete task_list.at(i);
}

void c_task_mgr::add_task(c_task* task) {
  c_critical_section::lock lock(queue_lock);
  task->run_stamp = batch_counter;
  task_list.push_back(task);
  todo_list.push_back(task);
  todo_left_.store(todo_list.size(), std::memory_order_release);
}

c_task* c_task_mgr::next_task(c_task* finished) {
  // Threads that only look for work leave the lock alone when there is none:
  // as a batch starts every watching worker looks at once.
  if (!finished && todo_left_.load(std::memory_order_acquire) == 0) return nullptr;
  c_critical_section::lock lock(queue_lock);
  c_task* next = nullptr;
  if (running.load(std::memory_order_acquire) && !todo_list.empty()) {
    next = todo_list.back();
    todo_list.pop_back();
    todo_left_.store(todo_list.size(), std::memory_order_release);
  }
  if (finished) {
    done_list.push_back(finished);
    // The last touch of the finished task: the caller may destroy it once the
    // batch's done count is reached.
    finished->done.store(1, std::memory_order_release);
    done_count_.store(done_list.size(), std::memory_order_release);
  }
  return next;
}

void c_task_mgr::run_task(c_task* task) {
  try {
    task->run();
  } catch (...) {
    c_critical_section::lock lock(queue_lock);
    if (!first_error_) first_error_ = std::current_exception();
  }
}

void c_task_mgr::await_batch(c_thread& worker, std::chrono::steady_clock::time_point& worked) {
  using clock = std::chrono::steady_clock;
  worker.progress = 87;
  // Watch: the next batch of a quick run arrives within microseconds, and
  // seeing it here costs the caller no system call. A worker watches only
  // until watch_time_us after it last found a task: batches that leave it
  // nothing to do have threads enough, and a watching thread takes processor
  // time from those that work. The clock is read every few looks only.
  const clock::time_point until = worked + std::chrono::microseconds(watch_time_us);
  for (int looks = 0;; ++looks) {
    const uint32_t starts = batch_starts_.load(std::memory_order_acquire);
    if (starts != worker.seen_batch) {
      worker.seen_batch = starts;
      return;
    }
    if (worker.stop.load(std::memory_order_acquire)) return;
    if (looks % 16 == 0 && clock::now() >= until) break;
    cpu_relax();
  }
  // Sleep. The worker counts itself a sleeper before its last look, and run()
  // counts the sleepers after it starts the batch (both sequentially
  // consistent): either the worker sees the new batch here or run() sees the
  // sleeper. A pulse that comes before the wait begins is missed, as any pulse
  // may be, and run() does not pulse while enough workers are awake; the
  // caller then does the sleeper's share.
  sleepers_.fetch_add(1, std::memory_order_seq_cst);
  if (batch_starts_.load(std::memory_order_seq_cst) == worker.seen_batch &&
      !worker.stop.load(std::memory_order_acquire))
    WaitForSingleObject(wake.handle, INFINITE);
  sleepers_.fetch_sub(1, std::memory_order_seq_cst);
  worker.seen_batch = batch_starts_.load(std::memory_order_acquire);
  // Woken because the batches want more threads: even when this one comes too
  // late for it, the worker watches for the next.
  worked = clock::now();
}

void c_task_mgr::run() {
  {
    c_critical_section::lock lock(queue_lock);
    if (task_list.empty()) return;
    if (!done_list.empty()) {
      dump_lists();
      throw_error("error");
    }
  }
  if (running.load()) throw_error("error");
  std::unique_lock<std::mutex> batch(batch_mutex_);
  int32_t count;
  {
    c_critical_section::lock lock(queue_lock);
    if (task_list.empty()) return;  // a concurrent run took the batch meanwhile
    if (todo_list.size() != task_list.size()) dputs("todo_task_list.size() != task_list.size()");
    count = task_list.size();
  }
  running.store(1, std::memory_order_release);
  run_batch(count);
  running.store(0, std::memory_order_release);
  clear_batch();
  ++batch_counter;
  std::exception_ptr error;
  {
    c_critical_section::lock lock(queue_lock);
    error.swap(first_error_);
  }
  batch.unlock();
  if (error) std::rethrow_exception(error);
}

void c_task_mgr::run_batch(int32_t count) {
  for (int i = 0; i < workers.size(); ++i) workers.at(i)->start();
  // Watching workers see the count change. Sleeping ones need the event, but
  // a pulse costs the caller a system call and the woken come late, so it
  // goes out only when the workers awake (watching, or just done with the
  // last batch) are fewer than half the batch's other tasks, at least one.
  // Those it wakes watch for the next batches; those the batches leave idle
  // go back to sleep.
  batch_starts_.fetch_add(1, std::memory_order_seq_cst);
  const int32_t asleep = sleepers_.load(std::memory_order_seq_cst);
  if (asleep > 0 && workers.size() - asleep < std::max(1, (count - 1) / 2)) PulseEvent(wake.handle);
  for (c_task* task = next_task(nullptr); task; task = next_task(task)) run_task(task);
  // Every task must be done before the caller goes on: kept tasks often live
  // on its stack. The done count rises, under the queue lock, just after each
  // task's done flag is set, which is the pool's last touch of the task.
  spin_until_reached(done_count_, count);
}

void c_task_mgr::clear_batch() {
  c_critical_section::lock lock(queue_lock);
  for (int i = 0; i < task_list.size(); ++i)
    if (!task_list.at(i)->done.load()) throw_error("error");
  for (int i = 0; i < task_list.size(); ++i)
    if (!task_list.at(i)->keep) delete task_list.at(i);
  task_list.resize(0);
  done_list.resize(0);
  todo_list.resize(0);
  todo_left_.store(0, std::memory_order_release);
  done_count_.store(0, std::memory_order_release);
}

void c_task_mgr::dump_lists() {
  auto dump = [](ptrvector<c_task>& list) {
    const int n = list.size() < 100 ? list.size() : 100;
    for (int i = 0; i < n; ++i) {
      c_task* t = list.at(i);
      dputs(std::to_string(reinterpret_cast<uintptr_t>(t)));
      dputs(t->done.load() ? "done" : "todo");
    }
  };
  dump(task_list);
  dputs("@@@");
  dump(done_list);
}

// --- process-wide pool -----------------------------------------------------------

c_task_mgr* get_task_mgr(const char* group) {
  c_services* s = get_services();
  if (!s) return nullptr;
  c_task_mgr_slot* slot = s->find<c_task_mgr_slot>();
  if (!slot) {
    slot = s->add(std::make_unique<c_task_mgr_slot>());
    slot->processors = processor_count();
  }
  if (slot->processors <= 1) return nullptr;
  if (group && std::strcmp(group, "update") == 0) return nullptr;
  if (!slot->mgr) slot->mgr = std::make_unique<c_task_mgr>(slot->processors - 1);
  return slot->mgr.get();
}

void delete_task_mgr() {
  c_services* s = get_services();
  if (c_task_mgr_slot* slot = s ? s->find<c_task_mgr_slot>() : nullptr) slot->mgr.reset();
}

namespace {

// While the pool runs, workers allocate too: the allocator's accounting is
// taken under the pool's memory lock. Null when the block cannot be had.
void* alloc_under_pool_lock(size_t size, void* (*alloc)(std::size_t)) {
  try {
    c_task_mgr* mgr = current_task_mgr();
    if (mgr && mgr->running.load(std::memory_order_acquire)) {
      c_critical_section::lock lock(mgr->memory_lock);
      return alloc(size);
    }
    return alloc(size);
  } catch (const kv_bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

void* mt_alloc_zeroed(size_t size) { return alloc_under_pool_lock(size, kv_alloc_zeroed); }

void* mt_alloc(size_t size) { return alloc_under_pool_lock(size, kv_alloc); }

void mt_free(void* block) {
  c_task_mgr* mgr = current_task_mgr();
  if (mgr && mgr->running.load(std::memory_order_acquire)) {
    c_critical_section::lock lock(mgr->memory_lock);
    kv_free(block);
    return;
  }
  kv_free(block);
}

}  // namespace paint
