// Controls of a type anywhere below a window, for tests that reach a panel's
// parts the way a user's click would find them.
#pragma once

#include <vector>

#include "platform/gui/vcl/controls.h"

namespace kvtest {

// Every control of type T below parent, depth first.
template <class T>
void find_controls(TWinControl* parent, std::vector<T*>& found) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* t = dynamic_cast<T*>(c)) found.push_back(t);
    if (auto* w = dynamic_cast<TWinControl*>(c)) find_controls(w, found);
  }
}

// The first of them, or null.
template <class T>
T* find_control(TWinControl* parent) {
  std::vector<T*> found;
  find_controls(parent, found);
  return found.empty() ? nullptr : found.front();
}

}  // namespace kvtest
