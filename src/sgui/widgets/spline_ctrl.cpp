#include "sgui/widgets/spline_ctrl.h"

#include <algorithm>

#include "base/ui_config.h"

namespace paint {

namespace {

TColor grey(int v) { return TColor(v | v << 8 | v << 16); }

}  // namespace

c_tone_curve::c_tone_curve() : spline(spline_from_text("")) { reset_table(256, -1); }

c_tone_curve::~c_tone_curve() { delete spline; }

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
  c_spline* s = spline_from_text(text);
  delete current_curve->spline;
  current_curve->spline = s;
  Invalidate();
}

void TSplineCtrl::Resized() {
  plot_width = Width() - left - right;
  plot_height = Height() - top - bottom;
}

void TSplineCtrl::Draw() {
  TCanvas* c = Canvas();
  const int w = plot_width, h = plot_height;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Enabled() ? clWhite : grey(230));
  c->Pen()->SetColor(Enabled() ? grey(60) : grey(150));
  c->Rectangle(left, top, left + w + 1, top + h + 1);
  if (current_curve && current_curve->table_mode && w > 0 && h > 0 && current_curve->count > 0) {
    // One pixel a plot column: the table entry under it.
    const c_tone_curve& t = *current_curve;
    const int last = std::max(t.range - 1, 1);
    for (int i = 0; i < w; ++i) {
      const int index = std::clamp(i * (t.count - 1) / w, 0, t.count - 1);
      const int y = Height() - bottom - h * t.table[size_t(index)] / last;
      c->Pixels[left + i][y] = Enabled() ? clBlack : grey(150);
    }
  } else if (current_curve && current_curve->spline && w > 0 && h > 0) {
    c->Pen()->SetColor(Enabled() ? clBlack : grey(150));
    for (int x = 0; x <= w; ++x) {
      const double y = current_curve->spline->eval(double(x) / w);
      const int sy = top + std::clamp(static_cast<int>(h - h * y), 0, h);
      if (x == 0) c->MoveTo(left, sy);
      else c->LineTo(left + x, sy);
    }
    c->Brush()->SetColor(Enabled() ? clBlack : grey(150));
    for (c_spline_point* p : current_curve->spline->points) {
      const int px = left + static_cast<int>(w * p->x);
      const int py = top + std::clamp(static_cast<int>(h - h * p->y), 0, h);
      c->FillRect(RECT{px - 2, py - 2, px + 3, py + 3});
    }
  }
  c->Font()->SetName(font_name);
  c->Font()->SetSize(font_size);
  c->Font()->SetColor(Enabled() ? grey(30) : grey(130));
  c->Brush()->SetStyle(bsClear);
  c->TextOut(left + 2, top + 1, caption);
}

void TSplineCtrl::Changed() { FireEvent(OnChange, this); }

}  // namespace paint
