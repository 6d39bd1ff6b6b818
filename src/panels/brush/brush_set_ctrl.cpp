/*
 * Runs two linked columns of rows: picking a set row hands its set to the slots column, and
 * picking a slot applies the stored brush there to the current brush, tool, colour and layer. Rows
 * hold bare pointers to records that the sets and their manager own, so a reorder swaps pointers
 * and then rearranges the owning list to match. Both row kinds paint through one shared routine
 * that compares the row with its column's selected pointer, which is why selection changes before
 * any redraw. A slot whose brush has an empty name counts as free.
 */
#include "panels/brush/brush_set_ctrl.h"

#include <algorithm>
#include <cstdlib>

#include "app/app_access.h"
#include "app/services/color_mgr.h"
#include "app/dialog_ops.h"
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/param_registry.h"
#include "base/settings/ui_config.h"
#include "brush/brush_settings.h"
#include "brush/record/brush.h"
#include "brush/record/brush_set.h"
#include "commands/execute_command.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/core/key_state.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/forms.h"

namespace paint {

int brush_set_press_y = 0;

namespace {

constexpr int kDoubleClickEditParam = 30542;
// A press moved further than this is a drag of the set row.
constexpr int kDragDistance = 10;

// GetKeyState returns a signed short whose high bit is set while the key is down, so a negative
// value means pressed.
bool key_down(int vk) { return GetKeyState(vk) < 0; }
bool register_keys() { return (key_down(VK_CONTROL) && key_down(VK_SHIFT)) || key_down(VK_MENU); }

void flip_double_click_editing() {
  if (c_param_registry* r = get_param_registry())
    if (c_b_param* p = r->find_b_param(kDoubleClickEditParam)) *p->target = !*p->target;
}

std::string row_font_name() { return get_ui_config_string("brush_set_item_font_name", "MSゴシック"); }
int row_font_size() { return get_ui_config_int("brush_set_item_font_size", 9); }

// Rows of a column: (Height - 2) / n high, inside a one-pixel frame.
template <class Rows>
void lay_out_rows(TControl* column, Rows& rows) {
  // The zero test guards the division below. With a height of 342 and 20 rows, h is 340 / 20 = 17
  // and the last row covers 324 to 340, inside the frame. A remainder of the division stays blank
  // under the last row.
  const int n = rows.size();
  if (n == 0) return;
  const int h = (column->Height() - 2) / n;
  for (int i = 0; i < n; ++i) rows[i]->SetBounds(1, 1 + i * h, column->Width() - 2, h);
}

// Accepts null because the button pointers stay null until the panel sets them.
void enable(TControl* c, bool on) {
  if (c) c->SetEnabled(on);
}

// "r,g,b" as three decimal numbers; false for anything else.
bool parse_color_text(const std::string& text, Rgb& out) {
  // "255,128,0" splits at 3 and 7, and the third part takes the rest, so a fourth number leaves
  // strtol stopped at a comma and fails. The empty test is needed because strtol turns an empty
  // part into 0 without complaint. On failure out is untouched.
  int v[3];
  std::size_t pos = 0;
  for (int i = 0; i < 3; ++i) {
    const std::size_t end = i < 2 ? text.find(',', pos) : text.size();
    if (end == std::string::npos) return false;
    const std::string part = text.substr(pos, end - pos);
    char* stop = nullptr;
    const long n = std::strtol(part.c_str(), &stop, 10);
    if (part.empty() || *stop != '\0' || n < 0 || n > 255) return false;
    v[i] = static_cast<int>(n);
    pos = end + 1;
  }
  out = Rgb(v[0], v[1], v[2]);
  return true;
}

// Returns 0 for a name that has no command; SelectItem then leaves the tool alone.
int tool_command(const std::string& tool) {
  if (tool == "ブラシ") return cmd::tool_brush;
  if (tool == "消しゴム") return cmd::tool_erase;
  if (tool == "選択ブラシ") return cmd::tool_sel_brush;
  if (tool == "選択消しゴム") return cmd::tool_sel_erase;
  return 0;
}

void send_brush_set_changed(c_brush_set* set) {
  if (CApp* app = get_app()) app->send_notice("brush_set changed", set, 0);
}

}  // namespace

void draw_brush_set_row(TCanvas* c, int x, int y, int w, int h, const std::string& text, bool selected,
                        int font_size, const std::string& font_name) {
  TColor back = clWhite, fore = clBlack;
  if (selected) {
    if (text.empty()) back = TColor(RGB(230, 230, 230));
    else back = TColor(RGB(70, 70, 170)), fore = clWhite;
  }
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(back);
  c->FillRect(RECT{x, y, x + w, y + h});
  c->Pen()->SetColor(clGray);
  c->MoveTo(x, y);
  c->LineTo(x + w, y);
  c->Font()->SetName(font_name);
  c->Font()->SetSize(font_size);
  c->Font()->SetColor(fore);
  // The fill needs the solid brush; clearing it afterwards keeps TextOut from painting a
  // background behind the letters. The height is measured only once the font is set, with "A"
  // standing in for empty text: a row 17 high and text 12 high start the text 2 pixels down.
  c->Brush()->SetStyle(bsClear);
  c->TextOut(x + 1, y + (h - c->TextHeight(text.empty() ? "A" : text)) / 2, text);
}

// --- slots ---

TBrushSetItem::TBrushSetItem(TComponent* owner, TBrushSet* set)
    : TGraphicControl2(owner), owner_set(set), font_size(row_font_size()), font_name(row_font_name()) {}

void TBrushSetItem::SetBrush(c_custom_brush* b) {
  brush = b;
  Draw();
}

std::string TBrushSetItem::Text() const { return brush ? brush->name : std::string(); }

// Does nothing until the parent has a window handle, so brushes can be assigned to slots before
// the column is on screen.
void TBrushSetItem::Draw() {
  if (Parent() && Parent()->HandleAllocated()) DrawTo(Canvas(), 0, 0);
}

void TBrushSetItem::DrawTo(TCanvas* canvas, int x, int y) {
  draw_brush_set_row(canvas, x, y, Width(), Height(), Text(), owner_set && owner_set->selected == this, font_size,
                     font_name);
}

void TBrushSetItem::LButtonDown(int, int, int) {
  // Selection comes first because RegisterCurrent works on the selected slot.
  owner_set->SelectItem(this);
  if (register_keys()) owner_set->RegisterCurrent();
}

void TBrushSetItem::LButtonDblClk(int, int, int) {
  if (get_param_bool(kDoubleClickEditParam)) owner_set->RegisterCurrent();
}

void TBrushSetItem::RButtonDown(int, int, int) {
  if (key_down(VK_CONTROL)) flip_double_click_editing();
}

TBrushSet::TBrushSet(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  const int n = get_brush_set_count();
  for (int i = 0; i < n; ++i) {
    auto* item = new TBrushSetItem(this, this);
    item->SetParent(this);
    items.push_back(item);
  }
}

int TBrushSet::IndexOf(TBrushSetItem* item) const { return items.index_of(item); }

void TBrushSet::SetBrushSet(c_brush_set* set) {
  shown_set = set;
  // Cleared before the slots are refilled, since SetBrush draws at once and would otherwise
  // highlight the old slot.
  selected = nullptr;
  if (set) {
    const int n = std::min<int>(items.size(), set->brushes.size());
    for (int i = 0; i < n; ++i) items[i]->SetBrush(set->brushes[i].get());
  }
  enable(register_button, false);
  enable(delete_button, false);
  enable(up_button, false);
  enable(down_button, false);
}

void TBrushSet::SetRegisterCaption(bool named) {
  if (register_button) register_button->SetCaption(named ? "更新" : "登録");
  enable(delete_button, named);
}

void TBrushSet::UpdateMoveButtons() {
  // No selection gives -1, which turns both buttons off. With 10 slots, index 0 allows only down
  // and index 9 only up.
  const int i = selected ? IndexOf(selected) : -1;
  enable(up_button, i > 0);
  enable(down_button, i >= 0 && i < int(items.size()) - 1);
}

void TBrushSet::SelectItem(TBrushSetItem* item) {
  TBrushSetItem* old = selected;
  // The new selection must be stored before drawing, because DrawTo compares against it. Clicking
  // the selected slot again draws it once but still applies its brush again.
  selected = item;
  if (item) item->Draw();
  if (old && old != item) old->Draw();
  if (!item) return UpdateMoveButtons();
  c_custom_brush* q = item->brush;
  if (!q) {
    enable(register_button, false);
    enable(delete_button, false);
    return;
  }
  enable(register_button, true);
  // A free slot can be registered but not deleted, and selecting it leaves tool, colour, layer and
  // current brush as they are.
  if (q->name.empty()) {
    SetRegisterCaption(false);
    return UpdateMoveButtons();
  }
  SetRegisterCaption(true);

  std::string tool = q->tool;
  if ((tool.empty() || tool == "なし") && shown_set) tool = shown_set->tool;
  if (int command = tool_command(tool)) execute_command(command);

  Rgb color;
  // Text that does not parse leaves the selected colour unchanged, just as an empty one does.
  if (q->color != "なし" && !q->color.empty() && parse_color_text(q->color, color)) set_select_color_if_any(color);

  if (Pic* pic = get_active_pic())
    if (Layer* layer = pic->find_layer(q->layer)) pic->set_current_clayer(layer);

  if (c_brush* r = get_current_brush()) {
    r->assign_from_custom(*q);
    r->name = q->name;
  }
  UpdateMoveButtons();
}

void TBrushSet::RegisterCurrent() {
  if (!selected || !selected->brush) return;
  c_custom_brush* q = selected->brush;
  if (c_brush* r = get_current_brush()) {
    // The column may be destroyed while the dialog is open, so no member is touched until the
    // guard confirms it still exists. Confirming with an empty name leaves the slot free, and the
    // current brush is not copied into it.
    TObjectGuard alive(this);
    const int result = show_custom_brush_dialog(q, r->name);
    if (!alive.Alive()) return;
    if (result == 1 && !q->name.empty()) q->assign_from_brush(*r);
    if (result == 1) selected->Draw();
    SetRegisterCaption(!q->name.empty());
  }
  send_brush_set_changed(shown_set);
}

void TBrushSet::StoreOrRegister() {
  if (!selected || !selected->brush) return;
  if (selected->brush->name.empty()) RegisterCurrent();
  else StoreCurrent();
}

void TBrushSet::StoreCurrent() {
  c_brush* r = get_current_brush();
  if (r && selected && selected->brush) selected->brush->assign_from_brush(*r);
}

void TBrushSet::ClearSlot() {
  if (!selected || !selected->brush) return;
  // Only the name is emptied; the record stays in the set and the slot keeps pointing to it, ready
  // to be registered again.
  selected->brush->name.clear();
  selected->Draw();
  SetRegisterCaption(false);
  send_brush_set_changed(shown_set);
}

void TBrushSet::MoveUp() { Move(-1); }
void TBrushSet::MoveDown() { Move(1); }

void TBrushSet::Move(int step) {
  if (!selected) return;
  const int i = IndexOf(selected), j = i + step;
  if (j >= 0 && j < int(items.size())) {
    TBrushSetItem *a = items[i], *b = items[j];
    std::swap(a->brush, b->brush);
    // The selection follows the brush to its new slot, so repeated moves carry the same brush
    // along.
    selected = b;
    a->Draw();
    b->Draw();
    // The set's order is the slots' order.
    if (shown_set) {
      // The owning pointers are taken out of the set and put back in slot order; the brushes
      // themselves stay where they are in memory, so the slots' pointers remain valid. With
      // brushes A, B, C, D and three slots, moving C up gives A, C, B from the slots, then D. A
      // pointer already moved out is null, which is how the last loop recognises the leftovers.
      std::vector<c_custom_brush*> order;
      for (TBrushSetItem* item : items) order.push_back(item->brush);
      auto& list = shown_set->brushes;
      std::vector<std::unique_ptr<c_custom_brush>> owned;
      for (auto& p : list) owned.push_back(std::move(p));
      list.clear();
      for (c_custom_brush* p : order) {
        auto it = std::find_if(owned.begin(), owned.end(), [p](const auto& o) { return o.get() == p; });
        if (it != owned.end()) list.push_back(std::move(*it));
      }
      // Brushes no slot shows (a set longer than the column) keep their place at the end.
      for (auto& o : owned)
        if (o) list.push_back(std::move(o));
    }
  }
  UpdateMoveButtons();
  send_brush_set_changed(shown_set);
}

void TBrushSet::BrushSetChanged(c_brush_set* set) {
  if (!set || set != shown_set) return;
  // Unlike SetBrushSet, this keeps the selected slot.
  const int n = std::min<int>(items.size(), set->brushes.size());
  for (int i = 0; i < n; ++i) items[i]->SetBrush(set->brushes[i].get());
}

void TBrushSet::Resized() { lay_out_rows(this, items); }

void TBrushSet::Draw() { draw_sunken_frame(Canvas(), 0, 0, ClientWidth(), ClientHeight()); }

// --- set rows ---

TBrushSetListItem::TBrushSetListItem(TComponent* owner, TBrushSetList* list)
    : TGraphicControl2(owner), owner_list(list), font_size(row_font_size()), font_name(row_font_name()) {}

void TBrushSetListItem::Draw() {
  if (Parent() && Parent()->HandleAllocated()) DrawTo(Canvas(), 0, 0);
}

void TBrushSetListItem::DrawTo(TCanvas* canvas, int x, int y) {
  draw_brush_set_row(canvas, x, y, Width(), Height(), set ? set->name : std::string(),
                     owner_list && owner_list->selected == this, font_size, font_name);
}

void TBrushSetListItem::LButtonDown(int, int y, int) {
  if (register_keys()) return EditSet();
  brush_set_press_y = y;
  owner_list->Select(this);
}

void TBrushSetListItem::LButtonDrag(int, int y, int) {
  if (std::abs(y - brush_set_press_y) > kDragDistance) Screen->SetCursor(crDrag);
}

void TBrushSetListItem::LButtonUp(int x, int y, int) {
  Screen->SetCursor(crDefault);
  // The mouse position is relative to the pressed row, so the row's own offset turns it into list
  // coordinates. For a target at 35 that is 17 high, a release at 42 is 7 down, less than 8, and
  // goes before; 43 goes after.
  TBrushSetListItem* target = owner_list->ItemAt(x + Left(), y + Top());
  if (!target || target == this || !target->set || !set) return;
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  if (y + Top() - target->Top() < target->Height() / 2) m->move_brush_set_before(set, target->set);
  else m->move_brush_set_after(set, target->set);
}

void TBrushSetListItem::LButtonDblClk(int, int, int) {
  if (get_param_bool(kDoubleClickEditParam)) EditSet();
}

void TBrushSetListItem::RButtonDown(int, int, int) {
  if (key_down(VK_CONTROL)) flip_double_click_editing();
}

void TBrushSetListItem::EditSet() {
  if (!set) return;
  TObjectGuard alive(this);
  if (show_brush_set_dialog(set) != 1 || !alive.Alive()) return;
  if (CApp* app = get_app()) app->send_notice("brush_set name changed", nullptr, 0);
  // The notice runs other code that could remove this row, hence a second check before drawing.
  if (alive.Alive()) Draw();
}

TBrushSetList::TBrushSetList(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  for (const auto& set : m->brush_sets()) {
    auto* item = new TBrushSetListItem(this, this);
    item->set = set.get();
    item->SetParent(this);
    items.push_back(item);
  }
  if (items.size() > 0) selected = items[0];
  // The manager keeps a pointer to the listener, so the destructor has to take it back before the
  // member goes away.
  m->add_brush_set_ui(&listener_);
}

TBrushSetList::~TBrushSetList() {
  if (c_brush_mgr* m = get_brush_mgr()) m->remove_brush_set_ui(&listener_);
}

void TBrushSetList::SetBrushSet(TBrushSet* set) {
  brush_set = set;
  if (set) set->SetBrushSet(selected ? selected->set : nullptr);
}

void TBrushSetList::Select(TBrushSetListItem* item) {
  // Clicking the selected row again must not reach SetBrushSet, which would drop the slot
  // selection.
  if (item == selected) return;
  TBrushSetListItem* old = selected;
  selected = item;
  if (item) item->Draw();
  if (old) old->Draw();
  if (brush_set) brush_set->SetBrushSet(item ? item->set : nullptr);
}

void TBrushSetList::Refresh() {
  selected = nullptr;
  c_brush_mgr* m = get_brush_mgr();
  if (!m) return;
  const int n = std::min<int>(items.size(), m->brush_sets().size());
  for (int i = 0; i < n; ++i) {
    items[i]->set = m->brush_sets()[i].get();
    // After a reorder a row may hold another set, so the selection is found again by the set the
    // slots show, not by row position.
    if (brush_set && items[i]->set == brush_set->shown_set) selected = items[i];
    items[i]->Repaint();
  }
}

TBrushSetListItem* TBrushSetList::ItemAt(int x, int y) const {
  // Right and bottom edges are excluded, so a point on the border of two adjoining rows belongs to
  // the lower one.
  for (TBrushSetListItem* item : items)
    if (x >= item->Left() && x < item->Left() + item->Width() && y >= item->Top() && y < item->Top() + item->Height())
      return item;
  return nullptr;
}

void TBrushSetList::Resized() { lay_out_rows(this, items); }

void TBrushSetList::Draw() { draw_sunken_frame(Canvas(), 0, 0, ClientWidth(), ClientHeight()); }

}  // namespace paint
