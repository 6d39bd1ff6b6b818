// The scroll box, its body and bars: placing and parking items, clamping,
// scrolling into view, arrow and track repeats, thumb drags, the body's
// composed painting and the arrows' look.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sgui/layout.h"
#include "sgui/scroll/scroll_bar.h"
#include "sgui/scroll/scroll_box.h"
#include "sgui_fixture.h"

namespace {

using kvtest::pixel;
using kvtest::sgui_fixture;

// Greys have the same byte in all three channels, so these read the same whether the order is RGB
// or BGR.
constexpr COLORREF kBlack = 0x000000, kLightGrey = 0xC0C0C0, kDark = 0x141414, kLight = 0xF0F0F0;

// An item that paints itself in one colour where the body asks it to.
class item : public sgui::TWinControl2 {
public:
  explicit item(TComponent* owner) : TWinControl2(owner) {}
  void DrawTo(TCanvas* c, int x, int y) override {
    drawn_at.push_back(std::to_string(x) + "," + std::to_string(y));
    c->Brush()->SetColor(clRed);
    c->FillRect(RECT{x, y, x + Width(), y + Height()});
  }
  std::vector<std::string> drawn_at;
};

// Nothing is freed here: place gives the box the form as its owner, and the fixture's TearDown
// deletes the form.
class ScrollTest : public sgui_fixture {
protected:
  // A 200 x 150 box: body 183 x 133 at (1, 1), bars 15 thick.
  void SetUp() override {
    sgui_fixture::SetUp();
    box = place<sgui::TKVScrollBox>(10, 10, 200, 150);
    pump();
  }
  // Makes an item owned by the body, lists it in the box and stores its rectangle in content
  // coordinates. Call PlaceItems before checking its bounds, since that is the step that turns
  // content coordinates and offsets into a position or parks the item.
  item* add_item(int x, int y, int w, int h) {
    auto* i = new item(box->body);
    i->SetParent(box->body);
    box->items.push_back(i);
    sgui::set_scroll_item_rect(box, i, x, y, w, h);
    return i;
  }
  // n more items 100 x 30, stacked under those there are.
  void add_column(int n) {
    // Read before the loop because add_item lengthens the list. A second call goes on below the
    // first: three items and then seven give tops 0 to 270 and a content height of 300.
    const int first = box->items.size();
    for (int k = first; k < first + n; ++k) add_item(0, 30 * k, 100, 30);
    box->PlaceItems();
    box->UpdateScrollBars();
  }
  // Puts all four numbers in one string, as "left,top widthxheight", so a failed comparison shows
  // the whole rectangle.
  static std::string bounds(TControl* c) {
    return std::to_string(c->Left()) + "," + std::to_string(c->Top()) + " " + std::to_string(c->Width()) + "x" +
           std::to_string(c->Height());
  }
  sgui::TKVScrollBox* box = nullptr;
};

TEST_F(ScrollTest, ArrangeLaysOutBodyAndBars) {
  // One pixel of edge on each side and a 15 pixel bar leave 200 - 2 - 15 = 183 and 150 - 2 - 15 =
  // 133. The vertical bar then starts at 1 + 183 = 184.
  EXPECT_EQ(bounds(box->body), "1,1 183x133");
  EXPECT_EQ(bounds(box->vertical_bar), "184,1 15x133");
  EXPECT_EQ(bounds(box->horizontal_bar), "1,134 183x15");
  // Without the horizontal bar the body gains its 15 pixels of height, 133 + 15 = 148, while the
  // width stays at 183.
  box->vertical_only = true;
  box->Arrange();
  EXPECT_EQ(bounds(box->body), "1,1 183x148");
  EXPECT_FALSE(box->horizontal_bar->Visible());
}

TEST_F(ScrollTest, ContentThatFitsHidesTheThumbsAndResetsTheOffsets) {
  add_column(3);
  // Written straight to the fields, so that UpdateScrollBars itself has something to reset. The
  // content of 100 x 90 fits the 183 x 133 body.
  box->scroll_x = box->scroll_y = 40;
  box->UpdateScrollBars();
  EXPECT_EQ(box->content_width, 100);
  EXPECT_EQ(box->content_height, 90);
  EXPECT_EQ(box->scroll_x, 0);
  EXPECT_EQ(box->scroll_y, 0);
  EXPECT_FALSE(box->vertical_bar->thumb->Visible());
  EXPECT_FALSE(box->horizontal_bar->thumb->Visible());

  add_column(7);  // 300 high now
  EXPECT_TRUE(box->vertical_bar->thumb->Visible());
  // track 98: length 98 * 133 / 300 + 5, at 15 + 98 * position / 300
  EXPECT_EQ(bounds(box->vertical_bar->thumb), "0,15 15x48");
  // 15 + 98 * 150 / 300 = 64. The length depends on the content and the body only, so it stays 48.
  box->SetScrollY(150);
  EXPECT_EQ(bounds(box->vertical_bar->thumb), "0,64 15x48");
}

TEST_F(ScrollTest, OffsetsClampToTheContent) {
  add_column(10);
  struct row {
    int set, expect;
  };
  // The largest offset is content less body, 300 - 133 = 167. The last row lies in range and
  // leaves the offset at 60 for the checks after the loop.
  for (const row& r : std::vector<row>{{1000, 300 - 133}, {-5, 0}, {60, 60}}) {
    box->SetScrollY(r.set);
    EXPECT_EQ(box->scroll_y, r.expect) << r.set;
  }
  box->SetScrollX(50);  // 100 wide fits 183
  EXPECT_EQ(box->scroll_x, 0);
  // At offset 60 item 1 covers -30 to 0 and still counts as touching the body, while item 0 ends
  // at -30 and is parked as an empty rectangle at (-100, -100).
  EXPECT_EQ(box->items[1]->Top(), -30);  // its bottom edge at the body's top
  EXPECT_EQ(bounds(box->items[0]), "-100,-100 0x0");
}

TEST_F(ScrollTest, ItemsOutsideTheBodyAreParked) {
  struct row {
    const char* name;
    RECT r;  // x, y, width, height
    int scroll_x, scroll_y;
    std::string expect;
  };
  // The body is 183 x 133. An item keeps its place when one of its horizontal edges and one of its
  // vertical edges fall within it, the limits included: 103 + 30 = 133 is still placed. In the
  // straddling row the edges are at -20 and 180, both outside.
  const std::vector<row> rows = {
      {"top edge above, bottom inside", {0, 0, 100, 30}, 0, 20, "0,-20 100x30"},
      {"taller than the body, straddling it", {0, 0, 100, 200}, 0, 20, "-100,-100 0x0"},
      {"right of the body", {300, 0, 50, 30}, 0, 0, "-100,-100 0x0"},
      {"left edge outside, right inside", {-10, 40, 50, 30}, 0, 0, "-10,40 50x30"},
      {"below the body", {0, 140, 100, 30}, 0, 0, "-100,-100 0x0"},
      {"bottom edge at the body's end", {0, 103, 100, 30}, 0, 0, "0,103 100x30"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    item* i = add_item(r.r.left, r.r.top, r.r.right, r.r.bottom);
    // Set directly because SetScrollY would clamp: a single item 30 high fits the body, which
    // allows no offset but 0.
    box->scroll_x = r.scroll_x;
    box->scroll_y = r.scroll_y;
    box->PlaceItems();
    EXPECT_EQ(bounds(i), r.expect);
    // Taken off the list before it is deleted, or the next round's PlaceItems would walk over a
    // dangling pointer.
    box->items.remove(i);
    delete i;
  }

  // A body without width parks nothing.
  box->SetBounds(10, 10, 17, 150);
  // 17 - 2 - 15 = 0. The last row left both offsets at 0, so the item should stand exactly where
  // it was put.
  ASSERT_EQ(box->body->Width(), 0);
  item* far = add_item(300, 0, 50, 30);
  box->PlaceItems();
  EXPECT_EQ(bounds(far), "300,0 50x30");
}

TEST_F(ScrollTest, ScrollIntoViewMovesJustEnough) {
  add_column(10);
  struct row {
    int item, expect;
  };
  // Each row starts from the offset the one before it left, so their order matters. Item 6 covers
  // 180 to 210 and is brought up to the bottom edge, offset 77; item 5, at 150 to 180, is then
  // already in view; item 0 is brought down to the top edge.
  for (const row& r : std::vector<row>{{1, 0}, {6, 210 - 133}, {5, 77}, {0, 0}}) {
    box->ScrollIntoView(box->items[r.item]);
    EXPECT_EQ(box->scroll_y, r.expect) << r.item;
  }
}

TEST_F(ScrollTest, ArrowsRepeatAfter600ThenEvery40Milliseconds) {
  add_column(10);
  sgui::TKVScrollBar* bar = box->vertical_bar;
  HWND h = bar->Handle();
  const auto L = Qt::LeftButton;
  // The bar is 133 high and its last 15 pixels are the down arrow, so y 126 falls inside it. The
  // press scrolls by 20 at once, before the timer runs.
  kvtest::mouse(h, QEvent::MouseButtonPress, 7, 133 - 7, L, L);  // the down arrow
  pump();
  sgui::TKVScrollButton* down = bar->end_button;
  EXPECT_TRUE(down->pressed);
  EXPECT_EQ(box->scroll_y, 20);
  ASSERT_TRUE(down->repeat_timer);
  EXPECT_EQ(down->repeat_timer->Interval(), 600u);
  // The handler is called by hand, so the test waits for no real time. The first call also
  // shortens the interval from 600 to 40.
  down->repeat_timer->OnTimer(down->repeat_timer.get());
  EXPECT_EQ(box->scroll_y, 40);
  EXPECT_EQ(down->repeat_timer->Interval(), 40u);
  down->repeat_timer->OnTimer(down->repeat_timer.get());
  EXPECT_EQ(box->scroll_y, 60);
  kvtest::mouse(h, QEvent::MouseButtonRelease, 7, 133 - 7, L, Qt::NoButton);
  pump();
  // Releasing drops the timer, so the handler can't be called through it after this point.
  EXPECT_FALSE(down->repeat_timer);
  EXPECT_FALSE(down->pressed);

  kvtest::click(h, 7, 7);  // the up arrow
  EXPECT_EQ(box->scroll_y, 40);
}

TEST_F(ScrollTest, TrackPagesByHalfAPageUntilTheThumbReachesThePointer) {
  add_column(10);
  sgui::TKVScrollBar* bar = box->vertical_bar;
  HWND h = bar->Handle();
  const auto L = Qt::LeftButton;
  kvtest::mouse(h, QEvent::MouseButtonPress, 7, 110, L, L);  // below the thumb (15 .. 63)
  pump();
  // Half the body's height, 133 / 2 = 66.
  EXPECT_EQ(box->scroll_y, 66);
  ASSERT_TRUE(bar->repeat_timer);
  EXPECT_EQ(bar->repeat_timer->Interval(), 400u);
  auto tick = [&] { bar->repeat_timer->OnTimer(bar->repeat_timer.get()); };
  tick();
  // At 66 the thumb covers 36 to 84 and at 132 it covers 58 to 106, both short of the pointer at
  // 110, so the next tick pages again. It would reach 198 and is held at 167.
  EXPECT_EQ(box->scroll_y, 132);
  EXPECT_EQ(bar->repeat_timer->Interval(), 80u);
  tick();
  EXPECT_EQ(box->scroll_y, 167);  // clamped; the thumb now ends at 117
  tick();
  EXPECT_EQ(box->scroll_y, 167);
  kvtest::mouse(h, QEvent::MouseMove, 7, 20, Qt::NoButton, L);  // the pointer moves above the thumb
  pump();
  tick();  // still paging down: the thumb is past the pointer, nothing moves
  EXPECT_EQ(box->scroll_y, 167);
  kvtest::mouse(h, QEvent::MouseButtonRelease, 7, 20, L, Qt::NoButton);
  pump();
  EXPECT_FALSE(bar->repeat_timer);
}

TEST_F(ScrollTest, DraggingTheThumbScrollsByContentOverTrack) {
  add_column(10);
  sgui::TKVScrollBar* bar = box->vertical_bar;
  HWND h = bar->Handle();
  const auto L = Qt::LeftButton;
  kvtest::mouse(h, QEvent::MouseButtonPress, 7, 20, L, L);  // on the thumb
  pump();
  EXPECT_FALSE(bar->repeat_timer);  // not a track press
  // 20 pixels down from the press. The track of 98 stands for 300 of content, so this scrolls by
  // 61.
  kvtest::mouse(h, QEvent::MouseMove, 7, 40, Qt::NoButton, L);
  pump();
  EXPECT_EQ(box->scroll_y, 300 * 20 / 98);
  // Far below the bar the drag goes on, and the offset is held at its largest value.
  kvtest::mouse(h, QEvent::MouseMove, 7, 300, Qt::NoButton, L);
  pump();
  EXPECT_EQ(box->scroll_y, 167);
  kvtest::mouse(h, QEvent::MouseButtonRelease, 7, 300, L, Qt::NoButton);
  pump();
}

TEST_F(ScrollTest, TheBodyComposesVisibleItemsAndHandsThemTheirPart) {
  item* top = add_item(0, 0, 100, 30);
  item* half = add_item(0, 120, 100, 30);  // top inside, bottom below
  item* hidden = add_item(0, 30, 100, 30);
  item* parked = add_item(0, 200, 100, 30);
  hidden->Hide();
  box->PlaceItems();
  pump();
  // Placing and pumping may already have painted the items; after this only the Draw call below
  // counts.
  for (item* i : {top, half, hidden, parked}) i->drawn_at.clear();
  box->body->Draw();
  EXPECT_EQ(top->drawn_at, (std::vector<std::string>{"0,0"}));
  EXPECT_EQ(half->drawn_at, (std::vector<std::string>{"0,120"}));
  EXPECT_TRUE(hidden->drawn_at.empty());
  EXPECT_TRUE(parked->drawn_at.empty());
  // The item's own window shows what it drew into the body's picture.
  EXPECT_EQ(pixel(top->Handle(), 50, 15), COLORREF(0x0000FF));
  // Right of the 100 pixel wide item, where the body's own background shows.
  EXPECT_EQ(pixel(box->body->Handle(), 150, 15), COLORREF(0xF0F0F0));
}

TEST_F(ScrollTest, ArrowTriangles) {
  add_column(10);
  sgui::TKVScrollBar* bar = box->vertical_bar;
  HWND h = bar->Handle();
  const int end = 133 - 15;  // the down arrow's top in the bar
  // All three rows look at the down arrow; "up" means not pressed.
  struct look {
    const char* name;
    bool pressed, enabled;
    COLORREF centre, shifted_tip, corner;
  };
  // Down: (3, 4), (11, 4), (7, 10); pressed one pixel right and down.
  for (const look& l : std::vector<look>{{"up", false, true, kBlack, kLight, kLight},
                                         {"pressed", true, true, kBlack, kBlack, kDark},
                                         {"disabled", false, false, kLightGrey, kLight, kLight}}) {
    SCOPED_TRACE(l.name);
    // Setting the field changes the look alone: no mouse press is sent, so no repeat starts and
    // nothing scrolls.
    bar->end_button->pressed = l.pressed;
    bar->end_button->SetEnabled(l.enabled);
    bar->end_button->Repaint();
    pump();
    EXPECT_EQ(pixel(h, 7, end + 6), l.centre);
    // Pressing moves the tip from (7, 10) to (8, 11), a pixel that is background in the other two
    // states.
    EXPECT_EQ(pixel(h, 8, end + 11), l.pressed ? kBlack : COLORREF(0xF0F0F0));
    EXPECT_EQ(pixel(h, 0, end), l.corner);
  }
  // Up: (3, 9), (11, 9), (7, 3).
  EXPECT_EQ(pixel(h, 7, 7), kBlack);
  // Two rows below the triangle's base at y 9, so this is background, while (7, 7) above lies
  // inside.
  EXPECT_EQ(pixel(h, 7, 11), COLORREF(0xF0F0F0));
}

}  // namespace
