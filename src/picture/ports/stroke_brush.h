// The current brush as the stroke-opacity merge sees it (see picture/compose/stroke_opacity.h).
// Filled in the program by c_current_stroke_brush (brush/engine/stroke_brush.h),
// added by c_app0::create_services (app/paint_app.cpp).
#pragma once

namespace paint {

// What the stroke-opacity merge reads of the current brush. The brush engine
// adds one to the services; without it the picture keeps its merge_opacity
// and uses the normal rule.
class c_stroke_brush {
public:
  virtual ~c_stroke_brush() = default;
  // The brush's "ps opacity" (parameter 48), 0 … 256.
  virtual int ps_opacity() = 0;
  // stroke_kernel_multiply or _screen for the brush's multiply or screen
  // kernel; stroke_kernel_normal for every other kernel.
  virtual int kernel() = 0;
};

c_stroke_brush* get_stroke_brush();

}  // namespace paint
