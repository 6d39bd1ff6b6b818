/*
 * Draws the fold bar and flips its state on a click, repainting before the handler runs.
 */
#include "panels/controls/separator.h"

namespace paint {

void TKVSeparator::Draw() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(open ? TColor(0x696969) : TColor(0x8E8E8E));
  // At height 16 it ends at 10 open, 12 closed.
  RECT r{0, 4, Width(), Height() - (open ? 6 : 4)};
  c->FillRect(r);
}

void TKVSeparator::LButtonDown(int, int, int) {
  open = !open;
  TObjectGuard alive(this);
  Repaint();
  if (alive.Alive() && on_change) on_change(this);
}

}  // namespace paint
