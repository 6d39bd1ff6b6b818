#include "platform/core/sound.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "platform/core/paths.h"
#include "platform/core/test_hooks.h"

namespace paint {
namespace {

// Every call gets a serial number. The sound being played stops as soon as a
// newer call exists, so "stop" is simply a call that plays nothing.
class sound_player {
public:
  ~sound_player() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
      pending_.reset();
      ++latest_;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
  }

  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    pending_.reset();
    ++latest_;
    done_.notify_all();
  }

  void play(wave_file wave, std::unique_ptr<sound_output> out, bool sync) {
    std::unique_lock<std::mutex> lock(mutex_);
    const std::uint64_t serial = ++latest_;
    const auto limit = std::chrono::milliseconds(wave.duration_ms() + sync_margin_ms());
    pending_.emplace(request{serial, std::move(wave), std::move(out)});
    if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    wake_.notify_all();
    done_.notify_all();  // a synchronous caller of an older sound returns
    if (!sync) return;
    const bool ended = done_.wait_for(lock, limit, [&] { return finished_ >= serial || latest_ > serial; });
    if (!ended && latest_ == serial) {
      // Stuck or slow device: give up waiting and stop the sound.
      pending_.reset();
      ++latest_;
    }
  }

  void wait_idle() {
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [&] { return !pending_ && !busy_; });
  }

private:
  struct request {
    std::uint64_t serial;
    wave_file wave;
    std::unique_ptr<sound_output> out;
  };

  static int sync_margin_ms() {
    const int m = test_hooks().sound_sync_margin_ms;
    return m >= 0 ? m : kSoundSyncMarginMs;
  }

  void run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return quit_ || pending_.has_value(); });
      if (quit_) return;
      request r = std::move(*pending_);
      pending_.reset();
      busy_ = true;
      lock.unlock();
      play_one(r);
      r.out.reset();  // closes the device before the next sound opens it
      lock.lock();
      busy_ = false;
      if (r.serial > finished_) finished_ = r.serial;
      done_.notify_all();
    }
  }

  bool current(std::uint64_t serial) {
    std::lock_guard<std::mutex> lock(mutex_);
    return latest_ == serial;
  }

  void play_one(request& r) {
    if (!current(r.serial) || !r.out->open(r.wave.format())) return;
    // About 20 ms of CD-quality sound per write, so a stop is heard quickly.
    unsigned char buffer[4096];
    const std::size_t chunk = sizeof buffer / static_cast<std::size_t>(r.wave.format().frame_bytes());
    bool stopped = false;
    for (;;) {
      if (!current(r.serial)) {
        stopped = true;
        break;
      }
      const std::size_t n = r.wave.read(buffer, chunk);
      if (n == 0 || !r.out->write(buffer, n)) break;
    }
    if (stopped || !current(r.serial))
      r.out->stop();
    else
      r.out->finish();
  }

  std::mutex mutex_;
  std::condition_variable wake_;  // the worker waits for a request
  std::condition_variable done_;  // callers wait for the end of a sound
  std::optional<request> pending_;
  std::uint64_t latest_ = 0;    // serial of the newest call
  std::uint64_t finished_ = 0;  // newest serial the worker has finished with
  bool busy_ = false;
  bool quit_ = false;
  std::thread worker_;  // started by the first sound
};

sound_player& player() {
  static sound_player p;
  return p;
}

}  // namespace

void sound_wait_idle() { player().wait_idle(); }

}  // namespace paint

BOOL PlaySound(const char* path, HMODULE, DWORD flags) {
  using namespace paint;
  const bool sync = !(flags & SND_ASYNC);
  if (auto& sink = test_hooks().sound_sink) {
    sink(path ? path : "", sync);
    return TRUE;
  }
  if (path == nullptr) {
    player().stop();
    return TRUE;
  }
  if (!(flags & SND_FILENAME)) return FALSE;
  // A new call stops the previous sound even when it has nothing to play.
  wave_file wave;
  if (!wave.open(resolve_path(path))) {
    player().stop();
    return FALSE;
  }
  auto& device = test_hooks().sound_device;
  std::unique_ptr<sound_output> out = device ? device() : make_alsa_output("default");
  if (!out) {
    player().stop();
    return FALSE;
  }
  player().play(std::move(wave), std::move(out), sync);
  return TRUE;
}
