// A host for brush types without an engine or a picture, and a spy that
// records every dab reaching stamp_dab and every straight segment, so tests
// can check where a type places its dabs and lines.
#pragma once

#include <cstdint>
#include <vector>

#include "brush/brush.h"
#include "brush/brush_host.h"
#include "brush/brush_kernels.h"
#include "brush/brush_type.h"
#include "brush/kernel_row.h"
#include "raster/paper.h"

namespace paint::test {

// A work surface of 100 × 80, identity pressure tables, no symmetry or division.
struct spy_host : c_brush_host {
  c_brush* brush = nullptr;
  int width = 100, height = 80;
  std::vector<uint16_t> tables[5];
  uint16_t color[4] = {0, 0, 0, 65025};  // blue, green, red, alpha
  c_paper surface{nullptr, 100, 80};

  spy_host() {
    for (int k = 0; k < 5; ++k) {
      tables[k].resize(4097);
      for (int i = 0; i <= 4096; ++i) tables[k][i] = k < 3 ? uint16_t(i) : 0;
    }
    // The plane is not cleared when made; it covers whole tiles.
    const be_bitmap& b = *surface.paper;
    for (int y = -1; y <= b.height; ++y)
      for (int x = -1; x <= b.width; ++x) b.at(x, y) = be_pixel{};
  }
  be_pixel& at(int x, int y) { return surface.paper->at(x, y); }

  c_brush* current_brush() override { return brush; }
  brush_kernel select_first_kernel() override { return kernel_normal; }
  bool first_dab() override { return false; }
  void clear_first_dab() override {}
  bool stroke_finishing() override { return false; }
  const uint16_t* pressure_table(int k) override { return tables[k].data(); }
  void set_dab_colour(kernel_row& row, uint16_t c0, uint16_t c1, uint16_t c2) override {
    row = kernel_row();
    row.color[0] = c0, row.color[1] = c1, row.color[2] = c2;
    row.color_source = color;
  }
  uint16_t* engine_color() override { return color; }
  void add_curve_point(double, double, double, double) override {}
  void invalidate_picture() override {}
  c_paper* paper() override { return &surface; }
  int picture_width() override { return width; }
  int picture_height() override { return height; }
  void region_update(int, int, int, int) override {}
  int division_mode() override { return 0; }
  bool stamp_mode() override { return false; }
  int symmetry_count() override { return 1; }
  bool mirror_drawing() override { return false; }
  int brush_shape_mode() override { return 1; }
};

struct spy_dab {
  double x, y, r;
  c_rgb color;          // the colour argument
  uint16_t mix[3];      // what engine_color held: the colour the dab paints and mixes
  const void* current;  // the type's current particle, if it has one
};

struct spy_segment {
  double x0, y0, p0, x1, y1, p1, t0, t1;
};

// Brush type T with its dabs recorded instead of drawn.
template <class T>
struct spy : T {
  void stamp_dab(c_paper*, double x, double y, double r, const c_rgb& color, brush_kernel) override {
    const uint16_t* e = this->engine_color();
    spy_dab d{x, y, r, color, {e[0], e[1], e[2]}, nullptr};
    if constexpr (requires { this->current; }) d.current = this->current;
    dabs.push_back(d);
  }
  bool draw_line_segment(double x0, double y0, double p0, double x1, double y1, double p1, double t0,
                         double t1) override {
    segments.push_back({x0, y0, p0, x1, y1, p1, t0, t1});
    return T::draw_line_segment(x0, y0, p0, x1, y1, p1, t0, t1);
  }
  std::vector<spy_dab> dabs;
  std::vector<spy_segment> segments;
};

// A brush of the given size with spacing one radius, full opacity, straight
// segments and no pressure mapping.
inline void plain_brush(c_brush& b, double size) {
  b.size = size;
  b.pressure_mode = 0;
  b.antialias = true;
  b.params[2].value_u32 = 256;
  b.params[3].value_f64 = 128;
  b.params[12].value_i32 = 0;
}

}  // namespace paint::test
