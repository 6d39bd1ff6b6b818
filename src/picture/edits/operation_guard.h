// One picture operation as a scope: begins it, and takes it back if the scope
// is left by an exception before end() ran, so that a failed edit leaves the
// picture as it was and free for the next operation, undo and redo.
#pragma once

#include <cstdint>

#include "picture/pic.h"
#include "raster/op_kind.h"

namespace paint {

class c_operation_guard {
public:
  // Paint and selection ids begin a paint operation, any other id a plain one.
  c_operation_guard(Pic* picture, void* object, uint16_t id) : picture(picture) {
    if (is_paint_op(id) || is_selection_op(id))
      picture->begin_paint_operation(object, id);
    else
      picture->begin_operation(object, id);
    open = true;
  }
  c_operation_guard(const c_operation_guard&) = delete;
  c_operation_guard& operator=(const c_operation_guard&) = delete;
  ~c_operation_guard() {
    if (open) picture->abort_operation();
  }

  // Ends the operation (pushing its record). If ending throws, the record is
  // dropped and the operation taken back.
  void end() {
    open = false;
    try {
      picture->end_operation();
    } catch (...) {
      picture->abort_operation();
      throw;
    }
  }

private:
  Pic* picture;
  bool open = false;
};

}  // namespace paint
