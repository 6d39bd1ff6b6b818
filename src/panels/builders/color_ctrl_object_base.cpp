/*
 * Builds the colour panel: its colour controls at fixed places, a menu button, and a popup menu
 * generated from a table. Each table row joins a caption pair to the field that will keep the
 * item, so one loop both fills the menu and sets the fields. The menu is owned by the panel and
 * goes with it.
 */
#include "panels/builders/color_ctrl_object_base.h"

#include "panels/color/color_sliders.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/swatch.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/popup_button.h"

namespace paint {

namespace {

using sgui::build_control;

// The menu's entries in their order: Japanese and English captions; "-" is a
// separator in both languages.
struct menu_entry {
  // A pointer to member names a field without needing an object, which lets the table be a
  // compile-time constant shared by every builder.
  TMenuItem* TColorCtrl1ObjectBase::*field;  // null for separators
  const char* japanese;
  const char* english;
};

// To add an entry, declare its field in the class and insert a row at the wanted place; the loop
// needs no change.
constexpr menu_entry kMenu[] = {
    {&TColorCtrl1ObjectBase::hsv_item, "HSV", "HSV"},
    {&TColorCtrl1ObjectBase::hsv_sliders_item, "HSVスライダ", "HSV slider"},
    {&TColorCtrl1ObjectBase::rgb_item, "RGB", "RGB"},
    {&TColorCtrl1ObjectBase::swatch_item, "パレット", "パレット"},
    {nullptr, "-", "-"},
    {&TColorCtrl1ObjectBase::load_swatch_item, "パレット読み込み...", "load swatch..."},
    {&TColorCtrl1ObjectBase::save_swatch_item, "パレット保存...", "save swatch..."},
    {nullptr, "-", "-"},
    {&TColorCtrl1ObjectBase::option_item, "設定", "option..."},
    {nullptr, "-", "-"},
    {&TColorCtrl1ObjectBase::select_color_item, "選択範囲表示の色を変更", "select color"},
    {&TColorCtrl1ObjectBase::background_color_item, "背景色を変更", "background color"},
    {&TColorCtrl1ObjectBase::background_white_item, "背景色を白に変更", "background color white"},
    {nullptr, "-", "-"},
    {&TColorCtrl1ObjectBase::brush_circle_color_item, "ブラシ円の色を変更", "brush circle color"},
    {&TColorCtrl1ObjectBase::ruler_color_item, "定規の色を変更", "ruler color"},
};

}  // namespace

TColorCtrl1ObjectBase::TColorCtrl1ObjectBase() : TPanelObjectBase(215, 618) {
  // The colour boxes keep the size they give themselves; they are only moved.
  fb_color_box = build_control<TFBColorControl>(panel, "fb_color_box", "");
  fb_color_box->SetBounds(168, 28, fb_color_box->Width(), fb_color_box->Height());
  // The large controls are stacked with gaps of 7 pixels: this one ends at 4 + 201 = 205 and
  // rgb_sliders starts at 212, ends at 289, then hsv_sliders runs from 296 to 381 and swatch
  // starts at 388. Changing one height means shifting those below.
  hsv_control = build_control<THSVControl>(panel, "hsv_control", "", 4, 4, 157, 201);
  rgb_sliders = build_control<TRGBControl>(panel, "rgb_sliders", "", 4, 212, 208, 77);
  menu_button = build_control<sgui::TPopupButton>(panel, "menu_button", "", 196, 4, 17, 17);
  swatch = build_control<TSwatchControl>(panel, "swatch", "", 4, 388, 208, 208);
  hsv_sliders = build_control<THSVSliders>(panel, "hsv_sliders", "", 4, 296, 209, 85);

  menu = new TPopupMenu(panel);
  menu->Name = "menu";
  // Read once, so the captions keep the language in force when the panel was built.
  const bool english = ui_language_english();
  for (const menu_entry& e : kMenu) {
    TMenuItem* item = add_menu_item(menu->Items(), english ? e.english : e.japanese, nullptr);
    // Separators are added to the menu but not kept, and applying a null member pointer would be
    // undefined behaviour. For the first row this line sets hsv_item.
    if (e.field) this->*e.field = item;
  }
}

}  // namespace paint
