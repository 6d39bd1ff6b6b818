// The gradation tool's linear and radial gradients: one row of colours and
// coverage at a time, blended into the work surface with one kernel call a row.
#include <algorithm>
#include <cmath>

#include "base/settings/param_registry.h"
#include "brush/engine/brush_engine.h"
#include "brush/ports/color_mgr.h"
#include "brush/fill/gradient_rows.h"
#include "brush/kernels/kernel_row.h"
#include "picture/pic.h"
#include "raster/surface/paper.h"

namespace paint {

namespace {

// Read once per gradient, so all its rows share the same colours and kernel.
struct gradient_setup {
  gradient_color a, b;
  brush_kernel kernel;
};

gradient_setup read_gradient() {
  // Brings opacity to the scale of the colours: 256 × 255 = 65280, the same as a full colour
  // component, 255 × 256.
  const int alpha = std::clamp(get_param_int(10701), 0, 256) * 255;
  const Rgb c = get_select_color(), o = get_back_color();
  gradient_setup g;
  g.a = {c.r * 256, c.g * 256, c.b * 256, alpha};
  // Fading to transparent keeps A's colour in B, so only the coverage changes along the way and no
  // other colour bleeds in.
  g.b = get_param_int(10703) == 2 ? gradient_color{g.a.r, g.a.g, g.a.b, 0}
                               : gradient_color{o.r * 256, o.g * 256, o.b * 256, alpha};
  const int blend = get_param_int(10704);
  g.kernel = blend == 2 ? kernel_multiply : blend == 3 ? kernel_screen : kernel_normal;
  return g;
}

// Blends one finished row into the work surface.
void blend_row(Pic* p, gradient_rows& rows, int y, brush_kernel kernel, c_brush* brush) {
  c_paper* paper = p->get_paper();
  // Scales the row's alpha in place, which is fine because the row is computed anew before each
  // blend. A fully selected pixel goes from 65280 to 65025.
  if (p->has_selection && paper->mask) {
    const c_bitmap_shift<unsigned char>* sel = paper->mask;
    for (int x = 0; x < rows.width; ++x) rows.alpha[size_t(x)] = uint16_t((rows.alpha[size_t(x)] * sel->at(x, y)) >> 8);
  }
  kernel_row row;
  row.brush = brush;
  row.coverage = rows.alpha.data();
  row.pixels = &paper->paper->at(0, y);
  row.count = rows.width;
  row.x = 0;
  row.y = y;
  row.color_source = rows.colors.data();
  row.color_stride = 3;
  kernel(row);
}

}  // namespace

// Both ends continue outwards in their own colour, so the whole picture is reported as changed.
// Equal points are turned away because they give no direction.
void BrushEngine::fill_linear_gradient(double x0, double y0, double x1, double y1) {
  Pic* p = dynamic_cast<Pic*>(picture_);
  if (!p || !p->get_paper() || (x0 == x1 && y0 == y1)) return;
  const gradient_setup g = read_gradient();
  p->region_update(0, 0, p->width, p->height);
  gradient_rows rows(p->width);
  for (int y = 0; y < p->height; ++y) {
    linear_gradient_row(rows, y, x0, y0, x1, y1, g.a, g.b);
    blend_row(p, rows, y, g.kernel, current_brush());
  }
}

void BrushEngine::fill_radial_gradient(double x0, double y0, double x1, double y1) {
  Pic* p = dynamic_cast<Pic*>(picture_);
  if (!p || !p->get_paper() || (x0 == x1 && y0 == y1)) return;
  const gradient_setup g = read_gradient();
  const double r = std::hypot(x1 - x0, y1 - y0);
  int first = 0, last = p->height;
  // With a transparent B nothing shows outside the disc, so only its rows are visited: y0 = 100
  // and r = 30.5 give rows 69 to 130. The clamp is done on doubles, before the conversion to int
  // could overflow.
  if (g.b.a == 0) {
    first = int(std::clamp(std::floor(y0 - r), 0.0, double(p->height)));
    last = int(std::clamp(std::ceil(y0 + r), 0.0, double(p->height)));
  }
  // The disc lies wholly above or below the picture.
  if (first >= last) return;
  p->region_update(0, first, p->width, last - first);
  gradient_rows rows(p->width);
  for (int y = first; y < last; ++y)
    if (radial_gradient_row(rows, y, x0, y0, r, g.a, g.b)) blend_row(p, rows, y, g.kernel, current_brush());
}

}  // namespace paint
