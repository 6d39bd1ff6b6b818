// The comic-panel guides of one tool set: the guide lines drawn with the guide
// tool and the points where they meet, which the guide snapping reads.
#pragma once

#include <memory>
#include <vector>

#include "base/point.h"

namespace paint {

struct c_koma_guide_line {
  c_dpoint start, end;  // canvas coordinates
};

class c_koma_guide_data {
public:
  virtual ~c_koma_guide_data() = default;
  // Both lists are emptied, their elements deleted.
  void clear() {
    lines.clear();
    points.clear();
  }
  std::vector<std::unique_ptr<c_koma_guide_line>> lines;
  std::vector<std::unique_ptr<c_dpoint>> points;
};

}  // namespace paint
