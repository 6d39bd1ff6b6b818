// A host for brush types without an engine or a picture, and a spy that
// records every dab reaching stamp_dab and every straight segment, so tests
// can check where a type places its dabs and lines.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "brush/record/brush.h"
#include "brush/types/brush_host.h"
#include "brush/kernels/brush_kernels.h"
#include "brush/types/brush_type.h"
#include "brush/kernels/kernel_row.h"
#include "raster/surface/paper.h"

namespace paint::test {

// A work surface of 100 × 80 (cleared), identity pressure tables, no symmetry
// or division unless a test sets them; it counts invalidations and records
// every region update.
struct spy_host : c_brush_host {
  c_brush* brush = nullptr;
  brush_kernel kernel = kernel_normal;
  bool first = false, finishing = false, stamp = false, mirror = false;
  int division = 0, symmetry = 1, shape_mode = 1;
  int width = 100, height = 80;
  std::vector<uint16_t> tables[5];
  uint16_t color[4] = {0, 0, 0, 65025};  // blue, green, red, alpha
  int invalidations = 0;
  std::vector<std::array<int, 4>> updates;
  std::unique_ptr<c_paper> surface;

  spy_host() {
    for (int k = 0; k < 5; ++k) {
      tables[k].resize(4097);
      for (int i = 0; i <= 4096; ++i) tables[k][i] = k < 3 ? uint16_t(i) : 0;
    }
    resize(width, height);
  }
  // A new surface of w × h. The plane is not cleared when made; it covers
  // whole tiles.
  void resize(int w, int h) {
    width = w, height = h;
    surface = std::make_unique<c_paper>(nullptr, w, h);
    const be_bitmap& b = *surface->paper;
    for (int y = -1; y <= b.height; ++y)
      for (int x = -1; x <= b.width; ++x) b.at(x, y) = be_pixel{};
  }
  be_pixel& at(int x, int y) { return surface->paper->at(x, y); }
  void fill_alpha(uint16_t a) {
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) at(x, y).a = a;
  }
  // Every pixel of the surface's plane, border included.
  std::vector<uint8_t> pixels() const {
    const be_bitmap& b = *surface->paper;
    std::vector<uint8_t> v;
    for (int y = -1; y <= b.height; ++y) {
      const uint8_t* row = reinterpret_cast<const uint8_t*>(b.row(y) - 1);
      v.insert(v.end(), row, row + size_t(b.row_length) * sizeof(be_pixel));
    }
    return v;
  }

  c_brush* current_brush() override { return brush; }
  brush_kernel select_first_kernel() override { return kernel; }
  bool first_dab() override { return first; }
  void clear_first_dab() override { first = false; }
  bool stroke_finishing() override { return finishing; }
  const uint16_t* pressure_table(int k) override { return tables[k].data(); }
  void set_dab_colour(kernel_row& row, uint16_t c0, uint16_t c1, uint16_t c2) override {
    row = kernel_row();
    row.color[0] = c0, row.color[1] = c1, row.color[2] = c2;
    row.color_source = color;
  }
  uint16_t* engine_color() override { return color; }
  void add_curve_point(double, double, double, double) override {}
  void invalidate_picture() override { ++invalidations; }
  c_paper* paper() override { return surface.get(); }
  int picture_width() override { return width; }
  int picture_height() override { return height; }
  void region_update(int x, int y, int w, int h) override { updates.push_back({x, y, w, h}); }
  int division_mode() override { return division; }
  bool stamp_mode() override { return stamp; }
  int symmetry_count() override { return symmetry; }
  bool mirror_drawing() override { return mirror; }
  int brush_shape_mode() override { return shape_mode; }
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
