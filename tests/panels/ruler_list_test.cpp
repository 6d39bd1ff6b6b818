// The ruler list, its add button and the ruler angle control against the
// active picture's ruler set, the current ruler kind and the active view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "app/views/rulers.h"
#include "app_fixture.h"
#include "panels/ruler/ruler_list.h"
#include "picture/ports/pic_listener.h"
#include "canvas/canvas_view.h"

namespace {

using namespace paint;

// Hears the picture's messages.
struct message_spy : PicListener {
  // Registers itself for its whole lifetime, so the picture must outlive the spy: the destructor
  // calls back into it. Only messages sent after construction are recorded.
  explicit message_spy(Pic* p) : PicListener("spy"), pic(p) { pic->add_listener(this); }
  ~message_spy() override { pic->remove_listener(this); }
  void message(std::string text) override { seen.push_back(text); }
  Pic* pic;
  std::vector<std::string> seen;
};

class RulerListTest : public kvtest::app_panel_fixture {
protected:
  // Called by each test rather than by SetUp, so that a test decides whether a picture is already
  // open when the controls are made. The add button has to be given its list by hand.
  void make_panel() {
    list = place<TRulerList>(150, 200);
    add = place<TRulerListAddButton>(60, 20);
    add->list = list;
    angle = place<RulerAngleCtrl>(150, 20);
  }
  // Reads the rows in list order. A row without a ruler shows up as "(none)", so a recycled row
  // left among the items fails a comparison instead of dereferencing null.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (int i = 0; i < list->items.size(); ++i) {
      TRulerListItem* row = list->Row(i);
      out.push_back(row->ruler ? row->ruler->name : "(none)");
    }
    return out;
  }
  // The active view's line from (x1, y1) to (x2, y2) as the current ruler.
  void set_ruler(double x1, double y1, double x2, double y2) {
    auto* view = dynamic_cast<CanvasView*>(active());
    // A failed ASSERT returns from this helper only; the calling test carries on with the points
    // unset.
    ASSERT_NE(view, nullptr);
    view->ruler_a = c_dpoint(x1, y1);
    view->ruler_b = c_dpoint(x2, y2);
  }

  TRulerList* list = nullptr;
  TRulerListAddButton* add = nullptr;
  RulerAngleCtrl* angle = nullptr;
};

TEST_F(RulerListTest, WithoutAPictureTheListIsEmptyAndAddDoesNothing) {
  make_panel();
  // Kind 2 is one that enables the add button, so the list stays empty for want of a picture and
  // not because of the kind.
  set_ruler_enabled(2);
  EXPECT_EQ(list->picture, nullptr);
  add->Click();
  EXPECT_EQ(list->items.size(), 0);
}

TEST_F(RulerListTest, AddingNamesRowsByKindAndFirstFreeNumber) {
  Pic* pic = open_picture(200, 200);
  make_panel();
  set_ruler_enabled(2);
  set_ruler(10.55, 20, 30, 40.26);
  add->Click();
  // Nothing changes between the two clicks, so the second ruler has the same definition and
  // differs only in its number: 1 is taken, 2 is free.
  add->Click();
  EXPECT_EQ(names(), (std::vector<std::string>{"平行線1", "平行線2"}));
  ASSERT_EQ(pic->rulers.rulers.size(), 2);
  // The text is the kind followed by the coordinates in tenths, cut and not rounded: 10.55 becomes
  // 105 and 40.26 becomes 402.
  EXPECT_EQ(pic->rulers.rulers[0]->definition, "2,105,200,300,402");
  // A kind without a text form stores nothing.
  set_ruler_enabled(4);
  add->Click();
  EXPECT_EQ(pic->rulers.rulers.size(), 2);
}

TEST_F(RulerListTest, RemovingMovesLaterRowsUpAndRowsAreRecycled) {
  Pic* pic = open_picture(200, 200);
  make_panel();
  for (const char* name : {"a", "b", "c"}) list->AddRuler(new RulerData(name, "1,0,0,10,10"));
  // The row pointers are kept so that later checks can tell a reused row from a newly made one.
  auto* first = list->Row(0);
  auto* second = list->Row(1);
  auto* third = list->Row(2);
  // Rows are 20 high, so the three tops are 0, 20 and 40.
  EXPECT_EQ(second->item_y, 20);
  EXPECT_EQ(third->item_y, 40);
  EXPECT_EQ(second->Width(), list->body->Width());

  // Removing takes the ruler out of the picture's set as well, and the row moves to the spares
  // with its ruler cleared. The rows below move up by 20.
  first->remove_button->Click();
  EXPECT_EQ(names(), (std::vector<std::string>{"b", "c"}));
  EXPECT_EQ(second->item_y, 0);
  EXPECT_EQ(third->item_y, 20);
  EXPECT_EQ(second->Top(), 0);
  EXPECT_EQ(pic->rulers.rulers.size(), 2);
  ASSERT_EQ(list->spare.size(), 1);
  EXPECT_EQ(list->spare[0], first);
  EXPECT_EQ(first->ruler, nullptr);

  // The next ruler takes the spare row.
  list->AddRuler(new RulerData("d", "1,0,0,10,10"));
  // The reused row goes to the end, index 2, and not back to its old place at the top.
  EXPECT_EQ(list->Row(2), first);
  EXPECT_EQ(list->spare.size(), 0);

  // Another picture shows its own set; the rows wait as spares.
  Pic* other = open_picture(100, 100);
  EXPECT_EQ(list->picture, other);
  EXPECT_EQ(list->items.size(), 0);
  EXPECT_EQ(list->spare.size(), 3);
  // The list must have stopped following the first picture; otherwise this ruler would appear as a
  // row of the second one.
  pic->rulers.add_ruler(new RulerData("unseen", "1,0,0,1,1"));
  EXPECT_EQ(list->items.size(), 0);
}

// Adding and angle are independent: kind 1 has an angle but cannot be added, kinds 3 and 9 the
// reverse, kind 2 has both, and 4 and 0 have neither.
TEST_F(RulerListTest, TheKindEnablesTheAddButtonAndTheAngleControls) {
  open_picture(64, 64);
  make_panel();
  struct kind_case {
    int kind;
    bool add, angle;
  } cases[] = {{4, false, false}, {1, false, true}, {2, true, true}, {3, true, false}, {9, true, false}, {0, false, false}};
  for (const kind_case& c : cases) {
    set_ruler_enabled(c.kind);
    EXPECT_EQ(add->Enabled(), c.add) << "kind " << c.kind;
    EXPECT_EQ(angle->slider->Enabled(), c.angle) << "kind " << c.kind;
    EXPECT_EQ(angle->check_box->Enabled(), c.angle) << "kind " << c.kind;
    // A control made now starts the same way.
    auto* fresh = place<TRulerListAddButton>(60, 20);
    EXPECT_EQ(fresh->Enabled(), c.add) << "kind " << c.kind;
    delete fresh;
  }
}

TEST_F(RulerListTest, MovingTheAngleShowsHiddenRulersAndLocksTheAngle) {
  Pic* pic = open_picture(64, 64);
  make_panel();
  set_ruler_enabled(1);
  message_spy spy(pic);
  ASSERT_FALSE(pic->rulers_shown);
  EXPECT_EQ(angle->slider->Caption(), "角度");
  EXPECT_EQ(angle->slider->max, 180);
  angle->slider->LButtonDown(angle->slider->Width() / 2, 5, 0);
  angle->slider->LButtonUp(angle->slider->Width() / 2, 5, 0);
  EXPECT_TRUE(angle->check_box->GetChecked());
  EXPECT_TRUE(get_param_bool(30505));
  // Compared with what the slider reports, not with a fixed angle, since the value follows from a
  // pixel position and the slider's width.
  EXPECT_NEAR(get_param_double(30504), angle->slider->GetValue(), 1e-9);
  EXPECT_TRUE(pic->rulers_shown);
  EXPECT_EQ(spy.seen, (std::vector<std::string>{"ruler_on"}));
  // Shown rulers stay as they are.
  angle->slider->LButtonDown(5, 5, 0);
  angle->slider->LButtonUp(5, 5, 0);
  EXPECT_TRUE(pic->rulers_shown);
  // The count stays at 1 because the message goes out when the rulers become shown, not on each
  // move.
  EXPECT_EQ(spy.seen.size(), 1u);
}

TEST_F(RulerListTest, ATitleAppliesItsRulerToTheActiveView) {
  Pic* pic = open_picture(200, 200);
  make_panel();
  // Starts from kind 3 so that the ruler's own kind 2 is seen to replace it when the title is
  // pressed.
  set_ruler_enabled(3);
  list->AddRuler(new RulerData("r", "2,105,200,300,402"));
  auto* row = list->Row(0);
  row->title->LButtonDown(3, 3, 0);
  auto* view = dynamic_cast<CanvasView*>(active());
  EXPECT_EQ(current_ruler_kind(), 2);
  EXPECT_TRUE(pic->rulers_shown);
  // Reading divides the tenths again: 105 gives 10.5 and 402 gives 40.2, and writing the view back
  // yields the same text.
  EXPECT_DOUBLE_EQ(view->ruler_a.x, 10.5);
  EXPECT_DOUBLE_EQ(view->ruler_b.y, 40.2);
  EXPECT_EQ(ruler_to_text(view), "2,105,200,300,402");
}

TEST_F(RulerListTest, RulerTextsAsATable) {
  open_picture(64, 64);
  auto* view = dynamic_cast<CanvasView*>(active());
  view->ruler_a = c_dpoint(10.55, 20);
  view->ruler_b = c_dpoint(30, 40.26);
  // Kind 1 writes both points, kinds 3 and 9 only the first, and kinds 4 and 0 give an empty text.
  struct text_case {
    int kind;
    const char* text;
  } cases[] = {{1, "1,105,200,300,402"}, {3, "3,105,200"}, {9, "9,105,200"}, {4, ""}, {0, ""}};
  for (const text_case& c : cases) {
    set_ruler_enabled(c.kind);
    EXPECT_EQ(ruler_to_text(view), c.text) << "kind " << c.kind;
  }
  EXPECT_EQ(ruler_to_text(nullptr), "");
  // Too few fields: "error", the points untouched.
  std::string log;
  // The sink captures the local log by reference, so it has to be reset before the test ends.
  test_hooks().debug_sink = [&](std::string_view t) { log += std::string(t) + "\n"; };
  apply_ruler_text(view, "3,100");
  EXPECT_EQ(log, "error\n");
  // The table above ended on kind 0, so the kind is taken from the text even though its point is
  // refused.
  EXPECT_EQ(current_ruler_kind(), 3);
  EXPECT_DOUBLE_EQ(view->ruler_a.x, 10.55);
  // A coordinate that is no integer makes the text unusable, not a point at 0.
  log.clear();
  apply_ruler_text(view, "1,nan,0,0,0");
  test_hooks().debug_sink = nullptr;
  EXPECT_EQ(log, "error\n");
  EXPECT_DOUBLE_EQ(view->ruler_a.x, 10.55);
}

// Points from the settings file may be anything: the tenths are held at the
// ends of the 32-bit range (and NaN is 0), never an undefined conversion.
TEST_F(RulerListTest, HugeRulerPointsSaturateInTheText) {
  open_picture(64, 64);
  auto* view = dynamic_cast<CanvasView*>(active());
  // Kind 9 writes only the first point, so each case tries two values at once. 214748365 is
  // 2147483650 in tenths, just past the 32-bit maximum, while 214748364.5 is 2147483645 and fits.
  struct point_case {
    c_dpoint a;
    const char* text;
  } cases[] = {
      {{1e300, 214748365}, "9,2147483647,2147483647"},
      {{-1e300, -214748365}, "9,-2147483648,-2147483648"},
      {{214748364.5, -214748364.5}, "9,2147483645,-2147483645"},  // just inside: exact
      {{std::nan(""), std::numeric_limits<double>::infinity()}, "9,0,2147483647"},
  };
  set_ruler_enabled(9);
  for (const point_case& c : cases) {
    view->ruler_a = c.a;
    EXPECT_EQ(ruler_to_text(view), c.text) << c.a.x << "," << c.a.y;
  }
  // A two-point kind takes the same limits through the second point as well.
  set_ruler_enabled(2);
  view->ruler_a = c_dpoint(1e300, 0);
  view->ruler_b = c_dpoint(0, -1e300);
  EXPECT_EQ(ruler_to_text(view), "2,2147483647,0,0,-2147483648");
}

}  // namespace
