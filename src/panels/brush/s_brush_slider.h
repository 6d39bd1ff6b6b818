// The compact slider bound to one numeric parameter of the current brush.
//
// Its range, shown maximum, caption, bar colour and number format come from
// the parameter's metadata (SetParam). A change by the user goes to the
// current brush through the brush manager, and the slider shows the value
// only once the manager's notice brings it back; the size (id 1) goes through
// the brush's own setter and shows the brush circle in the active view while
// dragging. Notices for its id or for every parameter (999) refresh the value;
// every notice re-evaluates whether the parameter applies (Enabled).
#pragma once

#include <cstdint>

#include "panels/brush/brush_ctrl_ui.h"
#include "panels/brush/s_slider.h"

namespace paint {

class s_brush_slider : public s_slider {
public:
  explicit s_brush_slider(TComponent* owner);

  std::int16_t param_id = 0;

  // Binds the slider to the parameter and shows the current brush's value.
  void SetParam(int id);

  // Writes to the current brush; nothing without one.
  void SetValue(double v) override;
  virtual void BrushChanged(c_brush* brush);
  // Takes the brush's value when id is the slider's or 999.
  virtual void ParamChanged(c_brush* brush, int id);

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);

private:
  using c_brush_ctrl_ui = c_brush_ctrl_listener<s_brush_slider>;
  c_brush_ctrl_ui ui_{this};
};

}  // namespace paint
