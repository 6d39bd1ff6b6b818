/*
 * Builds the controls of eight tool option panels on the panel inherited from TPanelObjectBase,
 * which each constructor first gives a size. Seven of them are fixed layouts, where a control
 * keeps the pixel bounds it is built with here. The magic wand's panel differs: its constructor
 * builds the controls and then calls Stack, which works out their places again from three
 * configured row heights. No handlers or values are set here; the code creates, names, captions
 * and places.
 */
#include "panels/builders/tool_object_bases.h"

#include "base/settings/ui_config.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"

namespace paint {

namespace {

using sgui::build_control;
using sgui::TKVCheckBox;
using sgui::TKVSlider;
using sgui::TKVSlider2;
using sgui::TMenuList;

// A 25 × 25 mode button.
TSpeedButton* mode_button(TPanel* panel, const char* name, int left, int top) {
  // Callers step 24 pixels from button to button, one less than the size, so neighbours share an
  // edge: buttons at 4 and 28 cover 4 to 29 and 28 to 53.
  return build_control<TSpeedButton>(panel, name, "", left, top, 25, 25);
}

}  // namespace

// Two rows of four mode buttons at 8 and 32 end at 57; below them stand the sliders at 64 and 92
// and the check box at 116.
TCBrushTool1ObjectBase::TCBrushTool1ObjectBase() : TPanelObjectBase(269, 318) {
  freehand_button = mode_button(panel, "freehand_button", 4, 8);
  line_button = mode_button(panel, "line_button", 28, 8);
  polyline_button = mode_button(panel, "polyline_button", 52, 8);
  curve_button = mode_button(panel, "curve_button", 76, 8);
  pressure_slider = build_control<TKVSlider>(panel, "pressure_slider", "", 8, 64, 117, 25);
  rect_button = mode_button(panel, "rect_button", 4, 32);
  ellipse_button = mode_button(panel, "ellipse_button", 28, 32);
  bezier_button = mode_button(panel, "bezier_button", 52, 32);
  rotation_symmetry_slider = build_control<TKVSlider>(panel, "rotation_symmetry_slider", "", 8, 92, 117, 21);
  // Fills the fourth place of the second button row, although it is created after the sliders.
  trace_bezier_button = mode_button(panel, "trace_bezier_button", 76, 32);
  symmetry_box = build_control<TKVCheckBox>(panel, "symmetry_box", "左右対称", 8, 116, 97, 17);
}

// The tops and heights given while building are provisional, since Stack replaces them before the
// constructor ends. To move a control for good, change Stack; a new control needs a line in both
// places.
TCMagicWandToolObjectBase::TCMagicWandToolObjectBase() : TPanelObjectBase(0, 0) {
  first_slider = build_control<TKVSlider>(panel, "first_slider", "", 64, 208, 133, 21);
  expand_slider = build_control<TKVSlider>(panel, "expand_slider", "", 8, 120, 129, 21);
  tolerance_slider = build_control<TKVSlider>(panel, "tolerance_slider", "", 8, 64, 129, 21);
  size_slider = build_control<TKVSlider2>(panel, "size_slider", "", 8, 140, 129, 21);
  pattern_label = build_control<TLabel>(panel, "pattern_label", "パターン", 8, 188, 43, 12);
  pattern_list = build_control<TMenuList>(panel, "pattern_list", "", 56, 184, 81, 17);
  close_gaps_slider = build_control<TKVSlider>(panel, "close_gaps_slider", "", 8, 208, 129, 21);
  target_list = build_control<TMenuList>(panel, "target_list", "", 8, 24, 129, 21);
  all_layers_box = build_control<TKVCheckBox>(panel, "all_layers_box", "すべてのﾚｲﾔｰを使用", 8, 4, 137, 17);
  antialias_box = build_control<TKVCheckBox>(panel, "antialias_box", "ｱﾝﾁｴｲﾘｱｽ", 8, 48, 97, 17);
  use_size_box = build_control<TKVCheckBox>(panel, "use_size_box", "サイズ指定", 8, 100, 97, 17);
  contiguous_box = build_control<TKVCheckBox>(panel, "contiguous_box", "隣接", 8, 164, 97, 17);
  close_gaps_box = build_control<TKVCheckBox>(panel, "close_gaps_box", "線を閉じる(仮置き)", 8, 228, 117, 17);
  selection_box = build_control<TKVCheckBox>(panel, "selection_box", "選択範囲を境界にする", 8, 248, 141, 17);
  // Stack goes through all fourteen control pointers, so this call has to stay behind the last
  // build_control.
  Stack(get_ui_config_int("check_box_height", 17), get_ui_config_int("menu_list_height", 20),
        get_ui_config_int("slider_height", 20));
}

// Each y is the top of a group, found by adding the heights of the rows above it to a top margin
// of 4. With c 17, m 20 and s 20, y1 is 41, y2 is 78, y3 is 115, y4 is 152 and y5 is 189. The
// column then ends at y5 + c + 2 * s, which is 246. Rows touch without gaps, so a row added in one
// group must also be added to the sum that starts the next group.
void TCMagicWandToolObjectBase::Stack(int c, int m, int s) {
  const int y1 = c + m + 4, y2 = y1 + c + s, y3 = y2 + c + s, y4 = y3 + s + c, y5 = y4 + m + c;
  set_control_bounds(all_layers_box, 8, 4, 137, c);
  set_control_bounds(target_list, 8, c + 4, 129, m);
  set_control_bounds(antialias_box, 8, y1, 97, c);
  set_control_bounds(tolerance_slider, 8, y1 + c, 129, s);
  set_control_bounds(use_size_box, 8, y2, 97, c);
  set_control_bounds(expand_slider, 8, y2 + c, 129, s);
  // Two sliders follow use_size_box, so this group is one slider taller than the one above; that
  // is the s which y4 adds before the c of contiguous_box.
  set_control_bounds(size_slider, 8, y3, 129, s);
  set_control_bounds(contiguous_box, 8, y3 + s, 97, c);
  set_control_bounds(pattern_list, 56, y4, 81, m);
  // The label keeps its 12 pixel height whatever m is, and the 4 pixel drop brings its text
  // towards the middle of the list beside it. With y4 at 152 it stands at 156.
  set_control_bounds(pattern_label, 8, y4 + 4, 43, 12);
  set_control_bounds(selection_box, 8, y4 + m, 141, c);
  set_control_bounds(close_gaps_box, 8, y5, 117, c);
  set_control_bounds(close_gaps_slider, 8, y5 + c, 129, s);
  // The last row, directly under close_gaps_slider: with the heights above, 189 + 17 + 20 puts it
  // at 226. It starts at 64, not at the column's left edge of 8.
  set_control_bounds(first_slider, 64, y5 + c + s, 133, s);
}

// Much the same options as the magic wand, but the places are final and do not follow the
// configured heights. Down to opacity_slider the rows are 3 pixels apart, for example target_list
// from 24 to 45 and antialias_box from 48, so a taller control pushes into the next row unless the
// rows below it move too.
TBucketToolObjectBase::TBucketToolObjectBase() : TPanelObjectBase(270, 266) {
  opacity_slider = build_control<TKVSlider>(panel, "opacity_slider", "", 8, 180, 129, 21);
  tolerance_slider = build_control<TKVSlider>(panel, "tolerance_slider", "", 8, 68, 129, 21);
  expand_slider = build_control<TKVSlider>(panel, "expand_slider", "", 8, 92, 129, 21);
  size_slider = build_control<TKVSlider2>(panel, "size_slider", "", 8, 136, 129, 21);
  pattern_label = build_control<TLabel>(panel, "pattern_label", "パターン", 8, 208, 43, 12);
  pattern_list = build_control<TMenuList>(panel, "pattern_list", "", 56, 208, 81, 17);
  target_list = build_control<TMenuList>(panel, "target_list", "", 8, 24, 133, 21);
  all_layers_box = build_control<TKVCheckBox>(panel, "all_layers_box", "すべてのﾚｲﾔｰを使用", 8, 4, 137, 17);
  antialias_box = build_control<TKVCheckBox>(panel, "antialias_box", "ｱﾝﾁｴｲﾘｱｽ", 8, 48, 97, 17);
  contiguous_box = build_control<TKVCheckBox>(panel, "contiguous_box", "隣接", 8, 160, 97, 17);
  use_size_box = build_control<TKVCheckBox>(panel, "use_size_box", "サイズ指定", 8, 116, 97, 17);
}

// Below the two buttons the rows run fill opacity at 36, erase opacity at 60, antialias at 92,
// pattern at 116 and add_box at 140.
TLassoToolObjectBase::TLassoToolObjectBase() : TPanelObjectBase(203, 168) {
  fill_button = mode_button(panel, "fill_button", 4, 4);
  select_button = mode_button(panel, "select_button", 28, 4);
  fill_opacity_slider = build_control<TKVSlider>(panel, "fill_opacity_slider", "", 3, 36, 129, 21);
  erase_opacity_slider = build_control<TKVSlider>(panel, "erase_opacity_slider", "", 3, 60, 129, 21);
  pattern_label = build_control<TLabel>(panel, "pattern_label", "パターン", 8, 116, 43, 12);
  pattern_list = build_control<TMenuList>(panel, "pattern_list", "", 52, 116, 81, 17);
  antialias_box = build_control<TKVCheckBox>(panel, "antialias_box", "ｱﾝﾁｴｲﾘｱｽ", 8, 92, 97, 17);
  add_box = build_control<TKVCheckBox>(panel, "add_box", "追加", 8, 140, 97, 17);
}

// The lists at 36 and 56 stand between the buttons and the sliders at 80 and 104, although they
// are built last.
TGradationToolObjectBase::TGradationToolObjectBase() : TPanelObjectBase(155, 149) {
  linear_button = mode_button(panel, "linear_button", 4, 4);
  circle_button = mode_button(panel, "circle_button", 28, 4);
  opacity_slider = build_control<TKVSlider>(panel, "opacity_slider", "", 4, 80, 121, 21);
  second_slider = build_control<TKVSlider>(panel, "second_slider", "", 4, 104, 121, 21);
  blend_list = build_control<TMenuList>(panel, "blend_list", "", 8, 36, 113, 17);
  color_list = build_control<TMenuList>(panel, "color_list", "", 8, 56, 113, 17);
}

TShapeToolObjectBase::TShapeToolObjectBase() : TPanelObjectBase(189, 182) {
  // Selecting modes in the upper row, filling ones below them.
  circle_select_button = mode_button(panel, "circle_select_button", 4, 8);
  rect_select_button = mode_button(panel, "rect_select_button", 28, 8);
  curve_select_button = mode_button(panel, "curve_select_button", 52, 8);
  circle_fill_button = mode_button(panel, "circle_fill_button", 4, 32);
  rect_fill_button = mode_button(panel, "rect_fill_button", 28, 32);
  curve_fill_button = mode_button(panel, "curve_fill_button", 52, 32);
  opacity_slider = build_control<TKVSlider>(panel, "opacity_slider", "", 6, 64, 129, 21);
  erase_opacity_slider = build_control<TKVSlider>(panel, "erase_opacity_slider", "", 6, 88, 129, 21);
  pattern_list = build_control<TMenuList>(panel, "pattern_list", "", 56, 140, 81, 17);
  pattern_label = build_control<TLabel>(panel, "pattern_label", "パターン", 8, 140, 43, 12);
  // The polygon and trace modes take the fourth and fifth columns, at 76 and 100. As in the first
  // three columns, the selecting button and its filling partner share a left position, 24 pixels
  // apart in height.
  poly_select_button = mode_button(panel, "poly_select_button", 76, 8);
  poly_fill_button = mode_button(panel, "poly_fill_button", 76, 32);
  trace_select_button = mode_button(panel, "trace_select_button", 100, 8);
  trace_fill_button = mode_button(panel, "trace_fill_button", 100, 32);
  antialias_box = build_control<TKVCheckBox>(panel, "antialias_box", "ｱﾝﾁｴｲﾘｱｽ", 8, 112, 97, 17);
}

TSpuitToolObjectBase::TSpuitToolObjectBase() : TPanelObjectBase(145, 324) {
  target_list = build_control<TMenuList>(panel, "target_list", "", 4, 4, 107, 17);
}

// The buttons form a grid with a 24 pixel step, holding one, two, three and three buttons in rows
// at 4, 28, 52 and 76.
TVectorToolObjectBase::TVectorToolObjectBase() : TPanelObjectBase(143, 173) {
  edit_button = mode_button(panel, "edit_button", 4, 4);
  freehand_button = mode_button(panel, "freehand_button", 4, 28);
  // Index 0 stands alone beside freehand_button, while indexes 1 to 3 make up the bottom row, so
  // an index into spare_buttons does not give a position by simple arithmetic.
  spare_buttons[0] = mode_button(panel, "spare_buttons[0]", 28, 28);
  ellipse_fill_button = mode_button(panel, "ellipse_fill_button", 4, 52);
  rect_fill_button = mode_button(panel, "rect_fill_button", 28, 52);
  curve_fill_button = mode_button(panel, "curve_fill_button", 52, 52);
  spare_buttons[1] = mode_button(panel, "spare_buttons[1]", 4, 76);
  spare_buttons[2] = mode_button(panel, "spare_buttons[2]", 28, 76);
  spare_buttons[3] = mode_button(panel, "spare_buttons[3]", 52, 76);
}

}  // namespace paint
