// The engine's side of the link with an external recorder program, which
// follows the painting: the application attaches and detaches the recorder
// and knows its window; the engine only says, at the end of every stroke
// while the recorder is attached, that a stroke was painted.
// Filled in the program by install_recorder_link (app/services/recorder_link.cpp),
// called by publish_app; attach_recorder and detach_recorder there set the flag.
#pragma once

namespace paint {

// Set between the recorder's attach and detach messages.
bool is_recorder_attached();
void set_recorder_attached(bool attached);

// What the end of a stroke calls while the recorder is attached; the
// application installs it (null: nothing is called).
using recorder_painted_fn = void (*)();
void set_recorder_painted_hook(recorder_painted_fn hook);

// The hook, when the recorder is attached and a hook is installed.
void notify_recorder_painted();

}  // namespace paint
