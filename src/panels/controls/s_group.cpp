/*
 * Paints a group header in a fixed order: the fill comes first, as it would cover the frame and
 * caption.
 */
#include "panels/controls/s_group.h"

namespace paint {

void s_group::Draw() {
  TCanvas* c = Canvas();
  const RECT r = ClientRect();
  c->Font()->SetColor(TColor(RGB(30, 30, 30)));
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(background);
  c->FillRect(r);
  c->Brush()->SetColor(TColor(RGB(90, 90, 90)));
  c->FrameRect(r);
  c->Brush()->SetStyle(bsClear);
  c->TextOut(2, 6, caption);
}

}  // namespace paint
