/*
 * Makes the root panel for a builder and settles who frees it.
 */
#include "panels/builders/panel_object_base.h"

#include "platform/gui/vcl/stdctrls.h"

namespace paint {

// The guard is built from panel, so panel must stay declared before panel_alive_.
TPanelObjectBase::TPanelObjectBase(int w, int h) : panel(new TPanel(nullptr)), panel_alive_(panel) {
  panel->Name = "panel";
  panel->SetBevelInner(bvNone);
  panel->SetBevelOuter(bvNone);
  panel->SetBounds(0, 0, w, h);
}

TPanelObjectBase::~TPanelObjectBase() {
  if (panel_alive_.Alive()) delete panel;
}

}  // namespace paint
