// The tool box: a small stay-on-top window with one button per drawing tool
// and the foreground/background colour box below the buttons (vertical) or
// beside them (horizontal).
//
// Icons are 18 pixels (icon_size 1) or 25 (icon_size 3); the fourteen buttons
// lie in seven pairs, rows 2-3, 4-5 and 6-7 touching and a 2-pixel gap between
// the pairs, so the strip is 7s + 8 long. A button's glyph is read from
// "icon/small/" or "icon/normal/" when the file exists and is otherwise the
// one compiled in. Layout settings: "tool_box_form.form_left", ".form_top",
// ".form_width", "tbcol_visible" (default 1), "tool_box_form.size",
// "tool_box_form.vert"; the placement read is fitted to the screens
// (sgui/placement.h), never narrower than the buttons.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"

namespace paint {

class c_config_file;
class c_panel_content;

class TToolBoxForm : public TForm {
public:
  explicit TToolBoxForm(TComponent* owner);
  ~TToolBoxForm() override;

  TPanel* Panel1;
  TSpeedButton *lasso_btn, *shape_btn, *erase_btn, *brush_btn, *select_erase_btn, *select_brush_btn, *bucket_btn,
      *magic_wand_btn, *grad_btn, *spuit_btn, *rotate_btn, *move_btn, *hand_btn, *zoom_btn, *path_btn, *vector_btn;
  TImageList* ImageList1;

  int icon_size = 3;  // 1 small, 3 large
  bool vertical = true;
  // The colour panel's foreground/background box, made by the panel contents
  // (a placeholder without them); the window owns the control.
  std::unique_ptr<c_panel_content> color_box_content;
  TControl* color_box = nullptr;
  // The bound tool buttons, then the colour box.
  std::vector<TControl*> controls;

  // Group 1, tag and click run the command; the hint is the command's name
  // and its shortcut.
  void BindButton(TSpeedButton* button, int command);
  // Presses the tool's button; a tool without one presses nothing.
  void SelectToolButton(int tool_id);
  // Each button enabled as its command is, unless a stroke is in progress on
  // the canvas.
  void IdleUpdate();
  void BuildSmallIcons() { BuildIcons(18); }
  void BuildLargeIcons() { BuildIcons(25); }
  void ToggleIconSize();
  void ToggleArrangement();
  void ToggleColorBox();
  void SaveConfig(c_config_file* store);
  void LoadConfig(c_config_file* store);

  // The button of a tool, or null.
  TSpeedButton* ToolButton(int tool_id) const;

protected:
  void Dispatch(TMessage& m) override;

private:
  // Arranges the buttons for the icon size and arrangement and sizes the
  // client area to them and the colour box.
  void BuildIcons(int side);
  // The client area sized to the buttons and the colour box. Only a rebuild
  // of the icons does it: the width read from the layout stays otherwise.
  void FitClient();
  // The box s x s where it stands, its slots arranged for that size.
  void SetColorBoxSize(int size);
  void Panel1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
};

// The null-safe forms the window commands and the menu use.
void toggle_tool_box_icon_size(TToolBoxForm* form);
void toggle_tool_box_arrangement(TToolBoxForm* form);
void toggle_tool_box_color_box(TToolBoxForm* form);
bool is_tool_box_color_box_visible(TToolBoxForm* form);

}  // namespace paint
