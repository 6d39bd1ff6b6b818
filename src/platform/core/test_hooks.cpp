#include "platform/core/test_hooks.h"

namespace paint {

test_hooks_t& test_hooks() {
  static test_hooks_t hooks;
  return hooks;
}

}  // namespace paint
