/*
 * Draws the two colour slots and the transparent switch, and turns presses on them into colour
 * manager calls or the toggle command. The boxes keep no colour: each reads its slot's colour when
 * it paints, and the listener only asks for repaints or changes the stacking. StackBoxes and
 * BringSlotToFront both raise the switch last, since a raised box would otherwise cover it.
 */
#include "panels/color/fb_color_ctrl.h"

#include "base/ids/cmd_ids.h"
#include "base/settings/ui_config.h"
#include "commands/execute_command.h"
#include "panels/panel_terms.h"
#include "platform/gui/vcl/graphics.h"

namespace paint {

using namespace panel_terms;

void TFBColorControl::TColorControl::Draw() {
  ColorMgr* mgr = get_app_color_mgr();
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(tcolor(mgr ? mgr->get_color_at(slot) : Rgb()));
  c->FillRect(RECT{0, 0, Width(), Height()});
}

void TFBColorControl::TColorControl::LButtonDown(int, int, int) {
  ColorMgr* mgr = get_app_color_mgr();
  if (!mgr) return;
  // The command below flips the mode, so it runs only while the mode is on; run on every press it
  // would also turn the mode on.
  mgr->set_color_index(slot);
  // Choosing a colour box means painting with it, not with the transparent
  // colour.
  if (mgr->is_transparent_color()) execute_command(cmd::option_toggle_transparent_color);
}

void TFBColorControl::TTpColorControl::Draw() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(TColor(0x808080));
  c->FillRect(RECT{0, 0, w, h});
  c->Brush()->SetColor(clWhite);
  // Two opposite white quarters over the grey make a chequerboard; the red frame comes after the
  // fills so that they don't cover it.
  c->FillRect(RECT{0, 0, w / 2, h / 2});
  c->FillRect(RECT{w / 2, h / 2, w, h});
  ColorMgr* mgr = get_app_color_mgr();
  if (mgr && mgr->is_transparent_color()) {
    c->Brush()->SetColor(clRed);
    c->FrameRect(RECT{0, 0, w, h});
  }
}

void TFBColorControl::TTpColorControl::LButtonDown(int, int, int) {
  execute_command(cmd::option_toggle_transparent_color);
}

TFBColorControl::TFBColorControl(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  const int s = get_ui_config_int("fb_color_control_size", 40);
  SetBounds(0, 0, s, s);
  box0 = new TColorControl(nullptr, 0);
  box1 = new TColorControl(nullptr, 1);
  transparent_button = new TTpColorControl(nullptr);
  // Runs before the switch has a parent, so its BringToFront is skipped; parenting the switch next
  // puts it on top.
  StackBoxes();
  transparent_button->SetParent(this);
  // With s = 40, d is 4 and e is 20: the boxes span 4 to 24 and 16 to 36, and the switch is 10
  // square at (4, 26).
  const int d = s / 10, e = s / 2;
  box0->SetBounds(d, d, e, e);
  box1->SetBounds(e - d, e - d, e, e);
  transparent_button->SetBounds(d, s - s / 4 - d, s / 4, s / 4);
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->add_listener(&listener_);
}

TFBColorControl::~TFBColorControl() {
  if (ColorMgr* mgr = get_app_color_mgr()) mgr->remove_listener(&listener_);
}

void TFBColorControl::StackBoxes() {
  ColorMgr* mgr = get_app_color_mgr();
  const bool second_current = mgr && mgr->get_color_index() == 1;
  TColorControl* under = second_current ? box0 : box1;
  TColorControl* over = second_current ? box1 : box0;
  under->SetParent(nullptr);
  over->SetParent(nullptr);
  under->SetParent(this);
  over->SetParent(this);
  // The switch stays above both boxes.
  if (transparent_button->Parent() == this) transparent_button->BringToFront();
}

void TFBColorControl::SetBoxSize(int s) {
  SetBounds(Left(), Top(), s, s);
  StackBoxes();
  // With s = 40 the boxes are 22 square, box1 starts at (18, 18), and the switch is 16 square at
  // (0, 24), 2 pixels clear of both.
  const int a = s / 2 + 2;
  box0->SetBounds(0, 0, a, a);
  box1->SetBounds(Width() - a, Height() - a, a, a);
  transparent_button->SetBounds(0, Height() - s / 2 + 4, s / 2 - 4, s / 2 - 4);
}

void TFBColorControl::RepaintSlot(int slot) {
  if (slot == 0) box0->Invalidate();
  else if (slot == 1) box1->Invalidate();
}

void TFBColorControl::BringSlotToFront(int slot) {
  if (slot == 0) box0->BringToFront();
  else if (slot == 1) box1->BringToFront();
  else return;
  transparent_button->BringToFront();
}

void TFBColorControl::c_fb_color_ui::color_changed(RgbHsv, int slot) { owner->RepaintSlot(slot); }
void TFBColorControl::c_fb_color_ui::color_index_changed(RgbHsv, int slot) { owner->BringSlotToFront(slot); }
void TFBColorControl::c_fb_color_ui::transparent_changed() { owner->transparent_button->Invalidate(); }

}  // namespace paint
