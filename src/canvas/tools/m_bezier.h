// A fitting candidate of the image-fitted Bézier tool: a cubic with the
// integer copy the darkness score walks, which it owns.
#pragma once

#include <cstdint>
#include <memory>

#include "picture/vector/path_point.h"

namespace paint {

class CPicture;

// The cubic in 1/256 pixel (each coordinate × 256, truncated toward zero):
// x0 y0 x1 y1 x2 y2 x3 y3, and the score it holds (0 when made).
class m_bezier_i {
public:
  virtual ~m_bezier_i() = default;
  int32_t c[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  int32_t score = 0;
};

class m_bezier {
public:
  m_bezier(c_path_point p0, c_path_point c1, c_path_point c2, c_path_point p3);
  virtual ~m_bezier() = default;
  m_bezier(const m_bezier&) = delete;
  m_bezier& operator=(const m_bezier&) = delete;

  c_path_point p0, c1, c2, p3;  // canvas pixels
  int32_t score = 0;
  std::unique_ptr<m_bezier_i> data;  // owned; deleted with the candidate
};

// How dark the picture is along the cubic: at depth 0 the darkness of the
// pixel under its start (the held score when that lies off the canvas), at
// depth d the two halves' scores at d − 1 added, with long light runs
// penalised further. Darkness comes from the work surface's sub-current
// layer byte while the picture has a sub-current layer (1 … 50, white −1),
// otherwise from the composite's grey (1 … 100, white −51).
int32_t score_curve_darkness(const m_bezier_i& cubic, CPicture* picture, int depth);

}  // namespace paint
