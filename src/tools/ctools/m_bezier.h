// A fitting candidate of the image-fitted Bézier tool: a cubic with the
// working data of its fit, which it owns.
#pragma once

#include <memory>

namespace paint {

// The fit's working data of one candidate.
class m_bezier_i {
public:
  virtual ~m_bezier_i() = default;
};

class m_bezier {
public:
  m_bezier() : data(std::make_unique<m_bezier_i>()) {}
  virtual ~m_bezier() = default;
  m_bezier(const m_bezier&) = delete;
  m_bezier& operator=(const m_bezier&) = delete;

  std::unique_ptr<m_bezier_i> data;  // owned; deleted with the candidate
};

}  // namespace paint
