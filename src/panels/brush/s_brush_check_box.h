// A check box bound to one on/off parameter of the current brush.
//
// Ticking writes 1 or 0 through the brush manager (the antialias flag, id 11,
// through the brush's own setter) and nothing else: no tool parameter, no
// OnChange. The box shows the brush's state as the manager's notices bring
// it: the antialias flag for id 11, else whether the integer form of the
// entry is not 0. Every notice re-evaluates whether the parameter applies.
#pragma once

#include <cstdint>

#include "panels/brush/brush_ctrl_ui.h"
#include "sgui/widgets/check_box.h"

namespace paint {

class s_brush_check_box : public sgui::TKVCheckBox {
public:
  explicit s_brush_check_box(TComponent* owner);

  std::int16_t param_id = 0;

  // Binds the box: caption, state of the current brush, Enabled.
  void SetParam(int id);

  // The caption is drawn in (30,30,30) while enabled.
  void Draw() override;
  void Changed() override;
  virtual void BrushChanged(c_brush* brush);
  virtual void ParamChanged(c_brush* brush, int id);

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);

private:
  using c_brush_ctrl_ui = c_brush_ctrl_listener<s_brush_check_box>;
  c_brush_ctrl_ui ui_{this};
};

}  // namespace paint
