/*
 * Thin forwards that hand the brush code's log lines, language query and change notices to the
 * platform and picture functions.
 */
#include "brush/ports/brush_env.h"

#include "picture/ports/mode_flags.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/debug.h"

namespace paint {

void brush_debug(const char* line) { dputs(line); }

bool brush_ui_english() { return ui_language_english(); }

void brush_notify_plugins(c_brush* brush, int16_t code) { notify_plugins_brush_changed(brush, code); }

}  // namespace paint
