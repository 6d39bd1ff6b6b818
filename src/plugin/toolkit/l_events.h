// The records that mouse, wheel and drag operations of controls receive.
#pragma once

#include <any>
#include <memory>

namespace kvplus {

class LControl;

// x, y in the receiving control's coordinates (see each route); the button
// bytes are the control manager's.
struct LMouseEvent {
  float x = 0, y = 0;
  unsigned char left_down = 0, middle_down = 0, right_down = 0;
};

// x, y in root coordinates; a control that takes the wheel leaves handled
// non-zero.
struct LWheelEvent {
  float x = 0, y = 0;
  float delta = 0;
  unsigned char handled = 0;
};

// The payload of a dragged layer: its id.
struct HLayer {
  int id = -1;
};

// What is dragged, from which control; x, y in the receiver's coordinates.
// accepts_drag tests the payload's type.
struct LDragEvent {
  std::shared_ptr<LControl> source;
  std::any payload;
  float x = 0, y = 0;
};

}  // namespace kvplus
