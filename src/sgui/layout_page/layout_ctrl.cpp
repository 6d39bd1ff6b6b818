/*
 * Builds the map of windows and panels and pairs each box with an editor for its target.
 * TLayoutDesktop::Fill makes the boxes once, from the page's constructor; a press on a box goes to
 * TLayoutCtrl::Select, which makes or reuses that box's editor and ends in Arrange. Arrange first
 * removes boxes whose target is gone, then divides the space. The boxes hold plain pointers to
 * their targets, so TargetAlive has to be asked before a target is read.
 */
#include "sgui/layout_page/layout_ctrl.h"

#include <vector>

#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/delete_later.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/layout_page/layout_rows.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"

namespace sgui {

namespace {

constexpr int kScale = 6;

// Climbs the parent chain to the outermost window. A control without a parent is its own top, or
// gives null when it is not a windowed control.
TWinControl* top_window(TControl* c) {
  TWinControl* w = c->Parent();
  if (!w) return dynamic_cast<TWinControl*>(c);
  while (w->Parent()) w = w->Parent();
  return w;
}

}  // namespace

// --- map items -----------------------------------------------------------------------

LKVCtrl::LKVCtrl(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

void LKVCtrl::Draw() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(selected ? TColor(RGB(150, 150, 250)) : clBtnFace);
  c->FillRect(RECT{0, 0, Width(), Height()});
  paint::draw_raised_frame(c, 0, 0, Width(), Height());
}

void LKVCtrl::LButtonDown(int, int, int) {
  // The check matters because the first selection builds an editor, and filling that editor reads
  // the target.
  if (page_ && TargetAlive()) page_->Select(this);
}

LKVPanel::LKVPanel(TComponent* owner, TLayoutCtrl* page, TKVPanel* panel)
    : LKVCtrl(owner), panel(panel), panel_alive_(panel) {
  page_ = page;
}

TCtrlLayoutCtrl* LKVPanel::CreateEditor() {
  // The page, not the box, is the editor's owner and parent, so removing a box does not remove its
  // editor; DropGoneItems deals with both.
  auto* e = new TPanelLayoutCtrl(page_, panel);
  e->SetParent(page_);
  e->Fill();
  return e;
}

LKVForm::LKVForm(TComponent* owner, TLayoutCtrl* page, TKorvelPaintForm* form)
    : LKVCtrl(owner), form(form), form_alive_(form) {
  page_ = page;
}

// The guard is tested first, since form may only be read while the object exists.
bool LKVForm::TargetAlive() const { return form_alive_.Alive() && form->is_open; }


void LKVForm::AddPanels() {
  if (!TargetAlive() || !form->pages) return;
  TKVPages* pages = form->pages;
  POINT origin{0, 0};
  if (form->HandleAllocated()) origin = form->ClientToScreen(origin);
  // dx and dy lead from the window's outer corner to its client area, because panel boxes are
  // placed relative to the window's box. With Left 100 and a client origin at 108 on screen, dx is
  // 8; a panel at 292 in a page area at 0 then lands at (0 + 8 + 292) / 6 = 50.
  const int dx = origin.x - form->Left(), dy = origin.y - form->Top();
  for (TKVPanel2* p : pages->side_panels) {
    if (!p->Visible()) continue;
    auto* item = new LKVPanel(this, page_, p);
    item->SetParent(this);
    item->SetBounds((pages->Left() + dx + p->Left()) / kScale, (pages->Top() + dy + p->Top()) / kScale,
                    p->Width() / kScale, p->Height() / kScale);
  }
}

TCtrlLayoutCtrl* LKVForm::CreateEditor() {
  auto* e = new TFormLayoutCtrl(page_, form);
  e->SetParent(page_);
  e->Fill();
  return e;
}

void LKVForm::Draw() {
  LKVCtrl::Draw();
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clBlack);
  c->TextOut(Width() / 2 - 30, Height() / 2 - 10, paint::ui_language_english() ? "canvas" : "キャンバス");
}

// --- map -----------------------------------------------------------------------------

TLayoutDesktop::TLayoutDesktop(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

void TLayoutDesktop::Fill() {
  paint::c_ui_mgr* mgr = paint::get_ui_mgr();
  if (!mgr) return;
  for (TKorvelPaintForm* f : mgr->open_forms) {
    auto* item = new LKVForm(layout, layout, f);
    item->SetParent(this);
    item->SetBounds(f->Left() / kScale, f->Top() / kScale, f->Width() / kScale, f->Height() / kScale);
    item->AddPanels();
  }
  paint::c_sgui_host* host = paint::get_sgui_host();
  if (!host) return;
  for (TKVPanel* p : host->floating_panels()) {
    // The box takes its visibility and bounds from the outermost window around the panel, not from
    // the panel itself.
    TWinControl* w = top_window(p);
    if (!w || !w->Visible()) continue;
    auto* item = new LKVPanel(layout, layout, p);
    item->SetParent(this);
    item->SetBounds(w->Left() / kScale, w->Top() / kScale, w->Width() / kScale, w->Height() / kScale);
  }
}

void TLayoutDesktop::Draw() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(RECT{0, 0, Width(), Height()});
  paint::draw_sunken_frame(c, 0, 0, Width(), Height());
}

// --- page ----------------------------------------------------------------------------

TLayoutCtrl::TLayoutCtrl(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  desktop = new TLayoutDesktop(this);
  desktop->SetParent(this);
  // Must be set before Fill, which uses it as the owner and page of the boxes.
  desktop->layout = this;
  desktop->Fill();
}

void TLayoutCtrl::Select(LKVCtrl* item) {
  if (item == selected) return;
  if (selected) {
    selected->selected = false;
    selected->InvalidateNoErase();
    // The old editor is only hidden; its box keeps the pointer and shows the same editor when
    // selected again.
    if (editor) editor->Hide();
  }
  selected = item;
  editor = nullptr;
  if (item) {
    item->selected = true;
    item->Invalidate();
    if (!item->editor) item->editor = item->CreateEditor();
    editor = item->editor;
    editor->SetParent(this);
    editor->Show();
  }
  Arrange();
}

// Collects first and detaches afterwards, because SetParent(nullptr) changes the child lists being
// walked. places grows during the walk: it starts with the map and gains each living box, which is
// how panel boxes inside a window's box are reached. A gone window's box is not entered, so its
// panel boxes are not collected a second time.
void TLayoutCtrl::DropGoneItems() {
  std::vector<LKVCtrl*> gone;
  std::vector<TWinControl*> places{desktop};
  for (std::size_t i = 0; i < places.size(); ++i) {
    for (int k = 0; k < places[i]->ControlCount(); ++k) {
      auto* item = dynamic_cast<LKVCtrl*>(places[i]->Controls(k));
      if (!item) continue;
      if (!item->TargetAlive())
        gone.push_back(item);
      else
        places.push_back(item);  // a window's panel boxes
    }
  }
  for (LKVCtrl* item : gone) {
    // The boxes of a gone window's panels go with it.
    std::vector<LKVCtrl*> with{item};
    for (int k = 0; k < item->ControlCount(); ++k)
      if (auto* inner = dynamic_cast<LKVCtrl*>(item->Controls(k))) with.push_back(inner);
    for (LKVCtrl* i : with) {
      // Clearing both keeps Select and Arrange from touching a box or editor that is about to be
      // deleted.
      if (i == selected) {
        selected = nullptr;
        editor = nullptr;
      }
      if (i->editor) {
        i->editor->SetParent(nullptr);
        paint::delete_control_later(i->editor);
        i->editor = nullptr;
      }
    }
    // The item may be the one whose event runs: deleted later, never now.
    item->SetParent(nullptr);
    paint::delete_control_later(item);
  }
}

void TLayoutCtrl::Arrange() {
  // Has to run before the editor is placed, as it may clear editor. The halving below leaves an
  // odd pixel to the editor: a height of 301 gives the map 150 and the editor 151.
  DropGoneItems();
  const int w = Width(), h = Height();
  desktop->SetBounds(0, 0, w, h / 2);
  if (editor) editor->SetBounds(0, desktop->Height(), w, h - desktop->Height());
}

void TLayoutCtrl::Resized() { Arrange(); }

}  // namespace sgui
