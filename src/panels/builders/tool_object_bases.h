// The builders of the eight tool option panels: mode buttons (25 × 25 speed
// buttons), sliders, check boxes, choice lists and the "パターン" label, as
// the tool option objects bind them.
#pragma once

#include "panels/builders/panel_object_base.h"

class TLabel;
class TSpeedButton;

namespace sgui {
class TKVCheckBox;
class TKVSlider;
class TMenuList;
}  // namespace sgui

namespace paint {


class TCBrushTool1ObjectBase : public TPanelObjectBase {
public:
  TCBrushTool1ObjectBase();
  TSpeedButton *freehand_button, *line_button, *polyline_button, *curve_button, *rect_button, *ellipse_button,
      *bezier_button, *trace_bezier_button;
  sgui::TKVSlider* pressure_slider;
  sgui::TKVCheckBox* symmetry_box;
  sgui::TKVSlider* rotation_symmetry_slider;
};

class TLassoToolObjectBase : public TPanelObjectBase {
public:
  TLassoToolObjectBase();
  TSpeedButton *fill_button, *select_button;
  sgui::TKVSlider *fill_opacity_slider, *erase_opacity_slider;
  sgui::TKVCheckBox *antialias_box, *add_box;
  TLabel* pattern_label;
  sgui::TMenuList* pattern_list;
};

class TShapeToolObjectBase : public TPanelObjectBase {
public:
  TShapeToolObjectBase();
  TSpeedButton *circle_select_button, *circle_fill_button, *rect_select_button, *rect_fill_button,
      *curve_select_button, *curve_fill_button, *poly_select_button, *poly_fill_button, *trace_select_button,
      *trace_fill_button;
  sgui::TKVSlider *opacity_slider, *erase_opacity_slider;
  sgui::TKVCheckBox* antialias_box;
  TLabel* pattern_label;
  sgui::TMenuList* pattern_list;
};

class TGradationToolObjectBase : public TPanelObjectBase {
public:
  TGradationToolObjectBase();
  TSpeedButton *linear_button, *circle_button;
  sgui::TKVSlider *opacity_slider, *second_slider;
  sgui::TMenuList *blend_list, *color_list;
};

class TSpuitToolObjectBase : public TPanelObjectBase {
public:
  TSpuitToolObjectBase();
  sgui::TMenuList* target_list;
};

class TBucketToolObjectBase : public TPanelObjectBase {
public:
  TBucketToolObjectBase();
  sgui::TKVCheckBox *contiguous_box, *antialias_box, *all_layers_box, *use_size_box;
  sgui::TKVSlider *expand_slider, *tolerance_slider, *opacity_slider, *size_slider;
  sgui::TMenuList* target_list;
  TLabel* pattern_label;
  sgui::TMenuList* pattern_list;
};

class TCMagicWandToolObjectBase : public TPanelObjectBase {
public:
  TCMagicWandToolObjectBase();
  sgui::TKVSlider* first_slider;
  sgui::TKVCheckBox *close_gaps_box, *contiguous_box, *antialias_box, *all_layers_box, *use_size_box, *selection_box;
  sgui::TKVSlider *close_gaps_slider, *expand_slider, *tolerance_slider, *size_slider;
  sgui::TMenuList* target_list;
  TLabel* pattern_label;
  sgui::TMenuList* pattern_list;
};

class TVectorToolObjectBase : public TPanelObjectBase {
public:
  TVectorToolObjectBase();
  TSpeedButton *edit_button, *freehand_button, *ellipse_fill_button, *rect_fill_button, *curve_fill_button;
};

}  // namespace paint
