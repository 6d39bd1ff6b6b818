// PlaySound over ALSA.
//
// One worker thread plays one sound at a time from a .wav file (see
// wave_file.h). A new call stops the sound that is playing; an asynchronous
// call returns at once; a synchronous one returns when its sound has ended, was
// stopped, or after the sound's length plus a second at most, so that a stuck
// device never holds the program up. A missing or unreadable file, or no audio
// device, plays nothing and is not an error; unlike the system it stands in
// for, no default sound replaces a missing file.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "platform/core/wave_file.h"
#include "platform/core/win_types.h"

constexpr DWORD SND_SYNC = 0x0000;
constexpr DWORD SND_ASYNC = 0x0001;
constexpr DWORD SND_NODEFAULT = 0x0002;
constexpr DWORD SND_FILENAME = 0x00020000;

// Plays the .wav file path (flags must hold SND_FILENAME); a null path stops
// the sound that is playing. FALSE when there is nothing to play.
BOOL PlaySound(const char* path, HMODULE module, DWORD flags);

namespace paint {

// Where the samples go: the ALSA device, or a test's stand-in. Used by the
// worker thread only, one sound per object.
class sound_output {
public:
  virtual ~sound_output() = default;
  // Prepares the device for the format; false when there is no device.
  virtual bool open(const wave_format& format) = 0;
  // Plays count frames, blocking while the device is full; false on failure.
  virtual bool write(const void* frames, std::size_t count) = 0;
  // Lets what was written play to its end.
  virtual void finish() = 0;
  // Drops what was written and has not played yet.
  virtual void stop() = 0;
};

// The ALSA output on the named device ("default" for the program).
std::unique_ptr<sound_output> make_alsa_output(const std::string& device);

// The extra time a synchronous call waits beyond the sound's length.
constexpr int kSoundSyncMarginMs = 1000;

// Waits until the worker has nothing left to play (tests).
void sound_wait_idle();

}  // namespace paint
