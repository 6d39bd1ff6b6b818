/*
 * Keeps the items' content rectangles, the scroll offsets and the child windows in step. A resize
 * goes through Arrange, a bar's step through SetScrollY or SetScrollX; when something changed,
 * both reach PlaceItems, which moves the windows, and then UpdateScrollBars, which measures the
 * content and feeds the bars. Scrolling clamps against the size last measured there, so it must
 * run after items change and before the next scroll.
 */
#include "sgui/scroll/scroll_box.h"

#include <algorithm>

#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/scroll/scroll_bar.h"

namespace sgui {

namespace {

constexpr int kBar = 15;
constexpr int kParked = -100;

// The far edge is outside: with size 200, 199 is in and 200 is not.
bool inside(int v, int size) { return v >= 0 && v < size; }

// An offset within [0, content - shown]; 0 when the content fits.
int clamp_offset(int offset, int content, int shown) {
  // Without this, content 100 in a view of 300 would give min(-200, 0), a negative offset.
  if (content < shown) return 0;
  return std::min(content - shown, std::max(0, offset));
}

}  // namespace

TKVScrollBox::TKVScrollBox(TComponent* owner) : TWinControl2(owner) {
  erase_background = false;
  focus_on_click = false;
  vertical_bar = new TKVScrollBar(this);
  vertical_bar->vertical = true;
  vertical_bar->box = this;
  vertical_bar->SetParent(this);
  horizontal_bar = new TKVScrollBar(this);
  horizontal_bar->vertical = false;
  horizontal_bar->box = this;
  horizontal_bar->SetParent(this);
  body = new TKVScrollBody(this);
  body->box = this;
  body->SetParent(this);
}

void TKVScrollBox::Arrange() {
  const int w = ClientWidth(), h = ClientHeight();
  auto size = [](int v) { return std::max(0, v); };
  if (vertical_only) {
    horizontal_bar->Hide();
    body->SetBounds(1, 1, size(w - 17), size(h - 2));
    vertical_bar->SetBounds(w - 16, 1, kBar, size(h - 2));
  } else {
    // At 217 by 117 the body is 200 by 100 at (1, 1) and the vertical bar covers x 201 to 215,
    // which leaves one pixel of frame on either side.
    horizontal_bar->Show();
    body->SetBounds(1, 1, size(w - 17), size(h - 17));
    vertical_bar->SetBounds(w - 16, 1, kBar, size(h - 17));
    horizontal_bar->SetBounds(1, h - 16, size(w - 17), kBar);
  }
  // Runs after the body has its new size, which a subclass may lay its items out by; the two calls
  // after it read the rectangles it sets.
  LayoutItems();
  PlaceItems();
  UpdateScrollBars();
  Repaint();
}

void TKVScrollBox::LayoutItems() {}

void TKVScrollBox::PlaceItems() {
  const int w = body->Width(), h = body->Height();
  // Asking for Handle would create a missing window, so the lock is taken only when there is one.
  const bool locked = HandleAllocated();
  if (locked) LockWindowUpdate(Handle());
  bool resized = false;
  for (int i = 0; i < items.size(); ++i) {
    TWinControl2* item = items[i];
    const int x = item->item_x - scroll_x, y = item->item_y - scroll_y;
    const bool outside_x = !inside(x, w) && !inside(x + item->item_width, w);
    const bool outside_y = !inside(y, h) && !inside(y + item->item_height, h);
    // With size 0 inside is false for every value, so without the first two tests a collapsed body
    // would park everything.
    if (w != 0 && h != 0 && (outside_x || outside_y)) {
      paint::set_control_bounds(item, kParked, kParked, 0, 0);
    } else {
      // Compared before the bounds are set, since afterwards the sizes agree. A parked item has
      // size 0, so its return counts as a new size.
      resized |= item->Width() != item->item_width || item->Height() != item->item_height;
      paint::set_control_bounds(item, x, y, item->item_width, item->item_height);
    }
  }
  if (locked) {
    LockWindowUpdate(nullptr);
    UpdateWindow(Handle());
  }
  // An item back from being parked, or of a new size, shows a blank surface
  // until the body hands it its part: the body paints now, not at the next
  // event that happens to redraw it.
  if (resized && body->HandleAllocated()) body->Repaint();
}

void TKVScrollBox::UpdateScrollBars() {
  const int w = body->Width(), h = body->Height();
  content_width = content_height = 0;
  for (int i = 0; i < items.size(); ++i) {
    // The item rectangle is measured, not the window, so a parked item still counts in full.
    TWinControl2* item = items[i];
    if (!item->Visible()) continue;
    content_width = std::max(content_width, item->item_x + item->item_width);
    content_height = std::max(content_height, item->item_y + item->item_height);
  }
  if (content_width < w) scroll_x = 0;
  if (content_height < h) scroll_y = 0;
  horizontal_bar->content = content_width;
  horizontal_bar->page = w;
  horizontal_bar->position = scroll_x;
  horizontal_bar->Layout();
  vertical_bar->content = content_height;
  vertical_bar->page = h;
  vertical_bar->position = scroll_y;
  vertical_bar->Layout();
}

void TKVScrollBox::SetScrollY(int offset) {
  const int v = clamp_offset(offset, content_height, body->ClientHeight());
  if (v == scroll_y) return;
  scroll_y = v;
  PlaceItems();
  UpdateScrollBars();
}

void TKVScrollBox::SetScrollX(int offset) {
  const int v = clamp_offset(offset, content_width, body->ClientWidth());
  if (v == scroll_x) return;
  scroll_x = v;
  PlaceItems();
  UpdateScrollBars();
}

// With scroll_y 100 and a body 200 high, an item at 280, 50 high, ends at 330, past the visible
// 300, so the offset becomes 330 - 200 = 130.
void TKVScrollBox::ScrollIntoView(TWinControl2* item) {
  const int y = item->item_y, height = item->item_height, h = body->Height();
  int offset = scroll_y;
  if (y < scroll_y)
    offset = y;
  else if (scroll_y + h < y + height)
    offset = y + height - h;
  SetScrollY(offset);
}

void TKVScrollBox::Draw() {
  TCanvas* c = Canvas();
  const int w = Width(), h = Height();
  paint::draw_sunken_frame(c, 0, 0, w, h);
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(clWhite);
  // The corner where the two bars meet belongs to neither of them, so the box fills it.
  c->FillRect(RECT{w - 17, h - 17, w, h});
}

void TKVScrollBox::Resized() { Arrange(); }

TKVScrollBody::TKVScrollBody(TComponent* owner) : TWinControl2(owner), bitmap(std::make_unique<TBitmap>()) {
  erase_background = false;
  focus_on_click = false;
}

TKVScrollBody::~TKVScrollBody() { BeginDestroy(); }

void TKVScrollBody::Resized() { paint::set_bitmap_size(bitmap.get(), Width(), Height()); }

void TKVScrollBody::Draw() {
  if (!box) return;
  const int h = Height();
  TCanvas* bc = bitmap->Canvas();
  bc->Brush()->SetStyle(bsSolid);
  bc->Brush()->SetColor(clBtnFace);
  bc->FillRect(RECT{0, 0, bitmap->Width(), bitmap->Height()});
  ptrvector<TWinControl2> drawn;
  for (int i = 0; i < box->items.size(); ++i) {
    TWinControl2* item = box->items[i];
    if (!item->Visible()) continue;
    // Reads the windows' real places, so PlaceItems must have run; parked items, at -100 with
    // height 0, drop out here.
    if (!inside(item->Top(), h) && !inside(item->Top() + item->Height(), h)) continue;
    item->DrawTo(bc, item->Left(), item->Top());
    drawn.push_back(item);
  }
  Canvas()->Draw(0, 0, bitmap.get());
  // Each item's window shows its part of the picture (see the header): the
  // part of the item that lies inside the body.
  const int bw = bitmap->Width(), bh = bitmap->Height();
  for (int i = 0; i < drawn.size(); ++i) {
    TWinControl2* item = drawn[i];
    if (!item->HandleAllocated()) continue;
    // An item at top -30, 50 high, shows body rows 0 to 19, which land in its own window from row
    // 30 down.
    const int left = std::max(0, item->Left()), top = std::max(0, item->Top());
    const int right = std::min(bw, item->Left() + item->Width()), bottom = std::min(bh, item->Top() + item->Height());
    if (right <= left || bottom <= top) continue;
    BitBlt(item->Canvas()->Handle(), left - item->Left(), top - item->Top(), right - left, bottom - top, bc->Handle(),
           left, top, SRCCOPY);
  }
}

}  // namespace sgui
