/*
 * Stacks children top to bottom. Each child gets its width first, since its height is read only
 * afterwards, to place the next child.
 */
#include "plugin/toolkit/l_layouts.h"

namespace kvplus {

float stack_children(LControl& container, LLayoutContext* c, float left, float right, float top, float spacing) {
  // With a width of 200 and both insets 2, each child gets 200 − 4 − 2 = 194.
  const float w = container.width - 2 * left - right;
  float y = top;
  // The loop walks a copy, so it stays valid if laying out a child changes the container's
  // children.
  const auto list = container.children;
  for (const auto& child : list) {
    child->set_width(c, w);
    child->set_bounds(left, y, child->width, child->height);
    y += child->height + spacing;
  }
  return y;
}

LSize LVerticalLinearLayout::arrange(LLayoutContext* c, LContainer* container) {
  stack_children(*container, c, container->inset_left(), container->inset_right(), container->inset_top(),
                 container->spacing());
  return {container->width, container->height};
}

void LItemContainer::set_width(LLayoutContext* c, float w) {
  float y = 0;
  const auto list = children;
  for (const auto& child : list) {
    ++child->layout_depth;
    child->set_width(c, w);
    --child->layout_depth;
    child->laid_out = 1;
    child->set_position(0, y);
    y += child->height;
  }
  width = w;
  height = y;
}

void append_child(LControl& parent, std::shared_ptr<LControl> child) {
  parent.insert_child(parent.child_count(), std::move(child));
}

}  // namespace kvplus
