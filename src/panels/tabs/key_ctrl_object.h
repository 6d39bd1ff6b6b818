// The key panel: which tool a click performs while Ctrl, Alt, Alt+Space or
// Muhenkan is held. Each list rewrites the tool state's binding with exactly
// its modifiers (any tool, any mode) and keeps its choice in the main
// settings: "ctrl_click1" (default 36), "alt_click1" (11), "alt_space_click1"
// (10) and "muhenkan_click1" (9); a stored choice the list does not offer
// reads as the default. The Shift list is kept hidden and changes nothing.
#pragma once

#include "panels/builders/tab_object_bases.h"

namespace paint {

class TKeyCtrlObject : public TKeyCtrlObjectBase {
public:
  // Fills and selects the lists from the settings and applies them.
  TKeyCtrlObject();
  void KeyListChanged(sgui::TMenuList* list);
};

}  // namespace paint
