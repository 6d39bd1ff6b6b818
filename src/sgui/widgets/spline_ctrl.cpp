/*
 * Edits tone curves with the mouse, each either a spline through movable points or, in table mode,
 * a freely drawn table of integers. Presses and drags are turned into curve coordinates, change
 * current_curve, request a redraw and end in Changed, which fires OnChange; a table-mode press
 * only records its position. The control owns the curves, each curve owns its spline, and
 * current_curve merely points into the list. Plot sizes come from Resized, and the drawing and the
 * coordinate conversions depend on them.
 */
#include "sgui/widgets/spline_ctrl.h"

#include <algorithm>

#include "base/settings/ui_config.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/graphics.h"

namespace paint {

namespace {

TColor grey(int v) { return TColor(v | v << 8 | v << 16); }

}  // namespace

c_tone_curve::c_tone_curve() : spline(spline_from_text("")) { reset_table(256, -1); }

c_tone_curve::~c_tone_curve() { delete spline; }

// Fills the table with the identity, entry i holding i. An r of -1 makes the range equal to the
// count, so (256, -1) gives the values 0 to 255 in a range of 256.
void c_tone_curve::reset_table(int n, int r) {
  count = std::max(n, 0);
  table.resize(size_t(count));
  for (int i = 0; i < count; ++i) table[size_t(i)] = i;
  range = r == -1 ? count : r;
}

TSplineCtrl::TSplineCtrl(TComponent* owner) : sgui::TGraphicControl2(owner) {
  font_size = get_ui_config_int("curve_control_font_size", 9);
  font_name = get_ui_config_string("curve_control_font_name", "MSゴシック");
  AddCurve();
  current_curve = curves[0];
  SetHeight(get_ui_config_int("curve_control_height", 100));
}

TSplineCtrl::~TSplineCtrl() {
  for (c_tone_curve* c : curves) delete c;
}

void TSplineCtrl::AddCurve() { curves.push_back(new c_tone_curve); }

void TSplineCtrl::SelectCurve(int index) {
  if (index < 0 || index >= curves.size()) return;
  current_curve = curves[index];
  Invalidate();
}

void TSplineCtrl::SetCurveText(const std::string& text) {
  if (!current_curve) return;
  // The new spline is built before the old one is deleted, so an exception while building it
  // leaves the curve intact.
  c_spline* s = spline_from_text(text);
  delete current_curve->spline;
  current_curve->spline = s;
  Invalidate();
}

void TSplineCtrl::Resized() {
  plot_width = Width() - left - right;
  plot_height = Height() - top - bottom;
}

double TSplineCtrl::ScreenY(double py) const {
  // Curve values grow upward and screen rows downward: on a plot 100 high, 0.25 lies 75 pixels
  // below the top.
  return top + std::clamp(plot_height - plot_height * py, 0.0, double(plot_height));
}

int TSplineCtrl::TableIndex(int sx) const {
  if (!current_curve || plot_width == 0) return 0;
  // With 256 entries on a plot 200 wide, 100 pixels in gives 100 * 255 / 200 = 127. A pointer
  // outside the plot gives an index outside the table, which the callers deal with.
  return (sx - left) * (current_curve->count - 1) / plot_width;
}

int TSplineCtrl::TableValue(int sy) const {
  if (!current_curve || plot_height == 0) return 0;
  // The height is measured up from the bottom: 40 pixels up a plot 100 high, with range 256, gives
  // 102.
  return (Height() - bottom - sy) * (current_curve->range - 1) / plot_height;
}

void TSplineCtrl::TableLine(int ia, int va, int ib, int vb) {
  if (!current_curve) return;
  c_tone_curve& t = *current_curve;
  const int hi = std::max(t.range - 1, 0);
  // A move within one entry has no slope to divide by; the newer value wins.
  if (ia == ib) {
    if (ia >= 0 && ia < t.count) t.table[size_t(ia)] = std::clamp(vb, 0, hi);
    return;
  }
  if (ib < ia) {
    std::swap(ia, ib);
    std::swap(va, vb);
  }
  // Filling every entry between the two positions leaves no gaps in a fast drag. From entry 10 at
  // 0 to entry 14 at 10 the step is 2.5, which stores 0, 2, 5, 7 and 10.
  const double step = double(vb - va) / (ib - ia);
  double value = va;
  for (int i = ia; i <= ib; ++i, value += step)
    if (i >= 0 && i < t.count) t.table[size_t(i)] = std::clamp(int(value), 0, hi);
}

void TSplineCtrl::Draw() { DrawTo(Canvas(), 0, 0); }

void TSplineCtrl::DrawTo(TCanvas* target, int x, int y) {
  // A nested call while a drawing is under way returns at once. The inner block ends the buffer's
  // life before the flag is cleared.
  if (drawing) return;
  drawing = true;
  {
    sgui::c_canvas_double_buffer buffer(target, x, y, Width(), Height());
    TCanvas* c = buffer.canvas();
    const int w = plot_width, h = plot_height, l = left, t = top, W = Width(), H = Height();
    const bool on = Enabled();
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(clBtnFace);
    c->FillRect(RECT{0, 0, W, H});
    c->Font()->SetName(font_name);
    c->Font()->SetSize(font_size);

    c->Pen()->SetColor(on ? grey(128) : grey(150));
    for (int k = 1; k <= 3; ++k) {
      c->MoveTo(l, t + h * k / 4);
      c->LineTo(W - right, t + h * k / 4);
      c->MoveTo(l + w * k / 4, t);
      c->LineTo(l + w * k / 4, H - bottom);
    }

    const TColor dots = on ? clBlack : grey(150);
    if (current_curve && current_curve->table_mode) {
      const c_tone_curve& tc = *current_curve;
      // At least 1, because it divides below and a range of 1 would give 0.
      const int last = std::max(tc.range - 1, 1);
      for (int i = 0; i < w && tc.count > 0; ++i) {
        const int v = tc.table[size_t(std::clamp(TableIndex(l + i), 0, tc.count - 1))];
        c->Pixels[l + i][int(H - bottom - double(h) * v / last)] = dots;
      }
    } else if (current_curve && current_curve->spline && w > 0 && h > 0) {
      const c_spline& sp = *current_curve->spline;
      c->Pen()->SetColor(on ? TColor(50 | 50 << 8 | 50 << 16) : grey(150));
      c->MoveTo(l, int(ScreenY(sp.eval(0))));
      for (int i = 0; i < w; ++i) c->LineTo(l + i, int(ScreenY(sp.eval(double(i) / w))));
      c->Brush()->SetColor(dots);
      for (c_spline_point* p : sp.points) {
        const int sx = int(ScreenX(p->x)), sy = int(ScreenY(p->y));
        c->FrameRect(RECT{sx - 3, sy - 3, sx + 3, sy + 3});
      }
    }

    c->Brush()->SetStyle(bsClear);
    c->Font()->SetColor(on ? clBlack : grey(90));
    c->TextOut(l + 2, t + 2, caption);
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(on ? clBlack : grey(150));
    c->FrameRect(RECT{l, t, W - right, H - bottom + 1});
  }
  drawing = false;
}

void TSplineCtrl::LButtonDown(int x, int y, int) {
  if (current_curve && current_curve->table_mode) {
    // The press changes nothing in the table; the first drag draws from this position.
    last_x = x;
    last_y = y;
    return;
  }
  SplinePress(x, y);
}

void TSplineCtrl::LButtonDrag(int x, int y, int) {
  if (!current_curve) return;
  if (!current_curve->table_mode) {
    SplineDrag(x, y);
    return;
  }
  TableLine(TableIndex(last_x), TableValue(last_y), TableIndex(x), TableValue(y));
  Invalidate();
  Changed();
  last_x = x;
  last_y = y;
}

void TSplineCtrl::RButtonDown(int, int, int) {
  SetCurveText("");
  Changed();
}

void TSplineCtrl::SplinePress(int x, int y) {
  selected_point = -1;
  if (!current_curve || !current_curve->spline) return;
  c_spline& sp = *current_curve->spline;
  const int n = int(sp.points.size());
  // The grab area reaches 5 pixels to each side. Screen rows grow downward, so y + 5 gives the
  // lower bound and y - 5 the upper.
  const double x0 = PointX(x - 5), x1 = PointX(x + 5), y0 = PointY(y + 5), y1 = PointY(y - 5);
  for (int i = 0; i < n; ++i) {
    const c_spline_point* p = sp.points[size_t(i)];
    if (p->x >= x0 && p->x <= x1 && p->y >= y0 && p->y <= y1) {
      selected_point = i;
      break;
    }
  }
  if (selected_point < 0) {
    const double px = PointX(x);
    int i = 0;
    // Right of the last point there is no segment to split, so i = n - 1 fails the test below and
    // nothing is inserted. Otherwise the loop stops at the last segment at the latest.
    if (px > sp.points[size_t(n - 1)]->x) i = n - 1;
    else
      while (i + 1 < n - 1 && sp.points[size_t(i + 1)]->x < px) ++i;
    // Two points closer than the gap allows on both sides get nothing between.
    if (i < n - 1 && sp.points[size_t(i + 1)]->x - sp.points[size_t(i)]->x > 2 * min_gap) {
      sp.insert_point(px, PointY(y), i + 1);
      selected_point = i + 1;
    }
  }
  // A new or grabbed point moves to the pointer at once; with none selected this call changes
  // nothing.
  SplineDrag(x, y);
}

void TSplineCtrl::SplineDrag(int x, int y) {
  if (!current_curve || !current_curve->spline) return;
  c_spline& sp = *current_curve->spline;
  const int n = int(sp.points.size()), s = selected_point;
  const bool end = s == 0 || s == n - 1;
  // The end points are kept wherever the pointer goes, and the neighbours are looked up only for
  // inner points, so s - 1 and s + 1 exist.
  const bool keep = s < 0 || s >= n || end ||
                    (x >= int(ScreenX(sp.points[size_t(s - 1)]->x)) && x <= int(ScreenX(sp.points[size_t(s + 1)]->x)));
  if (keep) {
    if (s < 0 || s >= n) return;
    c_spline_point* p = sp.points[size_t(s)];
    // End points move only up and down. Inner ones stay at least min_gap from both neighbours,
    // which keeps the points in order of x.
    if (!end)
      p->x = std::max(sp.points[size_t(s - 1)]->x + min_gap, std::min(PointX(x), sp.points[size_t(s + 1)]->x - min_gap));
    p->y = std::clamp(PointY(y), 0.0, 1.0);
  } else {
    // Dragged past a neighbour: the point goes.
    sp.remove_point(s);
    // With no point selected, the rest of this drag has no effect until the next press.
    selected_point = -1;
  }
  sp.prepare();
  Invalidate();
  Changed();
}

void TSplineCtrl::Changed() { FireEvent(OnChange, this); }

}  // namespace paint
