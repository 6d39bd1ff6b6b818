/*
 * Defines the shared pivot state; the start and reset points both exceed 10000, so either counts
 * as unset.
 */
#include "tools/rotation_pivot.h"

namespace paint {

c_dpoint rotation_pivot{1000000.0, 1000000.0};
bool pivot_active = false;
bool pivot_was_reset = false;

void unset_pivot() { rotation_pivot = {100000.0, 100000.0}; }

void reset_pivot_on_key_release() {
  if (!pivot_active) unset_pivot();
}

}  // namespace paint
