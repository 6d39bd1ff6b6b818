// A pending command: an object the picture remembers as its current command's
// watcher, told when the next command comes (Pic::set_command), so that an
// unfinished curve or shape commits itself once the user moves on.
#pragma once

#include <cstdint>

#include "picture/command_watcher.h"

namespace paint {

class CanvasView;
class CPicture;
class c_ctools;

class c_command : public c_command_watcher {
public:
  // Whatever the next command is, the pending one runs.
  void next_command(int /*id*/, c_command_watcher* /*object*/) override { execute(); }
  virtual void execute() {}
};

// The curve and click-built shape tools' command, embedded in the tool set.
class c_curve_command : public c_command {
public:
  explicit c_curve_command(CanvasView* view);
  // Draws or stores what was built so far; nothing while nothing is pending.
  void commit();

  CanvasView* view = nullptr;
  CPicture* picture = nullptr;
  bool as_path = false;  // commit stores a path instead of painting
  c_ctools* owner = nullptr;
};

}  // namespace paint
