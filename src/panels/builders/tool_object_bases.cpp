#include "panels/builders/tool_object_bases.h"

#include <initializer_list>

#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"

namespace paint {

namespace {

constexpr int kPanelWidth = 200;
constexpr int kButton = 25;

// Buttons in rows of 25 × 25 from (2, 2); then one control per row below.
class flow {
public:
  explicit flow(TPanel* panel) : panel_(panel) {}

  TSpeedButton* button() {
    if (x_ + kButton > kPanelWidth) {
      x_ = 2;
      y_ += kButton;
    }
    auto* b = new TSpeedButton(nullptr);
    b->SetParent(panel_);
    b->SetBounds(x_, y_, kButton, kButton);
    x_ += kButton;
    row_used_ = true;
    return b;
  }
  template <class T>
  T* row(int height) {
    end_buttons();
    auto* c = new T(nullptr);
    c->SetParent(panel_);
    c->SetBounds(2, y_, kPanelWidth - 4, height);
    y_ += height + 2;
    return c;
  }
  TLabel* label(const char* caption) {
    auto* l = row<TLabel>(14);
    l->SetCaption(caption);
    return l;
  }
  sgui::TKVSlider* slider() { return row<sgui::TKVSlider>(20); }
  sgui::TKVCheckBox* check_box(const char* caption = "") {
    auto* c = row<sgui::TKVCheckBox>(18);
    if (*caption) c->SetCaption(caption);
    return c;
  }
  sgui::TMenuList* list() { return row<sgui::TMenuList>(20); }

private:
  void end_buttons() {
    if (!row_used_) return;
    y_ += kButton + 4;
    x_ = 2;
    row_used_ = false;
  }
  TPanel* panel_;
  int x_ = 2, y_ = 2;
  bool row_used_ = false;
};

}  // namespace

TCBrushTool1ObjectBase::TCBrushTool1ObjectBase() : TPanelObjectBase(kPanelWidth, 120) {
  flow f(panel);
  freehand_button = f.button();
  line_button = f.button();
  polyline_button = f.button();
  curve_button = f.button();
  rect_button = f.button();
  ellipse_button = f.button();
  bezier_button = f.button();
  trace_bezier_button = f.button();
  pressure_slider = f.slider();
  symmetry_box = f.check_box("左右対称");
  rotation_symmetry_slider = f.slider();
}

TLassoToolObjectBase::TLassoToolObjectBase() : TPanelObjectBase(kPanelWidth, 150) {
  flow f(panel);
  fill_button = f.button();
  select_button = f.button();
  fill_opacity_slider = f.slider();
  erase_opacity_slider = f.slider();
  antialias_box = f.check_box();
  add_box = f.check_box();
  pattern_label = f.label("パターン");
  pattern_list = f.list();
}

TShapeToolObjectBase::TShapeToolObjectBase() : TPanelObjectBase(kPanelWidth, 160) {
  flow f(panel);
  for (TSpeedButton** b : {&circle_select_button, &circle_fill_button, &rect_select_button, &rect_fill_button,
                           &curve_select_button, &curve_fill_button, &poly_select_button, &poly_fill_button,
                           &trace_select_button, &trace_fill_button})
    *b = f.button();
  opacity_slider = f.slider();
  erase_opacity_slider = f.slider();
  antialias_box = f.check_box();
  pattern_label = f.label("パターン");
  pattern_list = f.list();
}

TGradationToolObjectBase::TGradationToolObjectBase() : TPanelObjectBase(kPanelWidth, 130) {
  flow f(panel);
  linear_button = f.button();
  circle_button = f.button();
  opacity_slider = f.slider();
  second_slider = f.slider();
  blend_list = f.list();
  color_list = f.list();
}

TSpuitToolObjectBase::TSpuitToolObjectBase() : TPanelObjectBase(kPanelWidth, 30) {
  flow f(panel);
  target_list = f.list();
}

TBucketToolObjectBase::TBucketToolObjectBase() : TPanelObjectBase(kPanelWidth, 250) {
  flow f(panel);
  all_layers_box = f.check_box();
  target_list = f.list();
  antialias_box = f.check_box();
  contiguous_box = f.check_box();
  tolerance_slider = f.slider();
  expand_slider = f.slider();
  opacity_slider = f.slider();
  use_size_box = f.check_box();
  size_slider = f.slider();
  pattern_label = f.label("パターン");
  pattern_list = f.list();
}

TCMagicWandToolObjectBase::TCMagicWandToolObjectBase() : TPanelObjectBase(kPanelWidth, 320) {
  flow f(panel);
  first_slider = f.slider();
  all_layers_box = f.check_box();
  target_list = f.list();
  antialias_box = f.check_box();
  contiguous_box = f.check_box();
  tolerance_slider = f.slider();
  expand_slider = f.slider();
  use_size_box = f.check_box();
  size_slider = f.slider();
  selection_box = f.check_box();
  close_gaps_box = f.check_box();
  close_gaps_slider = f.slider();
  pattern_label = f.label("パターン");
  pattern_list = f.list();
}

TVectorToolObjectBase::TVectorToolObjectBase() : TPanelObjectBase(kPanelWidth, 35) {
  flow f(panel);
  edit_button = f.button();
  freehand_button = f.button();
  ellipse_fill_button = f.button();
  rect_fill_button = f.button();
  curve_fill_button = f.button();
}

}  // namespace paint
