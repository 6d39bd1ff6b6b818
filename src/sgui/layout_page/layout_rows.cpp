/*
 * Builds and runs the scrollable lists of check rows that edit a live panel or window. Each Fill
 * creates the rows, then StackRows positions them by their heights. A press goes through
 * TLayoutCheckRow::LButtonDown to the subclass's Toggle, which changes the target itself; the tick
 * is read back from the target on each draw, so the rows keep no copy of the state. Greying of
 * entry rows follows separately, in the group block's idle update.
 */
#include "sgui/layout_page/layout_rows.h"

#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/draw_bits.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/layout.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/panels/ctrl_list.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/sgui_host.h"

namespace sgui {

namespace {

constexpr int kRowWidth = 200, kRowHeight = 16;
constexpr int kListIndent = 20;

const char* text(const char* english, const char* japanese) {
  return paint::ui_language_english() ? english : japanese;
}

}  // namespace

void draw_layout_check(TCanvas* c, const std::string& caption, bool checked, bool enabled, int x, int y) {
  const TColor ink = enabled ? clBlack : TColor(RGB(128, 128, 128));
  c->Pen()->SetStyle(psSolid);
  c->Pen()->SetWidth(1);
  c->Pen()->SetColor(ink);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(enabled ? clWhite : clBtnFace);
  c->RoundRect(x, y, x + 12, y + 12, 2, 2);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(ink);
  c->TextOut(x + 16, y, caption);
  // One tick row per pixel line, from y + 2 to y + 9, which stays inside the 12-pixel box.
  if (checked)
    for (int i = 0; i < 8; ++i) draw_bit_row_state(c, x + 2, y + 2 + i, kTick[i], enabled);
}

// --- editors -------------------------------------------------------------------------

TCtrlLayoutCtrl::TCtrlLayoutCtrl(TComponent* owner) : TKVScrollBox(owner) { focus_on_click = false; }

// Only parents and records the row; it gets its place when StackRows runs.
void TCtrlLayoutCtrl::AddRow(TWinControl2* row) {
  row->SetParent(body);
  items.push_back(row);
}

// Each row starts where the one before it ends. After a 16-pixel check row at y = 2, a block with
// three entries starts at 18; it is 20 + 3 * 16 = 68 high, so the next block starts at 86.
void TCtrlLayoutCtrl::StackRows() {
  int y = 2;
  for (TWinControl2* row : items) {
    set_scroll_item_rect(this, row, 2, y, row->Width(), row->Height());
    y += row->Height();
  }
  PlaceItems();
  UpdateScrollBars();
}

TPanelLayoutCtrl::TPanelLayoutCtrl(TComponent* owner, TKVPanel* panel) : TCtrlLayoutCtrl(owner), panel(panel) {}

void TPanelLayoutCtrl::Fill() {
  AddRow(new TLayoutHidePanelCheck(this, panel));
  for (paint::c_ctrl_list* g : panel->group_list) AddGroup(g);
  StackRows();
}

void TPanelLayoutCtrl::AddGroup(paint::c_ctrl_list* group) {
  auto* list = new TLayoutCtrlList(this, group, panel);
  list->SetParent(body);
  for (paint::c_ctrl_info* e : group->entries) AddControlRow(list, e);
  // Has to come after the last entry row is added and before StackRows, which reads the height set
  // here.
  list->Arrange();
  items.push_back(list);
}

void TPanelLayoutCtrl::AddControlRow(TLayoutCtrlList* list, paint::c_ctrl_info* entry) {
  auto* row = new TLayoutCtrlInfo(list, entry, panel);
  row->SetParent(list);
  list->rows.push_back(row);
}

TFormLayoutCtrl::TFormLayoutCtrl(TComponent* owner, TKorvelPaintForm* form) : TCtrlLayoutCtrl(owner), form(form) {}

void TFormLayoutCtrl::Fill() {
  AddRow(new TLayoutHideTabsCheck(this, form));
  StackRows();
}

// --- check rows ----------------------------------------------------------------------

TLayoutCheckRow::TLayoutCheckRow(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  SetBounds(0, 0, kRowWidth, kRowHeight);
}

void TLayoutCheckRow::Draw() { DrawTo(Canvas(), 0, 0); }

// Draws at an offset on a given canvas, so the row looks the same in its own window and as part of
// its block's DrawTo.
void TLayoutCheckRow::DrawTo(TCanvas* c, int x, int y) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(RECT{x, y, x + Width(), y + Height()});
  // TargetAlive comes first because Checked reads through the target's pointers; a row whose
  // target is gone shows no tick.
  draw_layout_check(c, Caption(), TargetAlive() && Checked(), Enabled(), x, y);
}

void TLayoutCheckRow::LButtonDown(int, int, int) {
  if (!Enabled() || !TargetAlive()) return;
  // Toggle may run code that deletes this row. The guard is a local, so it can still be asked
  // afterwards whether repainting is possible.
  TObjectGuard alive(this);
  Toggle();
  if (alive.Alive()) Repaint();
}

TLayoutHidePanelCheck::TLayoutHidePanelCheck(TComponent* owner, TKVPanel* panel)
    : TLayoutCheckRow(owner), panel(panel), alive_(panel) {
  SetCaption(text("Tab key -> hide", "Tabキーで隠す"));
}

// The tick means the opposite of the stored flag: ticked is show_always false.
bool TLayoutHidePanelCheck::Checked() const { return !panel->show_always; }

void TLayoutHidePanelCheck::Toggle() { panel->show_always = !panel->show_always; }

TLayoutHideTabsCheck::TLayoutHideTabsCheck(TComponent* owner, TKorvelPaintForm* form)
    : TLayoutCheckRow(owner), form(form), alive_(form) {
  SetCaption(text("Tab key -> hide Tabs", "タブをTabキーで隠す"));
}

// The order counts: form is read only once the guard confirms it, and pages must be non-null
// because Checked and Toggle go straight through it.
bool TLayoutHideTabsCheck::TargetAlive() const { return alive_.Alive() && form->is_open && form->pages; }

bool TLayoutHideTabsCheck::Checked() const { return !form->pages->show_tabs_always; }

void TLayoutHideTabsCheck::Toggle() { form->pages->show_tabs_always = !form->pages->show_tabs_always; }

// The guard watches the panel, not the group, so this relies on the group living as long as its
// panel.
TLayoutCtrlListCheck::TLayoutCtrlListCheck(TComponent* owner, paint::c_ctrl_list* group, TKVPanel* panel)
    : TLayoutCheckRow(owner), group(group), panel(panel), alive_(panel) {
  SetCaption(group->name);
}

bool TLayoutCtrlListCheck::Checked() const { return group->visible; }

void TLayoutCtrlListCheck::Toggle() {
  // The visibility has to change before UpdateLayout, so that the panel is laid out with the new
  // state.
  group->SetVisible(!group->visible);
  panel->UpdateLayout();
}

TLayoutCtrlInfo::TLayoutCtrlInfo(TComponent* owner, paint::c_ctrl_info* entry, TKVPanel* panel)
    : TLayoutCheckRow(owner), entry(entry), panel(panel), alive_(panel) {
  erase_background = false;
  SetCaption(paint::get_ctrl_caption(entry->id));
}

bool TLayoutCtrlInfo::Checked() const { return entry->visible; }

void TLayoutCtrlInfo::Toggle() {
  entry->SetVisible(!entry->visible);
  panel->UpdateLayout();
}

// --- group block ---------------------------------------------------------------------

TLayoutCtrlList::TLayoutCtrlList(TComponent* owner, paint::c_ctrl_list* group, TKVPanel* panel)
    : TWinControl2(owner), group(group), panel(panel), alive_(panel) {
  focus_on_click = false;
  erase_background = false;
  SetBounds(0, 0, kRowWidth, 20);
  check = new TLayoutCtrlListCheck(this, group, panel);
  check->SetParent(this);
  paint::add_idle_control(this);
}

// Undoes the constructor's registration; otherwise idle updates would reach a deleted list.
TLayoutCtrlList::~TLayoutCtrlList() { paint::remove_idle_control(this); }

// With no entries the height stays at 20, the strip kept for the group's check.
void TLayoutCtrlList::Arrange() {
  const int w = Width();
  check->SetBounds(0, 0, w, check->Height());
  int y = kListIndent;
  for (TWinControl2* row : rows) {
    row->SetBounds(kListIndent, y, w, row->Height());
    y += row->Height();
  }
  SetHeight(y);
}

// The group's state is polled, so a change of visibility made elsewhere reaches the rows too. Once
// the panel is gone the group is not read, and the rows keep their last state.
void TLayoutCtrlList::IdleUpdate() {
  if (!TargetAlive()) return;
  for (TWinControl2* row : rows) paint::set_control_enabled(row, group->visible);
}

void TLayoutCtrlList::Draw() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(RECT{0, 0, Width(), Height()});
}

// Children's positions are relative to the list, so the offset is added to each: with the list
// drawn at y = 18, its second entry, at 20 + 16 = 36, lands at 54.
void TLayoutCtrlList::DrawTo(TCanvas* c, int x, int y) {
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(RECT{x, y, x + Width(), y + Height()});
  check->DrawTo(c, x + check->Left(), y + check->Top());
  for (TWinControl2* row : rows) row->DrawTo(c, x + row->Left(), y + row->Top());
}

}  // namespace sgui
