// A control that arranges its children: with a layout object it delegates,
// without one it docks them (top, bottom, left, right, fill) inside its
// client rectangle.
#pragma once

#include <memory>

#include "plugin/toolkit/l_control.h"

namespace kvplus {

class LContainer;

class LLayout {
public:
  virtual ~LLayout() = default;
  // Arranges the container's children; answers the size the container
  // should have afterwards.
  virtual LSize arrange(LLayoutContext* c, LContainer* container) = 0;
};

class LContainer : public LControl {
public:
  void layout(LLayoutContext* c) override;
  float spacing() override { return spacing_value; }

  // In child order, inside client_rect: a top child gets the full width at
  // the top, then the spacing; a bottom child likewise from the bottom; left
  // and right children take the full height, without spacing; a fill child
  // takes what is left, and later children keep their bounds. Invisible
  // children are skipped, and so is every child whose turn comes with no width
  // or height left.
  void dock_layout(LLayoutContext* c);

  float spacing_value = 3.0f;
  std::shared_ptr<LLayout> layout_object;
};

}  // namespace kvplus
