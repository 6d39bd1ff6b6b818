// The views' answers to what the picture and the brush engine ask of a view
// (angle, mirror, zoom), for the services. The application adds one at
// start-up; the symmetry and mirror-axis guides still answer "no view".
#pragma once

#include "picture/ports/view_values.h"

namespace paint {

class c_pic_view_values : public c_view_values {
public:
  // The view's angle, left-right mirroring and scale; the "no view" values
  // (0, false, 1) for null.
  double angle(PicView* view) override;
  bool mirror(PicView* view) override;
  double scale(PicView* view) override;
};

}  // namespace paint
