// A pending command: an object the picture remembers as its current command's
// watcher, told when the next command comes (Pic::set_command), so that an
// unfinished curve or shape commits itself once the user moves on.
#pragma once

#include <cstdint>

#include "picture/ports/command_watcher.h"

namespace paint {

class CanvasView;
class CPicture;
class c_ctools;

class c_command : public c_command_watcher {
public:
  // The picture forgets the object before it tells it the next id.
  void next_command(int id, c_command_watcher* /*object*/) override { execute(id); }
  virtual void execute(int /*id*/) {}
};

// The ids of the click-built shapes: cmd::tool_shape_polyline for the
// polyline and quadrilateral, cmd::tool_shape_curve for the curve, curve
// ruler, polygon and stroke tracing, cmd::tool_shape_bezier for the Béziers. A
// shape pending under one of them survives the others.
bool is_curve_command_id(int id);

// The curve and click-built shape tools' command, embedded in the tool set.
// What is pending is the picture's work sub path.
class c_curve_command : public c_command {
public:
  explicit c_curve_command(CanvasView* view);
  // Commits unless the next command is one of the curve family.
  void execute(int id) override;
  // Turns the work sub path into pixels, a selection, a vector object or (as
  // path) a copy in the picture's input path, by the current tool; fewer
  // than two anchors only drop it. Afterwards the picture has no work sub
  // path and command 0, and the tool set's stroke tracing is reset.
  void commit();

  CanvasView* view = nullptr;
  CPicture* picture = nullptr;
  bool as_path = false;  // commit stores a path instead of painting
  c_ctools* owner = nullptr;
};

}  // namespace paint
