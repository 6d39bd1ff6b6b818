// The rows of the channel panel: one row per alpha channel of a picture, the
// newest at the top, each 20 pixels high. A row's small button loads its
// channel as the selection without making it current (command
// cmd::select_target_channel_to_selection); its title shows the name,
// highlighted for the picture's current channel, makes the channel current on
// a press and opens the channel's name dialog on a double click. Rows are made
// on demand and kept; spare rows are hidden.
#pragma once

#include "base/ptrvector.h"
#include "sgui/graphic_control2.h"
#include "sgui/scroll_box2.h"
#include "sgui/win_control2.h"

class TSpeedButton;

namespace paint {

class AlphaChannel;
class Pic;
class TChannelCtrl;
class TChannelCtrls;

class TChannelTitle : public sgui::TGraphicControl2 {
public:
  explicit TChannelTitle(TComponent* owner) : TGraphicControl2(owner) {}
  TChannelCtrl* row = nullptr;

  // Nothing without a channel or for one no longer in the picture; else the
  // name at x 3, vertically centred, on blue-grey (130, 130, 190) for the
  // current channel and white otherwise.
  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDblClk(int x, int y, int keys) override;
};

class TChannelCtrl : public sgui::TWinControl2 {
public:
  explicit TChannelCtrl(TChannelCtrls* list);

  TSpeedButton* button;
  TChannelTitle* title;
  TChannelCtrls* list;
  AlphaChannel* channel = nullptr;  // null for a spare row

  // The button (Height - 2) square at (1, 1), the title beside it.
  void Arrange();
  void ButtonClicked();
  // A sunken frame; the button and the title draw themselves.
  void Draw() override;
};

class TChannelCtrls : public sgui::TScrollBox2 {
public:
  explicit TChannelCtrls(TComponent* owner);

  Pic* picture = nullptr;
  ptrvector<TChannelCtrl> rows;  // children, freed with the list

  // Shows the picture's channels (none for null).
  void SetPicture(Pic* picture);
  // Shows the same picture again (a channel was added or removed).
  void Refresh();
  // Repaints the rows showing either channel.
  void RepaintChannels(AlphaChannel* a, AlphaChannel* b);
};

}  // namespace paint
