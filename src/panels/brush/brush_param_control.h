// The controls that edit one brush parameter, made by id. Each is new,
// parentless and bound to the current brush; the caller parents and places
// it. The panel control factory asks for control ids 2048..2302 as brush
// parameter id = control id - 2048.
//
//   1, 3, 5, 24                               TBrushSlider2 (create_brush_slider2)
//   2, 4, 6, 13, 14, 16, 18, 26..29, 31, 32,
//   35..38, 45, 48..61                        TBrushSlider (create_brush_slider)
//   11, 12, 23, 30, 33, 34                    s_brush_check_box (create_brush_check_box)
//   8 blend mode, 10 pressure mode, 15 mix mode, 22 brush type, 25 rotation
//   mode                                      their brush lists
//   21                                        TBrushTextureEffectList
//   201..205 and every other id               TBrushSplineCtrl (create_brush_curve_control)
#pragma once

class TControl;

namespace paint {

class TBrushSlider;
class TBrushSlider2;
class TBrushSplineCtrl;
class s_brush_check_box;

TControl* create_brush_param_control(int id);

// Height, font size and font from the look settings ("slider_height" 20,
// "slider_font_size" 8, "slider_font_name" "MSゴシック"), the panel's row for
// the id, Enabled while the parameter applies.
TBrushSlider* create_brush_slider(int id);
// 100 wide; font size 9 by default; always enabled.
TBrushSlider2* create_brush_slider2(int id);
// "check_box_height" 20, "check_box_font_size" 9, "check_box_font_name".
s_brush_check_box* create_brush_check_box(int id);
// 100 wide, "curve_control_height" 100; titled with the id's label.
TBrushSplineCtrl* create_brush_curve_control(int id);

}  // namespace paint
