// The builders of the dialogs' forms. A builder creates its form and every
// control at fixed bounds with fixed captions, parents them on the form (or a
// group box on it) without an owner, hooks no event and reads no setting: the
// dialog fills and reads the controls. OK buttons close with 1 and Cancel
// buttons with 2. The destructor frees the form, and with it every control.
//
// Each builder has a hand-written subclass named without "Base"; only the
// selection expand builder's adds behaviour (its OK click closes with 1).
#pragma once

#include "sgui/dialogs/ui_object.h"

namespace paint {
// Forward declarations are enough because the builders hold only pointers. Code that uses a
// control must include that control's own header, as layer_pal_option_form.cpp does for the
// slider.
class Filter;
class TSplineCtrl;
}  // namespace paint

class TButton;
class TComboBox;
class TEdit;
class TForm;
class TGroupBox;
class TLabel;
class TMemo;

namespace sgui {

class TKVCheckBox;
class TKVSlider;
class TMenuList;
class TKVSlider2;

// Owns the form; frees it (and every control on it) when destroyed.
class TDialogFormObjectBase : public TKVUIObject {
public:
  // Overrides a virtual destructor, so deleting a builder through a TKVUIObject pointer frees the
  // form as well.
  ~TDialogFormObjectBase() override;
  // Null until the derived constructor makes the form. It must not be deleted from outside, or the
  // destructor would free it a second time.
  TForm* form = nullptr;
};

// The control fields of this and the following builders own nothing: each starts null, is set in
// the constructor and must not be used once the builder is gone.
class TOptionFormObjectBase : public TDialogFormObjectBase {
public:
  TOptionFormObjectBase();
  TKVSlider* undo_slider = nullptr;
  TKVSlider* history_slider = nullptr;
  TKVSlider* brush_count_slider = nullptr;
  TKVSlider* max_size_slider = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TKVCheckBox* tablet_check = nullptr;
  TKVCheckBox* cache_check = nullptr;
  TKVCheckBox* pack_layers_check = nullptr;
  TKVCheckBox* pack_current_check = nullptr;
  TKVCheckBox* pack_undo_check = nullptr;
  // Parent of the fold checks, so hiding or moving it takes them along.
  TGroupBox* fold_group = nullptr;
  TKVCheckBox* fold_brush_check = nullptr;
  TKVCheckBox* fold_brush_set_check = nullptr;
  TKVCheckBox* fold_color_check = nullptr;
  TKVCheckBox* fold_layer_check = nullptr;
  TKVCheckBox* fold_navi_check = nullptr;
  TKVCheckBox* fold_tool_option_check = nullptr;
  // Indexes 0 to 3 are the checks captioned "カスタム1" to "カスタム4".
  TKVCheckBox* fold_custom_checks[4] = {};
  TKVCheckBox* canvas_in_main_check = nullptr;
  TKVCheckBox* navi_rotate_check = nullptr;
  TKVCheckBox* navi_zoom_check = nullptr;
};
// Added behaviour belongs in a subclass like this one: its constructor runs after the base one and
// finds every control in place, as TSelectExpandFormObject shows.
class TOptionFormObject : public TOptionFormObjectBase {};

class TSelectExpandFormObjectBase : public TDialogFormObjectBase {
public:
  TSelectExpandFormObjectBase();
  TLabel* amount_label = nullptr;
  // Holds text, "1" at the start, so a reader has to convert it to a number.
  TEdit* amount_edit = nullptr;
  TButton* ok_button = nullptr;  // no modal result of its own
  TButton* cancel_button = nullptr;
};

class TSelectExpandFormObject : public TSelectExpandFormObjectBase {
public:
  // The OK button's click closes the form with 1.
  TSelectExpandFormObject();
};

// run_name_form uses this builder and the channel one through the same names, form, name_edit,
// ok_button and cancel_button, so a rename in one of them breaks the template.
class TLayerOptionFormObjectBase : public TDialogFormObjectBase {
public:
  TLayerOptionFormObjectBase();
  TLabel* name_label = nullptr;
  TEdit* name_edit = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};
class TLayerOptionFormObject : public TLayerOptionFormObjectBase {};

class TChannelOptionFormObjectBase : public TDialogFormObjectBase {
public:
  TChannelOptionFormObjectBase();
  TLabel* name_label = nullptr;
  TEdit* name_edit = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};
class TChannelOptionFormObject : public TChannelOptionFormObjectBase {};

class TLayerPalOptionFormObjectBase : public TDialogFormObjectBase {
public:
  TLayerPalOptionFormObjectBase();
  // c_layer_pal_option_form::run gives it the caption, range and value, and stores what it holds
  // only on OK.
  TKVSlider* size_slider = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};
class TLayerPalOptionFormObject : public TLayerPalOptionFormObjectBase {};

class TCanvasSizeFormObjectBase : public TDialogFormObjectBase {
public:
  TCanvasSizeFormObjectBase();
  TLabel* top_label = nullptr;
  TLabel* left_label = nullptr;
  TLabel* right_label = nullptr;
  TLabel* bottom_label = nullptr;
  // The four amounts are text, each "0" at the start, so reading one takes a conversion.
  TEdit* top_edit = nullptr;
  TEdit* left_edit = nullptr;
  TEdit* right_edit = nullptr;
  TEdit* bottom_edit = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};
class TCanvasSizeFormObject : public TCanvasSizeFormObjectBase {};

class TNewFormObjectBase : public TDialogFormObjectBase {
public:
  TNewFormObjectBase();
  TLabel* name_label = nullptr;
  TEdit* name_edit = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  // Parent of the width, height, preset and resolution controls; the name row and the buttons sit
  // on the form itself.
  TGroupBox* size_group = nullptr;
  TLabel* width_label = nullptr;
  TLabel* height_label = nullptr;
  TLabel* preset_label = nullptr;
  TLabel* resolution_label = nullptr;
  TComboBox* width_combo = nullptr;
  TComboBox* height_combo = nullptr;
  TComboBox* preset_combo = nullptr;
  TComboBox* resolution_combo = nullptr;
};
class TNewFormObject : public TNewFormObjectBase {};

class TBrushSetFormObjectBase : public TDialogFormObjectBase {
public:
  TBrushSetFormObjectBase();
  TLabel* name_label = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TEdit* name_edit = nullptr;
  // The constructor fills it with five tools; index 0 is "なし", no tool.
  TComboBox* tool_combo = nullptr;
};
class TBrushSetFormObject : public TBrushSetFormObjectBase {};

class TCustomBrushFormObjectBase : public TDialogFormObjectBase {
public:
  TCustomBrushFormObjectBase();
  TLabel* name_label = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TEdit* name_edit = nullptr;
  // Gets the same five items as the brush set form's list, from one shared helper; the two lists
  // below are built empty.
  TComboBox* tool_combo = nullptr;
  TComboBox* layer_combo = nullptr;
  TComboBox* color_combo = nullptr;
};
class TCustomBrushFormObject : public TCustomBrushFormObjectBase {};

class TColorConfigObjectBase : public TDialogFormObjectBase {
public:
  TColorConfigObjectBase();
  TKVSlider* hsv_size_slider = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  // Parent of the four sliders that follow; hsv_size_slider sits directly on the form.
  TGroupBox* swatch_group = nullptr;
  TKVSlider* x_count_slider = nullptr;
  TKVSlider* y_count_slider = nullptr;
  TKVSlider* cell_width_slider = nullptr;
  TKVSlider* cell_height_slider = nullptr;
};
class TColorConfigObject : public TColorConfigObjectBase {};

class TCreateCustomFormObjectBase : public TDialogFormObjectBase {
public:
  TCreateCustomFormObjectBase();
  TMenuList* panel_list = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  // The builder sets no state on this or the following checks, so the ticks shown at the start are
  // the dialog's to set.
  TKVCheckBox* color_check = nullptr;
  TKVCheckBox* brush_check = nullptr;
  TKVCheckBox* brush_set_check = nullptr;
  TKVCheckBox* layer_check = nullptr;
  TKVCheckBox* tool_option_check = nullptr;
  TKVCheckBox* navi_check = nullptr;
  TKVCheckBox* brush_bitmap_check = nullptr;
  TKVCheckBox* texture_check = nullptr;
  TKVCheckBox* keys_check = nullptr;
  TKVCheckBox* ruler_check = nullptr;
  TKVCheckBox* text_check = nullptr;
  TKVCheckBox* page_check = nullptr;
  TKVCheckBox* channel_check = nullptr;
};
class TCreateCustomFormObject : public TCreateCustomFormObjectBase {};

class TToneCurveFormObjectBase : public TDialogFormObjectBase {
public:
  TToneCurveFormObjectBase();
  // Its class lives in the paint namespace, unlike the other widgets of this program used here,
  // hence the qualified type.
  paint::TSplineCtrl* curve_ctrl = nullptr;
  TLabel* channel_label = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  TComboBox* channel_combo = nullptr;
};
class TToneCurveFormObject : public TToneCurveFormObjectBase {
public:
  // Not owned: the destructor frees only the form, so the filter must stay alive as long as the
  // dialog uses it. Null until set.
  paint::Filter* filter = nullptr;  // the tables edited, set by the run
};

class TCustomGridFormObjectBase : public TDialogFormObjectBase {
public:
  TCustomGridFormObjectBase();
  TLabel* pattern1_label = nullptr;
  TLabel* pattern2_label = nullptr;
  // Both memos start empty and can take several lines.
  TMemo* pattern1_memo = nullptr;
  TMemo* pattern2_memo = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
};
class TCustomGridFormObject : public TCustomGridFormObjectBase {};

class TSaveWebFormObjectBase : public TDialogFormObjectBase {
public:
  TSaveWebFormObjectBase();
  // Not the class of the width and height sliders, so using it takes slider2.h as well as
  // slider.h.
  TKVSlider2* scale_slider = nullptr;
  TKVSlider* width_slider = nullptr;
  TKVSlider* height_slider = nullptr;
  TLabel* scale_label = nullptr;
  TLabel* width_label = nullptr;
  TLabel* height_label = nullptr;
  TButton* ok_button = nullptr;
  TButton* cancel_button = nullptr;
  // Built without items, like the width and height lists below; the dialog adds them.
  TComboBox* scale_combo = nullptr;
  TComboBox* width_combo = nullptr;
  TComboBox* height_combo = nullptr;
};
class TSaveWebFormObject : public TSaveWebFormObjectBase {};

}  // namespace sgui
