/*
 * Keeps one process-wide hook set, built with empty slots on first call.
 */
#include "platform/gui/gui_hooks.h"

namespace paint {

gui_test_hooks_t& gui_test_hooks() {
  static gui_test_hooks_t hooks;
  return hooks;
}

}  // namespace paint
