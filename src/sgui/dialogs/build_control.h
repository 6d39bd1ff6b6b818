// The creator every layout builder uses. A control is made without an owner,
// named after the builder field that keeps it (an empty name for a label no
// field keeps), given its parent, then its caption, then its bounds, in that
// order. The program's check box takes its caption through its own setter so
// that it redraws; every other control through its window text.
//
// The name is what a dump of a built form shows for the field, so a control
// moved to another field or created in another order shows as a change.
//
// A label's size in a layout is what its auto-size measured in the font the
// layout was drawn in, and the bounds set after the caption freeze that
// measure. Our Gothic draws Latin letters, digits and signs a little wider,
// so a label the class library sizes to its text (AutoSize, its default) and
// whose caption is wider than the layout's box takes its text's size: it
// grows to the left, keeping its distance to the control it stands before,
// and no further than its parent's edge, beyond which it grows to the right.
// A caption that fits keeps the layout's box. The box is a row shorter than
// our font's cell, a row only descenders reach; a grown label takes the
// whole cell.
#pragma once

#include <string>
#include <type_traits>

#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"

namespace sgui {

// The bounds a label takes for the layout's bounds, as described above.
RECT label_bounds_for_text(TLabel* label, int left, int top, int width, int height);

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
  if constexpr (std::is_base_of_v<TLabel, T>) {
    const RECT r = label_bounds_for_text(c, left, top, width, height);
    c->SetBounds(r.left, r.top, r.right - r.left, r.bottom - r.top);
  } else {
    c->SetBounds(left, top, width, height);
  }
  return c;
}

}  // namespace sgui
