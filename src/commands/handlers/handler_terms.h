// The words the command handlers' enabled rules are written in. "Mouse up" is
// the left button not held on the active canvas view: commands that change a
// picture or the tool wait for a stroke or a drag to end.
#pragma once

#include "app/app_access.h"
#include "app/views/canvas_link.h"
#include "picture/pic.h"

namespace paint::handlers {

inline bool mouse_up() { return !canvas_link().mouse_down(); }
inline Pic* pic() { return get_active_pic(); }
inline PicView* view() { return get_active_pic_view(); }
inline Layer* current_layer() { return get_pic_current_layer(pic()); }
inline bool has_selection(Pic* p) { return p && p->has_selection; }
inline bool layer_visible() { return is_current_layer_visible(pic()); }

}  // namespace paint::handlers
