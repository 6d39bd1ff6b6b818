// The curve editor's control: one or more curves, one of them current, drawn
// as a plot on the unit square inside margins, with a caption in the top-left
// corner of the plot.
//
// This is the part the brush panel's curve controls and the tone-curve
// dialog build on: the curves, choosing the current one, setting it from a
// curve text, the change hook and the plot. Editing the control points with
// the mouse and the curves' look-up tables come with the curve editor proper.
//
// Look keys: "curve_control_height" 100, "curve_control_font_size" 9,
// "curve_control_font_name" "MSゴシック".
#pragma once

#include <string>
#include <vector>

#include "base/ptrvector.h"
#include "base/spline.h"
#include "sgui/graphic_control2.h"

namespace paint {

// A curve on the unit square: its control points and their natural spline,
// and a look-up table of count entries holding values 0 … range − 1, which a
// curve in table mode is edited as instead of its spline.
class c_tone_curve {
public:
  // The identity (0, 0)–(1, 1), prepared; an identity table of 256 entries.
  c_tone_curve();
  virtual ~c_tone_curve();
  c_tone_curve(const c_tone_curve&) = delete;
  c_tone_curve& operator=(const c_tone_curve&) = delete;

  // A new identity table 0, 1, …, count − 1 (none for a count below 1) and the
  // range, count itself for range −1.
  void reset_table(int count, int range);

  int range = 0;
  int count = 0;
  std::vector<int> table;
  bool table_mode = false;
  c_spline* spline = nullptr;  // owned
};

class TSplineCtrl : public sgui::TGraphicControl2 {
public:
  explicit TSplineCtrl(TComponent* owner);
  ~TSplineCtrl() override;

  c_tone_curve* current_curve = nullptr;
  ptrvector<c_tone_curve> curves;  // owned, in order
  std::string caption;
  int plot_width = 0, plot_height = 0;
  int left = 10, top = 10, right = 10, bottom = 10;
  int font_size = 9;
  std::string font_name;
  TNotifyEvent OnChange;

  // Appends an identity curve; the current curve stays.
  void AddCurve();
  // Makes curve index current and repaints; nothing for an index out of range.
  void SelectCurve(int index);
  // The current curve's spline becomes the curve of the text (the identity
  // for a text that is no curve); repaints. Changed is not called.
  void SetCurveText(const std::string& text);

  void Draw() override;
  void Resized() override;
  // After every change by the user: OnChange with the control.
  virtual void Changed();
};

}  // namespace paint
