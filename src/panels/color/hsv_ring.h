// The default colour picker: an antialiased hue ring around a triangle whose
// corners are white (upper left), black (lower left) and the pure hue
// (right). A drag that starts on the ring changes the hue of the current
// slot; one that starts in the triangle its saturation and value (Alt has no
// effect here).
//
// The ring is computed once per size into a bitmap; a second bitmap maps each
// triangle pixel to its saturation (R) and value (G) with B = 1, so a new hue
// only recolours the triangle's pixels from that map.
#pragma once

#include <memory>

#include "panels/color/hsv_square.h"

namespace paint {

class v_hsv_ctrl2 : public THSVControlBase {
public:
  // 150 × 150, the triangle to be coloured at the first drawing.
  explicit v_hsv_ctrl2(TComponent* owner);
  ~v_hsv_ctrl2() override;

  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;
  void Draw() override;
  // Both bitmaps go; the next drawing rebuilds them at the new width.
  void Resized() override;
  void SetSize(int n) override;
  virtual void ColorChanged();
  // The ring bitmap for the control's width (ring, background, a triangle
  // still to be coloured).
  virtual void CreateRing();

  // The triangle's saturation and value map, made when missing.
  void EnsureTriangleMap();
  // Recolours the triangle for the current hue when dirty (the map first).
  void UpdateTriangle();
  // The hue of a control point: the angle from the centre, 150 to the right,
  // 60 above.
  int HueAt(double x, double y) const;
  // (saturation, value) of a point, pulled into the triangle first.
  void PointToTriangle(double x, double y, int& s, int& v);
  // Where the ring marker of a hue sits.
  void RingMarker(int hue, int& x, int& y) const;

  bool dirty = true;
  std::unique_ptr<c_dib24> ring;
  std::unique_ptr<c_dib24> triangle_map;
  double inner_ratio = 0.75;
  int drag_mode = 0;  // 0 none, 1 ring, 2 triangle

private:
  class hsv_color_ui : public ColorListener {
  public:
    explicit hsv_color_ui(v_hsv_ctrl2* owner) : owner(owner) {}
    void color_changed(RgbHsv, int) override { owner->ColorChanged(); }
    v_hsv_ctrl2* owner;
  };

  // Geometry of a width-n bitmap: radius, triangle corners and slope.
  struct geometry {
    explicit geometry(int n);
    double r, ax, ay, by, cx, d;
    double top(double x) const { return ay + (x - ax) * d; }
    double bottom(double x) const { return by - (x - ax) * d; }
    // Saturation and value fractions of (x, y), clamped to 0 … 1.
    void fractions(double x, double y, double& fs, double& fv) const;
  };
  geometry Geometry() const;

  void RepaintNow();
  hsv_color_ui listener_{this};
};

}  // namespace paint
