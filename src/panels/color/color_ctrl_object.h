// The colour panel: the colour boxes, the HSV picker, the HSV and RGB slider
// rows and the swatches stacked top to bottom, and a menu that shows or hides
// each of the four colour controls, loads and saves swatch files, opens the
// colour settings and copies the current colour into the selection, brush
// circle and ruler colours or the active picture's background.
//
// The panel windows make it, as their only content (it then sizes the
// window's client height to the stack) or as a tab (it never does).
//
// Settings (main store, keys prefix + "." when a prefix is given):
// "color_form.hsv_ctrl.visible" 1, "color_form.rgb_ctrl.visible" 1,
// "color_form.hsv_ctrl2.visible" 0 (the HSV sliders) and
// "color_form.swatch_ctrl.visible" 1.
#pragma once

#include <memory>
#include <string>

#include "panels/builders/color_ctrl_object_base.h"
#include "sgui/dialogs/color_config_form.h"
#include "sgui/dialogs/file_dialogs.h"

namespace paint {

class c_config_file;
class TToolForm;

class TColorCtrl1Object : public TColorCtrl1ObjectBase {
public:
  explicit TColorCtrl1Object(const std::string& prefix);
  // Saves the visibility into the main settings.
  ~TColorCtrl1Object() override;

  // Stacks the visible controls and sizes the panel (and, when allowed and
  // not folded, the window) to them: as high as the stack, at least as wide
  // as NeededWidth, and whole on the screen when it grew.
  void UpdateLayout();
  // The width the visible controls need at their sizes (the picker's size
  // setting and the colour box beside it, the swatch grid), with a margin
  // on the right.
  int NeededWidth() const;
  void LoadConfig(c_config_file* store);
  void SaveConfig(c_config_file* store);

  void MenuPopup();
  void MenuItemClick(TObject* sender);
  void LoadSwatch();
  void SaveSwatch();
  // The key of a visibility setting under the prefix.
  std::string Key(const char* name) const;

  bool resize_window = true;
  int hsv_top = 4;
  TToolForm* window = nullptr;  // the hosting panel window, not owned
  std::string config_prefix;
  c_kv_save_dialog swatch_save_dialog{"swatch_dialog"};
  c_kv_open_dialog swatch_open_dialog{"swatch_dialog"};
  sgui::c_color_config_form color_options_dialog;

private:
  // The picker at the size setting (30305) less its margins.
  void SizeHsvControl();
  void ApplyVisibility(c_config_file* store);
};

}  // namespace paint
