/*
 * Places a container's children, either through its layout object or by docking. Docking cuts each
 * visible child's strip off the remaining rectangle in list order, so the order of the children
 * decides who gets which edge.
 */
#include "plugin/toolkit/l_container.h"

namespace kvplus {

void LContainer::layout(LLayoutContext* c) {
  if (!layout_object) return dock_layout(c);
  ++layout_depth;
  const LSize size = layout_object->arrange(c, this);
  if (size.width != width || size.height != height) set_size_and_redraw(size.width, size.height);
  --layout_depth;
}

void LContainer::dock_layout(LLayoutContext* c) {
  LRect r = client_rect();
  // A copy, so the loop stays valid if sizing a child changes the child list.
  const std::vector<std::shared_ptr<LControl>> list = children;
  for (const auto& child : list) {
    if (!child->visible || r.width <= 0 || r.height <= 0) continue;
    switch (child->dock) {
      case 2: {  // top
        // The width comes first because a child may derive its height from it, and the height sets
        // the strip: 30 high with spacing 4 moves r.y down by 34.
        child->set_width(c, r.width);
        child->set_bounds(r.x, r.y, child->width, child->height);
        const float d = child->height + spacing();
        r.y += d;
        r.height -= d;
        break;
      }
      case 4:  // bottom
        child->set_width(c, r.width);
        child->set_bounds(r.x, r.y + r.height - child->height, child->width, child->height);
        r.height -= child->height + spacing();
        break;
      case 1:  // left
        child->set_height(c, r.height);
        child->set_bounds(r.x, r.y, child->width, child->height);
        r.x += child->width;
        r.width -= child->width;
        break;
      case 3:  // right
        child->set_height(c, r.height);
        child->set_position(r.x + r.width - child->width, r.y);
        r.width -= child->width;
        break;
      case 5:  // fill: the rest, and nothing after it
        child->set_size(c, r.width, r.height);
        child->set_bounds(r.x, r.y, r.width, r.height);
        return;
      default:
        break;
    }
  }
}

}  // namespace kvplus
