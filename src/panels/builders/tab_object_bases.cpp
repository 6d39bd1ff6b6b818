/*
 * Builds the controls of three option tabs at fixed pixel positions on the panel each class
 * inherits, after the constructor has handed its base a size. The numbers in a build_control call
 * are left, top, width and height. The control pointers have no default values in their classes,
 * so a constructor must assign all of its fields before anything reads them.
 */
#include "panels/builders/tab_object_bases.h"

#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"

namespace paint {

using sgui::build_control;

// Rows are 24 pixels apart, with lists at 8, 32, 56, 80 and 104, and each label starts 4 below the
// top of its list.
TKeyCtrlObjectBase::TKeyCtrlObjectBase() : TPanelObjectBase(199, 201) {
  ctrl_label = build_control<TLabel>(panel, "ctrl_label", "ctrl + ｸﾘｯｸ", 24, 12, 55, 12);
  ctrl_list = build_control<sgui::TMenuList>(panel, "ctrl_list", "", 88, 8, 69, 21);
  shift_label = build_control<TLabel>(panel, "shift_label", "shift + ｸﾘｯｸ", 20, 36, 61, 12);
  shift_list = build_control<sgui::TMenuList>(panel, "shift_list", "", 88, 32, 69, 21);
  alt_label = build_control<TLabel>(panel, "alt_label", "alt + ｸﾘｯｸ", 28, 60, 51, 12);
  alt_list = build_control<sgui::TMenuList>(panel, "alt_list", "", 88, 56, 69, 21);
  alt_space_list = build_control<sgui::TMenuList>(panel, "alt_space_list", "", 88, 80, 69, 21);
  alt_space_label = build_control<TLabel>(panel, "alt_space_label", "alt+space+ｸﾘｯｸ", 4, 84, 79, 12);
  muhenkan_list = build_control<sgui::TMenuList>(panel, "muhenkan_list", "", 88, 104, 69, 21);
  muhenkan_label = build_control<TLabel>(panel, "muhenkan_label", "無変換+ｸﾘｯｸ", 4, 108, 69, 21);
}

// Creation order is not screen order: from the top come book_list at 12, the buttons at 40, then
// sliders at 72, 100, 152 and 208.
TPageCtrlObjectBase::TPageCtrlObjectBase() : TPanelObjectBase(172, 374) {
  page_slider = build_control<sgui::TKVSlider>(panel, "page_slider", "", 8, 208, 111, 29);
  prev_button = build_control<TSpeedButton>(panel, "prev_button", "", 12, 40, 25, 25);
  next_button = build_control<TSpeedButton>(panel, "next_button", "", 36, 40, 25, 25);
  html_scale_slider = build_control<sgui::TKVSlider>(panel, "html_scale_slider", "", 12, 152, 109, 29);
  html_width_slider = build_control<sgui::TKVSlider>(panel, "html_width_slider", "", 12, 72, 109, 25);
  html_height_slider = build_control<sgui::TKVSlider>(panel, "html_height_slider", "", 12, 100, 109, 29);
  book_list = build_control<sgui::TMenuList>(panel, "book_list", "", 12, 12, 109, 21);
}

// The memo fills 68 to 157, between the style boxes at 44 and repeat_box at 168, so a taller memo
// means moving repeat_box.
TTextCtrlObjectBase::TTextCtrlObjectBase() : TPanelObjectBase(199, 324) {
  font_label = build_control<TLabel>(panel, "font_label", "フォント", 4, 16, 38, 12);
  font_box = build_control<TComboBox>(panel, "font_box", "", 44, 12, 125, 20);
  text_memo = build_control<TMemo>(panel, "text_memo", "", 8, 68, 161, 89);
  bold_box = build_control<sgui::TKVCheckBox>(panel, "bold_box", "太字", 8, 44, 97, 17);
  italic_box = build_control<sgui::TKVCheckBox>(panel, "italic_box", "斜体", 84, 44, 97, 17);
  repeat_box = build_control<sgui::TKVCheckBox>(panel, "repeat_box", "繰り返し", 12, 168, 97, 17);
}

}  // namespace paint
