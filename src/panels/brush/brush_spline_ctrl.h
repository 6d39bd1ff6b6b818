// A curve control bound to one of the brush's pressure curves (texts 201 to
// 205): it shows the current brush's curve and writes the user's edits back
// as a curve text through the brush manager.
//
// The last text shown is cached, so a notice that leaves the text as it was
// does not rebuild the curve under the user's pointer.
#pragma once

#include <cstdint>
#include <string>

#include "panels/brush/brush_ctrl_ui.h"
#include "sgui/widgets/spline_ctrl.h"

namespace paint {

class TBrushSplineCtrl : public TSplineCtrl {
public:
  explicit TBrushSplineCtrl(TComponent* owner);

  std::int16_t param_id = 0;
  std::string curve_text;  // the text last shown or written

  // Takes the current brush's text when it differs from the cached one.
  void Refresh();
  // The user edited the curve: its text goes to the current brush.
  void Changed() override;

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);

private:
  using c_brush_ctrl_ui = c_brush_ctrl_listener<TBrushSplineCtrl>;
  c_brush_ctrl_ui ui_{this};
};

}  // namespace paint
