// The thread pool: named groups of small tasks run to completion by the
// calling thread together with the workers.
//
// Pattern of use:
//   if (c_task_mgr* mgr = get_task_mgr("blend")) {
//     for (...) mgr->add_task(task);   // keep = 1 for tasks in the caller's storage
//     mgr->run();                      // the caller works too; returns when all are done
//   } else {
//     ... the same work inline ...
//   }
// There is no pool on a one-processor machine, for the group "update", or
// without a services object (base/services.h); callers then work inline.
//
// Batches often come in quick runs (the rows of one dab after another), and
// a wake through an event costs more than such a batch's work. So a worker
// watches for the next batch, pausing the processor between looks, until a
// short, bounded time (watch_time_us) after it last found a task, and only
// then sleeps on one manual-reset event. run() pulses that event only when a
// worker sleeps there and the workers awake are fewer than half the batch's
// other tasks (at least one); a pulse reaches only the workers already
// waiting. A worker that neither watches nor is woken misses the batch: the
// caller takes every task no worker took, so a batch never waits for a
// sleeping worker, and run() returns once each task has run.
//
// Tasks are taken last-in, first-out. An exception thrown by a task's run is
// caught where it ran, the task still counts as done, and run() rethrows the
// first one after the whole batch has finished and been cleared.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <mutex>

#include "base/ptrvector.h"
#include "base/sync.h"
#include "platform/core/threads.h"

namespace paint {

class c_task_mgr;

// The unit of work; subclasses add their data and override run.
class c_task {
public:
  static constexpr uint32_t destroyed_stamp = 15263;

  uint8_t started = 0;     // set by a worker just before it runs the task
  uint8_t keep = 0;       // set by the submitter: the pool does not delete the task
  uint32_t destroyed = 0; // destroyed_stamp once the destructor ran
  atomic_byte done{0};    // set, under the queue lock, when the task has run
  int32_t run_stamp = 0;  // the batch counter when submitted

  c_task() = default;
  virtual ~c_task() { destroyed = destroyed_stamp; }
  c_task(const c_task&) = delete;
  c_task& operator=(const c_task&) = delete;

  virtual void run() {}
};

// One worker thread of the pool.
class c_thread {
public:
  c_task_mgr* mgr;
  HANDLE handle = nullptr;  // none until the first batch starts it
  DWORD thread_id = 0;
  atomic_byte stop{0};
  uint8_t enabled = 1;      // consulted by nothing but the two calls below
  std::atomic<int32_t> progress{0};  // where the worker is (87 waiting … 103 task finished)
  uint32_t seen_batch = 0;  // the batch start count the worker last acted on

  explicit c_thread(c_task_mgr* mgr) : mgr(mgr) {}
  virtual ~c_thread();  // joins the thread (the pool stops it first)
  c_thread(const c_thread&) = delete;
  c_thread& operator=(const c_thread&) = delete;

  virtual void set_enabled(bool on) { enabled = on; }
  virtual bool is_enabled() { return enabled != 0; }

  // Starts the thread if it has none; false when the system refuses.
  bool start();

private:
  static DWORD thread_main(void* self);
  void loop();
};

class c_task_mgr {
public:
  static constexpr DWORD queue_lock_spins = 1000;

  atomic_byte running{0};  // set while a batch runs; tasks are taken only then
  int32_t worker_count;
  ptrvector<c_thread> workers;
  ptrvector<c_task> task_list;  // the batch, in submission order
  ptrvector<c_task> todo_list;  // not yet taken; taken from the back
  ptrvector<c_task> done_list;  // in order of completion
  // The three lists and the done flags. Held for a few list operations at a
  // time by up to every thread at once as a batch starts: it spins before it
  // blocks, since sleeping on it costs more than a small batch's work.
  c_critical_section queue_lock{queue_lock_spins};
  c_critical_section memory_lock;  // mt_alloc and mt_free during a batch
  c_mt_event wake;
  int32_t batch_counter = 0;

  // How long a worker watches for the next batch before it sleeps on the
  // event: long enough to bridge the gap between the dabs of a stroke, short
  // enough to give the processor back soon on a busy machine.
  static constexpr int watch_time_us = 50;

  // Creates the workers; their threads start with the first batch.
  explicit c_task_mgr(int workers);
  // Waits for a batch running on another thread, stops and joins the workers,
  // and deletes submitted tasks that were never run (those without keep).
  virtual ~c_task_mgr();
  c_task_mgr(const c_task_mgr&) = delete;
  c_task_mgr& operator=(const c_task_mgr&) = delete;

  // Stamps the task and appends it to the batch; a task without keep now
  // belongs to the pool.
  void add_task(c_task* task);

  // Runs the batch to completion (nothing when it is empty). Throws "error"
  // while a batch is running or when a failed batch left done tasks behind;
  // rethrows the first exception a task threw.
  void run();

private:
  friend class c_thread;

  // Under the queue lock: takes the next task while running, and marks the
  // finished one (if any) done.
  c_task* next_task(c_task* finished);
  // Runs a task, keeping the first exception of the batch.
  void run_task(c_task* task);
  // A worker's wait for a batch after seen_batch: watches for a while after
  // the worker last finished a task (at worked), then sleeps on the event, and
  // sets worked to the time it woke; returns when the worker is to stop.
  void await_batch(c_thread& worker, std::chrono::steady_clock::time_point& worked);
  void run_batch(int32_t count);
  void clear_batch();
  void dump_lists();

  std::mutex batch_mutex_;           // held by run() for the whole batch
  // Each on its own cache line: watching workers read batch_starts_ all the
  // time, and a write to anything sharing its line would stall on them.
  alignas(64) std::atomic<uint32_t> batch_starts_{0};  // counts the batches started
  alignas(64) std::atomic<int32_t> sleepers_{0};       // workers in, or on their way into, the event wait
  // Copies of the to-do and done lists' lengths, written under the queue lock
  // and read without it.
  alignas(64) std::atomic<int32_t> todo_left_{0};
  alignas(64) std::atomic<int32_t> done_count_{0};
  std::exception_ptr first_error_;  // guarded by queue_lock
};

// The pool for a task group, created on first use with processors − 1 workers;
// none with one processor, for the group "update", or without services.
c_task_mgr* get_task_mgr(const char* group);
// Deletes the pool if there is one (the next get_task_mgr makes a new one).
void delete_task_mgr();

// Heap blocks for bitmaps that tasks may make and free in parallel: while a
// batch runs each call holds the pool's memory lock. mt_alloc returns null when
// the memory cannot be had.
void* mt_alloc(size_t size);
// The same with every byte 0 (untouched pages for large blocks).
void* mt_alloc_zeroed(size_t size);
void mt_free(void* block);

}  // namespace paint
