/*
 * Lists the active picture's stored rulers, stores new ones and edits the fixed ruler angle.
 * Adding and deleting go through the picture's ruler set, and its notices then create or take out
 * the rows, so the buttons never touch the rows themselves. A switch of picture empties the list
 * and fills it again from the new set. The list, the add button and the angle control each
 * register a listener member and have to remove it in their destructor.
 */
#include "panels/ruler/ruler_list.h"

#include "app/app_access.h"
#include "app/views/rulers.h"
#include "base/settings/param_registry.h"
#include "picture/ports/mode_flags.h"
#include "picture/pic.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/layout.h"
#include "sgui/widgets/param_binding.h"

namespace paint {

namespace {

constexpr int kRulerRowHeight = 20;

}  // namespace

// --- row ------------------------------------------------------------------------

TRulerListTitle::TRulerListTitle(TComponent* owner) : TGraphicControl2(owner) {}

void TRulerListTitle::Draw() { DrawTo(Canvas(), 0, 0); }

void TRulerListTitle::DrawTo(TCanvas* canvas, int x, int y) {
  if (!item || !item->ruler) return;
  // Another canvas has its own font, so the title's is copied before the name is measured and
  // drawn with it.
  if (canvas != Canvas()) canvas->Font()->Assign(*Canvas()->Font());
  const std::string& name = item->ruler->name;
  canvas->Brush()->SetStyle(bsClear);
  // In a title 100 wide a name of 40 starts at x + 30; one of 120 starts at x - 10 and overhangs
  // both sides equally.
  canvas->TextOut(x + (Width() - canvas->TextWidth(name)) / 2, y + (Height() - canvas->TextHeight(name)) / 2, name);
}

void TRulerListTitle::LButtonDown(int, int, int) {
  if (item && item->ruler) apply_ruler_text(get_active_pic_view(), item->ruler->definition);
}

TRulerListRemoveButton::TRulerListRemoveButton(TComponent* owner) : TKVButton(owner) { SetCaption("x"); }

void TRulerListRemoveButton::Click() {
  if (!item || !item->list || !item->list->picture || !item->ruler) return;
  // Both pointers are copied first, because remove_ruler notifies the list and TakeOut then sets
  // item->ruler to null. The row itself only moves to the spare rows, so this button outlives its
  // own click.
  RulerData* ruler = item->ruler;
  Pic* picture = item->list->picture;
  picture->rulers.remove_ruler(ruler);
  // Deleted only after the set and the row have let go of it; FindItem needs the pointer during
  // the notice.
  delete ruler;
  // The rulers are saved with the picture, and no undo record holds them.
  picture->note_unrecorded_change();
}

TRulerListItem::TRulerListItem(TComponent* owner) : TWinControl2(owner) {
  SetHeight(kRulerRowHeight);
  title = new TRulerListTitle(this);
  title->item = this;
  title->SetParent(this);
  remove_button = new TRulerListRemoveButton(this);
  remove_button->item = this;
  remove_button->SetParent(this);
}

void TRulerListItem::Resized() {
  // SetHeight runs in the constructor before the children exist, so a resize at that point has
  // nothing to place.
  if (!title || !remove_button) return;
  const int w = Width(), h = Height();
  title->SetBounds(0, 0, w - 20, h);
  // For a row 120 by 20 the title takes 100, and the button is 14 by 14 at x = 103, leaving 3
  // pixels free above, below and to its right.
  remove_button->SetBounds(w - 17, 3, 14, h - 6);
}

void TRulerListItem::DrawTo(TCanvas* canvas, int x, int y) {
  if (title) title->DrawAtOffset(canvas, x, y);
}

// --- list -----------------------------------------------------------------------

TRulerList::TRulerList(TComponent* owner) : TKVScrollBox(owner) {
  vertical_only = true;
  add_app_listener(&listener_);
  SetPicture(get_active_pic());
}

TRulerList::~TRulerList() {
  // The set and the application both hold the address of listener_, a member of this list, so both
  // must drop it before it goes.
  if (picture) picture->rulers.remove_listener(&listener_);
  remove_app_listener(&listener_);
}

void TRulerList::SetPicture(Pic* p) {
  if (p == picture) return;
  if (picture) {
    picture->rulers.remove_listener(&listener_);
    // Runs from the last row down because TakeOut shortens items. Counting up through three rows
    // would take the first and the third and leave the second.
    for (int i = items.size() - 1; i >= 0; --i) TakeOut(Row(i));
  }
  picture = p;
  if (picture) {
    picture->rulers.add_listener(&listener_);
    for (int i = 0; i < picture->rulers.rulers.size(); ++i) AddRow(picture->rulers.rulers[i]);
  }
  Arrange();
}

void TRulerList::AddRuler(RulerData* ruler) {
  if (!picture) return;
  // No row is made here: the set's notice reaches ruler_added, which makes it. Adding one here too
  // would show the ruler twice.
  picture->rulers.add_ruler(ruler);
  picture->note_unrecorded_change();
}

TRulerListItem* TRulerList::FindItem(RulerData* ruler) {
  for (int i = 0; i < items.size(); ++i) {
    if (Row(i)->ruler == ruler) return Row(i);
  }
  return nullptr;
}

TRulerListItem* TRulerList::Row(int i) const {
  // The downcast relies on items holding only TRulerListItem objects, which is what AddRow puts
  // in.
  return static_cast<TRulerListItem*>(static_cast<const ptrvector<sgui::TWinControl2>&>(items)[i]);
}

void TRulerList::LayoutItems() {
  const int w = body->Width();
  // Row 3 starts at y = 60; the place depends on the index alone, so a removal closes the gap at
  // the next layout.
  for (int i = 0; i < items.size(); ++i)
    sgui::set_scroll_item_rect(this, items[i], 0, i * kRulerRowHeight, w, kRulerRowHeight);
}

void TRulerList::AddRow(RulerData* ruler) {
  TRulerListItem* row;
  if (spare.size() > 0) {
    // A spare row still has its title and button, so it only needs a new ruler and a parent again.
    row = spare.back();
    spare.remove(row);
  } else {
    row = new TRulerListItem(this);
  }
  row->ruler = ruler;
  row->list = this;
  // A provisional place at the top. AddRow does not arrange, so its caller must do so afterwards;
  // SetPicture does it once for all rows.
  sgui::set_scroll_item_rect(this, row, 0, 0, Width() - 20, row->Height());
  row->SetParent(body);
  row->Show();
  items.push_back(row);
}

void TRulerList::TakeOut(TRulerListItem* row) {
  // With ruler null the title draws nothing and neither the title nor the remove button reacts to
  // a click, since they all test it.
  row->ruler = nullptr;
  row->SetParent(nullptr);
  items.remove(row);
  spare.push_back(row);
}

void TRulerList::Listener::ruler_added(RulerData* ruler) {
  list->AddRow(ruler);
  list->Arrange();
}

void TRulerList::Listener::ruler_removed(RulerData* ruler) {
  // A ruler without a row here is ignored.
  if (TRulerListItem* row = list->FindItem(ruler)) {
    list->TakeOut(row);
    list->Arrange();
  }
}

void TRulerList::Listener::current_picture_changed(CPicture* picture) {
  // A picture that is not a Pic becomes null in the cast, which empties the list.
  list->SetPicture(dynamic_cast<Pic*>(picture));
}

// --- add button -----------------------------------------------------------------

TRulerListAddButton::TRulerListAddButton(TComponent* owner) : TKVButton(owner) {
  SetCaption(ui_language_english() ? "add" : "追加");
  KindChanged(current_ruler_kind());
  add_app_listener(&listener_);
}

TRulerListAddButton::~TRulerListAddButton() { remove_app_listener(&listener_); }

void TRulerListAddButton::Click() {
  if (!list || !list->picture) return;
  const std::string text = ruler_to_text(get_active_pic_view());
  // Without a text from the view there is nothing to store, so no name is taken and no ruler made.
  if (text.empty()) return;
  const std::string name = RulerSet::unique_name(list->picture->rulers, ruler_kind_name(current_ruler_kind()));
  list->AddRuler(new RulerData(name, text));
}

// In the ruler panel's kind list these are 平行線, 集中線 and 同心円.
void TRulerListAddButton::KindChanged(int kind) { set_control_enabled(this, kind == 2 || kind == 3 || kind == 9); }

// The flag says nothing about the kind, so the current kind is asked for.
void TRulerListAddButton::Listener::ruler_enabled_changed(bool) { button->KindChanged(current_ruler_kind()); }

// --- angle control --------------------------------------------------------------

RulerAngleCtrl::RulerAngleCtrl(TComponent* owner) : TWinControl2(owner) {
  slider = new sgui::TKVSlider(this);
  slider->SetParent(this);
  slider->OnChange = [this](TObject*) { SliderChanged(); };
  bind_slider_to_param(slider, 30504);
  check_box = new sgui::TKVCheckBox(this);
  check_box->SetParent(this);
  bind_check_box_to_param(check_box, 30505);
  popup = new sgui::TSliderPopupButton(this);
  popup->SetParent(this);
  popup->slider = slider;
  popup->AddValue("0(水平)", 0);
  popup->AddValue("90(垂直)", 90);
  // Gives twelve angles, 0 to 165. 180 is left out because a line at 180 degrees lies as it does
  // at 0.
  for (int angle = 0; angle < 180; angle += 15) popup->AddSubmenuValue(std::to_string(angle), angle);
  add_app_listener(&listener_);
  KindChanged(current_ruler_kind());
  Resized();
}

RulerAngleCtrl::~RulerAngleCtrl() { remove_app_listener(&listener_); }

void RulerAngleCtrl::Resized() {
  if (!popup) return;
  const int w = Width(), h = Height();
  check_box->SetBounds(0, 0, 15, h - 1);
  // At a width of 120 the slider runs from 15 to 106, where the popup button begins.
  slider->SetBounds(15, 0, w - 29, h);
  popup->SetBounds(w - 14, 8, 14, h - 8);
}

void RulerAngleCtrl::KindChanged(int kind) {
  const bool on = kind == 1 || kind == 2;
  set_control_enabled(slider, on);
  set_control_enabled(check_box, on);
}

void RulerAngleCtrl::SliderChanged() {
  check_box->SetChecked(true);
  // Set directly too, so the lock does not depend on SetChecked passing the new state through the
  // binding; without a registry or the parameter this step is skipped.
  if (c_param_registry* r = get_param_registry(); r && r->find_b_param(30505)) r->set_param_bool(30505, true);
  CPicture* picture = get_active_picture();
  // Toggling flips the state, so rulers already shown must be left alone or moving the slider
  // would hide them.
  if (picture && !picture->rulers_shown) toggle_rulers(picture);
}

void RulerAngleCtrl::Listener::ruler_enabled_changed(bool) { control->KindChanged(current_ruler_kind()); }

}  // namespace paint
