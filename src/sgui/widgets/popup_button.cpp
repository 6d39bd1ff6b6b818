/*
 * Draws a small arrow button that opens a menu beside it, and builds on it a button whose menu
 * entries each carry a number for a slider. Entries are made by NewEntry, which ties the click to
 * EntryChosen; that hands the number to the slider, if one is bound.
 */
#include "sgui/widgets/popup_button.h"

#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/widgets/slider.h"

namespace sgui {

TPopupButton::TPopupButton(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

void TPopupButton::Draw() {
  TCanvas* c = Canvas();
  const bool enabled = Enabled();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  c->Pen()->SetColor(enabled ? clBlack : TColor(0x808080));
  c->RoundRect(0, 0, Width(), Height(), 2, 2);
  const TColor ink = enabled ? clBlack : TColor(0xC0C0C0);
  c->Pen()->SetColor(ink);
  c->Brush()->SetColor(ink);
  // In a 20 by 20 button the corners are (5, 3), (5, 16) and (16, 10).
  const POINT triangle[3] = {{5, 3}, {5, Height() - 4}, {Width() - 4, Height() / 2}};
  paint::draw_polygon(c, triangle, 2);
}

void TPopupButton::LButtonDown(int x, int y, int) {
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight() || !popup_menu) return;
  POINT p = ClientToScreen(POINT{Width(), 0});
  popup_menu->Popup(p.x, p.y);
}

TSliderPopupButton::TSliderPopupButton(TComponent* owner) : TPopupButton(owner) {}

void TSliderPopupButton::EnsureMenu() {
  // A menu the owner has already set is kept, and new entries are added to that one.
  if (popup_menu) return;
  own_menu_ = std::make_unique<TPopupMenu>(nullptr);
  popup_menu = own_menu_.get();
}

TSliderPopupButton::MenuItem* TSliderPopupButton::NewEntry(const std::string& caption, double value) {
  auto* item = new MenuItem(popup_menu, value);
  item->SetCaption(caption);
  item->OnClick = [this, item](TObject*) { EntryChosen(item); };
  return item;
}

void TSliderPopupButton::AddValue(const std::string& caption, double value) {
  EnsureMenu();
  popup_menu->Items()->Add(NewEntry(caption, value));
}

void TSliderPopupButton::AddSubmenuValue(const std::string& caption, double value) {
  EnsureMenu();
  if (!submenu_item) {
    submenu_item = new TMenuItem(popup_menu);
    popup_menu->Items()->Add(submenu_item);
  }
  submenu_item->Add(NewEntry(caption, value));
}

void TSliderPopupButton::EntryChosen(MenuItem* item) {
  if (!slider) return;
  // SetValue notifies nobody, so ValueChanged is called by hand; it runs even when the entry
  // equals the current value.
  slider->SetValue(item->value);
  slider->ValueChanged();
}

}  // namespace sgui
