/*
 * Reads the monotonic system clock as 32-bit milliseconds and keeps a cached copy of it for
 * callers that ask very often. One background thread stores the value and then raises a flag;
 * readers test the flag and make the system call themselves while it is down. The mutex guards the
 * use count, the quit flag and the start of the thread, while readers touch only the two atomics.
 */
#include "platform/core/clock.h"

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/core/test_hooks.h"

namespace {

std::uint32_t system_ms() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // Computed in 64 bits and then cut to 32, which gives the wrap: an uptime of 4294968 s is
  // 4294968000 ms and comes out as 704.
  std::uint64_t ms = static_cast<std::uint64_t>(ts.tv_sec) * 1000u +
                     static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
  return static_cast<std::uint32_t>(ms);
}

// The refreshing thread of coarse_time, started at the first use and parked
// while there is none; it ends with the process.
class coarse_clock {
public:
  // The lock must be released before the join, because run needs the mutex to wake up and see
  // quit_.
  ~coarse_clock() {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  void add_use() {
    std::lock_guard lock(mutex_);
    if (users_++ == 0) wake_.notify_all();
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
  }

  // run raises fresh_ under the same mutex, so the flag cannot come back up after the last use has
  // lowered it.
  void remove_use() {
    std::lock_guard lock(mutex_);
    // The value stops being refreshed: readers ask the system again.
    if (--users_ == 0) fresh_.store(false, std::memory_order_relaxed);
  }

  // The refreshed value, or false when there is none.
  bool read(std::uint32_t& ms) const {
    if (!fresh_.load(std::memory_order_acquire)) return false;
    ms = now_.load(std::memory_order_relaxed);
    return true;
  }

private:
  static constexpr std::chrono::milliseconds period{5};

  void run() {
    std::unique_lock lock(mutex_);
    while (!quit_) {
      if (users_ == 0) {
        wake_.wait(lock, [this] { return quit_ || users_ > 0; });
        continue;
      }
      now_.store(system_ms(), std::memory_order_relaxed);
      // Pairs with the acquire load in read: whoever sees true also sees a stored now_.
      fresh_.store(true, std::memory_order_release);
      wake_.wait_for(lock, period, [this] { return quit_; });
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::thread thread_;
  int users_ = 0;
  bool quit_ = false;
  std::atomic<std::uint32_t> now_{0};
  std::atomic<bool> fresh_{false};
};

coarse_clock& the_coarse_clock() {
  static coarse_clock clock;
  return clock;
}

}  // namespace

std::uint32_t timeGetTime() {
  if (const auto& hook = paint::test_hooks().clock) return hook();
  return system_ms();
}

namespace paint {

std::uint32_t coarse_time() {
  if (const auto& hook = test_hooks().clock) return hook();
  std::uint32_t ms;
  return the_coarse_clock().read(ms) ? ms : system_ms();
}

c_coarse_clock_use::c_coarse_clock_use() { the_coarse_clock().add_use(); }

c_coarse_clock_use::~c_coarse_clock_use() { the_coarse_clock().remove_use(); }

}  // namespace paint
