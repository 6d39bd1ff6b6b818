// The notebook's page panel: the previous and next page, the notebook to
// open (the lines of the application's book list, or "book01" … "book08"
// without one) and the notebook's HTML export settings (30409 image scale,
// 30410 page width, 30411 page height).
#pragma once

#include "panels/builders/tab_object_bases.h"

namespace paint {

class TPageCtrlObject : public TPageCtrlObjectBase {
public:
  TPageCtrlObject();
  // The button or list that was used.
  void PageInput(TObject* sender);
};

}  // namespace paint
