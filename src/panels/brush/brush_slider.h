// The panel sliders bound to a parameter of the current brush: TBrushSlider
// on the linear slider and TBrushSlider2 on the exponential one.
//
// The slider's own id field (user_id) names the parameter. Each user change
// and the end of a drag go to the current brush (apply_brush_slider_value);
// with Tag 0 the slider writes no tool parameter. The manager's notices bring
// the value back: the current brush changing, or a notice for the slider's id
// or 999. TBrushSlider also follows whether its parameter applies; the
// exponential slider (the size and its neighbours) stays enabled.
#pragma once

#include <cstdint>

#include "panels/brush/brush_ctrl_ui.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"

namespace paint {

// Writes a slider's value to the current brush: the size (id 1) through the
// brush, with the brush circle shown while dragging and erased otherwise;
// every other id through the brush manager. Nothing without a current brush.
void apply_brush_slider_value(int id, double value, bool dragging);

// Caption in the interface language, range, shown maximum and whole steps of
// the brush panel's slider for the id, then the id and the current brush's
// value. Ids the panel has no row for take their caption, range and shown
// maximum from the parameter metadata.
void setup_brush_slider(sgui::TKVSlider* slider, int id);

// The current brush's value for the slider's id (0 without a brush).
void refresh_brush_slider(sgui::TKVSlider* slider);

class TBrushSlider : public sgui::TKVSlider {
public:
  explicit TBrushSlider(TComponent* owner);
  void ChangeDone() override;

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);

private:
  using c_brush_ctrl_ui = c_brush_ctrl_listener<TBrushSlider>;
  c_brush_ctrl_ui ui_{this};
};

class TBrushSlider2 : public sgui::TKVSlider2 {
public:
  explicit TBrushSlider2(TComponent* owner);
  void ChangeDone() override;

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);

private:
  using c_brush_ctrl_ui = c_brush_ctrl_listener<TBrushSlider2>;
  c_brush_ctrl_ui ui_{this};
};

}  // namespace paint
