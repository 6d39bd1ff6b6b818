// The program's sounds: "<program folder>/<sound folder>/<name>.wav", where the
// sound folder is tool parameter 30440 ("wav dir"); an empty folder (the
// default) turns every sound off.
#pragma once

#include <string>

namespace paint {

// Starts the sound and returns at once.
void play_sound(const std::string& name);
// Plays the sound and returns when it has played.
void play_sound_sync(const std::string& name);

}  // namespace paint
