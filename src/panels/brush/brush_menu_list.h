// Drop-down choices bound to one parameter of the current brush.
//
// Choosing an item sets the parameter to the item's tag on the current brush
// through the brush manager; the list shows the item whose tag is the
// brush's value (truncated) when the current brush changes or a notice names
// its id or 999, and follows whether the parameter applies.
//
// The five parameter lists are declared here with their ids and the rotation
// list's own refresh; their item tables, and the text binding of the blend
// mode and pressure mode lists, come with the brush panel.
#pragma once

#include <cstdint>

#include "panels/brush/brush_ctrl_ui.h"
#include "sgui/widgets/menu_list.h"

namespace paint {

class s_brush_menu_list : public sgui::TMenuList {
public:
  explicit s_brush_menu_list(TComponent* owner);

  std::int16_t param_id = 0;

  // The chosen tag goes to the current brush.
  void Changed() override;
  virtual void BrushChanged(c_brush* brush, c_brush* old);
  // Selects the tag of the brush's value when id is the list's or 999.
  virtual void ParamChanged(c_brush* brush, int id);

  // The manager's notices, as the nested listener hands them on.
  void BrushNotice(c_brush* brush, c_brush* old);
  void ParamNotice(c_brush* brush, int id);

private:
  using c_brush_ctrl_ui = c_brush_ctrl_listener<s_brush_menu_list>;
  c_brush_ctrl_ui ui_{this};
};

// Each shows the current brush's value once made.
class s_brush_blend_mode_list : public s_brush_menu_list {
public:
  explicit s_brush_blend_mode_list(TComponent* owner);
};

class s_brush_type_list : public s_brush_menu_list {
public:
  explicit s_brush_type_list(TComponent* owner);
};

class s_brush_prs_mode_list : public s_brush_menu_list {
public:
  explicit s_brush_prs_mode_list(TComponent* owner);
};

class s_brush_mix_mode_list : public s_brush_menu_list {
public:
  explicit s_brush_mix_mode_list(TComponent* owner);
};

// The rotation mode (25) is shown again on every notice, whatever id it
// names: other parameters' setters may change the mode with them.
class s_brush_rot_mode_list : public s_brush_menu_list {
public:
  explicit s_brush_rot_mode_list(TComponent* owner);
  void ParamChanged(c_brush* brush, int id) override;
};

}  // namespace paint
