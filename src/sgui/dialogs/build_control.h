// The creator every layout builder uses. A control is made without an owner,
// named after the builder field that keeps it (an empty name for a label no
// field keeps), given its parent, then its caption, then its bounds, in that
// order. The program's check box takes its caption through its own setter so
// that it redraws; every other control through its window text.
//
// The name is what a dump of a built form shows for the field, so a control
// moved to another field or created in another order shows as a change.
#pragma once

#include <string>
#include <type_traits>

#include "platform/gui/vcl/controls.h"
#include "sgui/widgets/check_box.h"

namespace sgui {

template <class T>
T* build_control(TWinControl* parent, const std::string& name, const std::string& caption) {
  auto* c = new T(nullptr);
  c->Name = name;
  c->SetParent(parent);
  if (!caption.empty()) {
    if constexpr (std::is_base_of_v<TKVCheckBox, T>)
      c->SetCaption(caption);
    else
      c->SetText(caption);
  }
  return c;
}

template <class T>
T* build_control(TWinControl* parent, const std::string& name, const std::string& caption, int left, int top, int width,
                 int height) {
  T* c = build_control<T>(parent, name, caption);
  c->SetBounds(left, top, width, height);
  return c;
}

}  // namespace sgui
