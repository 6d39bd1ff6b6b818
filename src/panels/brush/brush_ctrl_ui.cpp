/*
 * Ties a listener's registration with the brush manager to its construction and destruction, and
 * gives brush controls shared helpers for setting the size and for their enabled state.
 */
#include "panels/brush/brush_ctrl_ui.h"

#include "panels/brush/brush_param_meta.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/sgui_host.h"
#include "tools/ports/canvas_ui.h"

namespace paint {

c_brush_ctrl_ui_base::c_brush_ctrl_ui_base() {
  if (c_brush_mgr* m = get_brush_mgr()) m->add_brush_ui(this);
}

c_brush_ctrl_ui_base::~c_brush_ctrl_ui_base() {
  if (c_brush_mgr* m = get_brush_mgr()) m->remove_brush_ui(this);
}

void set_brush_size_from_control(c_brush* brush, double size, bool dragging) {
  if (!brush) return;
  brush->set_size(size, true);
  c_sgui_host* host = get_sgui_host();
  // The circle takes brush->size, read after set_size, so it shows what the brush holds and not
  // what was asked for.
  if (CCanvasUI* view = host ? host->active_canvas() : nullptr)
    view->show_brush_circle(brush->size, dragging);
}

void update_brush_ctrl_enabled(TControl* control, int id) {
  set_control_enabled(control, is_brush_param_applicable(get_current_brush(), id));
}

}  // namespace paint
