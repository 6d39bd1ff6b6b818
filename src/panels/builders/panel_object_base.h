// The builders of the panels: each creates its root panel and every control
// on it at fixed bounds with fixed captions, hooks no event and reads no
// setting; the hand-written controller derived from it (named without "Base")
// fills, binds and lays out the controls. Panels, tool options and tabs place
// the root panel where they show it.
//
// Controls are made by sgui::build_control, named after the fields that keep
// them. A builder that reads look settings passes its own defaults: the same
// key has different defaults in different panels.
//
// The builder part frees the root panel, and with it every control, unless a
// window it was put into has already freed it: a builder whose panel was never
// docked would otherwise leak it.
#pragma once

#include "platform/gui/vcl/classes.h"
#include "sgui/dialogs/build_control.h"
#include "sgui/dialogs/ui_object.h"

class TPanel;

namespace paint {

class TPanelObjectBase : public sgui::TKVUIObject {
public:
  // A w × h panel without bevels and without a parent.
  TPanelObjectBase(int w, int h);
  ~TPanelObjectBase() override;
  TPanelObjectBase(const TPanelObjectBase&) = delete;
  TPanelObjectBase& operator=(const TPanelObjectBase&) = delete;

  TPanel* panel;
  // False once a window has freed the panel (and the controls on it).
  bool panel_alive() const { return panel_alive_.Alive(); }

private:
  TObjectGuard panel_alive_;
};

}  // namespace paint
