/*
 * Answers from the brush that is current at the moment of the call and caches nothing, so a brush
 * switch shows at the next call. Without a brush, the merge gets opacity 256 and the normal
 * kernel.
 */
#include "brush/engine/stroke_brush.h"

#include <memory>

#include "base/services.h"
#include "brush/record/brush.h"

namespace paint {

int c_current_stroke_brush::ps_opacity() {
  const c_brush* brush = get_current_brush();
  return brush ? int(brush->params[bp::ps_opacity].value_u32) : 256;
}

int c_current_stroke_brush::kernel() {
  const c_brush* brush = get_current_brush();
  if (brush && brush->kernel1 == kernel_multiply) return stroke_kernel_multiply;
  if (brush && brush->kernel1 == kernel_screen) return stroke_kernel_screen;
  return stroke_kernel_normal;
}

void add_stroke_brush(c_services& services) {
  services.add<c_stroke_brush>(std::make_unique<c_current_stroke_brush>());
}

}  // namespace paint
