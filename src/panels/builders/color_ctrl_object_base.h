// The colour panel's controls: the colour boxes, the HSV picker, the RGB and
// HSV slider rows, the swatches and the menu button with its menu.
#pragma once

#include "panels/builders/panel_object_base.h"

class TMenuItem;
class TPopupMenu;

namespace sgui {
class TPopupButton;
}

namespace paint {

class TFBColorControl;
class THSVControl;
class THSVSliders;
class TRGBControl;
class TSwatchControl;

class TColorCtrl1ObjectBase : public TPanelObjectBase {
public:
  // Panel 215 × 618 and its popup menu, captioned in the interface language.
  TColorCtrl1ObjectBase();

  TFBColorControl* fb_color_box = nullptr;
  THSVControl* hsv_control = nullptr;
  TRGBControl* rgb_sliders = nullptr;
  sgui::TPopupButton* menu_button = nullptr;
  TSwatchControl* swatch = nullptr;
  THSVSliders* hsv_sliders = nullptr;
  TPopupMenu* menu = nullptr;  // owned by panel
  TMenuItem* hsv_item = nullptr;
  TMenuItem* hsv_sliders_item = nullptr;
  TMenuItem* rgb_item = nullptr;
  TMenuItem* swatch_item = nullptr;
  TMenuItem* load_swatch_item = nullptr;
  TMenuItem* save_swatch_item = nullptr;
  TMenuItem* option_item = nullptr;
  TMenuItem* select_color_item = nullptr;
  TMenuItem* background_color_item = nullptr;
  TMenuItem* background_white_item = nullptr;
  TMenuItem* brush_circle_color_item = nullptr;
  TMenuItem* ruler_color_item = nullptr;
};

}  // namespace paint
