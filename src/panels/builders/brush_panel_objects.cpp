#include "panels/builders/brush_panel_objects.h"

#include <string>

#include "base/ui_config.h"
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

template <class T>
T* make(TPanel* parent, int left, int top, int width, int height) {
  auto* c = new T(nullptr);
  c->SetParent(parent);
  c->SetBounds(left, top, width, height < 0 ? c->Height() : height);
  return c;
}

TLabel* make_label(TPanel* parent, const char* caption, int top) {
  auto* l = make<TLabel>(parent, 2, top, 36, 12);
  l->SetAutoSize(false);
  l->Font()->SetSize(get_ui_config_int("label_font_size", 9));
  l->Font()->SetName(get_ui_config_string("label_font_name", "MSゴシック"));
  l->SetCaption(caption);
  return l;
}

sgui::TKVCheckBox* make_box(TPanel* parent, const char* caption, int top) {
  auto* b = make<sgui::TKVCheckBox>(parent, 5, top, 120, 17);
  b->SetCaption(caption);
  return b;
}

TSpeedButton* make_button(TPanel* parent, int left, int top, int width, int height) {
  return make<TSpeedButton>(parent, left, top, width, height);
}

}  // namespace

TBrushCtrl1ObjectBase::TBrushCtrl1ObjectBase() : TPanelObjectBase(259, 814) {
  const int w = 255, sh = get_ui_config_int("slider_height", 17);
  // In the order the rows stand; the controller places them again.
  int y = 2;
  auto row = [&](int h) {
    const int top = y;
    y += h + 2;
    return top;
  };
  auto slider = [&]() { return make<sgui::TKVSlider>(panel, 1, row(sh), w, sh); };
  auto slider2 = [&]() { return make<sgui::TKVSlider2>(panel, 1, row(sh), w, sh); };
  auto list = [&](int left) { return make<sgui::TMenuList>(panel, left, row(20), w - left, -1); };

  type_label = make_label(panel, "種類", y + 2);
  type_list = list(38);
  blend_label = make_label(panel, "描画", y + 2);
  blend_list = list(38);
  image_label = make_label(panel, "画像", y + 2);
  tip_folder_list = make<sgui::TMenuList>(panel, 1, y, 60, -1);
  tip_list = list(64);
  size_slider = slider2();
  opacity_slider = slider();
  spacing_slider = slider2();
  texture_separator = make<TKVSeparator>(panel, 0, row(12), w, 12);
  texture_effect_label = make_label(panel, "T効果", y + 2);
  texture_effect_list = list(38);
  texture_image_label = make_label(panel, "Ｔ画像", y + 2);
  texture_folder_list = make<sgui::TMenuList>(panel, 1, y, 60, -1);
  texture_list = list(64);
  texture_slider = slider();
  invert_texture_box = make_box(panel, "テクスチャ反転", row(17));
  mix_separator = make<TKVSeparator>(panel, 0, row(12), w, 12);
  mix_label = make_label(panel, "混色", y + 2);
  mix_list = list(38);
  mix_blur_slider = slider();
  mix_slider = slider();
  supplement_slider = slider2();
  mix_s_slider = slider();
  supplement_s_slider = slider();
  blur_slider = slider();
  rotation_separator = make<TKVSeparator>(panel, 0, row(12), w, 12);
  rotation_label = make_label(panel, "回転", y + 2);
  rotation_mode_list = list(38);
  rotation_slider = slider();
  rotation_point_slider = slider();
  random_rotation_slider = slider();
  random_min_size_slider = slider();
  jitter_slider = slider2();
  pressure_separator = make<TKVSeparator>(panel, 0, row(12), w, 12);
  pressure_label = make_label(panel, "筆圧", y + 2);
  pressure_list = list(38);
  min_size_slider = slider();
  min_opacity_slider = slider();
  correct_slider = slider();
  correct_box = make_box(panel, "コルベル補正", row(17));
  antialias_box = make_box(panel, "ｱﾝﾁｴｲﾘｱｽ", row(17));
  bezier_box = make_box(panel, "曲線補間", row(17));
  spray_box = make_box(panel, "スプレー", row(17));
  brush_circle_box = make_box(panel, "ブラシ円", row(17));
}

TBrushCtrl2ObjectBase::TBrushCtrl2ObjectBase() : TPanelObjectBase(184, 189) {
  set_list = make<TBrushSetList>(panel, 2, 2, 69, 172);
  brush_set = make<TBrushSet>(panel, 75, 2, 69, 172);
  store_button = make_button(panel, 148, 2, 34, 20);
  clear_button = make_button(panel, 148, 24, 34, 20);
  up_button = make_button(panel, 154, 50, 22, 22);
  down_button = make_button(panel, 154, 74, 22, 22);
  menu_button = make<sgui::TPopupButton>(panel, 170, 100, 14, 14);
  brush_menu = new TPopupMenu(nullptr);
}

TBrushCtrl2ObjectBase::~TBrushCtrl2ObjectBase() {
  delete brush_menu;
  brush_menu = nullptr;
}

}  // namespace paint
