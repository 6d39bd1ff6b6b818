/*
 * Turns presses, holds and drags into offsets for the box, and draws the bar's parts. Track,
 * arrows and thumb all scroll through TKVScrollBar::ScrollTo, which leaves position alone: the box
 * clamps the offset, writes content, page and position back and calls Layout, which moves the
 * thumb. A held arrow or track repeats on a TTimer that LButtonUp destroys, each step starting
 * from the position last written back.
 */
#include "sgui/scroll/scroll_bar.h"

#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/scroll/scroll_box.h"

namespace sgui {

namespace {

constexpr int kThick = 15;
constexpr int kArrowStep = 20;
constexpr unsigned kArrowFirstMs = 600, kArrowRepeatMs = 40;
constexpr unsigned kTrackFirstMs = 400, kTrackRepeatMs = 80;

}  // namespace

// --- TKVScrollBar -----------------------------------------------------------------

TKVScrollBar::TKVScrollBar(TComponent* owner) : TWinControl2(owner) {
  focus_on_click = false;
  end_button = new TKVScrollButton(this);
  end_button->bar = this;
  end_button->SetParent(this);
  start_button = new TKVScrollButton(this);
  start_button->bar = this;
  start_button->SetParent(this);
  thumb = new TKVScrollThumb(this);
  thumb->bar = this;
  thumb->SetParent(this);
}

TKVScrollBar::~TKVScrollBar() { BeginDestroy(); }

void TKVScrollBar::Layout() {
  thumb->SetVisible(content >= page);
  // The divisions below are by content, so with none the parts stay where they were.
  if (content == 0) return;
  const int length = Length();
  start_button->SetBounds(0, 0, kThick, kThick);
  if (vertical)
    end_button->SetBounds(0, length - kThick, kThick, kThick);
  else
    end_button->SetBounds(length - kThick, 0, kThick, kThick);
  // The 35 pixels are the two arrows and the 5 added to the thumb, so at the last position the
  // thumb meets the end arrow. With length 235, content 1000, page 250 and position 750, the track
  // is 200 and the thumb 55 long at 165, ending at 220 = 235 - 15.
  const int track = length - 35;
  const int thumb_length = track * page / content + 5;
  const int thumb_offset = kThick + track * position / content;
  if (vertical)
    thumb->SetBounds(0, thumb_offset, kThick, thumb_length);
  else
    thumb->SetBounds(thumb_offset, 0, thumb_length, kThick);
}

void TKVScrollBar::ScrollTo(int offset) {
  if (!box) return;
  if (vertical)
    box->SetScrollY(offset);
  else
    box->SetScrollX(offset);
}

void TKVScrollBar::Resized() { Layout(); }

void TKVScrollBar::LButtonDown(int x, int y, int) {
  // Only the track itself: the arrows and the thumb handle their own presses.
  if (ControlAtPos(POINT{x, y}, false)) return;
  const int along = vertical ? y : x;
  if (along <= kThick || along >= Length() - kThick) return;
  const int thumb_start = vertical ? thumb->Top() : thumb->Left();
  repeat_direction = along < thumb_start ? -1 : 1;
  last_x = x;
  last_y = y;
  // Scrolling runs code outside the bar that could destroy it, so the guard is asked before a
  // member is touched again.
  TObjectGuard alive(this);
  TrackStep();
  if (!alive.Alive()) return;
  repeat_timer = std::make_unique<TTimer>(nullptr);
  repeat_timer->SetInterval(kTrackFirstMs);
  repeat_timer->OnTimer = [this](TObject*) { TrackStep(); };
}

void TKVScrollBar::LButtonDrag(int x, int y, int) {
  last_x = x;
  last_y = y;
}

void TKVScrollBar::LButtonUp(int, int, int) { repeat_timer.reset(); }

// The direction stays as it was at the press while last_x and last_y follow the drag: once the
// thumb has reached the pointer, ticks scroll nothing until the pointer moves further the same
// way.
void TKVScrollBar::TrackStep() {
  const int along = vertical ? last_y : last_x;
  const int thumb_start = vertical ? thumb->Top() : thumb->Left();
  const int thumb_end = thumb_start + (vertical ? thumb->Height() : thumb->Width());
  const bool reached = repeat_direction > 0 ? thumb_end >= along : along >= thumb_start;
  // The product comes before the halving, so a page of 101 moves 50 either way.
  if (!reached) ScrollTo(position + repeat_direction * page / 2);
  paint::set_timer_interval(repeat_timer.get(), kTrackRepeatMs);
}

// --- TKVScrollButton --------------------------------------------------------------

TKVScrollButton::TKVScrollButton(TComponent* owner) : TGraphicControl2(owner) {}

TKVScrollButton::~TKVScrollButton() { BeginDestroy(); }

bool TKVScrollButton::IsStart() const { return bar && bar->start_button == this; }

void TKVScrollButton::Step() {
  if (bar) bar->ScrollTo(bar->position + (IsStart() ? -kArrowStep : kArrowStep));
}

void TKVScrollButton::LButtonDown(int, int, int) {
  pressed = true;
  Repaint();
  repeat_timer = std::make_unique<TTimer>(nullptr);
  repeat_timer->SetInterval(kArrowFirstMs);
  repeat_timer->OnTimer = [this](TObject*) {
    paint::set_timer_interval(repeat_timer.get(), kArrowRepeatMs);
    Step();
  };
  Step();
}

void TKVScrollButton::LButtonUp(int, int, int) {
  repeat_timer.reset();
  pressed = false;
  Repaint();
}

void TKVScrollButton::Draw() {
  TCanvas* c = Canvas();
  // While pressed, o shifts the arrow one pixel right and down. Unpressed at 15 by 15, the up
  // arrow's base runs from (3, 9) to (11, 9) and its tip is at (7, 3).
  const int w = Width(), h = Height(), o = pressed ? 1 : 0;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clBtnFace);
  c->FillRect(RECT{0, 0, w, h});
  POINT p[3];
  const bool vertical = !bar || bar->vertical;
  if (IsStart() && vertical) {  // up
    p[0] = {3 + o, h - 6 + o}, p[1] = {w - 4 + o, h - 6 + o}, p[2] = {w / 2 + o, 3 + o};
  } else if (vertical) {  // down
    p[0] = {3 + o, 4 + o}, p[1] = {w - 4 + o, 4 + o}, p[2] = {w / 2 + o, h - 5 + o};
  } else if (IsStart()) {  // left
    p[0] = {w - 6 + o, 3 + o}, p[1] = {w - 6 + o, h - 4 + o}, p[2] = {3 + o, h / 2 + o};
  } else {  // right
    p[0] = {4 + o, 3 + o}, p[1] = {4 + o, h - 4 + o}, p[2] = {w - 5 + o, h / 2 + o};
  }
  const TColor ink = Enabled() ? clBlack : TColor(0xC0C0C0);
  c->Pen()->SetColor(ink);
  c->Brush()->SetColor(ink);
  paint::draw_polygon(c, p, 2);
  if (pressed)
    paint::draw_sunken_frame(c, 0, 0, w, h);
  else
    paint::draw_raised_frame(c, 0, 0, w, h);
}

// --- TKVScrollThumb ---------------------------------------------------------------

TKVScrollThumb::TKVScrollThumb(TComponent* owner) : TGraphicControl2(owner) {}

void TKVScrollThumb::LButtonDown(int x, int y, int) {
  // The thumb moves under the pointer as it scrolls, so a point in its own coordinates would not
  // hold still.
  press_x = x + Left();
  press_y = y + Top();
  position_at_press = bar ? bar->position : 0;
}

void TKVScrollThumb::LButtonDrag(int x, int y, int) {
  if (!bar) return;
  TControl* start = bar->start_button;
  TControl* end = bar->end_button;
  const int track = bar->vertical ? end->Top() - (start->Top() + start->Height()) - 5
                                  : end->Left() - (start->Left() + start->Width()) - 5;
  if (track <= 0) return;
  const int travel = bar->vertical ? y + Top() - press_y : x + Left() - press_x;
  // The inverse of Layout's offset: with content 1000 and track 200, 20 pixels of travel scroll by
  // 100. Adding to the position at the press keeps rounding from building up over many moves.
  bar->ScrollTo(bar->content * travel / track + position_at_press);
}

void TKVScrollThumb::Draw() { paint::draw_raised_frame(Canvas(), 0, 0, Width(), Height()); }

}  // namespace sgui
