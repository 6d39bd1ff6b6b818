// Roots of the program's UI objects: the builders of dialogs and panels and
// the controllers made on them. They are plain objects, not components.
#pragma once

#include "platform/gui/vcl/classes.h"

namespace sgui {

class TKVObject : public TObject {
public:
  // Refreshes the enabled, ticked and value states of the object's controls
  // from the application.
  virtual void UpdateState() {}
};

class TKVUIObject : public TKVObject {
public:
  // Presses the mode button whose tag equals the mode (tool option panels).
  virtual void SetMode(char /*mode*/) {}
};

}  // namespace sgui
