// The ALSA side of PlaySound.
#include <alsa/asoundlib.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "platform/core/debug.h"
#include "platform/core/sound.h"

namespace paint {
namespace {

// ALSA prints its own complaints to stderr; the program reports failures itself.
void quiet_alsa_errors(const char*, int, const char*, int, const char*, ...) {}

class alsa_output : public sound_output {
public:
  explicit alsa_output(std::string device) : device_(std::move(device)) {}
  ~alsa_output() override {
    if (pcm_) snd_pcm_close(pcm_);
  }

  bool open(const wave_format& format) override {
    static std::once_flag quiet;
    std::call_once(quiet, [] { snd_lib_error_set_handler(&quiet_alsa_errors); });
    int r = snd_pcm_open(&pcm_, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0);
    if (r < 0) {
      pcm_ = nullptr;
      dputs(std::string("PlaySound: no audio device (") + snd_strerror(r) + ")");
      return false;
    }
    frame_bytes_ = format.frame_bytes();
    // 100 ms of device buffer: short enough that a stop or the end of a sound
    // is not held up by what is queued.
    r = snd_pcm_set_params(pcm_, format.bits == 8 ? SND_PCM_FORMAT_U8 : SND_PCM_FORMAT_S16_LE,
                           SND_PCM_ACCESS_RW_INTERLEAVED, static_cast<unsigned>(format.channels),
                           format.rate, 1, 100000);
    if (r < 0) {
      dputs(std::string("PlaySound: format refused (") + snd_strerror(r) + ")");
      return false;
    }
    return true;
  }

  bool write(const void* frames, std::size_t count) override {
    const auto* p = static_cast<const unsigned char*>(frames);
    while (count > 0) {
      snd_pcm_sframes_t r = snd_pcm_writei(pcm_, p, count);
      if (r == -EAGAIN) continue;
      if (r < 0) {
        // An underrun or a suspend: recover once per failure, else give up.
        if (snd_pcm_recover(pcm_, static_cast<int>(r), 1) < 0) return false;
        continue;
      }
      p += static_cast<std::size_t>(r) * static_cast<std::size_t>(frame_bytes_);
      count -= static_cast<std::size_t>(r);
    }
    return true;
  }

  void finish() override { snd_pcm_drain(pcm_); }
  void stop() override { snd_pcm_drop(pcm_); }

private:
  std::string device_;
  snd_pcm_t* pcm_ = nullptr;
  int frame_bytes_ = 0;
};

}  // namespace

std::unique_ptr<sound_output> make_alsa_output(const std::string& device) {
  return std::make_unique<alsa_output>(device);
}

}  // namespace paint
