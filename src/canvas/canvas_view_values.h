// The views' answers with the guides of the active canvas view: its symmetry
// centre and the axis of its mirror-axis mode, (0, 0) and 0 without an active
// canvas view. The application adds this one to the services.
#pragma once

#include "view/view_values.h"

namespace paint {

class c_canvas_view_values : public c_pic_view_values {
public:
  c_dpoint symmetry_center() override;
  c_dpoint mirror_axis_point() override;
  double mirror_axis_angle() override;
};

}  // namespace paint
