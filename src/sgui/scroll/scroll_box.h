// The program's own scrolling container.
//
// TKVScrollBox shows a list of windowed items inside its TKVScrollBody, with a
// vertical and (unless vertical_only) a horizontal TKVScrollBar; a one-pixel
// sunken frame goes round everything and bars are 15 pixels thick. The box
// does not own its items: they are children of the body and belong to the
// subclass, which sets each item's place in the content (its item rectangle,
// set_scroll_item_rect) in LayoutItems or directly, and then calls PlaceItems
// and UpdateScrollBars.
//
// PlaceItems moves every item to its item rectangle less the scroll offsets,
// under one LockWindowUpdate of the box. An item is parked at (-100, -100)
// with size 0 when neither of its left and right edges lies inside the body,
// or neither of its top and bottom edges does (so an item taller than the body
// that straddles it is parked too); a body of width or height 0 parks nothing.
// Bounds are set only when they change. When an item comes back from being
// parked or takes a new size, the body is painted at once (below).
//
// The body paints every visible row into one off-screen bitmap through their
// DrawTo and shows it. Items that paint nothing themselves (the layer rows)
// rely on that painting: a window here keeps its own surface, so the body
// hands each item its part of the bitmap, as the body's painting reaches its
// children where a parent does not clip them.
#pragma once

#include <memory>

#include "base/ptrvector.h"
#include "sgui/win_control2.h"

namespace sgui {

class TKVScrollBar;
class TKVScrollBody;

class TKVScrollBox : public TWinControl2 {
public:
  explicit TKVScrollBox(TComponent* owner);

  // Children of the box, owned through it.
  TKVScrollBar* vertical_bar = nullptr;
  TKVScrollBar* horizontal_bar = nullptr;
  TKVScrollBody* body = nullptr;
  // In display order; not owned.
  ptrvector<TWinControl2> items;
  // The extent of the visible items (UpdateScrollBars).
  int content_width = 0, content_height = 0;
  // The content coordinates shown at the body's top-left corner.
  int scroll_x = 0, scroll_y = 0;
  bool vertical_only = false;

  // Lays bars and body out for the client size, then LayoutItems,
  // PlaceItems, UpdateScrollBars and a repaint. Resized calls it.
  virtual void Arrange();
  // Subclasses set their items' rectangles here; empty by default.
  virtual void LayoutItems();

  void PlaceItems();
  // Recomputes the content size over the visible items, resets an offset
  // whose content fits, and hands content, page and offset to both bars.
  void UpdateScrollBars();
  // Clamp to [0, content - body size] (0 when the content fits), then place
  // the items and update the bars when the offset changed.
  void SetScrollY(int offset);
  void SetScrollX(int offset);
  // Scrolls vertically just enough to show the item.
  void ScrollIntoView(TWinControl2* item);

  void Draw() override;
  void Resized() override;
};

class TKVScrollBody : public TWinControl2 {
public:
  explicit TKVScrollBody(TComponent* owner);
  ~TKVScrollBody() override;

  TKVScrollBox* box = nullptr;
  std::unique_ptr<TBitmap> bitmap;  // the body's size

  void Draw() override;
  // Sizes the bitmap to the body.
  void Resized() override;
};

}  // namespace sgui
