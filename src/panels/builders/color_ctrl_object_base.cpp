#include "panels/builders/color_ctrl_object_base.h"

#include "panels/color/color_sliders.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/swatch.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/popup_button.h"

namespace paint {

namespace {

TMenuItem* item(TPopupMenu* menu, const char* caption) { return add_menu_item(menu->Items(), caption, nullptr); }

}  // namespace

TColorCtrl1ObjectBase::TColorCtrl1ObjectBase() : TPanelObjectBase(215, 618) {
  hsv_control = new THSVControl(nullptr);
  hsv_control->SetParent(panel);
  hsv_control->SetBounds(4, 4, 160, 160);
  fb_color_box = new TFBColorControl(nullptr);
  fb_color_box->SetParent(panel);
  fb_color_box->SetBounds(166, 28, fb_color_box->Width(), fb_color_box->Height());
  hsv_sliders = new THSVSliders(nullptr);
  hsv_sliders->SetParent(panel);
  hsv_sliders->SetBounds(4, 172, 207, 85);
  rgb_sliders = new TRGBControl(nullptr);
  rgb_sliders->SetParent(panel);
  rgb_sliders->SetBounds(4, 265, 207, 85);
  swatch = new TSwatchControl(nullptr);
  swatch->SetParent(panel);
  swatch->SetBounds(4, 358, 207, 250);
  menu_button = new sgui::TPopupButton(nullptr);
  menu_button->SetParent(panel);
  menu_button->SetBounds(199, 0, 16, 16);

  menu = new TPopupMenu(panel);
  hsv_item = item(menu, "HSV");
  hsv_sliders_item = item(menu, "HSVスライダ");
  rgb_item = item(menu, "RGB");
  swatch_item = item(menu, "パレット");
  item(menu, "-");
  load_swatch_item = item(menu, "パレット読み込み...");
  save_swatch_item = item(menu, "パレット保存...");
  item(menu, "-");
  option_item = item(menu, "設定");
  item(menu, "-");
  select_color_item = item(menu, "選択範囲表示の色を変更");
  background_color_item = item(menu, "背景色を変更");
  background_white_item = item(menu, "背景色を白に変更");
  item(menu, "-");
  brush_circle_color_item = item(menu, "ブラシ円の色を変更");
  ruler_color_item = item(menu, "定規の色を変更");
}

}  // namespace paint
