// The brush listener every brush-bound control nests (as its c_brush_ctrl_ui):
// it is registered with the brush manager for exactly its own lifetime, so a
// control never hears of a brush after it is gone.
//
// Brush-bound controls keep no copy of a brush value of their own: they write
// through the brush manager and show what its notices bring back.
#pragma once

#include <cstdint>

#include "brush/record/brush_mgr.h"

class TControl;

namespace paint {

class c_brush_ctrl_ui_base : public c_brush_ui {
public:
  c_brush_ctrl_ui_base();
  ~c_brush_ctrl_ui_base() override;
  c_brush_ctrl_ui_base(const c_brush_ctrl_ui_base&) = delete;
  c_brush_ctrl_ui_base& operator=(const c_brush_ctrl_ui_base&) = delete;
};

// The nested listener of a control: both notices go to the control's
// BrushNotice (new brush, old brush) and ParamNotice (brush, id).
template <class Owner>
class c_brush_ctrl_listener : public c_brush_ctrl_ui_base {
public:
  explicit c_brush_ctrl_listener(Owner* owner) : owner_(owner) {}
  void current_brush_changed(c_brush* brush, c_brush* old) override { owner_->BrushNotice(brush, old); }
  void param_changed(c_brush* brush, std::int16_t id) override { owner_->ParamNotice(brush, id); }

private:
  Owner* owner_;
};

// A size control's change: the brush's size (with notice), then the active
// view shows the circle of the new size while the control is dragged and
// erases it otherwise.
void set_brush_size_from_control(c_brush* brush, double size, bool dragging);

// Enabled = whether the parameter applies to the current brush.
void update_brush_ctrl_enabled(TControl* control, int id);

}  // namespace paint
