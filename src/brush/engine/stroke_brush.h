// The current brush as the picture's stroke-opacity merge reads it: its "ps
// opacity" (parameter 48) and which stroke kernel its blend mode takes. The
// program adds one to the services with the brush engine.
#pragma once

#include "picture/compose/stroke_opacity.h"

namespace paint {

class c_services;

class c_current_stroke_brush : public c_stroke_brush {
public:
  // Full strength (256) without a current brush.
  int ps_opacity() override;
  // Only the plain multiply and screen kernels have stroke kernels of their
  // own; the fine family of mix mode 5 merges by the normal rule.
  int kernel() override;
};

void add_stroke_brush(c_services& services);

}  // namespace paint
