// An object that wants to hear which command follows the one it belongs to
// (a vector-stroke command that ends its own edit when the user moves on).
// Filled in the program by c_command (canvas/tools/command.h), handed to
// Pic::set_command.
#pragma once

namespace paint {

class c_command_watcher {
public:
  virtual ~c_command_watcher() = default;
  // The next command's id and its own watcher (null for none).
  virtual void next_command(int /*id*/, c_command_watcher* /*object*/) {}
};

}  // namespace paint
