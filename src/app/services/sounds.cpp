/*
 * Builds a .wav path from the folder parameter and hands it to PlaySound; the two public calls
 * differ only in SND_ASYNC.
 */
#include "app/services/sounds.h"

#include "base/settings/param_registry.h"
#include "platform/core/paths.h"
#include "platform/core/sound.h"

namespace paint {

namespace {

constexpr int kSoundFolderParam = 30440;

void play(const std::string& name, DWORD flags) {
  // Read on each call, so a changed folder applies from the next sound on.
  const std::string folder = get_param_string(kSoundFolderParam);
  if (folder.empty()) return;
  const std::string path = get_kv_dir() + "/" + folder + "/" + name + ".wav";
  PlaySound(path.c_str(), nullptr, flags);
}

}  // namespace

void play_sound(const std::string& name) { play(name, SND_FILENAME | SND_ASYNC); }

void play_sound_sync(const std::string& name) { play(name, SND_FILENAME); }

}  // namespace paint
