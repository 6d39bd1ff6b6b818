// The comic-panel guides of one tool set: the guide lines drawn with the guide
// tool (or added by scripts) and the points where any two of them cross,
// which the shape tools snap to. They belong to one view's tool set and are
// not stored with the picture.
#pragma once

#include <memory>
#include <vector>

#include "base/math/point.h"

namespace paint {

class PicView;

struct c_koma_guide_line {
  c_dpoint start, end;  // canvas coordinates
};

class c_koma_guide_data {
public:
  virtual ~c_koma_guide_data() = default;
  // Both lists are emptied, their elements deleted.
  void clear() {
    clear_lines();
    points.clear();
  }
  void clear_lines() { lines.clear(); }
  // Appends the line and recomputes the points.
  void add_line(c_dpoint start, c_dpoint end);
  // Rebuilds points from scratch: one for each crossing pair (i, j), i < j,
  // in the order (0, 1), (0, 2), … (1, 2), …
  void update_points();
  // The crossing of the two lines taken as infinite, appended; parallel lines
  // add nothing. A crossing may lie outside both segments and the canvas.
  void add_intersection(const c_koma_guide_line& a, const c_koma_guide_line& b);
  void add_point(double x, double y);
  // Moves window point (x, y) onto the window position, truncated, of the
  // nearest point (the first of equally near ones), however far; nothing
  // without points.
  void snap_point(const PicView& view, int& x, int& y) const;

  std::vector<std::unique_ptr<c_koma_guide_line>> lines;
  std::vector<std::unique_ptr<c_dpoint>> points;
};

}  // namespace paint
