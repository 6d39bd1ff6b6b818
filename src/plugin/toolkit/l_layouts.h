// The stacking arrangements of the standard controls.
#pragma once

#include <memory>

#include "plugin/toolkit/l_container.h"

namespace kvplus {

// Stacks the children top to bottom at the container's left inset, each as
// wide as the container less twice the left inset and the right inset (the
// panels' geometry counts the left inset twice), with the container's spacing
// between them. The container keeps its size.
class LVerticalLinearLayout : public LLayout {
public:
  LSize arrange(LLayoutContext* c, LContainer* container) override;
};

// Stacking shared with the scroll body: children from (left, top), each
// width − 2 × left − right wide; answers the running y after the last child
// (its spacing included).
float stack_children(LControl& container, LLayoutContext* c, float left, float right, float top, float spacing);

// A list: set_width stacks the children at x 0 without spacing, each laid
// out at the new width, and takes the stack's height directly.
class LItemContainer : public LControl {
public:
  void set_width(LLayoutContext* c, float width) override;
  bool is_item_container() override { return true; }
};

// Appends child at the end of parent's children.
void append_child(LControl& parent, std::shared_ptr<LControl> child);

}  // namespace kvplus
