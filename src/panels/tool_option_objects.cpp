/*
 * Sets up the controls of each tool's option panel and ties them to the tool parameters and the
 * tool state. Sliders and check boxes are bound to a parameter number, lists mostly write through
 * a change handler, and mode buttons call a c_tool_data setter. UpdateFromTool, where a panel has
 * it, works in the other direction and brings the controls in line with the current mode or
 * values. The factory at the end picks the class for a tool kind.
 */
#include "panels/tool_option_objects.h"

#include <filesystem>
#include <initializer_list>

#include "base/settings/param_registry.h"
#include "base/settings/tool_params.h"
#include "platform/core/paths.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/graphics.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider2.h"
#include "sgui/widgets/param_binding.h"
#include "sgui/widgets/slider.h"

namespace paint {

namespace {

// Serves as the first entry of each pattern list and as the text assumed for a missing setting, so
// that fallback has an item to select.
constexpr const char* kNoPattern = "なし";

// A program bitmap by name: a built-in one, else the icon folder's file of
// that name less "_icon". A name neither has leaves the button as it is.
void load_mode_glyph(TSpeedButton* b, const std::string& resource) {
  // An Exception from the resource load is the signal to try the icon file. The return inside the
  // try keeps the file from replacing a glyph that did load.
  try {
    TBitmap bmp;
    bmp.LoadFromResourceName(nullptr, resource);
    b->SetGlyph(&bmp);
    return;
  } catch (const Exception&) {
  }
  std::string file = resource;
  // "curve_icon" loses its last 5 characters and gives icon/curve.bmp. A name that is just "_icon"
  // stays whole, so the file name is not left empty.
  if (file.size() > 5 && file.ends_with("_icon")) file.resize(file.size() - 5);
  load_button_glyph(b, get_kv_dir() + "/icon/" + file + ".bmp");
}

// A text of the main settings shown and chosen in a list.
void bind_pattern_list(sgui::TMenuList* list, int id, std::initializer_list<const char*> items) {
  // The tags are all 0 because the caption itself is what gets stored. Changing an item's text
  // therefore orphans settings saved with the old one.
  for (const char* item : items) list->AddItem(item, 0);
  list->SelectText(get_tool_param_text(id, kNoPattern));
  // Hooked after the initial selection, so showing the stored text does not write it back through
  // this handler.
  list->OnChange = [list, id](TObject*) { set_tool_param_text(id, list->selected_caption); };
}

void set_int_param(int id, int value) {
  // Without a registry, or when the id is not one of its int parameters, the choice is dropped and
  // nothing is written.
  c_param_registry* r = get_param_registry();
  if (r && r->find_i_param(id)) r->set_param_double(id, value);
}

// An int parameter shown as the tag of the chosen entry.
void bind_tag_list(sgui::TMenuList* list, int id) {
  // The list must already hold its items, because the current value is selected by tag right away.
  // OnChange is assigned last, so this handler is the one in force whatever the binding set up.
  bind_menu_list_to_param(list, id);
  list->Tag = id;
  list->SelectTag(get_param_int(id));
  list->OnChange = [list, id](TObject*) { set_int_param(id, list->selected_tag); };
}

}  // namespace

// The template's members are defined here and not in the header, so a panel class in another
// source file with a new Base would not link.
template <class Base>
void TToolObject<Base>::AddModeButton(TSpeedButton* button, int mode, const char* hint, const char* resource,
                                      void (c_tool_data::*setter)(int)) {
  button->GroupIndex = 2;
  // Only the setter is captured. The mode is read from the button's Tag at the time of the click,
  // so the Tag has to stay the mode number.
  button->OnClick = [setter](TObject* sender) {
    auto* b = dynamic_cast<TSpeedButton*>(sender);
    c_tool_data* t = get_tool_data();
    if (!b || !t) return;
    (t->*setter)(int(b->Tag));
  };
  button->Hint = hint;
  button->ShowHint = true;
  button->Tag = mode;
  mode_buttons.push_back(button);
  // The name may be empty but not null, since its first character is read. With an empty name the
  // caller can load a glyph itself.
  if (*resource) load_mode_glyph(button, resource);
}

template <class Base>
void TToolObject<Base>::PressMode(int mode) {
  // A mode that no button carries changes nothing, and the button pressed before stays down.
  for (TSpeedButton* b : mode_buttons)
    if (b->Tag == mode) b->SetDown(true);
}

// --- brush-like tools ---

TCBrushTool1Object::TCBrushTool1Object() {
  auto set = &c_tool_data::set_brush_shape_mode;
  AddModeButton(freehand_button, 1, "フリーハンド", "", set);
  // These three glyphs come straight from icon files, hence the empty resource names above.
  load_button_glyph(freehand_button, get_kv_dir() + "/icon/freehand.bmp");
  AddModeButton(line_button, 2, "直線", "", set);
  load_button_glyph(line_button, get_kv_dir() + "/icon/line1.bmp");
  AddModeButton(polyline_button, 3, "連続直線", "", set);
  load_button_glyph(polyline_button, get_kv_dir() + "/icon/line2.bmp");
  AddModeButton(curve_button, 4, "曲線", "curve_icon", set);
  // The Tag, not the order of adding, decides the mode: the rectangle is 6 and the ellipse, added
  // after it, is 5.
  AddModeButton(rect_button, 6, "矩形", "rect_icon", set);
  AddModeButton(ellipse_button, 5, "楕円", "circle_icon", set);
  AddModeButton(bezier_button, 7, "ベジェ曲線", "bezier_icon", set);
  // The button is hidden but stays in the group, so SetMode(7) still releases the others and
  // Mode() then returns 7.
  bezier_button->SetVisible(false);
  AddModeButton(trace_bezier_button, 8, "トレースベジェ曲線", "trace_bezier_icon", set);
  pressure_slider->suffix = '%';
  bind_slider_to_param(pressure_slider, 10501);
  bind_check_box_to_param(symmetry_box, 10502);
  bind_slider_to_param(rotation_symmetry_slider, 10503);
}

void TCBrushTool1Object::SetMode(int mode) { PressMode(mode); }

int TCBrushTool1Object::Mode() const {
  // The answer comes from the buttons, not from the tool state. The group keeps at most one of
  // them down, so the first one found is the answer.
  for (TSpeedButton* b : mode_buttons)
    if (b->Down()) return int(b->Tag);
  return 0;
}

// --- lasso ---

TLassoToolObject::TLassoToolObject() {
  auto set = &c_tool_data::set_lasso_mode;
  AddModeButton(fill_button, 1, "塗りつぶし", "lasso_fill_icon", set);
  AddModeButton(select_button, 2, "選択", "lasso_select_icon", set);
  bind_slider_to_param(fill_opacity_slider, 10301);
  bind_slider_to_param(erase_opacity_slider, 10302);
  bind_check_box_to_param(antialias_box, 10303);
  bind_check_box_to_param(add_box, 10305);
  bind_pattern_list(pattern_list, 10304, {kNoPattern, "ﾌﾞﾗｼﾃｸｽﾁｬ", "投げ縄ﾃｽｸﾁｬ"});
}

// Refreshes the mode buttons only; the pattern list took its text once, in the constructor.
void TLassoToolObject::UpdateFromTool() { PressMode(lasso_mode); }

// --- shape selection and fill ---

TShapeToolObject::TShapeToolObject() {
  // Each shape has a pair of modes, odd to select and even to fill: the rectangle selects with 3
  // and fills with 4.
  auto set = &c_tool_data::set_shape_mode;
  AddModeButton(circle_select_button, 1, "楕円形選択", "circle_sel_icon", set);
  AddModeButton(circle_fill_button, 2, "楕円形塗りつぶし", "circle_fill_icon", set);
  AddModeButton(rect_select_button, 3, "矩形選択", "rect_sel_icon", set);
  AddModeButton(rect_fill_button, 4, "矩形塗りつぶし", "rect_fill_icon", set);
  AddModeButton(curve_select_button, 5, "曲線選択", "curve_sel_icon", set);
  AddModeButton(curve_fill_button, 6, "曲線塗りつぶし", "curve_fill_icon", set);
  AddModeButton(poly_select_button, 7, "多角形選択", "poly_sel_icon", set);
  AddModeButton(poly_fill_button, 8, "多角形塗りつぶし", "poly_fill_icon", set);
  AddModeButton(trace_select_button, 9, "ベクター選択", "trace_sel_icon", set);
  AddModeButton(trace_fill_button, 10, "ベクター塗りつぶし", "trace_fill_icon", set);
  bind_slider_to_param(opacity_slider, 10601);
  bind_slider_to_param(erase_opacity_slider, 10605);
  bind_check_box_to_param(antialias_box, 10602);
  bind_pattern_list(pattern_list, 10604, {kNoPattern, "ﾌﾞﾗｼﾃｸｽﾁｬ", "矩形選択ﾃｸｽﾁｬ"});
}

void TShapeToolObject::UpdateFromTool() { PressMode(shape_mode); }

// --- gradient ---

TGradationToolObject::TGradationToolObject() {
  bind_slider_to_param(opacity_slider, 10701);
  // 0 … 256 shown as 0 … 100; the value again so the shown text follows.
  opacity_slider->display_max = 100;
  // On that scale a value of 128 shows as 50.
  opacity_slider->SetValue(opacity_slider->GetValue());
  second_slider->SetVisible(false);
  blend_list->AddItem("通常", 1);
  blend_list->AddItem("乗算", 2);
  blend_list->AddItem("スクリーン", 3);
  // Neither list has a selection yet; UpdateFromTool makes it, and so has to run before the panel
  // is shown.
  blend_list->OnChange = [this](TObject*) { set_int_param(10704, blend_list->selected_tag); };
  color_list->AddItem("描画色から背景色", 1);
  color_list->AddItem("描画色から透明", 2);
  color_list->OnChange = [this](TObject*) { set_int_param(10703, color_list->selected_tag); };
  auto set = &c_tool_data::set_gradation_mode;
  AddModeButton(linear_button, 1, "線形グラデーション", "grad_linear_icon", set);
  AddModeButton(circle_button, 2, "円形グラデーション", "grad_circle_icon", set);
}

void TGradationToolObject::UpdateFromTool() {
  // Both values are read from the parameters each time, so changes made outside this panel show up
  // too.
  blend_list->SelectTag(get_param_int(10704));
  color_list->SelectTag(get_param_int(10703));
  PressMode(gradation_mode);
}

// --- eyedropper ---

TSpuitToolObject::TSpuitToolObject() {
  target_list->AddItem("すべてのレイヤー", 1);
  target_list->AddItem("アクティブレイヤー", 2);
  // The tags go 1, 2, 4. A source of 3 has no item to select.
  target_list->AddItem("スクリーン", 4);
  // The choice goes straight into spuit_source, with no tool parameter in between.
  target_list->OnChange = [this](TObject*) { spuit_source = target_list->selected_tag; };
}

void TSpuitToolObject::UpdateFromTool() { target_list->SelectTag(spuit_source); }

// --- bucket ---

TBucketToolObject::TBucketToolObject() {
  // This panel has no mode buttons and no UpdateFromTool of its own; its controls rely on their
  // bindings and on the values read here.
  bind_check_box_to_param(contiguous_box, 10206);
  bind_check_box_to_param(antialias_box, 10202);
  bind_check_box_to_param(all_layers_box, 10201);
  bind_slider_to_param(expand_slider, 10203);
  bind_slider_to_param(tolerance_slider, 10204);
  bind_slider_to_param(opacity_slider, 10205);
  bind_slider_to_param(size_slider, 10207);
  bind_check_box_to_param(use_size_box, 10208);
  target_list->AddItem("レイヤー", 0);
  target_list->AddItem("チャンネル", 1);
  // Follows the AddItem calls, because the parameter's value is matched against the tags at once.
  bind_tag_list(target_list, 10211);
  bind_pattern_list(pattern_list, 10209, {kNoPattern, "ﾌﾞﾗｼﾃｸｽﾁｬ", "ﾊﾞｹﾂﾃｸｽﾁｬ"});
}

// --- magic wand ---

TCMagicWandToolObject::TCMagicWandToolObject() {
  first_slider->SetVisible(false);
  close_gaps_box->SetCaption("隙間を閉じる");
  // The check box turns gap closing on through one parameter, and the slider below has a separate
  // one, 10110.
  bind_check_box_to_param(close_gaps_box, 10109);
  bind_slider_to_param(close_gaps_slider, 10110);
  bind_check_box_to_param(contiguous_box, 10107);
  bind_check_box_to_param(antialias_box, 10102);
  bind_check_box_to_param(all_layers_box, 10101);
  bind_slider_to_param(expand_slider, 10103);
  bind_slider_to_param(tolerance_slider, 10104);
  bind_check_box_to_param(use_size_box, 10106);
  bind_slider_to_param(size_slider, 10105);
  bind_check_box_to_param(selection_box, 10111);
  target_list->AddItem("レイヤー", 0);
  target_list->AddItem("チャンネル", 1);
  bind_tag_list(target_list, 10112);
  bind_pattern_list(pattern_list, 10108, {kNoPattern, "ﾌﾞﾗｼﾃｸｽﾁｬ"});
}

// --- vector tool ---

TVectorToolObject::TVectorToolObject() {
  auto set = &c_tool_data::set_vector_mode;
  // The mode numbers are not consecutive. The three fill buttons use 2, 4 and 6, the same numbers
  // and glyphs as the matching fills of the shape tool.
  AddModeButton(edit_button, 20, "ポイント 編集", "", set);
  AddModeButton(freehand_button, 7, "ベクタ フリーハンド", "", set);
  freehand_button->SetCaption("f");
  AddModeButton(ellipse_fill_button, 2, "ベクタ 楕円形塗りつぶし", "circle_fill_icon", set);
  AddModeButton(rect_fill_button, 4, "ベクタ 矩形塗りつぶし", "rect_fill_icon", set);
  AddModeButton(curve_fill_button, 6, "ベクタ 曲線塗りつぶし", "curve_fill_icon", set);
  // The spare buttons were never passed to AddModeButton, so they have no click handler from here
  // and PressMode does not touch them.
  for (TSpeedButton* b : spare_buttons) b->SetVisible(false);
}

void TVectorToolObject::UpdateFromTool() { PressMode(vector_mode); }

std::unique_ptr<c_tool_option_object> make_tool_option_object(tool_option_kind kind) {
  // The caller owns the new object. A new kind needs a case here, or the result is null.
  switch (kind) {
    case tool_option_kind::empty: return std::make_unique<TToolOptionObject>();
    case tool_option_kind::brush: return std::make_unique<TCBrushTool1Object>();
    case tool_option_kind::magic_wand: return std::make_unique<TCMagicWandToolObject>();
    case tool_option_kind::bucket: return std::make_unique<TBucketToolObject>();
    case tool_option_kind::lasso: return std::make_unique<TLassoToolObject>();
    case tool_option_kind::shape: return std::make_unique<TShapeToolObject>();
    case tool_option_kind::vector: return std::make_unique<TVectorToolObject>();
    case tool_option_kind::spuit: return std::make_unique<TSpuitToolObject>();
    case tool_option_kind::gradation: return std::make_unique<TGradationToolObject>();
  }
  return nullptr;
}

}  // namespace paint
