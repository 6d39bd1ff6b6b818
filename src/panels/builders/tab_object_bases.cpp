#include "panels/builders/tab_object_bases.h"

#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"

namespace paint {

namespace {

template <class T>
T* make(TPanel* panel, int x, int y, int w, int h) {
  auto* c = new T(nullptr);
  c->SetParent(panel);
  c->SetBounds(x, y, w, h);
  return c;
}

TLabel* label(TPanel* panel, int x, int y, const char* caption) {
  auto* l = make<TLabel>(panel, x, y, 100, 14);
  l->SetCaption(caption);
  return l;
}

}  // namespace

TKeyCtrlObjectBase::TKeyCtrlObjectBase() : TPanelObjectBase(199, 201) {
  ctrl_label = label(panel, 4, 4, "ctrl + ｸﾘｯｸ");
  ctrl_list = make<sgui::TMenuList>(panel, 4, 20, 190, 20);
  shift_label = label(panel, 4, 44, "shift + ｸﾘｯｸ");
  shift_list = make<sgui::TMenuList>(panel, 4, 60, 190, 20);
  alt_label = label(panel, 4, 44, "alt + ｸﾘｯｸ");
  alt_list = make<sgui::TMenuList>(panel, 4, 60, 190, 20);
  alt_space_list = make<sgui::TMenuList>(panel, 4, 100, 190, 20);
  alt_space_label = label(panel, 4, 84, "alt+space+ｸﾘｯｸ");
  muhenkan_list = make<sgui::TMenuList>(panel, 4, 140, 190, 20);
  muhenkan_label = label(panel, 4, 124, "無変換+ｸﾘｯｸ");
}

TPageCtrlObjectBase::TPageCtrlObjectBase() : TPanelObjectBase(172, 374) {
  page_slider = make<sgui::TKVSlider>(panel, 4, 4, 164, 20);
  prev_button = make<TButton>(panel, 4, 28, 40, 24);
  next_button = make<TButton>(panel, 48, 28, 40, 24);
  html_scale_slider = make<sgui::TKVSlider>(panel, 4, 60, 164, 20);
  html_width_slider = make<sgui::TKVSlider>(panel, 4, 84, 164, 20);
  html_height_slider = make<sgui::TKVSlider>(panel, 4, 108, 164, 20);
  book_list = make<sgui::TMenuList>(panel, 4, 136, 164, 20);
}

TTextCtrlObjectBase::TTextCtrlObjectBase() : TPanelObjectBase(199, 324) {
  font_label = label(panel, 4, 4, "フォント");
  font_box = make<TComboBox>(panel, 4, 20, 190, 22);
  text_memo = make<TMemo>(panel, 4, 46, 190, 200);
  bold_box = make<sgui::TKVCheckBox>(panel, 4, 250, 90, 18);
  bold_box->SetCaption("太字");
  italic_box = make<sgui::TKVCheckBox>(panel, 4, 250, 90, 18);
  italic_box->SetCaption("斜体");
  repeat_box = make<sgui::TKVCheckBox>(panel, 4, 272, 190, 18);
  repeat_box->SetCaption("繰り返し");
}

}  // namespace paint
