// The layout builders of the brush panel and the brush-set panel (see
// panel_object_base.h): the controllers derived from them bind the controls,
// fill the lists and place the rows.
#pragma once

#include "panels/builders/panel_object_base.h"

// The fields are only pointers, so declarations are enough here; code that calls into a control
// must include its header.
class TLabel;
class TPopupMenu;
class TSpeedButton;

namespace sgui {
// These belong to sgui; declared in another namespace, the names would stand for different classes
// and the fields would not match what the builder assigns.
class TKVCheckBox;
class TKVSlider;
class TKVSlider2;
class TMenuList;
class TPopupButton;
}  // namespace sgui

namespace paint {

class TBrushSet;
class TBrushSetList;
class TKVSeparator;

// The fields do not own the controls: the root panel does. Once panel_alive() is false each of
// these pointers dangles without turning null, so check that first in code that may run after a
// window has freed the panel.
class TBrushCtrl1ObjectBase : public TPanelObjectBase {
public:
  // The null initialisers below run after the base has made the panel and before this body fills
  // the fields, so a derived constructor finds them all set.
  TBrushCtrl1ObjectBase();

  sgui::TKVSlider2* size_slider = nullptr;
  sgui::TKVSlider* opacity_slider = nullptr;
  sgui::TKVSlider2* spacing_slider = nullptr;
  sgui::TMenuList* blend_list = nullptr;
  sgui::TMenuList* pressure_list = nullptr;
  sgui::TKVSlider* texture_slider = nullptr;
  // Stands to the right of tip_folder_list in the same row; texture_list and texture_folder_list
  // are paired likewise.
  sgui::TMenuList* tip_list = nullptr;
  sgui::TMenuList* texture_list = nullptr;
  sgui::TKVSlider* mix_slider = nullptr;
  sgui::TKVSlider2* supplement_slider = nullptr;
  TLabel* image_label = nullptr;
  TLabel* pressure_label = nullptr;
  sgui::TMenuList* mix_list = nullptr;
  sgui::TKVSlider* supplement_s_slider = nullptr;
  sgui::TKVSlider* correct_slider = nullptr;
  sgui::TKVSlider* mix_blur_slider = nullptr;
  TLabel* blend_label = nullptr;
  TLabel* texture_image_label = nullptr;
  TLabel* mix_label = nullptr;
  TKVSeparator* texture_separator = nullptr;
  TKVSeparator* mix_separator = nullptr;
  TKVSeparator* pressure_separator = nullptr;
  sgui::TKVSlider* mix_s_slider = nullptr;
  sgui::TKVSlider* blur_slider = nullptr;
  TLabel* texture_effect_label = nullptr;
  sgui::TMenuList* texture_effect_list = nullptr;
  TLabel* type_label = nullptr;
  sgui::TMenuList* type_list = nullptr;
  sgui::TKVSlider2* jitter_slider = nullptr;
  sgui::TMenuList* rotation_mode_list = nullptr;
  TLabel* rotation_label = nullptr;
  TKVSeparator* rotation_separator = nullptr;
  sgui::TKVSlider* random_min_size_slider = nullptr;
  sgui::TKVSlider* random_rotation_slider = nullptr;
  sgui::TKVSlider* min_size_slider = nullptr;
  sgui::TKVSlider* min_opacity_slider = nullptr;
  sgui::TKVSlider* rotation_slider = nullptr;
  sgui::TMenuList* texture_folder_list = nullptr;
  sgui::TKVSlider* rotation_point_slider = nullptr;
  sgui::TMenuList* tip_folder_list = nullptr;
  sgui::TKVCheckBox* antialias_box = nullptr;
  sgui::TKVCheckBox* bezier_box = nullptr;
  sgui::TKVCheckBox* spray_box = nullptr;
  sgui::TKVCheckBox* invert_texture_box = nullptr;
  sgui::TKVCheckBox* brush_circle_box = nullptr;
  sgui::TKVCheckBox* correct_box = nullptr;
};

// Follows the same ownership rule as the brush panel: deleting a control through one of these
// fields would interfere with the panel's own clean-up.
class TBrushCtrl2ObjectBase : public TPanelObjectBase {
public:
  TBrushCtrl2ObjectBase();

  TBrushSet* brush_set = nullptr;
  TBrushSetList* set_list = nullptr;
  // This and the three speed buttons after it are built with empty captions and no click handler,
  // so the controller has to give them both look and action.
  TSpeedButton* store_button = nullptr;
  TSpeedButton* clear_button = nullptr;
  TSpeedButton* up_button = nullptr;
  TSpeedButton* down_button = nullptr;
  sgui::TPopupButton* menu_button = nullptr;
  TPopupMenu* brush_menu = nullptr;  // owned by the panel
};

}  // namespace paint
