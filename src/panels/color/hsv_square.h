// Picking a colour by hue, saturation and value: the saturation-value square
// of the current hue above a hue bar (the older picker style), and the base
// both picker styles share.
//
// Positions become colours by integer rules: across the square saturation
// grows left to right and value top to bottom (bottom to top with the
// reversal setting 30480); along the bar the hue grows 0 … 359. Alt alone
// held writes the other slot instead of the current one. The square keeps its
// gradient per hue, so moving within it only redraws.
#pragma once

#include <memory>

#include "app/services/color_mgr.h"
#include "base/dib/dib.h"
#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"

namespace paint {

// A colour picker the holder (THSVControl) places and sizes.
class THSVControlBase : public sgui::TWinControl2 {
public:
  using TWinControl2::TWinControl2;
  // The picker's main side in pixels.
  virtual void SetSize(int /*size*/) {}
};

// The 13 × 13 ring marker, centred on (x, y).
void draw_hsv_marker(TCanvas* canvas, int x, int y);

class TSVCtrl : public sgui::TGraphicControl2 {
public:
  // A gradient of the HSV control size (30305) for the current hue.
  explicit TSVCtrl(TComponent* owner);
  ~TSVCtrl() override;

  // A new n × n gradient unless the current one is n wide.
  void SetGradientSize(int n);
  // Refills the gradient when the current hue or the reversal setting changed
  // since the last fill.
  void RebuildGradient();
  // The current slot (the other one with Alt alone) gets the current hue and
  // the saturation and value under (x, y), clamped into the square.
  void SetFromPoint(double x, double y);
  virtual void ColorChanged();

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;

  std::unique_ptr<c_dib24> gradient;
  Hsv cached{-1, 0, 0};
  double press_x = 0, press_y = 0;
  bool cached_reversed = false;

private:
  class c_sv_color_ui : public ColorListener {
  public:
    explicit c_sv_color_ui(TSVCtrl* owner) : owner(owner) {}
    void color_changed(RgbHsv, int) override { owner->ColorChanged(); }
    TSVCtrl* owner;
  };
  c_sv_color_ui listener_{this};
};

class THCtrl : public sgui::TGraphicControl2 {
public:
  // A bar of the HSV control size (30305).
  explicit THCtrl(TComponent* owner);
  ~THCtrl() override;

  // A new bar n long and 10 high unless the current one is n long.
  void SetBarLength(int n);
  // Hue x × 360 / length (0 … 359) with the current saturation and value.
  void SetFromPoint(double x, double y);
  virtual void ColorChanged();

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;

  std::unique_ptr<c_dib24> bar;
  double press_x = 0, press_y = 0;

private:
  class c_h_color_ui : public ColorListener {
  public:
    explicit c_h_color_ui(THCtrl* owner) : owner(owner) {}
    void color_changed(RgbHsv, int) override { owner->ColorChanged(); }
    THCtrl* owner;
  };
  c_h_color_ui listener_{this};
};

namespace hsv_old {

// The square above the bar, with a margin of 5.
class THSVControl : public THSVControlBase {
public:
  explicit THSVControl(TComponent* owner);
  // Square n × n at (5, 5), bar n × 10 below it; the control (n + 10) × (n + 20).
  void SetSize(int n) override;
  void Draw() override {}

  TSVCtrl* square = nullptr;
  THCtrl* bar = nullptr;
};

}  // namespace hsv_old

}  // namespace paint
