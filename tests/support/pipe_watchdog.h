// A test that opens a named pipe, where a wrong open would wait for the other
// end for good: should the open still wait after a while, the watchdog opens
// the pipe itself (both ends), so that the open returns and the test ends,
// and remembers that it had to. The while is long (20 s): a refusal takes
// microseconds, and a busy machine must not make a sound open look held.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kvtest {

class pipe_watchdog {
public:
  explicit pipe_watchdog(std::string pipe, std::chrono::milliseconds patience = std::chrono::seconds(20))
      : pipe_(std::move(pipe)), thread_([this, patience] {
          std::unique_lock lock(mutex_);
          if (done_cv_.wait_for(lock, patience, [this] { return done_; })) return;
          fired_ = true;
          // Read and write at once: whichever end the open waits for.
          const int fd = ::open(pipe_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
          lock.unlock();
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
          if (fd >= 0) ::close(fd);
        }) {}
  ~pipe_watchdog() { stop(); }
  pipe_watchdog(const pipe_watchdog&) = delete;
  pipe_watchdog& operator=(const pipe_watchdog&) = delete;

  // Ends the watch; true when the open had to be freed.
  bool stop() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_all();
    if (thread_.joinable()) thread_.join();
    return fired_;
  }

private:
  std::string pipe_;
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  bool fired_ = false;
  std::thread thread_;
};

}  // namespace kvtest
