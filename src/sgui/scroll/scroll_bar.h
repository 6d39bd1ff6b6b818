// The scroll bar of TKVScrollBox and its parts, all 15 pixels thick.
//
// Layout along the bar's length L: the start arrow at 0, the end arrow at
// L - 15, and the thumb (shown exactly when content >= page) at
// 15 + track * position / content with length track * page / content + 5,
// where track = L - 35.
//
// Arrows scroll by 20 at once, again after 600 ms, then every 40 ms until the
// release. A press on the track itself (between the arrows, off the thumb)
// pages by half a page towards the pointer at once, again after 400 ms, then
// every 80 ms, until the thumb reaches the pointer. Dragging the thumb scrolls
// by content * travel / (L - 35) from where it was pressed. Every step goes
// through the box's SetScrollY or SetScrollX, which clamps.
#pragma once

#include <memory>

#include "platform/gui/vcl/stdctrls.h"
#include "sgui/graphic_control2.h"
#include "sgui/win_control2.h"

namespace sgui {

class TKVScrollBox;
class TKVScrollButton;
class TKVScrollThumb;

class TKVScrollBar : public TWinControl2 {
public:
  explicit TKVScrollBar(TComponent* owner);
  ~TKVScrollBar() override;

  int repeat_direction = 0;  // -1 or +1 while the track is held
  std::unique_ptr<TTimer> repeat_timer;  // while the track is held
  int last_x = 0, last_y = 0;            // the pointer while the track is held
  TKVScrollButton* end_button = nullptr;    // down or right
  TKVScrollButton* start_button = nullptr;  // up or left
  TKVScrollThumb* thumb = nullptr;
  bool vertical = true;
  TKVScrollBox* box = nullptr;
  int content = 100;
  int position = 0;
  int page = 101;

  // Places the arrows and the thumb for the current content, page and position.
  void Layout();
  // Scrolls the box along the bar's axis to the offset.
  void ScrollTo(int offset);
  // The bar's length along its axis.
  int Length() const { return vertical ? Height() : Width(); }

  void Resized() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;

private:
  void TrackStep();
};

class TKVScrollButton : public TGraphicControl2 {
public:
  explicit TKVScrollButton(TComponent* owner);
  ~TKVScrollButton() override;

  std::unique_ptr<TTimer> repeat_timer;  // while the button is held
  TKVScrollBar* bar = nullptr;
  bool pressed = false;

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonUp(int x, int y, int keys) override;

private:
  bool IsStart() const;
  void Step();
};

class TKVScrollThumb : public TGraphicControl2 {
public:
  explicit TKVScrollThumb(TComponent* owner);

  TKVScrollBar* bar = nullptr;
  int press_x = 0, press_y = 0;  // in the bar's coordinates
  int position_at_press = 0;

  void Draw() override;
  void LButtonDown(int x, int y, int keys) override;
  void LButtonDrag(int x, int y, int keys) override;
};

}  // namespace sgui
