/*
 * Keeps a checked state, draws it and passes it on to a bound parameter. A click goes through
 * LButtonDown to Changed, which writes the parameter before the event fires, so a handler already
 * reads the new value. The setters used from code bypass Changed and so never fire the event.
 */
#include "sgui/widgets/check_box.h"

#include "platform/gui/vcl/graphics.h"

#include "base/settings/param_registry.h"
#include "base/settings/ui_config.h"
#include "sgui/draw_bits.h"

namespace sgui {

namespace {

void write_param(int id, bool value) {
  if (id == 0) return;
  if (paint::c_param_registry* r = paint::get_param_registry()) r->set_param_bool(id, value);
}

}  // namespace

TKVCheckBox::TKVCheckBox(TComponent* owner) : TGraphicControl2(owner) {
  SetHeight(paint::get_ui_config_int("check_box_height", 17));
  font_size = paint::get_ui_config_int("check_box_font_size", 9);
  font_name = paint::get_ui_config_string("check_box_font_name", "MSゴシック");
}

void TKVCheckBox::SetChecked(bool value) {
  checked = value;
  DrawNow();
}

void TKVCheckBox::SetCaption(const std::string& text) {
  TGraphicControl2::SetCaption(text);
  DrawNow();
}

void TKVCheckBox::SetCheckedAndNotify(bool value) {
  // An equal value causes neither a redraw nor a parameter write.
  if (value == checked) return;
  checked = value;
  Repaint();
  write_param(Tag, checked);
}

void TKVCheckBox::Changed() {
  write_param(Tag, checked);
  FireEvent(OnChange, this);
}

void TKVCheckBox::LButtonDown(int, int, int) {
  checked = !checked;
  // An OnChange handler may delete this control, so it is touched afterwards only if it still
  // exists.
  TObjectGuard alive(this);
  Changed();
  if (alive.Alive()) Repaint();
}

int TKVCheckBox::NeededWidth() const {
  // The 12-pixel box and a margin of 2; with a caption, the text starts at 16 as in Draw.
  if (!show_caption) return 14;
  TBitmap measure;
  TCanvas* c = measure.Canvas();
  c->Font()->SetName(font_name);
  c->Font()->SetSize(font_size);
  return 16 + c->TextWidth(Caption()) + 2;
}

void TKVCheckBox::Draw() {
  TCanvas* c = Canvas();
  const bool enabled = Enabled();
  // Drawn at once, outside the paint cycle, nothing has cleared what the last
  // drawing left: the caption's smoothed edges would darken with every draw.
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(Parent() ? Parent()->Color() : clBtnFace);
  c->FillRect(RECT{0, 0, Width(), Height()});
  c->Font()->SetName(font_name);
  c->Font()->SetSize(font_size);
  // Centres by text height, so the font must be set first. A height of 17 with text 13 high gives
  // y1 = 2, and the box spans 2 to 14.
  const int y1 = (Height() - c->TextHeight(Caption())) / 2;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(enabled ? clWhite : clBtnFace);
  c->Pen()->SetColor(enabled ? clBlack : TColor(0x808080));
  c->Pen()->SetWidth(1);
  c->RoundRect(0, y1, 12, y1 + 12, 2, 2);
  c->Brush()->SetStyle(bsClear);
  if (show_caption) {
    c->Font()->SetColor(enabled ? text_color : clGray);
    c->TextOut(16, y1 - 2, Caption());
  }
  if (checked)
    for (int i = 0; i < 8; ++i) draw_bit_row_state(c, 2, y1 + 2 + i, kTick[i], enabled);
}

}  // namespace sgui
