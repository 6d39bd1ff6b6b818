// The colour picker: a hue ring and, inside it, a triangle spanning
// saturation and value for the current hue. A press on the ring picks the
// hue, one inside the ring's inner circle saturation and value; both follow
// the pointer while the button is held. The picture is rendered into an
// RGBA image once per size (ring and saturation/value table) and the
// triangle again only when the colour changed.
//
// Geometry for a side s: centre c = s/2, outer radius R = s/2, inner radius
// r = ring_inner × R; hue vertex A = (c + r, c), white vertex
// B = (c − r/2, c − (√3/2) r), black vertex K = (c − r/2, c + (√3/2) r).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "plugin/toolkit/l_control.h"

namespace kvplus {

class LBitmap;

// RGBA pixels, rows top to bottom; cleared at first.
struct Image32 {
  Image32(int w, int h) : width(w), height(h), stride(4 * w), pixels(size_t(w) * size_t(h) * 4) {}
  int width, height, stride;
  std::vector<uint8_t> pixels;
  uint8_t* at(int x, int y) { return pixels.data() + size_t(y) * size_t(stride) + size_t(x) * 4; }
};

struct LHsv {
  int hue = 0;
  uint8_t saturation = 0, value = 0;
};

class LHsvControl : public LControl {
public:
  // Saturation and value of each pixel of the triangle.
  struct SvData {
    struct entry {
      uint8_t saturation, value, inside;
    };
    SvData(int w, int h) : width(w), height(h), entries(size_t(w) * size_t(h), entry{0, 0, 0}) {}
    entry& at(int x, int y) { return entries[size_t(y) * size_t(width) + size_t(x)]; }
    int width, height;
    std::vector<entry> entries;
  };

  // Ring: drag the hue; inner disc: drag saturation and value; beyond the
  // ring nothing.
  void left_button_down(LMouseEvent* e) override;
  void mouse_move(LMouseEvent* e) override;
  // The picture is rebuilt at the new size by the next draw.
  void resized(float width, float height) override;
  void draw(LGraphics* g) override;

  // The colour shown; the colour panel's picker keeps it in the program.
  virtual LHsv get_hsv();
  // sv: saturation in the low byte, value in the high one.
  virtual void set_hsv(int hue, uint16_t sv);

  // Clockwise from 150 at the right of the centre: below 240, left 330,
  // above 60; the centre itself 150.
  int hue_from_point(float x, float y);
  // Saturation and value of a point, clamped into the triangle: (0, 0) left
  // of it below the black vertex, (255, 255) right of the hue vertex, and
  // full saturation on or below the edge from black to hue.
  LHsv sv_from_point(float x, float y);

  int hue = 0;
  uint8_t saturation = 0, value = 0;
  double ring_inner = 0.75;
  std::shared_ptr<Image32> image;
  std::shared_ptr<LBitmap> bitmap;
  unsigned char dirty = 1;
  std::shared_ptr<SvData> sv_data;
  int drag_mode = 0;  // 0 none, 1 ring, 2 triangle

private:
  struct geometry {
    double s, c, R, r, ax, bx, by, ky, k;
  };
  geometry shape() const;
  // Saturation and value (0-1) of (x, y) by the triangle's formulas.
  static void sv_of(const geometry& m, double x, double y, double& sat, double& val);
  void build_sv_data();
  void make_image(LGraphics* g);
  void draw_ring();
  void draw_triangle();
  void drag_step(float x, float y);
  void draw_marker(LGraphics* g, float x, float y);
};

}  // namespace kvplus
