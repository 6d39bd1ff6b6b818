/*
 * Turns mouse press, drag and release into one click, with pressed deciding which frame is drawn.
 */
#include "sgui/widgets/kv_button.h"

#include "platform/gui/vcl/draw_helpers.h"

namespace sgui {

TKVButton::TKVButton(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

void TKVButton::Click() {}

void TKVButton::Draw() {
  TCanvas* c = Canvas();
  if (pressed)
    paint::draw_sunken_frame(c, 0, 0, Width(), Height());
  else
    paint::draw_raised_frame(c, 0, 0, Width(), Height());
  if (!Caption().empty()) {
    c->Font()->SetColor(Enabled() ? clBlack : TColor(0x7F7F7F));
    paint::draw_text_centered(c, RECT{0, 0, Width(), Height()}, Caption());
  }
}

void TKVButton::LButtonDown(int, int, int) {
  pressed = true;
  Repaint();
}

void TKVButton::LButtonDrag(int x, int y, int) {
  const bool inside = Inside(x, y);
  // Repaints only when the pointer crosses the edge, not on each move.
  if (inside == pressed) return;
  pressed = inside;
  Repaint();
}

void TKVButton::LButtonUp(int x, int y, int) {
  pressed = false;
  Repaint();
  // Click comes last, after the button is drawn raised, so nothing here touches the button after
  // an override has run.
  if (Inside(x, y)) Click();
}

}  // namespace sgui
