/*
 * Keeps the attached flag and the hook as two independent process-wide values; a painted stroke is
 * reported only while both are set.
 */
#include "brush/ports/recorder_hook.h"

namespace paint {

namespace {

bool recorder_attached = false;
recorder_painted_fn painted_hook = nullptr;

}  // namespace

bool is_recorder_attached() { return recorder_attached; }

void set_recorder_attached(bool attached) { recorder_attached = attached; }

void set_recorder_painted_hook(recorder_painted_fn hook) { painted_hook = hook; }

void notify_recorder_painted() {
  if (recorder_attached && painted_hook) painted_hook();
}

}  // namespace paint
