/*
 * Shows one page at a time under a row of tabs. A click on a tab goes through Select, which swaps
 * the pages, while adding a page or resizing goes through Arrange; both end in PlacePage, which
 * does nothing until a tab is current.
 */
#include "panels/controls/page_ctrl.h"

#include "platform/gui/vcl/draw_helpers.h"

namespace paint {

s_tab::s_tab(s_page_ctrl* owner, const std::string& caption, TWinControl* page, int tab_width)
    : TGraphicControl2(owner), tab_width(tab_width), page(page), caption(caption), page_ctrl(owner) {}

void s_tab::Draw() {
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(clBlack);
  c->TextOut(2, 1, caption);
  c->Brush()->SetStyle(bsSolid);
  // FrameRect paints with the brush, so the frame colour is set there and not on a pen.
  c->Brush()->SetColor(page_ctrl && page_ctrl->current == this ? clRed : clBlack);
  RECT r{0, 0, Width(), Height()};
  c->FrameRect(r);
}

void s_tab::LButtonDown(int, int, int) {
  if (page_ctrl) page_ctrl->Select(this);
}

s_page_ctrl::s_page_ctrl(TComponent* owner) : TWinControl2(owner) {}

s_tab* s_page_ctrl::AddPage(const std::string& caption, TWinControl* page, int tab_width) {
  if (!page) return nullptr;
  auto* tab = new s_tab(this, caption, page, tab_width);
  tab->SetParent(this);
  // Hidden before it gets its new parent, so it never shows over the current page.
  page->SetVisible(false);
  page->SetParent(this);
  tabs.push_back(tab);
  Arrange();
  return tab;
}

void s_page_ctrl::PlacePage() {
  if (!current || !current->page) return;
  current->page->SetVisible(true);
  current->page->SetBounds(0, tab_height, Width(), Height() - tab_height);
}

void s_page_ctrl::Select(s_tab* tab) {
  if (tab == current) return;
  if (current && current->page) current->page->SetVisible(false);
  current = tab;
  PlacePage();
  Invalidate();
  for (s_tab* t : tabs) t->Invalidate();
}

void s_page_ctrl::Arrange() {
  int left = 0;
  for (s_tab* t : tabs) {
    set_control_bounds(t, left, 0, t->tab_width, tab_height);
    // Widths of 40 and 60 put the tabs at 0 and 40.
    left += t->tab_width;
  }
  PlacePage();
}

}  // namespace paint
