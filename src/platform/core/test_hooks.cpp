/*
 * Holds the process-wide hook registry, built on first use; with no failure hook set, no file step
 * fails.
 */
#include "platform/core/test_hooks.h"

namespace paint {

test_hooks_t& test_hooks() {
  static test_hooks_t hooks;
  return hooks;
}

bool file_step_fails(file_step step, std::string_view path) {
  const auto& hook = test_hooks().fail_file_step;
  return hook && hook(step, path);
}

}  // namespace paint
