/*
 * Builds the dialogs' forms in code. Each builder's constructor makes the form first, because the
 * controls need it, or a group box on it, as their parent. It then keeps pointers to the controls
 * in its fields, so that a dialog can fill them before showing the form and read them afterwards.
 * The helpers at the top hold what the forms share: the frame, the button size and the tool list.
 * A builder frees only its form, so the control pointers are valid no longer than the builder
 * lives.
 */
#include "sgui/dialogs/form_objects.h"

#include <string>

#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/build_control.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"
#include "sgui/widgets/spline_ctrl.h"

namespace sgui {

namespace {

// The form has no owner, so the builder that receives it must free it. Left and top matter only
// until the dialog is shown: c_gene_form::show_modal centres the form or moves it to the stored
// place. Width and height last, and show_modal uses them to hold the form on the desktop.
TForm* make_form(const std::string& caption, int l, int t, int w, int h) {
  auto* f = new TForm(nullptr);
  f->Name = "form";
  f->SetBounds(l, t, w, h);
  f->SetCaption(caption);
  // A dialog border cannot be dragged to a new size, which the fixed bounds of the controls rely
  // on.
  f->SetBorderStyle(bsDialog);
  return f;
}

// T cannot be deduced from the arguments, so each call names the control class. l and t count from
// the parent's top-left corner, which is the group box's corner for a control placed on one.
template <class T>
T* make(TWinControl* parent, const std::string& name, const std::string& text, int l, int t, int w, int h) {
  return build_control<T>(parent, name, text, l, t, w, h);
}

// A result other than mrNone makes a click close the modal form with that value; mrNone leaves the
// closing to a click handler.
TButton* make_button(TWinControl* parent, const std::string& name, const std::string& caption, int l, int t,
                     int result) {
  auto* b = make<TButton>(parent, name, caption, l, t, 75, 25);
  b->ModalResult = result;
  return b;
}

// The tool choices of the brush dialogs, in the order of their ids.
void add_tool_items(TComboBox* c) {
  // The list index counts from 0, so "消しゴム" is 2 and "選択消しゴム" is 4. An item inserted in the middle
  // shifts the index of those after it, so the order may change only together with the ids.
  for (const char* s : {"なし", "ブラシ", "消しゴム", "選択ブラシ", "選択消しゴム"}) c->Items()->Add(s);
}

}  // namespace

// Also runs when a builder's constructor throws half-way, as this base is complete by then, so a
// partly built form is freed too. A form that was never made is null, and deleting null does
// nothing.
TDialogFormObjectBase::~TDialogFormObjectBase() {
  delete form;
  form = nullptr;
}

TOptionFormObjectBase::TOptionFormObjectBase() {
  form = make_form("環境設定", 328, 168, 623, 455);
  // The sliders are built with an empty text and no range; both are left to the dialog, as
  // c_layer_pal_option_form::run shows with its own slider.
  undo_slider = make<TKVSlider>(form, "undo_slider", "", 24, 8, 125, 21);
  history_slider = make<TKVSlider>(form, "history_slider", "", 24, 40, 125, 21);
  brush_count_slider = make<TKVSlider>(form, "brush_count_slider", "", 164, 8, 173, 21);
  max_size_slider = make<TKVSlider>(form, "max_size_slider", "", 164, 40, 173, 21);
  ok_button = make_button(form, "ok_button", "OK", 440, 384, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 528, 384, mrCancel);
  tablet_check = make<TKVCheckBox>(form, "tablet_check", "タブレットの座標を使用する", 20, 76, 169, 17);
  cache_check = make<TKVCheckBox>(form, "cache_check", "キャッシュを使用する", 20, 100, 129, 17);
  pack_layers_check = make<TKVCheckBox>(form, "pack_layers_check", "メモリ圧縮(アクティブレイヤー以外)", 20, 132, 205, 17);
  pack_current_check = make<TKVCheckBox>(form, "pack_current_check", "メモリ圧縮(アクティブレイヤー)", 20, 156, 213, 17);
  pack_undo_check = make<TKVCheckBox>(form, "pack_undo_check", "メモリ圧縮(undo)", 20, 180, 113, 17);
  // The fold checks have this box as parent, so their places count from its corner: the check at
  // 24, 20 stands at 376, 28 on the form, as the box is at 352, 8. Moving the box moves them
  // along.
  fold_group = make<TGroupBox>(form, "fold_group", "", 352, 8, 245, 157);
  fold_brush_check = make<TKVCheckBox>(fold_group, "fold_brush_check", "ブラシ", 24, 20, 97, 17);
  fold_brush_set_check = make<TKVCheckBox>(fold_group, "fold_brush_set_check", "ブラシセット", 24, 44, 97, 17);
  fold_color_check = make<TKVCheckBox>(fold_group, "fold_color_check", "色", 24, 68, 97, 17);
  fold_layer_check = make<TKVCheckBox>(fold_group, "fold_layer_check", "レイヤー", 24, 92, 97, 17);
  fold_navi_check = make<TKVCheckBox>(fold_group, "fold_navi_check", "ナビゲータ", 24, 116, 97, 17);
  fold_tool_option_check = make<TKVCheckBox>(fold_group, "fold_tool_option_check", "ツールオプション", 124, 20, 113, 17);
  // Fills the second column below the tool option check in steps of 24 pixels: i = 0 gives "カスタム1"
  // at top 44, i = 3 gives "カスタム4" at top 116. Captions count from 1, but the array and the
  // control names count from 0. The bound must match the array size in the header.
  for (int i = 0; i < 4; ++i)
    fold_custom_checks[i] =
        make<TKVCheckBox>(fold_group, "fold_custom_checks[" + std::to_string(i) + "]",
                          "カスタム" + std::to_string(i + 1), 124, 44 + 24 * i, 97, 17);
  canvas_in_main_check = make<TKVCheckBox>(form, "canvas_in_main_check", "ｷｬﾝﾊﾞｽをﾒｲﾝｳｨﾝﾄﾞｳに格納(要再起動)", 376, 180, 225, 17);
  navi_rotate_check = make<TKVCheckBox>(form, "navi_rotate_check", "ナビゲータ　回転", 376, 220, 137, 17);
  navi_zoom_check = make<TKVCheckBox>(form, "navi_zoom_check", "ナビゲータ 拡大縮小", 376, 244, 137, 17);
}

TSelectExpandFormObjectBase::TSelectExpandFormObjectBase() {
  form = make_form("選択範囲を拡張", 441, 290, 292, 113);
  amount_label = make<TLabel>(form, "amount_label", "拡張量", 16, 20, 36, 12);
  amount_edit = make<TEdit>(form, "amount_edit", "1", 68, 16, 85, 20);
  // With mrNone a click does not close the form by itself; the handler that
  // TSelectExpandFormObject adds does the closing.
  ok_button = make_button(form, "ok_button", "OK", 196, 12, mrNone);
  cancel_button = make_button(form, "cancel_button", "Cancel", 196, 44, mrCancel);
}

TSelectExpandFormObject::TSelectExpandFormObject() {
  TForm* f = form;
  // The handler holds the form pointer and not the builder. It does not outlive the form, as the
  // button that keeps it is freed with the form. Setting ModalResult ends the running ShowModal,
  // which then returns mrOk.
  ok_button->OnClick = [f](TObject*) { f->ModalResult = mrOk; };
}

TLayerOptionFormObjectBase::TLayerOptionFormObjectBase() {
  // The left edge of -11 does not reach the screen, because show_modal centres or moves the form
  // first.
  form = make_form("レイヤーオプション", -11, 476, 428, 127);
  name_label = make<TLabel>(form, "name_label", "レイヤー名：", 32, 20, 62, 12);
  name_edit = make<TEdit>(form, "name_edit", "", 100, 16, 121, 20);
  ok_button = make_button(form, "ok_button", "OK", 324, 12, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 324, 48, mrCancel);
}

TChannelOptionFormObjectBase::TChannelOptionFormObjectBase() {
  form = make_form("ChannelOptionForm", 414, 492, 430, 129);
  name_label = make<TLabel>(form, "name_label", "チャンネル名：", 28, 16, 72, 12);
  // c_channel_option_form::run replaces this text with the channel's current name before the form
  // is shown.
  name_edit = make<TEdit>(form, "name_edit", "name_edit", 108, 12, 121, 20);
  ok_button = make_button(form, "ok_button", "OK", 324, 12, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 324, 48, mrCancel);
}

TLayerPalOptionFormObjectBase::TLayerPalOptionFormObjectBase() {
  form = make_form("ﾚｲﾔｰﾊﾟﾚｯﾄｵﾌﾟｼｮﾝ", 460, 134, 299, 133);
  size_slider = make<TKVSlider>(form, "size_slider", "", 20, 12, 142, 25);
  ok_button = make_button(form, "ok_button", "OK", 200, 8, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 200, 44, mrCancel);
}

TCanvasSizeFormObjectBase::TCanvasSizeFormObjectBase() {
  form = make_form("キャンバスサイズ", 76, 810, 467, 173);
  top_label = make<TLabel>(form, "top_label", "上に追加", 152, 12, 47, 12);
  left_label = make<TLabel>(form, "left_label", "左に追加", 16, 68, 47, 12);
  right_label = make<TLabel>(form, "right_label", "右に追加", 296, 68, 47, 12);
  bottom_label = make<TLabel>(form, "bottom_label", "下に追加", 152, 124, 47, 12);
  // Each field stands on the side it adds to and starts at "0", so a side left alone reads as
  // nothing to add.
  top_edit = make<TEdit>(form, "top_edit", "0", 144, 32, 73, 20);
  left_edit = make<TEdit>(form, "left_edit", "0", 72, 64, 69, 20);
  right_edit = make<TEdit>(form, "right_edit", "0", 220, 64, 69, 20);
  bottom_edit = make<TEdit>(form, "bottom_edit", "0", 144, 96, 73, 20);
  ok_button = make_button(form, "ok_button", "OK", 372, 16, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 372, 48, mrCancel);
}

TNewFormObjectBase::TNewFormObjectBase() {
  form = make_form("NewForm", 231, 516, 436, 356);
  name_label = make<TLabel>(form, "name_label", "名前:", 28, 18, 26, 12);
  name_edit = make<TEdit>(form, "name_edit", "name_edit", 64, 12, 177, 20);
  ok_button = make_button(form, "ok_button", "OK", 328, 12, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 328, 48, mrCancel);
  size_group = make<TGroupBox>(form, "size_group", "", 24, 44, 269, 173);
  // From here on the parent is size_group, so places count from its corner: width_combo at 124, 64
  // stands at 148, 108 on the form, as the box is at 24, 44.
  width_label = make<TLabel>(size_group, "width_label", "幅:", 100, 68, 14, 17);
  height_label = make<TLabel>(size_group, "height_label", "高さ:", 92, 104, 23, 12);
  preset_label = make<TLabel>(size_group, "preset_label", "Preset Sizes:", 24, 32, 66, 12);
  resolution_label = make<TLabel>(size_group, "resolution_label", "解像度:", 76, 140, 38, 12);
  width_combo = make<TComboBox>(size_group, "width_combo", "", 124, 64, 97, 20);
  height_combo = make<TComboBox>(size_group, "height_combo", "", 124, 100, 97, 20);
  preset_combo = make<TComboBox>(size_group, "preset_combo", "", 104, 28, 145, 20);
  resolution_combo = make<TComboBox>(size_group, "resolution_combo", "", 124, 136, 97, 20);
}

TBrushSetFormObjectBase::TBrushSetFormObjectBase() {
  form = make_form("ブラシセット", 110, 192, 329, 113);
  name_label = make<TLabel>(form, "name_label", "名前", 16, 16, 24, 12);
  ok_button = make_button(form, "ok_button", "OK", 232, 12, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 232, 44, mrCancel);
  name_edit = make<TEdit>(form, "name_edit", "name_edit", 48, 12, 121, 20);
  // No field keeps this label, so nothing can change it later through the builder; the form still
  // frees it.
  make<TLabel>(form, "", "ツール", 12, 40, 34, 12);
  tool_combo = make<TComboBox>(form, "tool_combo", "", 58, 40, 121, 20);
  add_tool_items(tool_combo);
}

TCustomBrushFormObjectBase::TCustomBrushFormObjectBase() {
  form = make_form("カスタムブラシ", 146, 315, 328, 181);
  name_label = make<TLabel>(form, "name_label", "名前", 12, 12, 24, 12);
  ok_button = make_button(form, "ok_button", "OK", 228, 8, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 228, 40, mrCancel);
  name_edit = make<TEdit>(form, "name_edit", "name_edit", 44, 8, 121, 20);
  make<TLabel>(form, "", "ツール", 12, 40, 34, 12);
  tool_combo = make<TComboBox>(form, "tool_combo", "", 58, 40, 121, 20);
  add_tool_items(tool_combo);
  make<TLabel>(form, "", "ﾚｲﾔｰ", 12, 65, 34, 12);
  layer_combo = make<TComboBox>(form, "layer_combo", "", 58, 65, 121, 20);
  make<TLabel>(form, "", "色", 12, 90, 34, 12);
  color_combo = make<TComboBox>(form, "color_combo", "", 58, 90, 121, 20);
}

TColorConfigObjectBase::TColorConfigObjectBase() {
  form = make_form("ColorConfig", 493, 255, 353, 232);
  hsv_size_slider = make<TKVSlider>(form, "hsv_size_slider", "", 32, 164, 193, 21);
  ok_button = make_button(form, "ok_button", "OK", 252, 16, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 252, 48, mrCancel);
  // Holds the four sliders below, while hsv_size_slider sits on the form under the box: the box
  // ends at 12 + 141 = 153 and that slider starts at 164.
  swatch_group = make<TGroupBox>(form, "swatch_group", "", 20, 12, 213, 141);
  x_count_slider = make<TKVSlider>(swatch_group, "x_count_slider", "", 24, 24, 157, 21);
  y_count_slider = make<TKVSlider>(swatch_group, "y_count_slider", "", 24, 48, 157, 21);
  cell_width_slider = make<TKVSlider>(swatch_group, "cell_width_slider", "", 24, 76, 157, 21);
  cell_height_slider = make<TKVSlider>(swatch_group, "cell_height_slider", "", 24, 100, 157, 21);
}

TCreateCustomFormObjectBase::TCreateCustomFormObjectBase() {
  form = make_form("CreateCustomForm", 754, 117, 274, 344);
  panel_list = make<TMenuList>(form, "panel_list", "", 24, 12, 49, 17);
  ok_button = make_button(form, "ok_button", "OK", 168, 12, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 168, 48, mrCancel);
  color_check = make<TKVCheckBox>(form, "color_check", "色", 24, 48, 97, 17);
  brush_check = make<TKVCheckBox>(form, "brush_check", "ﾌﾞﾗｼ", 24, 72, 97, 17);
  brush_set_check = make<TKVCheckBox>(form, "brush_set_check", "ﾌﾞﾗｼｾｯﾄ", 24, 96, 97, 17);
  layer_check = make<TKVCheckBox>(form, "layer_check", "ﾚｲﾔｰ", 24, 120, 97, 17);
  tool_option_check = make<TKVCheckBox>(form, "tool_option_check", "ﾂｰﾙｵﾌﾟｼｮﾝ", 24, 144, 97, 17);
  navi_check = make<TKVCheckBox>(form, "navi_check", "ﾅﾋﾞｹﾞｰﾀｰ", 24, 168, 97, 17);
  brush_bitmap_check = make<TKVCheckBox>(form, "brush_bitmap_check", "ﾌﾞﾗｼ画像", 24, 192, 97, 17);
  texture_check = make<TKVCheckBox>(form, "texture_check", "ﾃｸｽﾁｬ", 24, 216, 97, 17);
  keys_check = make<TKVCheckBox>(form, "keys_check", "key", 24, 240, 97, 17);
  ruler_check = make<TKVCheckBox>(form, "ruler_check", "定規", 24, 264, 97, 17);
  text_check = make<TKVCheckBox>(form, "text_check", "テキスト", 24, 288, 97, 17);
  // The first column ends at top 288. These last two start a second one, level with the brush set
  // and layer checks at 96 and 120.
  page_check = make<TKVCheckBox>(form, "page_check", "ページ", 144, 96, 97, 17);
  channel_check = make<TKVCheckBox>(form, "channel_check", "ﾁｬﾝﾈﾙ", 144, 120, 97, 17);
}

TToneCurveFormObjectBase::TToneCurveFormObjectBase() {
  form = make_form("ToneCurveForm", 751, 124, 383, 305);
  curve_ctrl = make<paint::TSplineCtrl>(form, "curve_ctrl", "", 24, 44, 220, 220);
  channel_label = make<TLabel>(form, "channel_label", "チャンネル", 40, 20, 54, 12);
  ok_button = make_button(form, "ok_button", "OK", 284, 16, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 284, 52, mrCancel);
  channel_combo = make<TComboBox>(form, "channel_combo", "", 100, 16, 121, 20);
}

TCustomGridFormObjectBase::TCustomGridFormObjectBase() {
  form = make_form("CustomGridForm", 190, 366, 526, 272);
  pattern1_label = make<TLabel>(form, "pattern1_label", "分割1", 28, 8, 30, 12);
  pattern2_label = make<TLabel>(form, "pattern2_label", "分割2", 28, 112, 30, 12);
  // The heights fit together closely: this memo ends at 24 + 81 = 105, and the second label fills
  // 112 to 124, where the second memo starts. A taller memo here means moving both.
  pattern1_memo = make<TMemo>(form, "pattern1_memo", "", 24, 24, 365, 81);
  pattern2_memo = make<TMemo>(form, "pattern2_memo", "", 24, 124, 365, 89);
  ok_button = make_button(form, "ok_button", "OK", 420, 28, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 420, 64, mrCancel);
}

TSaveWebFormObjectBase::TSaveWebFormObjectBase() {
  form = make_form("SaveWebForm", 363, 501, 356, 158);
  scale_slider = make<TKVSlider2>(form, "scale_slider", "", 260, 80, 73, 21);
  width_slider = make<TKVSlider>(form, "width_slider", "", 220, 76, 89, 21);
  height_slider = make<TKVSlider>(form, "height_slider", "", 252, 76, 73, 21);
  scale_label = make<TLabel>(form, "scale_label", "倍率%", 28, 16, 30, 12);
  width_label = make<TLabel>(form, "width_label", "幅", 40, 60, 12, 12);
  height_label = make<TLabel>(form, "height_label", "高さ", 32, 84, 21, 12);
  ok_button = make_button(form, "ok_button", "OK", 252, 12, mrOk);
  cancel_button = make_button(form, "cancel_button", "Cancel", 252, 44, mrCancel);
  scale_combo = make<TComboBox>(form, "scale_combo", "", 64, 12, 145, 20);
  width_combo = make<TComboBox>(form, "width_combo", "", 64, 56, 145, 20);
  height_combo = make<TComboBox>(form, "height_combo", "", 64, 84, 145, 20);
}

}  // namespace sgui
