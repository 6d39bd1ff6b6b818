/*
 * Ties sub-mode buttons to the tool state: Execute sets the mode and IdleUpdate reads it back, so
 * a derived class supplies only the getter and setter of its mode.
 */
#include "panels/tool_options/mode_buttons.h"

#include "tools/tool_data.h"

namespace paint {

// Leaves the down flag alone; the next IdleUpdate sets it from the state.
void TKVToolModeButton::Execute() {
  if (c_tool_data* t = get_tool_data()) SetMode(*t);
}

void TKVToolModeButton::IdleUpdate() {
  const c_tool_data* t = get_tool_data();
  const bool now = t && CurrentMode(*t) == mode;
  // Repaints only on a change, so repeated idle calls cost no redraw.
  if (now == down) return;
  down = now;
  Invalidate();
}

int TBrushModeButton::CurrentMode(const c_tool_data& t) const { return t.brush_shape_mode; }
void TBrushModeButton::SetMode(c_tool_data& t) { t.set_brush_shape_mode(mode); }
int TLassoModeButton::CurrentMode(const c_tool_data&) const { return lasso_mode; }
void TLassoModeButton::SetMode(c_tool_data& t) { t.set_lasso_mode(mode); }
int TShapeModeButton::CurrentMode(const c_tool_data&) const { return shape_mode; }
void TShapeModeButton::SetMode(c_tool_data& t) { t.set_shape_mode(mode); }
int TGradModeButton::CurrentMode(const c_tool_data&) const { return gradation_mode; }
void TGradModeButton::SetMode(c_tool_data& t) { t.set_gradation_mode(mode); }

}  // namespace paint
