// The tab strip, a tab and its close button.
#include <algorithm>

#include "picture/pic.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/pages/picture_caption.h"
#include "sgui/sgui_host.h"
#include "sgui/ui_mgr.h"

namespace sgui {

namespace {

// The tab's background: a vertical ramp from a start colour, each component
// darkened by step per row and kept to 8 bits.
void fill_ramp(TCanvas* c, int width, int height, COLORREF start, int step) {
  // For start 242 and step 2, row 17 gets 242 - 34 = 208. The mask wraps below zero instead of
  // stopping there, so step * y has to stay within the smallest component.
  const int r = GetRValue(start), g = GetGValue(start), b = GetBValue(start);
  for (int y = 0; y < height; ++y) {
    const int d = step * y;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(TColor(RGB((r - d) & 0xFF, (g - d) & 0xFF, (b - d) & 0xFF)));
    c->FillRect(RECT{0, y, width, y + 1});
  }
}

}  // namespace

// --- TKVTabs -------------------------------------------------------------------

TKVTabs::TKVTabs(TComponent* owner) : TWinControl2(owner) { focus_on_click = false; }

void TKVTabs::Draw() {}

// --- TCloseButton --------------------------------------------------------------

TCloseButton::TCloseButton(TComponent* owner, TKVTab* tab) : TKVButton(owner), tab(tab) {}

void TCloseButton::Draw() {
  // Remembers the state being drawn, which TKVTab::Draw compares with its own to decide whether
  // the button needs a repaint.
  active = tab && tab->active;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(active ? TColor(0xE6E6E6) : TColor(0x969696));
  c->FillRect(RECT{0, 0, Width(), Height()});
  paint::draw_sunken_frame(c, 0, 0, Width(), Height());
  // Leaving out the raised inner frame while pressed is what makes the button look pushed in.
  if (!pressed) paint::draw_raised_frame(c, 1, 1, Width() - 1, Height() - 1);
}

void TCloseButton::Click() {
  if (tab) paint::post_app_message(new paint::c_am_close_tab(tab));
}

// --- TKVTab --------------------------------------------------------------------

TKVTab::TKVTab(TComponent* owner, TKVPages* pages) : TWinControl2(owner), pages(pages) {
  focus_on_click = false;
  const int h = pages && pages->tab_strip ? pages->tab_strip->Height() : 18;
  // The width of 180 is provisional; LayoutStrip sets the real one from the caption.
  SetBounds(0, 0, 180, h);
  close_button = new TCloseButton(this, this);
  close_button->SetParent(this);
  // The button did not exist yet at the SetBounds above, so it is placed by an explicit call.
  Resized();
}

// The active flag comes before the view check, so built-in pages follow the selection too. This
// runs in every idle step, hence a repaint only on a real change; without a host or a picture the
// old caption stays.
void TKVTab::UpdateCaption() {
  const bool now_active = pages && pages->current_tab == this;
  if (now_active != active) {
    active = now_active;
    InvalidateNoErase();
  }
  if (!view) return;
  paint::c_sgui_host* host = paint::get_sgui_host();
  paint::Pic* picture = host ? host->view_picture(view) : nullptr;
  if (!picture) return;
  const std::string text = paint::get_tab_caption(picture);
  if (text == caption) return;
  caption = text;
  InvalidateNoErase();
}

void TKVTab::Draw() {
  TCanvas* c = Canvas();
  if (active)
    fill_ramp(c, Width(), Height(), RGB(242, 242, 255), 2);
  else
    fill_ramp(c, Width(), Height(), ColorToRGB(clBtnFace), 4);
  c->Brush()->SetStyle(bsClear);
  c->Font()->SetColor(active ? clBlack : TColor(0x323232));
  c->TextOut(4, 1, caption);
  // This settles after one repaint, because the button's Draw takes over the tab's flag.
  if (close_button && close_button->active != active) close_button->InvalidateNoErase();
}

void TKVTab::Resized() {
  // In a tab of 180 x 18 the 10 wide button sits at (168, 3), one row above the middle.
  if (close_button)
    close_button->SetBounds(Width() - close_button_size - 2, (Height() - close_button_size) / 2 - 1,
                            close_button_size, close_button_size);
}

void TKVTab::LButtonDown(int, int, int) {
  // Passing false lets a built-in page open without taking the current view from the application.
  if (pages) pages->SelectTab(this, false);
}

}  // namespace sgui
