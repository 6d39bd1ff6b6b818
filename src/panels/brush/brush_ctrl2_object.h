// The brush-set panel: the list of brush sets and the slots of the chosen set
// side by side, the store, clear, up and down buttons beside them, and a menu
// button offering every named brush of every set (built once, when the panel
// is made). The panel windows hand the notices "brush_set changed" and
// "brush_set name changed" to its set list.
#pragma once

#include "panels/builders/brush_panel_objects.h"

class TObject;

namespace paint {

class TBrushCtrl2Object : public TBrushCtrl2ObjectBase {
public:
  TBrushCtrl2Object();
  // Places the two columns and the buttons within the panel's width.
  virtual void Arrange();
  // The menu entry's tag names the set (tag / 256) and the brush (tag % 256):
  // that brush becomes the current brush, its name included.
  void BrushMenuClick(TObject* sender);

private:
  void ButtonClick(TObject* sender);
};

}  // namespace paint
