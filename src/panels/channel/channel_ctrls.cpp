/*
 * Shows a picture's alpha channels as a column of reusable rows. SetPicture gives each row a
 * channel and a place, and Draw and the mouse handlers then reach the picture through the row and
 * its list. Clicks change the picture or run a command and do not repaint anything themselves. A
 * row without a channel is a hidden spare.
 */
#include "panels/channel/channel_ctrls.h"

#include "app/dialog_ops.h"
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "commands/execute_command.h"
#include "commands/handlers/channel_target.h"
#include "picture/pic.h"
#include "platform/gui/vcl/draw_helpers.h"
#include "platform/gui/vcl/stdctrls.h"
#include "raster/tiles/alpha_channel.h"

namespace paint {

namespace {

constexpr int kRowHeight = 20;

}  // namespace

// --- title ---

void TChannelTitle::Draw() {
  AlphaChannel* channel = row ? row->channel : nullptr;
  Pic* p = row ? row->list->picture : nullptr;
  // The channel pointer is looked up in the picture before its name is read, so a row still
  // holding a removed channel draws nothing instead of reading it.
  if (!channel || !p || p->channels.index_of(channel) < 0) return;
  TCanvas* c = Canvas();
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(channel == p->current_channel ? TColor(RGB(130, 130, 190)) : clWhite);
  c->FillRect(ClientRect());
  c->Font()->SetColor(clBlack);
  c->TextOut(3, (Height() - c->TextHeight(channel->name)) / 2, channel->name);
}

void TChannelTitle::LButtonDown(int, int, int) {
  if (row && row->list->picture) row->list->picture->set_current_channel(row->channel);
}

void TChannelTitle::LButtonDblClk(int, int, int) {
  if (!row || !get_app() || !row->list->picture || !row->channel) return;
  show_channel_option_dialog(row->list->picture, row->channel);
}

// --- row ---

TChannelCtrl::TChannelCtrl(TChannelCtrls* list) : TWinControl2(list), list(list) {
  focus_on_click = false;
  button = new TSpeedButton(this);
  button->SetParent(this);
  set_control_font_size(button, 8);
  button->OnClick = [this](TObject*) { ButtonClicked(); };
  title = new TChannelTitle(this);
  // Draw and both mouse handlers do nothing until this link is set.
  title->row = this;
  title->SetParent(this);
}

// For a row 20 high the button is 18 square and the title starts at x 19, also 18 high, which
// leaves the frame's outer pixel free.
void TChannelCtrl::Arrange() {
  const int side = Height() - 2;
  button->SetBounds(1, 1, side, side);
  const int x = button->Width() + 1;
  title->SetBounds(x, 1, Width() - x, Height() - 2);
}

void TChannelCtrl::ButtonClicked() {
  // The command carries no channel of its own, so the target has to be set before it runs.
  set_channel_command_target(channel);
  execute_command(cmd::select_target_channel_to_selection);
}

void TChannelCtrl::Draw() { draw_sunken_frame(Canvas(), 0, 0, Width(), Height()); }

// --- list ---

TChannelCtrls::TChannelCtrls(TComponent* owner) : TScrollBox2(owner) {}

void TChannelCtrls::SetPicture(Pic* p) {
  picture = p;
  if (!p) {
    for (int i = 0; i < rows.size(); ++i) {
      rows[i]->channel = nullptr;
      rows[i]->Hide();
    }
    return;
  }
  const int n = p->channels.size();
  // Rows are only ever added; a picture with fewer channels leaves the surplus for later use.
  while (rows.size() < n) {
    auto* row = new TChannelCtrl(this);
    row->SetParent(this);
    rows.push_back(row);
  }
  // Clears all rows first, so those past n end up without a channel and RepaintChannels passes
  // over them.
  for (int i = 0; i < rows.size(); ++i) rows[i]->channel = nullptr;
  const int width = ClientWidth();
  for (int b = 0; b < n; ++b) {
    TChannelCtrl* row = rows[b];
    // Reverses the order: with three channels, row 0 shows index 2 and row 2, at y 40, shows index
    // 0.
    row->channel = p->channels[n - 1 - b];
    row->SetBounds(0, kRowHeight * b, width, kRowHeight);
    row->Arrange();
    row->Show();
    // A reused row may keep its old bounds while its channel changes, so row and title are both
    // marked for redrawing.
    row->Invalidate();
    row->title->Invalidate();
  }
  for (int i = n; i < rows.size(); ++i) rows[i]->Hide();
}

void TChannelCtrls::Refresh() {
  Pic* p = picture;
  SetPicture(nullptr);
  SetPicture(p);
}

// Either argument may be null; testing the row's own channel first keeps a null from matching the
// spare rows.
void TChannelCtrls::RepaintChannels(AlphaChannel* a, AlphaChannel* b) {
  for (int i = 0; i < rows.size(); ++i)
    if (rows[i]->channel && (rows[i]->channel == a || rows[i]->channel == b)) rows[i]->title->Repaint();
}

}  // namespace paint
