/*
 * Fills a preferences dialog from live values and, when it closes with 1, writes the controls back
 * to where the values came from. Two lists drive both directions: kSwitches pairs a parameter
 * number with a check box member, and fold_boxes pairs a panel window with its box, so loading and
 * applying walk the same rows. The constructor adds two boxes that fold_boxes later reads, so it
 * must have finished before load_settings or run. run itself refreshes just the cache box and the
 * brush count; the other controls show what they already hold.
 */
#include "sgui/dialogs/option_form.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/settings/param_registry.h"
#include "base/settings/recent_limit.h"
#include "base/settings/tool_params.h"
#include "picture/undo/undo_settings.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/sgui_host.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/param_binding.h"
#include "sgui/widgets/slider.h"

namespace sgui {

namespace {

using paint::panel_window;

constexpr int kTablet = 30005, kCanvasInMain = 30580, kNaviZoom = 30570, kNaviRotate = 30571;
constexpr int kPackLayers = 30530, kPackCurrent = 30531, kPackUndo = 30532;
// These two are edited with sliders, so they stay out of kSwitches.
constexpr int kMaxBrushSize = 30520, kBrushCount = 30540;

// The boolean parameters and their boxes.
struct switch_box {
  int param;
  // A pointer to member, so the table can be constexpr and is applied to the form object at hand
  // as b.*box.
  TKVCheckBox* TOptionFormObjectBase::*box;
};
// A row added here is both loaded and applied without further code. The kTablet row is loaded with
// the rest, but run writes it separately and skips it in its loop.
constexpr switch_box kSwitches[] = {
    {kTablet, &TOptionFormObjectBase::tablet_check},
    {kPackCurrent, &TOptionFormObjectBase::pack_current_check},
    {kPackLayers, &TOptionFormObjectBase::pack_layers_check},
    {kPackUndo, &TOptionFormObjectBase::pack_undo_check},
    {kCanvasInMain, &TOptionFormObjectBase::canvas_in_main_check},
    {kNaviZoom, &TOptionFormObjectBase::navi_zoom_check},
    {kNaviRotate, &TOptionFormObjectBase::navi_rotate_check},
};

// The edition registers "use the cache" as 30407 or, in the grey edition, 30408.
int cache_param() {
  // 30408 is chosen in one case: the registry exists, 30407 is not registered and 30408 is.
  // Everything else, a missing registry included, gives 30407.
  paint::c_param_registry* r = paint::get_param_registry();
  return r && !r->find_b_param(30407) && r->find_b_param(30408) ? 30408 : 30407;
}

// Without a registry the value is dropped silently; set_number does the same.
void set_bool(int id, bool value) {
  if (paint::c_param_registry* r = paint::get_param_registry()) r->set_param_bool(id, value);
}

void set_number(int id, double value) {
  if (paint::c_param_registry* r = paint::get_param_registry()) r->set_param_double(id, value);
}

// Gives a pointer to the live flag, so writing through it changes the window's behaviour directly.
// Callers must test for null, which comes back without a host.
bool* auto_fold(panel_window w, bool create) {
  paint::c_sgui_host* host = paint::get_sgui_host();
  return host ? host->panel_auto_fold(w, create) : nullptr;
}

void int_slider(TKVSlider* s, const char* caption, int min, int max, int value) {
  s->SetCaption(caption);
  s->SetRange(min, max);
  s->steps = 1;
  s->display_max = max;
  s->SetValue(value);
}

// Each fold box with its window; whether the window is made when missing.
struct fold_box {
  panel_window window;
  TKVCheckBox* box;
  bool create;
};

// Built again on each call, since the rows hold this form's own control pointers. The create
// column matters to load_settings; run ignores it and passes false.
std::vector<fold_box> fold_boxes(const c_option_form& f) {
  const TOptionFormObject& b = *f.builder;
  std::vector<fold_box> v = {
      {panel_window::layer, b.fold_layer_check, true},
      {panel_window::color, b.fold_color_check, true},
      {panel_window::brush, b.fold_brush_check, true},
      {panel_window::brush_set, b.fold_brush_set_check, false},
      {panel_window::navi, b.fold_navi_check, true},
      {panel_window::tool_option, b.fold_tool_option_check, false},
      {panel_window::panel1, f.fold_panel1_check, true},
      {panel_window::panel2, f.fold_panel2_check, true},
  };
  // The window is computed by adding i to custom1, so the four custom windows must be consecutive
  // enumerators in the order of their boxes: i = 2 pairs custom1 + 2 with fold_custom_checks[2].
  for (int i = 0; i < 4; ++i) v.push_back({panel_window(int(panel_window::custom1) + i), b.fold_custom_checks[i], false});
  return v;
}

}  // namespace

c_option_form::c_option_form() : c_gene_form("preference_dialog"), builder(std::make_unique<TOptionFormObject>()) {
  TOptionFormObject& b = *builder;
  TGroupBox* group = b.fold_group;
  // The group grows by the same 30 pixels that separate the new row from the navigator's row, so
  // the added boxes fit inside it.
  group->SetHeight(group->Height() + 30);
  const int top = b.fold_navi_check->Top() + 30;
  auto add = [group, top](const char* caption, int left) {
    auto* box = new TKVCheckBox(nullptr);
    box->SetParent(group);
    box->SetCaption(caption);
    box->SetBounds(left, top, 100, 20);
    return box;
  };
  // Each new box takes its left edge from an existing box, which keeps the columns aligned if the
  // form's layout changes.
  fold_panel1_check = add("パネル1", b.fold_navi_check->Left());
  fold_panel2_check = add("パネル2", b.fold_custom_checks[3]->Left());
  b.canvas_in_main_check->SetTop(280);
}

c_option_form::~c_option_form() = default;

void c_option_form::load_settings() {
  TOptionFormObject& b = *builder;
  b.fold_group->SetCaption("折りたたみ");
  int_slider(b.undo_slider, "取り消し回数", 5, 100, paint::get_undo_limit());
  int_slider(b.history_slider, "ファイルの履歴数", 0, paint::kRecentLimitMax, paint::get_recent_limit());
  int_slider(b.brush_count_slider, "ブラシ数(要再起動)", 10, 40, paint::get_param_int(kBrushCount));
  paint::bind_slider_to_param(b.max_size_slider, kMaxBrushSize);
  // The right column was drawn for a narrower Gothic: in ours the maximum
  // size's caption runs into its number. Both sliders of the column widen
  // alike until every caption keeps the slider's margin from its number.
  int column = b.brush_count_slider->Width();
  for (TKVSlider* s : {b.brush_count_slider, b.max_size_slider}) column = std::max(column, s->NeededWidth());
  for (TKVSlider* s : {b.brush_count_slider, b.max_size_slider}) s->SetWidth(column);
  for (const switch_box& s : kSwitches) (b.*s.box)->SetChecked(paint::get_param_bool(s.param));
  // A window without a flag leaves its box as it was.
  for (const fold_box& f : fold_boxes(*this))
    if (bool* flag = auto_fold(f.window, f.create)) f.box->SetChecked(*flag);
}

int c_option_form::run() {
  TOptionFormObject& b = *builder;
  // load_settings does not touch the cache box, so this is where it gets its state. The brush
  // count is read again too, replacing whatever an earlier showing left in the slider.
  b.cache_check->SetChecked(paint::get_param_bool(cache_param()));
  b.brush_count_slider->SetValue(paint::get_param_int(kBrushCount));
  const int result = show_modal(b.form);
  // Returning here is what makes a cancelled dialog write nothing of its own; every assignment to
  // a setting in this function must stay below.
  if (result != 1) return result;

  // Slider values are doubles, and the fraction is cut off, not rounded: 20.7 becomes 20.
  if (paint::c_undo_settings* u = paint::get_undo_settings()) u->undo_limit = int(std::trunc(b.undo_slider->value));
  set_bool(kTablet, b.tablet_check->GetChecked());
  set_bool(cache_param(), b.cache_check->GetChecked());
  // The application reads the count from the main settings, written at once.
  paint::set_recent_limit(int(std::trunc(b.history_slider->value)));
  for (const switch_box& s : kSwitches)
    if (s.param != kTablet) set_bool(s.param, (b.*s.box)->GetChecked());
  // Passing false keeps OK from making a window just to store its flag; the box of a window that
  // does not exist is ignored.
  for (const fold_box& f : fold_boxes(*this))
    if (bool* flag = auto_fold(f.window, false)) *flag = f.box->GetChecked();
  set_number(kBrushCount, std::trunc(b.brush_count_slider->value));
  return 1;
}

}  // namespace sgui
