// The colour and coverage rows of the linear and radial gradients: for one
// picture row, the 16-bit colour of every pixel (blue, green, red) and its
// alpha as coverage. The engine blends each finished row into the work surface
// with the gradient kernel.
//
// Degenerate inputs paint defined colours: a vertical gradient whose two
// points share a row (trunc(y0) = trunc(y1)) gives A above that row and B from
// it on; a row whose span ends coincide gives A left of the column and B from
// it on; near-vertical perpendiculars are clamped before they become integers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace paint {

// Components on the 16-bit scale (8-bit value × 256).
struct gradient_color {
  int32_t r, g, b, a;
};

struct gradient_rows {
  explicit gradient_rows(int width) : width(width), colors(std::size_t(width) * 3), alpha(std::size_t(width)) {}
  int width;
  std::vector<uint16_t> colors;  // blue, green, red per pixel
  std::vector<uint16_t> alpha;   // coverage per pixel
  void set(int x, const gradient_color& c) {
    colors[std::size_t(x) * 3] = uint16_t(c.b);
    colors[std::size_t(x) * 3 + 1] = uint16_t(c.g);
    colors[std::size_t(x) * 3 + 2] = uint16_t(c.r);
    alpha[std::size_t(x)] = uint16_t(c.a);
  }
  void fill(const gradient_color& c) {
    for (int x = 0; x < width; ++x) set(x, c);
  }
};

// Writes the span from xa (colour A) to xb (colour B) across the row, clipped
// to 0 … width: per component step = ((B − A) × 256) / (xb − xa); pixels before
// the span get its first value, pixels after it the value at its end. A span
// left of the row gives B everywhere, one right of it A.
void gradient_span(gradient_rows& rows, int xa, gradient_color a, int xb, gradient_color b);

// Row y of the linear gradient from (x0, y0) with A to (x1, y1) with B; the
// points must differ.
void linear_gradient_row(gradient_rows& rows, int y, double x0, double y0, double x1, double y1,
                         const gradient_color& a, const gradient_color& b);

// Row y of the radial gradient around (x0, y0) with radius r > 0: A at the
// centre to B at the radius and beyond. False when the row is outside the
// band of the disc and B is transparent (nothing to paint).
bool radial_gradient_row(gradient_rows& rows, int y, double x0, double y0, double r,
                         const gradient_color& a, const gradient_color& b);

}  // namespace paint
