/*
 * Samples the curves of an editor into lookup tables inside a filter. The editor's OnChange
 * handler rewrites the tables from all curves and then invalidates the filter, so the filter is
 * always told after its tables are complete. The channel list selects a curve by index, so the
 * order of names, of curves and of the table updates must agree. The handlers hold raw pointers to
 * the form object, which lives until the modal call has returned.
 */
#include "sgui/dialogs/tone_curve_form.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "picture/edits/filter.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/widgets/bitmap_view.h"
#include "sgui/widgets/spline_ctrl.h"

namespace sgui {

namespace {

// The clamp comes before the cast, since a bare cast would wrap: 300 would become 44 instead of
// 255.
uint8_t byte_value(const paint::c_tone_curve& curve, int i) {
  return uint8_t(std::clamp(tone_curve_value(curve, i), 0, 255));
}

// The channel list: a drop-down list without typing, its first item chosen,
// choosing the curve of the same index.
void fill_channels(TToneCurveFormObject& b, std::initializer_list<const char*> names) {
  TComboBox* list = b.channel_combo;
  for (const char* name : names) list->Items()->Add(name);
  list->SetStyle(csDropDownList);
  list->SetItemIndex(0);
  paint::TSplineCtrl* curves = b.curve_ctrl;
  list->OnChange = [list, curves](TObject*) { curves->SelectCurve(list->ItemIndex()); };
}

void update_rgb_tables(TToneCurveFormObject& b, bool grey) {
  paint::Filter* f = b.filter;
  const auto& c = b.curve_ctrl->curves;
  paint::c_tone_curve_tables& t = f->tone;
  // The grey edition's two curves are K (the master table) and opacity.
  const paint::c_tone_curve* master = c[0];
  const paint::c_tone_curve* opacity = c[grey ? 1 : 4];
  for (int i = 0; i < 256; ++i) {
    t.master[i] = byte_value(*master, i);
    // In the grey edition curves 2 to 4 do not exist, so the colour tables are left untouched.
    if (!grey) {
      t.red[i] = byte_value(*c[1], i);
      t.green[i] = byte_value(*c[2], i);
      t.blue[i] = byte_value(*c[3], i);
    }
    t.alpha[i] = byte_value(*opacity, i);
  }
  // Must follow the loop, which has just written this entry from the curve.
  t.alpha[0] = 0;
  f->invalidate();
}

void update_hsv_tables(TToneCurveFormObject& b) {
  paint::Filter* f = b.filter;
  const auto& c = b.curve_ctrl->curves;
  // Hue entries are degrees from 0 to 359, beyond a byte's range, so they bypass byte_value and
  // have their own clamp.
  for (int i = 0; i < 360; ++i) f->hsv.hue[i] = std::clamp(tone_curve_value(*c[0], i), 0, 359);
  for (int j = 0; j < 256; ++j) {
    f->hsv.saturation[j] = byte_value(*c[1], j);
    f->hsv.value[j] = byte_value(*c[2], j);
  }
  f->invalidate();
}

}  // namespace

int tone_curve_value(const paint::c_tone_curve& curve, int i) {
  const int n = curve.count;
  if (n < 1) return 0;
  if (curve.table_mode) return curve.table[size_t(std::clamp(i, 0, n - 1))];
  // With fewer than two points c would be 0 and i / c a division by zero.
  if (!curve.spline || n < 2) return 0;
  const double c = n - 1;
  // The spline works on 0 to 1 in both directions. With n = 256 and i = 51 the input is 51 / 255 =
  // 0.2; if the spline gives 0.5 there, v is 127.5 and the result 127.
  const double v = c * curve.spline->eval(i / c);
  // A value that is not finite becomes 0 first, because clamping a NaN would leave it a NaN and
  // its cast to int is undefined.
  return int(std::trunc(std::isfinite(v) ? std::clamp(v, 0.0, c) : 0.0));
}

int c_tone_curve_form::run(paint::Filter* filter) {
  if (!filter) return 2;
  auto b = std::make_unique<TToneCurveFormObject>();
  b->form->SetCaption("トーンカーブ");
  b->filter = filter;
  TToneCurveFormObject* builder = b.get();
  const bool grey = grey_edition_;
  b->curve_ctrl->OnChange = [builder, grey](TObject*) { update_rgb_tables(*builder, grey); };
  // The editor already has its first curve, so this makes two in the grey edition and five
  // otherwise, the indices update_rgb_tables reads.
  for (int i = 0; i < (grey ? 1 : 4); ++i) b->curve_ctrl->AddCurve();
  if (grey)
    fill_channels(*b, {"K", "不透明度"});
  else
    fill_channels(*b, {"RGB", "赤", "緑", "青", "不透明度"});
  // The tables are written on every change, so OK has nothing left to do.
  return show_modal(b->form);
}

int c_tone_curve_form::run_hsv(paint::c_filter_hsv* filter) {
  if (!filter) return 2;
  auto b = std::make_unique<TToneCurveFormObject>();
  b->form->SetCaption("トーンカーブ HSV");
  b->filter = filter;
  TToneCurveFormObject* builder = b.get();
  paint::TSplineCtrl* editor = b->curve_ctrl;
  editor->OnChange = [builder](TObject*) { update_hsv_tables(*builder); };
  // update_hsv_tables samples this curve at 0 to 359, one table entry for each degree.
  editor->curves[0]->reset_table(360, -1);
  editor->AddCurve();
  editor->AddCurve();

  // The hue scales along the plot's bottom and left edges; each bitmap is
  // made by the resize, so it is filled after the bounds are set.
  const int plot_w = editor->Width() - editor->left - editor->right;
  const int plot_h = editor->Height() - editor->top - editor->bottom;
  auto* across = new paint::TBitmapView(nullptr);
  across->SetParent(b->form);
  across->SetBounds(editor->Left() + editor->left, editor->Top() + editor->Height(), plot_w, 10);
  paint::fill_hue_columns(across->bitmap);
  auto* down = new paint::TBitmapView(nullptr);
  down->SetParent(b->form);
  down->SetBounds(editor->Left() - 10, editor->Top() + editor->top, 10, plot_h);
  paint::fill_hue_rows(down->bitmap);

  editor->curves[0]->table_mode = true;
  fill_channels(*b, {"色相", "彩度", "明度"});
  return show_modal(b->form);
}

}  // namespace sgui
