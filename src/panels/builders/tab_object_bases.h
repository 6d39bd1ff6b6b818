// The builders of three small tabs of the panel windows: the key panel (which
// tool a click does while a modifier is held), the notebook's page panel and
// the letter brush's text panel.
#pragma once

#include "panels/builders/panel_object_base.h"

class TComboBox;
class TLabel;
class TMemo;
class TSpeedButton;

namespace sgui {
class TKVCheckBox;
class TKVSlider;
class TMenuList;
}  // namespace sgui

namespace paint {

class TKeyCtrlObjectBase : public TPanelObjectBase {
public:
  TKeyCtrlObjectBase();
  TLabel* ctrl_label;
  sgui::TMenuList* ctrl_list;
  TLabel* shift_label;
  sgui::TMenuList* shift_list;
  TLabel* alt_label;
  sgui::TMenuList* alt_list;
  sgui::TMenuList* alt_space_list;
  TLabel* alt_space_label;
  sgui::TMenuList* muhenkan_list;
  TLabel* muhenkan_label;
};

class TPageCtrlObjectBase : public TPanelObjectBase {
public:
  TPageCtrlObjectBase();
  sgui::TKVSlider* page_slider;
  TSpeedButton* prev_button;
  TSpeedButton* next_button;
  sgui::TKVSlider* html_scale_slider;
  sgui::TKVSlider* html_width_slider;
  sgui::TKVSlider* html_height_slider;
  sgui::TMenuList* book_list;
};

class TTextCtrlObjectBase : public TPanelObjectBase {
public:
  TTextCtrlObjectBase();
  TLabel* font_label;
  TComboBox* font_box;
  TMemo* text_memo;
  sgui::TKVCheckBox* bold_box;
  sgui::TKVCheckBox* italic_box;
  sgui::TKVCheckBox* repeat_box;
};

}  // namespace paint
