// The widget toolkit's rules: dock layout, lazy layout and the paint walk,
// hit testing, invalidation, input routing with capture, hover, wheel and
// drag and drop, and popups.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "platform/core/test_hooks.h"
#include "plugin/graphics/d2d_graphics.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/toolkit/l_container.h"
#include "plugin/toolkit/l_control_manager.h"
#include "plugin/toolkit/l_root_control.h"
#include "plugin/toolkit/popup_manager.h"

namespace kvplus {
namespace {

// Shared by all probes, so the order of entries is the order of events across controls.
// ToolkitTest::SetUp empties it, and ToolkitTest::log() empties it again after each reading.
std::vector<std::string> g_log;

// %g drops trailing zeros, so 10.0f becomes "10" and the expected log lines can be written with
// whole numbers.
std::string fmt(float v) {
  char s[32];
  std::snprintf(s, sizeof s, "%g", double(v));
  return s;
}

// A control that writes what happens to it into g_log, under its name.
class Probe : public LContainer {
public:
  explicit Probe(std::string name) : name(std::move(name)) {}
  void say(const std::string& what) { g_log.push_back(name + " " + what); }
  void say(const std::string& what, float px, float py) { say(what + " " + fmt(px) + "," + fmt(py)); }

  void left_button_down(LMouseEvent* e) override { say("down", e->x, e->y); }
  void left_button_up(LMouseEvent* e) override { say("up", e->x, e->y); }
  void right_button_down(LMouseEvent* e) override { say("rdown", e->x, e->y); }
  void right_button_up(LMouseEvent* e) override { say("rup", e->x, e->y); }
  void mouse_enter() override { say("enter"); }
  void mouse_leave() override { say("leave"); }
  void mouse_move(LMouseEvent* e) override { say("move", e->x, e->y); }
  void mouse_wheel(LWheelEvent* e) override {
    say("wheel");
    // The event is logged before this answer, so a probe that declines the wheel still leaves a
    // line. With takes_wheel at 0 the event stays unhandled and goes on to the ancestors.
    e->handled = takes_wheel;
  }
  void drag_enter(LDragEvent* e) override { say("drag_enter", e->x, e->y); }
  void drag_leave(LDragEvent* e) override { say("drag_leave", e->x, e->y); }
  void drag_over(LDragEvent* e) override { say("drag_over", e->x, e->y); }
  void drop(LDragEvent* e) override { say("drop", e->x, e->y); }
  // The payload must hold exactly an int, as the 7 given to begin_drag does; accepts alone is not
  // enough.
  bool accepts_drag(LDragEvent e) override { return accepts && e.payload.type() == typeid(int); }
  void moved(float, float) override { say("moved"); }
  void resized(float w, float h) override {
    say("resized");
    // The base still runs, so the container's own reaction to a new size stays part of what the
    // tests observe.
    LContainer::resized(w, h);
  }
  void layout(LLayoutContext* c) override {
    ++layouts;
    LContainer::layout(c);
  }
  // Counts instead of drawing, so a test can tell whether the paint walk reached this control.
  void draw(LGraphics*) override { ++draws; }

  std::string name;
  unsigned char takes_wheel = 0;
  bool accepts = false;
  int layouts = 0, draws = 0;
};

// Writes the fields directly instead of calling set_bounds, so building a tree puts no "moved" or
// "resized" lines into g_log.
std::shared_ptr<Probe> probe(const std::string& name, float x, float y, float w, float h, int dock = 0) {
  auto p = make_control<Probe>(name);
  p->x = x, p->y = y, p->width = w, p->height = h;
  p->dock = dock;
  return p;
}

// --- dock layout ---------------------------------------------------------------

struct dock_child {
  // As the table shows: 1 is left, 2 top, 3 right, 4 bottom and 5 fill. Other values, such as 0
  // and 7, leave the child's bounds alone.
  int dock;
  float w, h;
  bool visible;
  // The bounds after layout, in the container's coordinates; for a child that is not placed they
  // equal the start bounds in kept.
  LRect expected;
};

struct dock_case {
  const char* what;
  float width, height;
  std::vector<dock_child> children;
};

// Runs dock_layout on a bare container without root or paint. In the first case the tops end at 10
// and, after a gap of 3, at 33, so the middle starts at 36. The bottom child starts at 90, and its
// gap ends the middle at 87, which leaves a height of 51. The left child takes 15 and the right
// one 25 without gaps, so the fill is 60 wide.
TEST(DockLayout, Table) {
  constexpr LRect kept{1, 2, 3, 4};  // where children that are not placed start
  const dock_case cases[] = {
      {"top and bottom with spacing, left and right without, fill the rest",
       100, 100,
       {{2, 3, 10, true, {0, 0, 100, 10}},
        {2, 3, 20, true, {0, 13, 100, 20}},
        {4, 3, 10, true, {0, 90, 100, 10}},
        {1, 15, 4, true, {0, 36, 15, 51}},
        {3, 25, 4, true, {75, 36, 25, 51}},
        {5, 3, 4, true, {15, 36, 60, 51}}}},
      {"children after a fill keep their bounds", 100, 100,
       {{5, 3, 4, true, {0, 0, 100, 100}}, {2, 3, 4, true, kept}}},
      {"an invisible child is skipped", 100, 100,
       {{2, 3, 4, false, kept}, {2, 3, 10, true, {0, 0, 100, 10}}}},
      {"no height left: the turn is skipped, and the later ones too", 100, 30,
       {{2, 3, 20, true, {0, 0, 100, 20}},
        {2, 3, 20, true, {0, 23, 100, 20}},
        {2, 3, 4, true, kept},
        {1, 3, 4, true, kept}}},
      {"no width left", 100, 50, {{1, 100, 4, true, {0, 0, 100, 50}}, {2, 3, 4, true, kept}}},
      {"an unknown dock is left alone", 100, 50, {{0, 3, 4, true, kept}, {7, 3, 4, true, kept}}},
  };
  for (const dock_case& c : cases) {
    SCOPED_TRACE(c.what);
    auto box = make_control<LContainer>();
    box->width = c.width, box->height = c.height;
    std::vector<std::shared_ptr<LControl>> kids;
    for (const dock_child& d : c.children) {
      auto kid = make_control<LControl>();
      kid->x = kept.x, kid->y = kept.y, kid->width = d.w, kid->height = d.h;
      if (d.w == 3 && d.h == 4) kid->width = kept.width, kid->height = kept.height;
      kid->dock = d.dock;
      kid->visible = d.visible;
      // The index 0 does not reverse the order: a child goes to the end, so docking takes its
      // turns in table order and kids matches c.children index by index.
      box->insert_child(0, kid);
      kids.push_back(kid);
    }
    LLayoutContext ctx;
    box->dock_layout(&ctx);
    for (size_t i = 0; i < kids.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ((LRect{kids[i]->x, kids[i]->y, kids[i]->width, kids[i]->height}), c.children[i].expected);
    }
  }
}

// --- a window: a root with a host record, a memory backend and the managers -------

class ToolkitTest : public kvtest::gui_fixture {
protected:
  void SetUp() override {
    gui_fixture::SetUp();
    g_log.clear();
    invalidations.clear();
    // The host entry is a plain function pointer, so its lambda cannot capture the fixture and
    // finds it through this static. It must be set before anything can report an invalid area.
    current = this;
    record.host_invalidate_rect = [](widget_host_record*, float x, float y, float w, float h) {
      current->invalidations.push_back(LRect{x, y, w, h});
    };
    root = make_control<LRootControl>(&record);
    record.root = root.get();
    // Set as fields, to the same 200 × 100 as the memory backend below, so a full paint covers
    // exactly the bitmap.
    root->width = 200, root->height = 100;
    backend = std::make_shared<D2dMemoryGraphics>(200, 100);
    graphics = std::make_shared<LGraphics>(backend);
  }
  void TearDown() override {
    current = nullptr;
    gui_fixture::TearDown();
  }

  void paint() {
    // The paint walk skips what lies outside the clip, so the clip is reset to the whole root
    // before each paint. The ASSERT below ends only this helper on failure, not the test that
    // called it.
    graphics->clip = {0, 0, root->width, root->height};
    ASSERT_EQ(backend->paint([&] { root->paint(graphics.get()); }), result_ok);
  }
  // Takes window coordinates. The record travels with the event and ties it to this window's root,
  // which SetUp has stored in record.root.
  widget_mouse_event at(float x, float y) { return widget_mouse_event{x, y, &record}; }
  void down(float x, float y) {
    auto e = at(x, y);
    manager.left_button_down(&e);
  }
  void up(float x, float y) {
    auto e = at(x, y);
    manager.left_button_up(&e);
  }
  void move(float x, float y) {
    auto e = at(x, y);
    manager.mouse_move(&e);
  }
  // Hands out the lines and empties the log, so an expectation sees only what happened since the
  // previous call. A bare log() discards the lines of the setup.
  std::vector<std::string> log() {
    auto out = g_log;
    g_log.clear();
    return out;
  }

  static ToolkitTest* current;
  // Declared before root, which is made with its address: members die in reverse order, so the
  // record outlives the fixture's hold on the root.
  widget_host_record record{};
  std::shared_ptr<LRootControl> root;
  std::shared_ptr<D2dMemoryGraphics> backend;
  std::shared_ptr<LGraphics> graphics;
  LControlManager manager;
  std::vector<LRect> invalidations;
};
ToolkitTest* ToolkitTest::current = nullptr;

using strings = std::vector<std::string>;

TEST_F(ToolkitTest, UnchangedBoundsSayNothingAndASizeChangeLaysOutEachControlOnce) {
  auto outer = probe("outer", 10, 10, 100, 60, 0);
  auto inner = probe("inner", 0, 0, 50, 20, 2);  // docked at the top of outer
  auto leaf = probe("leaf", 5, 5, 10, 10, 0);
  root->insert_child(0, outer);
  outer->insert_child(0, inner);
  inner->insert_child(0, leaf);
  // Does the first layout, so that the counts and flags below start from a settled tree.
  paint();
  log();
  invalidations.clear();

  outer->set_bounds(outer->x, outer->y, outer->width, outer->height);
  EXPECT_TRUE(log().empty());
  EXPECT_TRUE(invalidations.empty());

  // A paint with nothing changed lays out nothing.
  outer->layouts = inner->layouts = leaf->layouts = 0;
  paint();
  EXPECT_EQ(outer->layouts + inner->layouts + leaf->layouts, 0);

  // Only the width changes, from 100 to 120. The position stays, which is why the log has "outer
  // resized" without "outer moved".
  outer->set_bounds(10, 10, 120, 60);
  EXPECT_EQ(log(), (strings{"outer resized"}));
  // Resizing lays nothing out by itself: laid_out reads 0 for all three, descendants included, and
  // the work waits for the next paint.
  EXPECT_EQ(outer->laid_out + inner->laid_out + leaf->laid_out, 0);
  EXPECT_EQ(invalidations.size(), 2u);  // the old area, then the new one
  paint();
  EXPECT_EQ(outer->layouts, 1);
  EXPECT_EQ(inner->layouts, 1);  // by the dock layout's set_width, not again by the paint
  EXPECT_EQ(leaf->layouts, 1);
  // inner is docked at the top, so it takes over the new width of outer.
  EXPECT_EQ(inner->width, 120);
}

TEST_F(ToolkitTest, ChildrenOutsideTheClipAreNeitherPaintedNorLaidOut) {
  auto box = probe("box", 0, 0, 200, 100);
  box->scroll_y = 50;  // shows its children's space from y 50 on
  // Appears at y 60 − 50 = 10 in the window, well inside the view.
  auto shown = probe("shown", 0, 60, 20, 20);
  auto touching = probe("touching", 0, 30, 20, 20);  // bottom edge meets the view's top at 50
  // Ends at y 20, 30 above the view's top. It is culled before its layout as well as its drawing,
  // so both of its counts stay 0.
  auto above = probe("above", 0, 0, 20, 20);
  // Has the same bounds as shown, so only the visible flag can explain why it is not drawn.
  auto hidden = probe("hidden", 0, 60, 20, 20);
  hidden->visible = 0;
  for (auto c : {shown, touching, above, hidden}) box->insert_child(0, c);
  root->insert_child(0, box);
  paint();
  EXPECT_EQ(shown->draws, 1);
  EXPECT_EQ(touching->draws, 1);
  EXPECT_EQ(above->draws, 0);
  EXPECT_EQ(above->layouts, 0);
  EXPECT_EQ(hidden->draws, 0);
}

TEST_F(ToolkitTest, HitTesting) {
  auto box = probe("box", 10, 10, 100, 50);
  auto under = probe("under", 0, 0, 50, 50);
  auto over = probe("over", 20, 0, 50, 50);
  box->insert_child(0, under);
  box->insert_child(0, over);
  root->insert_child(0, box);

  // box->hit_test takes points in box's own space, while the root calls below use window
  // coordinates, which are 10 larger on both axes here.
  EXPECT_EQ(box->hit_test(100, 10), nullptr);  // x = width misses
  EXPECT_EQ(box->hit_test(10, 50), nullptr);   // y = height misses
  EXPECT_EQ(box->hit_test(99, 49), box);
  // Both children cover x 30. over was inserted last, so it lies on top and wins; at x 10 only
  // under is there, because over starts at 20.
  EXPECT_EQ(box->hit_test(30, 5), over);       // topmost first
  EXPECT_EQ(box->hit_test(10, 5), under);
  EXPECT_EQ(root->hit_test(1, 1), root);
  // The point lies outside box, and this variant does not offer the root itself as the answer.
  EXPECT_EQ(root->hit_test_descendants(1, 1), nullptr);

  box->hit_testable = 0;
  // The point is (95, 5) inside box, to the right of under, which ends at 50, and of over, which
  // ends at 70.
  EXPECT_EQ(root->hit_test(105, 15), root);  // box's own area falls through
  EXPECT_EQ(root->hit_test(15, 15), under);  // its children are still hit
  over->enabled = 0;
  EXPECT_EQ(root->hit_test(40, 15), over);   // disabled: the router decides
}

TEST_F(ToolkitTest, InvalidationClimbsToTheHostInRootCoordinates) {
  auto outer = probe("outer", 10, 20, 100, 100);
  outer->scroll_x = 3;
  outer->scroll_y = 30;
  auto inner = probe("inner", 5, 40, 50, 50);
  auto leaf = probe("leaf", 1, 2, 10, 10);
  root->insert_child(0, outer);
  outer->insert_child(0, inner);
  inner->insert_child(0, leaf);
  invalidations.clear();
  // The rectangle is in leaf's own coordinates. Its size goes up unchanged; only its origin is
  // shifted by the ancestors' positions and scroll offsets.
  leaf->invalidate_rect(1, 1, 4, 5);
  ASSERT_EQ(invalidations.size(), 1u);
  // 1 + 1 (leaf) + 5 − 3 (inner in scrolled outer) + 10 (outer); y: 1 + 2 + 40 − 30 + 20.
  EXPECT_EQ(invalidations[0], (LRect{14, 33, 4, 5}));

  invalidations.clear();
  inner->visible = 0;  // an invisible parent stops it; the control's own flag is not read
  leaf->invalidate();
  EXPECT_TRUE(invalidations.empty());
  inner->visible = 1;
  leaf->visible = 0;
  leaf->invalidate();
  EXPECT_EQ(invalidations.size(), 1u);
}

TEST_F(ToolkitTest, HoverLeavesThenEntersThenMoves) {
  auto a = probe("a", 0, 0, 50, 50);
  auto b = probe("b", 50, 0, 50, 50);
  root->insert_child(0, a);
  root->insert_child(0, b);
  move(10, 10);
  move(12, 10);
  move(60, 20);
  // Entering and the first move come from one event. Hover moves keep window coordinates: b starts
  // at x 50 but hears 60,20, not 10,20. Staying inside a brings no second enter.
  EXPECT_EQ(log(), (strings{"a enter", "a move 10,10", "a move 12,10", "a leave", "b enter", "b move 60,20"}));
  // Losing the focus ends the hover with a leave, although the pointer has not moved.
  manager.kill_focus();
  EXPECT_EQ(log(), (strings{"b leave"}));
  EXPECT_EQ(manager.hover, nullptr);
}

TEST_F(ToolkitTest, PressCapturesAndADisabledControlTakesNothing) {
  auto a = probe("a", 10, 10, 40, 40);
  auto off = probe("off", 100, 10, 40, 40);
  off->enabled = 0;
  root->insert_child(0, a);
  root->insert_child(0, off);

  down(20, 20);
  move(120, 20);  // captured: the move goes to a, localized; no hover change
  down(110, 20);  // a press on the disabled control changes nothing
  up(130, 30);
  // Captured events are relative to a, which sits at (10, 10): the move to (120, 20) arrives as
  // 110,10 even though it lies over another control. The press on off leaves the capture with a,
  // so the release still goes there.
  EXPECT_EQ(log(), (strings{"a down 10,10", "a move 110,10", "a up 120,20"}));
  EXPECT_EQ(manager.pressed, nullptr);
  // The press came without a move before it, and moves under capture start no hover.
  EXPECT_EQ(manager.hover, nullptr);
  move(20, 20);  // released: hover logic again
  EXPECT_EQ(log(), (strings{"a enter", "a move 20,20"}));
}

TEST_F(ToolkitTest, DragAndDropWithLocalizedRecords) {
  auto source = probe("source", 0, 0, 40, 40);
  auto first = probe("first", 50, 0, 40, 40);
  auto second = probe("second", 100, 0, 40, 40);
  auto refuses = probe("refuses", 150, 0, 40, 40);
  first->accepts = second->accepts = true;
  for (auto c : {source, first, second, refuses}) root->insert_child(0, c);

  down(10, 10);
  // Starts while source still holds the press from the line above. From here on the moves go to
  // the controls under the pointer, and source hears neither them nor the release.
  manager.begin_drag(source, 7);
  move(60, 5);
  move(61, 6);
  move(110, 5);
  move(160, 5);  // nothing accepts here
  move(120, 8);
  up(125, 9);
  // Points are relative to the control that hears them. A leave carries the point of the move that
  // left: 110 − 50 = 60 for first, 160 − 100 = 60 for second. An enter is followed by an over at
  // the same point, while the drop at 125 − 100 = 25 comes with no over or leave of its own.
  EXPECT_EQ(log(), (strings{"source down 10,10", "first drag_enter 10,5", "first drag_over 10,5",
                            "first drag_over 11,6", "first drag_leave 60,5", "second drag_enter 10,5",
                            "second drag_over 10,5", "second drag_leave 60,5", "second drag_enter 20,8",
                            "second drag_over 20,8", "second drop 25,9"}));
  EXPECT_FALSE(manager.dragging());

  // The drag ended the press: the next move without buttons hovers.
  move(170, 10);
  EXPECT_EQ(log(), (strings{"refuses enter", "refuses move 170,10"}));
}

TEST_F(ToolkitTest, WheelWalksUpThroughEnabledAncestors) {
  auto scroll_box = probe("box", 0, 0, 200, 100);
  auto body = probe("body", 0, 0, 200, 100);
  auto row = probe("row", 0, 0, 200, 20);
  scroll_box->insert_child(0, body);
  body->insert_child(0, row);
  root->insert_child(0, scroll_box);
  body->enabled = 0;  // skipped, not a stop
  scroll_box->takes_wheel = 1;
  widget_wheel_event e{5, 5, -120, &record};
  manager.mouse_wheel(&e);
  // row is asked first because it lies under the pointer, and declines. The walk then passes the
  // disabled body and reaches box, which takes the event.
  EXPECT_EQ(log(), (strings{"row wheel", "box wheel"}));

  // Once row handles the wheel, the walk ends there and box hears nothing.
  row->takes_wheel = 1;
  manager.mouse_wheel(&e);
  EXPECT_EQ(log(), (strings{"row wheel"}));
}

TEST_F(ToolkitTest, RightButtonGoesThroughTheRootToItsTarget) {
  auto a = probe("a", 10, 10, 40, 40);
  root->insert_child(0, a);
  auto e = at(20, 30);
  manager.right_button_down(&e);
  // Lies outside a, yet the release goes to a because the press made it the right button's target.
  // The point is still relative to a: 90 − 10 = 80. The release then clears right_target.
  auto f = at(90, 90);
  manager.right_button_up(&f);
  EXPECT_EQ(log(), (strings{"a rdown 10,20", "a rup 80,80"}));
  EXPECT_EQ(root->right_target, nullptr);
}

TEST_F(ToolkitTest, DetachedControlsWithoutAnOwnerThrowBeforeChanging) {
  // Lives on the stack, so no shared_ptr owns it and a shared pointer to itself cannot be
  // obtained; that is where bad_weak_ptr comes from.
  Probe loose("loose");
  EXPECT_THROW(loose.set_parent(root.get()), std::bad_weak_ptr);
  // An aliasing shared_ptr with an empty owner: it points at loose and is not null, but owns
  // nothing, so the missing owner is what makes the insertion throw.
  EXPECT_THROW(root->insert_child(0, std::shared_ptr<LControl>(std::shared_ptr<LControl>(), &loose)), std::bad_weak_ptr);
  EXPECT_EQ(loose.parent, nullptr);
  EXPECT_TRUE(root->children.empty());

  // The index reaches child_added only: the child goes to the end.
  auto a = probe("a", 0, 0, 1, 1), b = probe("b", 0, 0, 1, 1);
  root->insert_child(0, a);
  root->insert_child(0, b);
  EXPECT_EQ(root->children.back(), b);
  // The end of children is the front: the hit test above finds the child inserted last first.
  a->bring_to_front();
  EXPECT_EQ(root->children.back(), a);
}

// --- popups --------------------------------------------------------------------

class PopupTest : public ToolkitTest {
protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    popup_test = this;
    // The monitor starts at x 100 instead of 0, so clamping to zero and clamping to its real left
    // edge give different results.
    paint::test_hooks().primary_screen = [] { return RECT{100, 0, 900, 600}; };
    paint::test_hooks().virtual_screen = [] { return RECT{100, 0, 900, 600}; };
    block.host_create_popup_form = [](void* context) {
      ++popup_test->created;
      // The context is the host_context set on popups below, so the host gets its own block back.
      EXPECT_EQ(context, &popup_test->block);
      // Held by pointer so that a record keeps its address when the vector grows; its root and the
      // entries in shown refer to it by that address.
      auto& r = popup_test->popup_records.emplace_back(std::make_unique<widget_host_record>());
      r->panel_index = -2;
      r->host_show_popup = [](widget_host_record* rec, float x, float y, float w, float h) {
        popup_test->shown.push_back({rec, LRect{x, y, w, h}});
      };
      auto popup_root = make_control<LPopupRootControl>(r.get());
      r->root = popup_root.get();
      // Stands in for the host's window creation: the new root goes into the pool, where
      // show_popup picks it up. The pool also keeps it alive, as the record holds a bare pointer.
      popup_test->popups.free_roots.push_back(popup_root);
    };
    set_block(&block);
    popups.host_context = &block;
  }
  void TearDown() override {
    set_block(nullptr);
    ToolkitTest::TearDown();
  }

  static PopupTest* popup_test;
  paint::scoped_test_hooks hooks;
  plugin_interface block{};
  PopupManager popups;
  int created = 0;
  std::vector<std::unique_ptr<widget_host_record>> popup_records;
  std::vector<std::pair<widget_host_record*, LRect>> shown;
};
PopupTest* PopupTest::popup_test = nullptr;

TEST_F(PopupTest, ClampedToTheNearestMonitorAndOneOpenAtATime) {
  auto menu = probe("menu", 0, 0, 10, 10);
  show_popup(menu, 850, 580, 100, 50);
  ASSERT_EQ(shown.size(), 1u);
  // 850 + 100 passes the right edge at 900, so x becomes 800; 580 + 50 passes the bottom at 600,
  // so y becomes 550.
  EXPECT_EQ(shown[0].second, (LRect{800, 550, 100, 50}));  // ends at the right and bottom edges
  EXPECT_EQ(created, 1);
  EXPECT_EQ(menu->dock, 5);
  ASSERT_EQ(popups.open_popups.size(), 1u);
  // Kept to show below that the second popup gets the same root.
  LRootControl* first_root = popups.open_popups[0].first.get();
  EXPECT_EQ(menu->parent, first_root);

  auto wide = probe("wide", 0, 0, 10, 10);
  show_popup(wide, 500, 10, 1000, 50);  // wider than the monitor: never left of its left edge
  // Fitting the right edge would give 900 − 1000 = −100, so the left edge at 100 wins and the
  // popup runs past the right. The width is not cut.
  EXPECT_EQ(shown.back().second, (LRect{100, 10, 1000, 50}));
  EXPECT_EQ(created, 1);  // the first root came back to the pool and was reused
  // Opening a second popup closes the first and detaches its content, so menu can be shown again
  // later.
  EXPECT_EQ(menu->parent, nullptr);
  EXPECT_EQ(popups.open_popups.size(), 1u);
  EXPECT_EQ(wide->parent, first_root);

  popups.close_all();
  EXPECT_TRUE(popups.open_popups.empty());
  EXPECT_EQ(popups.free_roots.size(), 1u);
  EXPECT_EQ(wide->parent, nullptr);
}

TEST_F(PopupTest, WithoutAWindowFromTheHostNothingShows) {
  // With no creation entry and an empty pool there is no root to use, so show_popup must give up
  // before it attaches menu to anything.
  block.host_create_popup_form = nullptr;
  auto menu = probe("menu", 0, 0, 10, 10);
  show_popup(menu, 10, 10, 50, 50);
  EXPECT_TRUE(shown.empty());
  EXPECT_TRUE(popups.open_popups.empty());
  EXPECT_EQ(menu->parent, nullptr);
}

}  // namespace
}  // namespace kvplus
