/*
 * Creates the controls of two panels and keeps a pointer to each in the field whose name it bears.
 * The base constructor has already made the root panel when either body runs, so the body can hand
 * it on as the parent. The brush panel takes its row heights and label font from the look
 * settings, while the brush-set panel uses fixed numbers alone. This code adds no list or menu
 * items and hooks no events; the derived controllers build on the finished fields.
 */
#include "panels/builders/brush_panel_objects.h"

#include <string>

#include "base/settings/ui_config.h"
#include "panels/brush/brush_set_ctrl.h"
#include "panels/controls/separator.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"

namespace paint {

namespace {

using sgui::build_control;

// A label with the brush panel's label font, set before its caption; the
// controller places it beside its row.
TLabel* font_label(TPanel* parent, const char* name, const char* caption, int size, const std::string& face) {
  // Built without bounds, so the label has no useful position until the controller places it.
  auto* l = build_control<TLabel>(parent, name, "");
  l->Font()->SetSize(size);
  l->Font()->SetName(face);
  l->SetCaption(caption);
  return l;
}

}  // namespace

// The bounds are only a starting layout, since the tops are fixed while the heights come from
// settings. With the default 17, opacity_slider ends at 102 + 17 = 119, one pixel above
// spacing_slider at 120; a slider_height over 18 makes the two overlap until the rows are placed
// again. The panel's 814 pixels hold the lowest control, correct_box, which ends at 764 + 17 = 781
// by default.
TBrushCtrl1ObjectBase::TBrushCtrl1ObjectBase() : TPanelObjectBase(259, 814) {
  const int sh = get_ui_config_int("slider_height", 17);
  const int mh = get_ui_config_int("menu_list_height", 17);
  const int ch = get_ui_config_int("check_box_height", 17);
  const int fs = get_ui_config_int("label_font_size", 9);
  const std::string face = get_ui_config_string("label_font_name", "MSゴシック");
  using sgui::TKVCheckBox;
  using sgui::TKVSlider;
  using sgui::TKVSlider2;
  using sgui::TMenuList;
  size_slider = build_control<TKVSlider2>(panel, "size_slider", "", 0, 60, 117, sh);
  opacity_slider = build_control<TKVSlider>(panel, "opacity_slider", "", 0, 102, 117, sh);
  spacing_slider = build_control<TKVSlider2>(panel, "spacing_slider", "", 0, 120, 117, sh);
  blend_list = build_control<TMenuList>(panel, "blend_list", "", 36, 20, 81, mh);
  pressure_list = build_control<TMenuList>(panel, "pressure_list", "", 36, 404, 77, mh);
  texture_slider = build_control<TKVSlider>(panel, "texture_slider", "", 0, 182, 105, sh);
  tip_list = build_control<TMenuList>(panel, "tip_list", "", 56, 40, 81, mh);
  texture_list = build_control<TMenuList>(panel, "texture_list", "", 50, 164, 77, mh);
  mix_slider = build_control<TKVSlider>(panel, "mix_slider", "", 0, 242, 109, sh);
  supplement_slider = build_control<TKVSlider2>(panel, "supplement_slider", "", 0, 266, 109, sh);
  // Unlike the labels made by font_label, this one has fixed bounds and does not follow the label
  // font settings.
  image_label = build_control<TLabel>(panel, "image_label", "画像", 151, 92, 24, 13);
  pressure_label = font_label(panel, "pressure_label", "筆圧", fs, face);
  mix_list = build_control<TMenuList>(panel, "mix_list", "", 36, 220, 73, mh);
  supplement_s_slider = build_control<TKVSlider>(panel, "supplement_s_slider", "", 0, 318, 109, sh);
  correct_slider = build_control<TKVSlider>(panel, "correct_slider", "", 12, 420, 109, sh);
  mix_blur_slider = build_control<TKVSlider>(panel, "mix_blur_slider", "", 0, 344, 109, sh);
  blend_label = font_label(panel, "blend_label", "描画", fs, face);
  texture_image_label = font_label(panel, "texture_image_label", "Ｔ画像", fs, face);
  mix_label = font_label(panel, "mix_label", "混色", fs, face);
  texture_separator = build_control<TKVSeparator>(panel, "texture_separator", "", 0, 140, 133, 12);
  mix_separator = build_control<TKVSeparator>(panel, "mix_separator", "", 0, 208, 133, 9);
  pressure_separator = build_control<TKVSeparator>(panel, "pressure_separator", "", 0, 392, 133, 9);
  mix_s_slider = build_control<TKVSlider>(panel, "mix_s_slider", "", 0, 292, 121, sh);
  blur_slider = build_control<TKVSlider>(panel, "blur_slider", "", 0, 368, 109, sh);
  texture_effect_label = font_label(panel, "texture_effect_label", "T効果", fs, face);
  texture_effect_list = build_control<TMenuList>(panel, "texture_effect_list", "", 42, 144, 81, mh);
  type_label = font_label(panel, "type_label", "種類", fs, face);
  type_list = build_control<TMenuList>(panel, "type_list", "", 36, 0, 81, mh);
  jitter_slider = build_control<TKVSlider2>(panel, "jitter_slider", "", 8, 652, 85, sh);
  rotation_mode_list = build_control<TMenuList>(panel, "rotation_mode_list", "", 36, 568, 79, mh);
  rotation_label = font_label(panel, "rotation_label", "回転", fs, face);
  rotation_separator = build_control<TKVSeparator>(panel, "rotation_separator", "", 4, 556, 129, 9);
  random_min_size_slider = build_control<TKVSlider>(panel, "random_min_size_slider", "", 4, 588, 116, sh);
  random_rotation_slider = build_control<TKVSlider>(panel, "random_rotation_slider", "", 4, 612, 110, sh);
  min_size_slider = build_control<TKVSlider>(panel, "min_size_slider", "", 8, 676, 113, sh);
  min_opacity_slider = build_control<TKVSlider>(panel, "min_opacity_slider", "", 12, 696, 105, sh);
  rotation_slider = build_control<TKVSlider>(panel, "rotation_slider", "", 8, 720, 133, sh);
  // Shares the row at top 164 with texture_list: it ends at 4 + 41 = 45, 5 pixels before that list
  // starts at 50. Widening it by more than 5 means moving texture_list too.
  texture_folder_list = build_control<TMenuList>(panel, "texture_folder_list", "", 4, 164, 41, mh);
  rotation_point_slider = build_control<TKVSlider>(panel, "rotation_point_slider", "", 8, 736, 130, sh);
  // The same pairing at top 40: this list ends at 4 + 49 = 53, and tip_list starts at 56.
  tip_folder_list = build_control<TMenuList>(panel, "tip_folder_list", "", 4, 40, 49, mh);
  // The check boxes carry their captions from the start. Their tops, not the order of creation,
  // set their places: invert_texture_box at 444 stands above this one at 468. With the default
  // height 17 this box ends at 485, 3 pixels above bezier_box at 488.
  antialias_box = build_control<TKVCheckBox>(panel, "antialias_box", "ｱﾝﾁｴｲﾘｱｽ", 8, 468, 177, ch);
  bezier_box = build_control<TKVCheckBox>(panel, "bezier_box", "曲線補間", 8, 488, 173, ch);
  spray_box = build_control<TKVCheckBox>(panel, "spray_box", "スプレー", 8, 508, 97, ch);
  invert_texture_box = build_control<TKVCheckBox>(panel, "invert_texture_box", "テクスチャ反転", 8, 444, 197, ch);
  brush_circle_box = build_control<TKVCheckBox>(panel, "brush_circle_box", "ブラシ円", 8, 528, 197, ch);
  correct_box = build_control<TKVCheckBox>(panel, "correct_box", "コルベル補正", 12, 764, 197, ch);
}

// Three columns side by side: set_list from 0 to 65, brush_set from 68 to 141 and the buttons from
// 148 on. The two lists end at 4 + 182 = 186, inside the panel's 189. In each button pair the
// lower one starts a pixel before the upper one ends, as 28 + 21 = 49 against 48 and 72 + 21 = 93
// against 92.
TBrushCtrl2ObjectBase::TBrushCtrl2ObjectBase() : TPanelObjectBase(184, 189) {
  brush_set = build_control<TBrushSet>(panel, "brush_set", "", 68, 4, 73, 182);
  set_list = build_control<TBrushSetList>(panel, "set_list", "", 0, 4, 65, 182);
  store_button = build_control<TSpeedButton>(panel, "store_button", "", 148, 28, 33, 21);
  clear_button = build_control<TSpeedButton>(panel, "clear_button", "", 148, 48, 33, 21);
  up_button = build_control<TSpeedButton>(panel, "up_button", "", 152, 72, 21, 21);
  down_button = build_control<TSpeedButton>(panel, "down_button", "", 152, 92, 21, 21);
  menu_button = build_control<sgui::TPopupButton>(panel, "menu_button", "", 164, 4, 17, 17);
  // A popup menu is not a control with bounds, so it is made directly instead of through
  // build_control and must be named by hand. Passing the panel as owner ties its life to the
  // panel's, so nothing else may delete it.
  brush_menu = new TPopupMenu(panel);
  brush_menu->Name = "brush_menu";
}

}  // namespace paint
