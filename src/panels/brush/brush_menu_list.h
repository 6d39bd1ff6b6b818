// Drop-down choices bound to one parameter of the current brush.
//
// Choosing an item sets the parameter to the item's tag on the current brush
// through the brush manager; the list shows the item whose tag is the
// brush's value (truncated) when the current brush changes or a notice names
// its id or 999, and follows whether the parameter applies.
//
// The five parameter lists fill their items in the interface language and
// show the current brush's value once made. The blend mode and pressure mode
// are texts, not numbers: those two lists write and show the chosen caption.
// The tip and texture file lists name a picture by caption within the folder
// their companion folder list shows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
//
// Blend modes by name: "α加算" only in developer mode, "hsv" not in the grey
// edition. The brush stores the caption itself.
class s_brush_blend_mode_list : public s_brush_menu_list {
public:
  explicit s_brush_blend_mode_list(TComponent* owner);
  void Changed() override;
  void ParamChanged(c_brush* brush, int id) override;
};

// The blend-mode captions the list offers, in its order.
std::vector<std::string> brush_blend_mode_captions(bool english, bool dev_mode, bool grey_edition);

// The items of each list in the interface language, appended to any menu
// list (the brush panel fills plain lists with them).
void add_brush_blend_mode_items(sgui::TMenuList* list);
void add_brush_type_items(sgui::TMenuList* list);
void add_brush_prs_mode_items(sgui::TMenuList* list);
void add_brush_mix_mode_items(sgui::TMenuList* list);
void add_brush_rot_mode_items(sgui::TMenuList* list);

// Brush types by number; S1, S2, p4, t3, t5 and t6 only in developer mode.
class s_brush_type_list : public s_brush_menu_list {
public:
  explicit s_brush_type_list(TComponent* owner);
};

// The brush's pressure-mode texts as they read when the list is made.
class s_brush_prs_mode_list : public s_brush_menu_list {
public:
  explicit s_brush_prs_mode_list(TComponent* owner);
  void Changed() override;
  void ParamChanged(c_brush* brush, int id) override;
};

// Rough 1, fine 2, rough2 3, fine2 5.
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

// The brush's tip picture (notice 9) by name, in the folder the companion
// folder list shows ("/" without one).
class TBrushBitmapFile : public s_brush_menu_list {
public:
  explicit TBrushBitmapFile(TComponent* owner);
  sgui::TMenuList* folder_list = nullptr;  // not owned; set by the panel
  void Changed() override;
  void ParamChanged(c_brush* brush, int id) override;
};

// The brush's texture (notice 7) by name, "none"/"なし" for none. Items carry
// the texture's index as tag (-1 for none); choosing one sets that texture.
class TTextureBitmapFile : public s_brush_menu_list {
public:
  explicit TTextureBitmapFile(TComponent* owner);
  sgui::TMenuList* folder_list = nullptr;  // not owned; set by the panel
  void Changed() override;
  void ParamChanged(c_brush* brush, int id) override;
};

}  // namespace paint
