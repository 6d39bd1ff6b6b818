// The curve editor's control: one or more curves, one of them current, drawn
// as a plot on the unit square inside margins, with a caption in the top-left
// corner of the plot.
//
// The mouse edits the current curve. On a spline: a press on a point picks
// it up, a press between two points more than twice the minimum gap apart
// inserts one there; dragging moves it (the end points only vertically, inner
// points no closer than the gap to their neighbours), and dragging it past a
// neighbour removes it. On a curve in table mode the drag draws straight
// segments into the table. A right click resets the curve to the straight
// line. Every change reaches OnChange through Changed.
//
// Look keys: "curve_control_height" 100, "curve_control_font_size" 9,
// "curve_control_font_name" "MSゴシック".
#pragma once

#include <string>
#include <vector>

#include "base/ptrvector.h"
#include "base/math/spline.h"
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
  int last_x = 0, last_y = 0;  // the previous point of a table drag
  bool drawing = false;
  int selected_point = -1;
  double min_gap = 0.02;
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

  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void RButtonDown(int x, int y, int keys) override;
  // Into an off-screen bitmap first, then onto the canvas at once.
  void Draw() override;
  void DrawTo(TCanvas* canvas, int x, int y) override;
  void Resized() override;
  // Picks up the point under (x, y) or inserts one, then drags it there.
  virtual void SplinePress(int x, int y);
  // Moves the selected point, or removes it when dragged past a neighbour.
  virtual void SplineDrag(int x, int y);
  // After every change by the user: OnChange with the control.
  virtual void Changed();

  // Plot pixels and the unit square.
  double ScreenX(double px) const { return plot_width * px + left; }
  double ScreenY(double py) const;
  double PointX(double sx) const { return plot_width == 0 ? 0 : (sx - left) / plot_width; }
  double PointY(double sy) const { return plot_height == 0 ? 0 : (plot_height - (sy - top)) / plot_height; }
  // Table entries under a screen position (integer division).
  int TableIndex(int sx) const;
  int TableValue(int sy) const;
  // A straight line into the current curve's table; entries outside it are
  // skipped and values held to 0 … range − 1.
  void TableLine(int ia, int va, int ib, int vb);
};

}  // namespace paint
