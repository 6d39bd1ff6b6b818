// The builders of the eight tool option panels: mode buttons (25 × 25 speed
// buttons), sliders, check boxes, choice lists and the "パターン" label at
// fixed places, as the tool option objects bind them.
#pragma once

#include "panels/builders/panel_object_base.h"

class TLabel;
class TSpeedButton;

namespace sgui {
class TKVCheckBox;
class TKVSlider;
class TKVSlider2;
class TMenuList;
}  // namespace sgui

namespace paint {


// Fields in the order the builders create the controls.

class TCBrushTool1ObjectBase : public TPanelObjectBase {
public:
  TCBrushTool1ObjectBase();
  TSpeedButton *freehand_button = nullptr, *line_button = nullptr, *polyline_button = nullptr,
               *curve_button = nullptr;
  sgui::TKVSlider* pressure_slider = nullptr;
  TSpeedButton *rect_button = nullptr, *ellipse_button = nullptr, *bezier_button = nullptr;
  sgui::TKVSlider* rotation_symmetry_slider = nullptr;
  TSpeedButton* trace_bezier_button = nullptr;
  sgui::TKVCheckBox* symmetry_box = nullptr;
};

// Made 0 × 0 (the controller sizes it); the controls stand in one column
// whose rows follow the look settings' control heights.
class TCMagicWandToolObjectBase : public TPanelObjectBase {
public:
  TCMagicWandToolObjectBase();
  sgui::TKVSlider* first_slider = nullptr;
  sgui::TKVSlider *expand_slider = nullptr, *tolerance_slider = nullptr;
  sgui::TKVSlider2* size_slider = nullptr;
  TLabel* pattern_label = nullptr;
  sgui::TMenuList* pattern_list = nullptr;
  sgui::TKVSlider* close_gaps_slider = nullptr;
  sgui::TMenuList* target_list = nullptr;
  sgui::TKVCheckBox *all_layers_box = nullptr, *antialias_box = nullptr, *use_size_box = nullptr,
                    *contiguous_box = nullptr, *close_gaps_box = nullptr, *selection_box = nullptr;

  // Places every control in the column for check boxes c, menu lists m and
  // sliders s pixels high, each top following from the row above.
  void Stack(int c, int m, int s);
};

class TBucketToolObjectBase : public TPanelObjectBase {
public:
  TBucketToolObjectBase();
  sgui::TKVSlider *opacity_slider = nullptr, *tolerance_slider = nullptr, *expand_slider = nullptr;
  sgui::TKVSlider2* size_slider = nullptr;
  TLabel* pattern_label = nullptr;
  sgui::TMenuList *pattern_list = nullptr, *target_list = nullptr;
  sgui::TKVCheckBox *all_layers_box = nullptr, *antialias_box = nullptr, *contiguous_box = nullptr,
                    *use_size_box = nullptr;
};

class TLassoToolObjectBase : public TPanelObjectBase {
public:
  TLassoToolObjectBase();
  TSpeedButton *fill_button = nullptr, *select_button = nullptr;
  sgui::TKVSlider *fill_opacity_slider = nullptr, *erase_opacity_slider = nullptr;
  TLabel* pattern_label = nullptr;
  sgui::TMenuList* pattern_list = nullptr;
  sgui::TKVCheckBox *antialias_box = nullptr, *add_box = nullptr;
};

class TGradationToolObjectBase : public TPanelObjectBase {
public:
  TGradationToolObjectBase();
  TSpeedButton *linear_button = nullptr, *circle_button = nullptr;
  sgui::TKVSlider *opacity_slider = nullptr, *second_slider = nullptr;
  sgui::TMenuList *blend_list = nullptr, *color_list = nullptr;
};

class TShapeToolObjectBase : public TPanelObjectBase {
public:
  TShapeToolObjectBase();
  TSpeedButton *circle_select_button = nullptr, *rect_select_button = nullptr, *curve_select_button = nullptr,
               *circle_fill_button = nullptr, *rect_fill_button = nullptr, *curve_fill_button = nullptr;
  sgui::TKVSlider *opacity_slider = nullptr, *erase_opacity_slider = nullptr;
  sgui::TMenuList* pattern_list = nullptr;
  TLabel* pattern_label = nullptr;
  TSpeedButton *poly_select_button = nullptr, *poly_fill_button = nullptr, *trace_select_button = nullptr,
               *trace_fill_button = nullptr;
  sgui::TKVCheckBox* antialias_box = nullptr;
};

class TSpuitToolObjectBase : public TPanelObjectBase {
public:
  TSpuitToolObjectBase();
  sgui::TMenuList* target_list = nullptr;
};

// Nine button places; the vector tool has five modes, and its object hides
// the buttons no mode takes.
class TVectorToolObjectBase : public TPanelObjectBase {
public:
  TVectorToolObjectBase();
  TSpeedButton* edit_button = nullptr;
  TSpeedButton* freehand_button = nullptr;
  TSpeedButton *ellipse_fill_button = nullptr, *rect_fill_button = nullptr, *curve_fill_button = nullptr;
  TSpeedButton* spare_buttons[4] = {};
};

}  // namespace paint
