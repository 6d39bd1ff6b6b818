/*
 * Draws a one-line choice box and runs the popup menu behind it. A press inside the box ticks the
 * entries whose caption is the selected one, calls DropDown and then opens the menu; a chosen
 * entry comes back through its OnClick to ItemChosen. The popup menu owns the entries while items
 * holds plain pointers to them, so the two have to change together.
 */
#include "sgui/widgets/menu_list.h"

#include <algorithm>

#include "base/settings/ui_config.h"

namespace sgui {

TMenuList::TMenuList(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  SetHeight(paint::get_ui_config_int("menu_list_height", 20));
  font_size = paint::get_ui_config_int("menu_list_font_size", 9);
  font_name = paint::get_ui_config_string("menu_list_font_name", "MSゴシック");
  popup_menu = NewPopupMenu();
}

TMenuList::~TMenuList() {
  BeginDestroy();
  delete popup_menu;
}

TPopupMenu* TMenuList::NewPopupMenu() {
  auto* menu = new TPopupMenu(nullptr);
  menu->AutoHotkeys = maManual;
  return menu;
}

TMenuItem* TMenuList::AddItem(const std::string& caption, int tag) {
  auto* item = new TMenuItem(popup_menu);
  item->SetCaption(caption);
  item->Tag = tag;
  item->OnClick = [this, item](TObject*) { ItemChosen(item); };
  popup_menu->Items()->Add(item);
  items.push_back(item);
  return item;
}

void TMenuList::ClearItems() {
  delete popup_menu;
  popup_menu = NewPopupMenu();
  // These pointers went stale when the old menu was deleted, so the list is emptied with it.
  items.resize(0);
}

void TMenuList::SelectText(const std::string& caption) {
  if (caption == selected_caption) return;
  selected_caption = caption;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->Caption() == caption) selected_tag = items[i]->Tag;
  if (HandleAllocated()) Draw();
}

void TMenuList::SelectTag(int tag) {
  if (tag == selected_tag) return;
  selected_tag = tag;
  for (int i = 0; i < items.size(); ++i)
    if (items[i]->Tag == tag) {
      selected_caption = items[i]->Caption();
      break;
    }
  if (HandleAllocated()) Draw();
}

void TMenuList::Changed() {}
void TMenuList::DropDown() {}

void TMenuList::Draw() {
  TCanvas* c = Canvas();
  c->Font()->SetName(font_name);
  c->Font()->SetSize(font_size);
  const TColor ink = Enabled() ? text_color : clGray;
  c->Pen()->SetColor(Enabled() ? clBlack : clGray);
  c->Font()->SetColor(ink);
  c->RoundRect(0, 0, Width(), Height(), 2, 2);
  // The caption sits 4 pixels in; one that would run into the right border
  // moves left, down to 2 pixels in, so that a narrow list still shows it
  // whole. A longer one is cut inside the border.
  const int left = std::max(2, std::min(4, Width() - 3 - c->TextWidth(selected_caption)));
  // With a width of 60, a 40-pixel caption starts at 4, one of 54 at 60 - 3 - 54 = 3, and one of
  // 70 at 2, where it is cut.
  c->TextRect(RECT{1, 1, Width() - 1, Height() - 1}, left, 2, selected_caption);
}

void TMenuList::LButtonDown(int x, int y, int) {
  if (x < 0 || y < 0 || x >= ClientWidth() || y >= ClientHeight()) return;
  for (int i = 0; i < items.size(); ++i) items[i]->SetChecked(items[i]->Caption() == selected_caption);
  if (captured_window()) ReleaseCapture();
  TObjectGuard alive(this);
  DropDown();
  // An override of DropDown may destroy this control, hence the guard. It may also call
  // ClearItems, which replaces the menu, so popup_menu is read only after it returns.
  if (!alive.Alive()) return;
  POINT p = ClientToScreen(POINT{0, Height()});
  popup_menu->Popup(p.x, p.y);
}

void TMenuList::ItemChosen(TMenuItem* item) {
  selected_caption = item->Caption();
  selected_tag = item->Tag;
  Repaint();
  // The handler may delete the list; the guard lives on the stack and can still be asked
  // afterwards.
  TObjectGuard alive(this);
  FireEvent(OnChange, this);
  if (alive.Alive()) Changed();
}

}  // namespace sgui
