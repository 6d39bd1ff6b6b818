/*
 * Builds the tool option controls and lays them out by hand. Each constructor creates its
 * children, mostly bound to the same parameter numbers the option objects use, and each Resized
 * places them from the current width and the sizes in the UI settings. The layouts run from top to
 * bottom, with each position worked out from the heights above it, so a changed height or gap
 * moves what follows.
 */
#include "panels/tool_options/option_ctrls.h"

#include "base/settings/ui_config.h"
#include "sgui/widgets/param_binding.h"
#include "platform/gui/vcl/draw_helpers.h"

namespace paint {

namespace {

void place(TControl* c, int x, int y, int w, int h) { set_control_bounds(c, x, y, w, h); }

}  // namespace

TParamSlider* TToolOptionCtrl::AddSlider(int id) {
  // The owner passed to the constructor deletes the slider, so the returned pointer must not be
  // deleted; the parent is what makes it appear inside this control.
  auto* s = new TParamSlider(this);
  s->SetParent(this);
  bind_slider_to_param(s, id);
  return s;
}

TParamSlider2* TToolOptionCtrl::AddSlider2(int id) {
  auto* s = new TParamSlider2(this);
  s->SetParent(this);
  bind_slider_to_param(s, id);
  return s;
}

TParamCheckBox* TToolOptionCtrl::AddCheckBox(int id) {
  auto* c = new TParamCheckBox(this);
  c->SetParent(this);
  bind_check_box_to_param(c, id);
  return c;
}

// The default applies when the UI settings lack the key, and it differs by panel: "slider_height"
// falls back to 17 for the lasso and bucket and to 20 elsewhere.
int TToolOptionCtrl::look(const char* key, int def) const { return get_ui_config_int(key, def); }

// Places square buttons of side b from left to right and wraps at the control's width. The result
// is the top of the last row, not its bottom, so callers add b to get below it. An empty list
// returns y unchanged.
int TToolOptionCtrl::FlowButtons(const std::vector<TKVToolModeButton*>& buttons, int y, int b) {
  const int w = Width();
  int x = 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    if (i > 0) {
      // Here x is still the previous button's left edge, so the next one would end at x + 2 * b.
      // With width 100 and b = 22 the buttons stand at 2, 24, 46 and 68; a fifth would end at 112
      // and wraps. The first button is never wrapped, however narrow the control is.
      if (x + 2 * b > w) {
        x = 2;
        y += b;
      } else {
        x += b;
      }
    }
    place(buttons[i], x, y, b, b);
  }
  return y;
}

TBrushOptionCtrl::TBrushOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  pressure = AddSlider(10501);
  pressure->suffix = '%';
  rotation = AddSlider(10503);
  symmetry = AddCheckBox(10502);
  // Listed in the order shown, not by mode number. Modes 7 and 8 have no button here.
  const std::pair<int, const char*> modes[] = {{1, "freehand.bmp"}, {2, "line1.bmp"}, {5, "circle.bmp"},
                                               {6, "rect.bmp"},     {3, "line2.bmp"}, {4, "curve.bmp"}};
  for (auto [mode, icon] : modes) buttons.push_back(AddModeButton<TBrushModeButton>(mode, icon));
}

void TBrushOptionCtrl::Resized() {
  const int sh = look("slider_height", 20), ch = look("check_box_height", 18), b = look("button_size", 22);
  const int w = Width() - 4;
  // With b = 22 and two rows, FlowButtons returns 24, and adding the row's height and a gap of 10
  // puts the first slider at 56.
  int y = FlowButtons(buttons, 2, b) + b + 10;
  place(pressure, 2, y, w, sh);
  y += sh + 2;
  place(rotation, 2, y, w, sh);
  y += sh + 4;
  place(symmetry, 4, y, w, ch);
}

TLassoOptionCtrl::TLassoOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  fill_button = AddModeButton<TLassoModeButton>(1, "lasso_fill.bmp");
  select_button = AddModeButton<TLassoModeButton>(2, "lasso_select.bmp");
  fill_opacity = AddSlider(10301);
  erase_opacity = AddSlider(10302);
  aa = AddCheckBox(10303);
  add = AddCheckBox(10305);
  pattern = AddList<TLassoPatternList>();
}

void TLassoOptionCtrl::Resized() {
  const int sh = look("slider_height", 17), ch = look("check_box_height", 18), mh = look("menu_list_height", 18),
            b = look("button_size", 22);
  const int w = Width() - 4;
  place(fill_button, 2, 2, b, b);
  place(select_button, 2 + b, 2, b, b);
  // The buttons start at 2 and are b high, so this leaves a gap of 10: with b = 22 they end at 24
  // and y is 34.
  const int y = b + 12;
  place(fill_opacity, 2, y, w, sh);
  place(erase_opacity, 2, y + sh + 2, w, sh);
  // Two sliders and two gaps of 2 further down: with sh = 17 the sliders start at 34 and 53, and
  // the first check box at 72.
  const int y2 = y + 2 * sh + 4;
  place(aa, 2, y2, w, ch);
  place(add, 2, y2 + ch + 2, w, ch);
  place(pattern, 2, y2 + 2 * ch + 4, w, mh);
}

TShapeOptionCtrl::TShapeOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  // Both tables name the shapes in the same order, and each fill mode is its select mode plus 1,
  // so a fill button stands below its select button when the rows wrap alike.
  const std::pair<int, const char*> sel[] = {
      {5, "curve_sel.bmp"}, {1, "circle_sel.bmp"}, {3, "rect_sel.bmp"}, {7, "poly_sel.bmp"}, {9, "trace_sel.bmp"}};
  const std::pair<int, const char*> fill[] = {{6, "curve_fill.bmp"},
                                              {2, "circle_fill.bmp"},
                                              {4, "rect_fill.bmp"},
                                              {8, "poly_fill.bmp"},
                                              {10, "trace_fill.bmp"}};
  for (auto [mode, icon] : sel) select_buttons.push_back(AddModeButton<TShapeModeButton>(mode, icon));
  for (auto [mode, icon] : fill) fill_buttons.push_back(AddModeButton<TShapeModeButton>(mode, icon));
  opacity = AddSlider(10601);
  erase_opacity = AddSlider(10605);
  aa = AddCheckBox(10602);
  pattern = AddList<TShapePatternList>();
}

void TShapeOptionCtrl::Resized() {
  const int sh = look("slider_height", 20), ch = look("check_box_height", 18), b = look("button_size", 22);
  const int w = Width() - 4;
  int y = FlowButtons(select_buttons, 2, b);
  // Adding b starts the fill buttons on a new row even if the last select row has room left. When
  // each set fits one row and b = 22, the rows start at 2 and 24 and the slider at 56.
  y = FlowButtons(fill_buttons, y + b, b) + b + 10;
  place(opacity, 2, y, w, sh);
  y += sh + 2;
  place(erase_opacity, 2, y, w, sh);
  y += sh + 2;
  place(aa, 2, y, w, ch);
  y += ch + 2;
  place(pattern, 2, y, w, sh);
}

TSpuitOptionCtrl::TSpuitOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  target = AddList<TSpuitTargetList>();
}

void TSpuitOptionCtrl::Resized() { place(target, 2, 2, Width() - 4, look("menu_list_height", 20)); }

TGradOptionCtrl::TGradOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  line_button = AddModeButton<TGradModeButton>(1, "gradation.bmp");
  circle_button = AddModeButton<TGradModeButton>(2, "grad_circle.bmp");
  blend = AddList<TGradBlendModeList>();
  colors = AddList<TGradColorList>();
  opacity = AddSlider(10701);
  opacity->display_max = 100;
}

void TGradOptionCtrl::Resized() {
  const int sh = look("slider_height", 20), mh = look("menu_list_height", 20), b = look("button_size", 22);
  const int w = Width() - 4;
  place(line_button, 2, 2, b, b);
  place(circle_button, 2 + b, 2, b, b);
  // With the default sizes the buttons end at 24, the two lists start at 34 and 56, and the slider
  // at 78.
  const int y = b + 12;
  place(blend, 2, y, w, mh);
  place(colors, 2, y + mh + 2, w, mh);
  place(opacity, 2, y + 2 * mh + 4, w, sh);
}

TBucketOptionCtrl::TBucketOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  all_layers = AddCheckBox(10201);
  target = AddList<TBucketTargetList>();
  aa = AddCheckBox(10202);
  contiguous = AddCheckBox(10206);
  tolerance = AddSlider(10204);
  expand = AddSlider(10203);
  use_size = AddCheckBox(10208);
  // The box gets only 15 pixels in front of the size slider, which leaves no room for a caption.
  use_size->show_caption = false;
  size = AddSlider2(10207);
  opacity = AddSlider(10205);
  pattern = AddList<TBucketPatternList>();
}

void TBucketOptionCtrl::Resized() {
  const int sh = look("slider_height", 17), ch = look("check_box_height", 18), mh = look("menu_list_height", 18);
  const int W = Width(), w = W - 4;
  place(all_layers, 4, 2, w, ch);
  place(target, 2, ch + 4, w, mh);
  const int y = ch + mh + 8;
  // The row is shared 6 to 4. Multiplying before dividing matters with ints: 6 * 105 / 10 is 63,
  // while 6 / 10 would already be 0.
  place(aa, 4, y, 6 * W / 10, ch);
  place(contiguous, 6 * W / 10, y, 4 * W / 10, ch);
  place(tolerance, 2, y + ch + 2, w, sh);
  const int y2 = y + ch + sh + 4;
  place(expand, 2, y2, w, sh);
  // With the default heights y is 44, y2 is 83 and y3 is 104, which puts the opacity slider at 123
  // and the pattern list at 144.
  const int y3 = y2 + sh + 4;
  place(use_size, 4, y3 + 2, 15, ch);
  // Starts at 16 to leave room for the box and ends at W - 6, inside the other sliders' right edge
  // at W - 2.
  place(size, 16, y3, w - 18, sh);
  place(opacity, 2, y3 + sh + 2, w, sh);
  place(pattern, 2, y3 + 2 * sh + 6, w, mh);
}

TMagicWandOptionCtrl::TMagicWandOptionCtrl(TComponent* owner) : TToolOptionCtrl(owner) {
  // The numbers resemble the bucket's but do not run in parallel: contiguous is 10107 here and
  // 10206 there, so they cannot be derived by adding 100.
  all_layers = AddCheckBox(10101);
  target = AddList<TMagicWandTargetList>();
  aa = AddCheckBox(10102);
  contiguous = AddCheckBox(10107);
  tolerance = AddSlider(10104);
  expand = AddSlider(10103);
  use_size = AddCheckBox(10106);
  use_size->show_caption = false;
  size = AddSlider2(10105);
  pattern = AddList<TMagicWandPatternList>();
  use_selection = AddCheckBox(10111);
  close_gaps = AddCheckBox(10109);
  // Like use_size, this box stands directly before its slider, so it shows no caption.
  close_gaps->show_caption = false;
  gap = AddSlider(10110);
}

void TMagicWandOptionCtrl::Resized() {
  const int sh = look("slider_height", 20), ch = look("check_box_height", 18), mh = look("menu_list_height", 20);
  const int W = Width(), w = W - 4;
  place(all_layers, 4, 2, w, ch);
  place(target, 2, ch + 4, w, mh);
  const int y = ch + sh + 8;
  place(aa, 4, y, 6 * W / 10, ch);
  place(contiguous, 6 * W / 10, y, 4 * W / 10, ch);
  place(tolerance, 2, y + ch + 2, w, sh);
  const int y2 = y + ch + sh + 4;
  place(expand, 2, y2, w, sh);
  const int y3 = y2 + sh + 4;
  place(use_size, 4, y3 + 2, 15, ch);
  place(size, 16, y3, w - 18, sh);
  place(pattern, 2, y3 + sh + 2, w, mh);
  // Skips the size row and the pattern list and leaves 4 pixels below the list: with the defaults
  // y3 is 112, the list takes 134 to 154 and y4 is 158.
  const int y4 = y3 + sh + mh + 6;
  place(use_selection, 4, y4, w, ch);
  // Set 2 pixels lower than its slider, just as the use_size box is.
  place(close_gaps, 4, y4 + ch + 2, 15, ch);
  place(gap, 16, y4 + ch, w - 18, sh);
}

}  // namespace paint
