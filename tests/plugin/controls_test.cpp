// The standard controls, the HSV picker and the command controls, in a
// panel window of a fake host: input through the control manager, drawing
// into a memory target.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plugin_window_fixture.h"
#include "platform/core/test_hooks.h"
#include "plugin/entries.h"
#include "plugin/graphics/d2d_graphics.h"
#include "plugin/graphics/l_graphics.h"
#include "plugin/host_functions.h"
#include "plugin/panels/cmd_controls.h"
#include "plugin/panels/layer_cmd_controls.h"
#include "plugin/plugin.h"
#include "plugin/toolkit/l_button.h"
#include "plugin/toolkit/l_hsv_control.h"
#include "plugin/toolkit/l_layouts.h"
#include "plugin/toolkit/l_root_control.h"
#include "plugin/toolkit/l_scroll.h"
#include "plugin/toolkit/l_slider.h"

namespace kvplus {
namespace {

// Adds nothing to the base fixture. Input goes through the router with down, move and up, or
// straight to a control's handler where the router would not reach it.
class ControlsTest : public PluginWindowTest {};

// --- layouts -------------------------------------------------------------------------

TEST_F(ControlsTest, VerticalLayoutCountsTheLeftInsetTwice) {
  // With 2 on each side and a width of 200, a child gets 200 − 2 − 2 − 2 = 194: the left inset
  // comes off twice, the right one once.
  struct inset_box : LContainer {
    float inset_left() override { return 2; }
    float inset_right() override { return 2; }
    float inset_top() override { return 2; }
    float inset_bottom() override { return 2; }
  };
  auto box = make_control<inset_box>();
  box->layout_object = std::make_shared<LVerticalLinearLayout>();
  box->width = 200, box->height = 100;
  auto a = make_control<LControl>(), b = make_control<LControl>();
  append_child(*box, a);
  append_child(*box, b);
  LLayoutContext ctx;
  box->layout(&ctx);
  EXPECT_EQ((LRect{a->x, a->y, a->width, a->height}), (LRect{2, 2, 194, 20}));
  EXPECT_EQ((LRect{b->x, b->y, b->width, b->height}), (LRect{2, 25, 194, 20}));  // spacing 3
  EXPECT_EQ(box->height, 100);  // the container keeps its size

  auto list = make_control<LItemContainer>();
  auto c = make_control<LControl>(), d = make_control<LControl>();
  d->height = 7;
  append_child(*list, c);
  append_child(*list, d);
  // No layout call follows: set_width alone has to place the children and set the list's own
  // height, 20 + 7 = 27.
  list->set_width(&ctx, 50);  // no spacing; the stack's height taken directly
  EXPECT_EQ((LRect{d->x, d->y, d->width, d->height}), (LRect{0, 20, 50, 7}));
  EXPECT_EQ(list->height, 27);
}

// --- slider ----------------------------------------------------------------------------

TEST(SliderText, Table) {
  // Text is cut to one decimal, not rounded: 50.19 gives 50.1 and 0.05 gives 0. A zero decimal
  // goes with its point, while the zeros of 20 and 100 stay. Scaled rows show value / maximum ×
  // scale: 128 / 255 × 100 = 50.196 reads 50.1.
  struct row {
    double value, scale;
    bool scaled;
    const char* text;
  } rows[] = {{12.34, 0, false, "12.3"}, {7.0, 0, false, "7"},    {0.05, 0, false, "0"},
              {50.19, 0, false, "50.1"}, {100, 0, false, "100"},  {255, 100, true, "100"},
              {128, 100, true, "50.1"},  {20, 0, false, "20"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.text);
    LSlider s;
    s.maximum = 255;
    s.value = r.value;
    s.display_scale = r.scale;
    s.show_scaled = r.scaled;
    EXPECT_EQ(s.value_text(), r.text);
  }
}

// Logs on entry, before handing on to LSlider, into the same list the test's callbacks write to,
// so the log gives one order for both kinds of notification.
struct counting_slider : LSlider {
  void value_committed() override {
    log.push_back("committed " + value_text());
    LSlider::value_committed();
  }
  void value_dragged() override {
    log.push_back("dragged " + value_text());
    LSlider::value_dragged();
  }
  std::vector<std::string> log;
};

TEST_F(ControlsTest, SliderClickNotifiesOnceEachWayAndIgnoresStaleMoves) {
  paint::scoped_test_hooks hooks;
  uint32_t now = 1000;
  paint::test_hooks().clock = [&] { return now; };
  HWND w = top(0, 0, 10, 10);
  // The slider judges a move by the age of the current message, so one has to be posted and pumped
  // to give it a known time.
  PostMessageA(w, WM_USER, 0, 0);
  paint::pump_messages();  // the current message was posted at 1000

  auto s = place(make_control<counting_slider>(), 10, 10);
  s->width = 100;
  s->on_drag = [&](LSlider* sl) { s->log.push_back("on_drag " + sl->value_text()); };
  s->on_change = [&](LSlider* sl) { s->log.push_back("on_change " + sl->value_text()); };
  down(40, 15);  // 30 % of the way
  up(40, 15);
  // The press is 30 pixels into a width of 100, hence 30. In each pair the callback runs ahead of
  // the virtual method, and a repeated notification would show as an extra entry.
  EXPECT_EQ(s->log, (std::vector<std::string>{"on_drag 30", "dragged 30", "on_change 30", "committed 30"}));

  s->log.clear();
  down(40, 15);
  // The age is 1099 − 1000 = 99 ms, just under the limit. At 1100 it is 100 and the move is
  // dropped; x = 90 would otherwise have given 80.
  now = 1099;
  move(60, 15);  // fresh: follows
  EXPECT_EQ(s->value, 50);
  now = 1100;
  move(90, 15);  // waited 100 ms: ignored
  EXPECT_EQ(s->value, 50);
  up(60, 15);

  s->width = 0;  // the router cannot hit it any more; press it directly
  LMouseEvent e{10, 5, 1, 0, 0};
  // With no width there is no fraction to work out from x, so the value has to fall to the
  // minimum.
  s->left_button_down(&e);
  EXPECT_EQ(s->value, s->minimum);
}

TEST_F(ControlsTest, SliderWithoutRangeDrawsNothing) {
  LSlider flat;
  flat.minimum = flat.maximum = 5;
  backend->create_target();
  backend->target->begin_draw();
  flat.paint(g.get());
  backend->target->end_draw();
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(backend->pixel(x, y), 0u);
}

// --- buttons ----------------------------------------------------------------------------

TEST_F(ControlsTest, ButtonReleasedOffItselfIsNoClick) {
  std::vector<std::string> log;
  struct logging_button : LButton {
    // A local struct cannot use the test's local variables, so it gets a pointer, which must be
    // set before the first release.
    std::vector<std::string>* log;
    void released() override { log->push_back("released"); }
  };
  auto b = place(make_control<logging_button>(), 10, 10);
  b->log = &log;
  b->width = 50;
  b->on_click = [&] { log.push_back("click"); };
  b->on_release = [&](LMouseEvent*) { log.push_back("on_release"); };
  down(20, 15);
  EXPECT_TRUE(b->pressed);
  move(100, 100);  // held, off the button
  EXPECT_FALSE(b->pressed);
  up(100, 100);
  // The release still reaches the button from outside its area, so released and on_release run and
  // the click alone is left out. Inside the button, click comes between the two.
  EXPECT_EQ(log, (std::vector<std::string>{"released", "on_release"}));

  log.clear();
  down(20, 15);
  up(21, 16);
  EXPECT_EQ(log, (std::vector<std::string>{"released", "click", "on_release"}));
}

// --- scroll box -------------------------------------------------------------------------

class ScrollTest : public ControlsTest {
protected:
  // Content is 3 + 20 per row + 40 tall: 63 for 1 row, 243 for 10, 443 for 20. Rows are added to
  // the box but measured in its body. The closing paint runs the layout that the tests' sizes and
  // positions depend on.
  void fill(int rows) {
    box = place(make_control<LScrollBox>(), 0, 0);
    box->set_bounds(0, 0, 200, 117);  // body 183 × 100
    box->vertical_only = 1;
    for (int i = 0; i < rows; ++i) append_child(*box, make_control<LControl>());
    paint();
  }
  std::shared_ptr<LScrollBox> box;
};

TEST_F(ScrollTest, ShortContentHidesTheThumbAndPages) {
  fill(1);  // 3 + 20 + 40 = 63 tall in a view of 115
  EXPECT_EQ(box->body->content_height, 63);
  EXPECT_EQ(box->offset_y, 0);
  EXPECT_FALSE(box->vertical_bar->thumb->visible);
  EXPECT_FALSE(box->vertical_bar->page_back->visible);
  EXPECT_FALSE(box->vertical_bar->page_forward->visible);
  // An offset written directly is not limited until apply_scroll runs. Short content leaves
  // nothing to scroll, so 30 goes back to 0 and the body follows.
  box->offset_y = 30;
  box->apply_scroll();
  EXPECT_EQ(box->offset_y, 0);
  EXPECT_EQ(box->body->scroll_y, 0);
}

TEST_F(ScrollTest, BodyAddsFortyBelowAndTheThumbEndsAtTheArrow) {
  fill(10);
  EXPECT_EQ(box->body->content_height, 3 + 10 * 20 + 40);
  box->offset_y = 1e6f;
  box->apply_scroll();
  EXPECT_EQ(box->offset_y, box->body->content_height - box->body->height);
  paint();  // lays the bar out
  LScrollBar& bar = *box->vertical_bar;
  EXPECT_TRUE(bar.thumb->visible);
  EXPECT_FLOAT_EQ(bar.thumb->y + bar.thumb->height, bar.line_forward->y);
}

TEST_F(ScrollTest, ArrowRepeatsWhileHeldOnIt) {
  fill(20);
  LScrollBar& bar = *box->vertical_bar;
  const LPoint arrow = bar.line_forward->absolute_position();
  down(arrow.x + 5, arrow.y + 5);
  EXPECT_EQ(box->offset_y, 20);  // at once
  // Fatal, because the next line dereferences the timer. That reference is read again after the
  // release, so the arrow has to keep its timer once it is stopped.
  ASSERT_NE(bar.line_forward->repeat_timer, nullptr);
  LTimer& timer = *bar.line_forward->repeat_timer;
  EXPECT_EQ(timer.interval, 100);
  EXPECT_TRUE(timer.running);
  // Ticks are made by hand, so no real time passes; one over the arrow adds another step of 20.
  plugin->timer_manager.tick(timer.id);
  EXPECT_EQ(box->offset_y, 40);
  move(arrow.x + 60, arrow.y + 5);  // off the arrow: paused
  plugin->timer_manager.tick(timer.id);
  EXPECT_EQ(box->offset_y, 40);
  move(arrow.x + 5, arrow.y + 5);  // back on: resumed
  plugin->timer_manager.tick(timer.id);
  EXPECT_EQ(box->offset_y, 60);
  up(arrow.x + 5, arrow.y + 5);
  EXPECT_FALSE(timer.running);
}

TEST_F(ScrollTest, WheelMovesByTheDelta) {
  fill(20);
  // A negative delta scrolls down and its fraction is dropped: 45.7 moves 45. The later 1000 would
  // lead to 45 − 1000, above the top, and ends at 0.
  widget_wheel_event e{50, 50, -45.7f, &record};
  plugin->control_manager.mouse_wheel(&e);
  EXPECT_EQ(box->offset_y, 45);
  EXPECT_EQ(box->body->scroll_y, 45);
  e.delta = 1000;
  plugin->control_manager.mouse_wheel(&e);
  EXPECT_EQ(box->offset_y, 0);
}

// --- HSV picker -------------------------------------------------------------------------

TEST_F(ControlsTest, HsvPickerHuesAndTriangle) {
  auto hsv = place(make_control<LHsvControl>(), 0, 0);
  hsv->set_bounds(0, 0, 200, 200);  // c = 100, R = 100, r = 75
  // Each point is 90 from the centre, between the radii 75 and 100. With y pointing down, hue is
  // the clockwise angle from the right plus 150, modulo 360: the top is 270 + 150 = 420, which
  // wraps to 60.
  const struct {
    float x, y;
    int hue;
  } ring[] = {{190, 100, 150}, {100, 190, 240}, {10, 100, 330}, {100, 10, 60}};
  for (const auto& p : ring) {
    SCOPED_TRACE(p.hue);
    down(p.x, p.y);
    // The mode names the part that took the press: 1 the ring, 2 the disc inside it. A release
    // does not clear it.
    EXPECT_EQ(hsv->drag_mode, 1);
    EXPECT_EQ(hsv->hue, p.hue);
    up(p.x, p.y);
  }
  EXPECT_EQ(hsv->hue_from_point(100, 100), 150);

  // Unlike the 150 that the centre would yield, so a disc press that changed the hue would show.
  hsv->hue = 10;
  down(100, 100);  // the centre is in the disc
  EXPECT_EQ(hsv->drag_mode, 2);
  EXPECT_EQ(hsv->hue, 10);
  // B = (62.5, 35.05), K = (62.5, 164.95), A = (175, 100).
  move(50, 170);  // left of the white-black edge, below the black vertex
  EXPECT_EQ(hsv->saturation, 0);
  EXPECT_EQ(hsv->value, 0);
  move(185, 100);  // right of the hue vertex
  EXPECT_EQ(hsv->saturation, 255);
  EXPECT_EQ(hsv->value, 255);
  // At x = 120 the edge from K to A is at y = 164.95 − 57.5 / 112.5 × 64.95 ≈ 131.8. The point is
  // outside and is brought back to the edge, where saturation is 255.
  move(120, 160);  // below the black-hue edge
  EXPECT_EQ(hsv->saturation, 255);
  up(120, 160);
  const LHsv on_edge = hsv->sv_from_point(118.75f, 132.5f);  // the edge's midpoint
  EXPECT_EQ(on_edge.saturation, 255);

  // About 281 from the centre, against a ring radius of 100. The 2 is left over from the press on
  // the centre.
  down(299, 299);  // beyond the ring: nothing, the mode stays
  EXPECT_EQ(hsv->drag_mode, 2);
  up(299, 299);
}

TEST_F(ControlsTest, HsvPickerRebuildsAfterAResizeAndSkipsAZeroSize) {
  auto hsv = place(make_control<LHsvControl>(), 0, 0);
  hsv->set_bounds(0, 0, 0, 0);
  paint();
  EXPECT_EQ(hsv->image, nullptr);
  EXPECT_EQ(hsv->bitmap, nullptr);

  hsv->set_bounds(0, 0, 100, 100);
  hsv->set_hsv(0, 0xFFFF);  // pure red
  paint();
  ASSERT_NE(hsv->image, nullptr);
  EXPECT_EQ(hsv->image->width, 100);
  ASSERT_NE(hsv->sv_data, nullptr);
  EXPECT_FALSE(hsv->dirty);
  // Near the triangle's hue corner the colour is red; right of the centre on
  // the ring the hue is 150 (green, half blue).
  const uint32_t corner = backend->pixel(75, 50);
  // At size 100 the centre is at 50 and the hue vertex at 87.5. The pixel at 75 is short of the
  // vertex, so it is not quite pure red and the limits are loose.
  EXPECT_GT(corner >> 16 & 255, 200u);
  EXPECT_LT(corner >> 8 & 255, 60u);
  EXPECT_EQ(backend->pixel(95, 50) & 0xFFFFFF, 0x00FF80u);
  const auto old_image = hsv->image;
  // The resize itself drops the image and the triangle data; the next paint makes them again at
  // the new size.
  hsv->set_bounds(0, 0, 120, 120);
  EXPECT_EQ(hsv->image, nullptr);
  EXPECT_EQ(hsv->sv_data, nullptr);
  paint();
  ASSERT_NE(hsv->image, nullptr);
  EXPECT_EQ(hsv->image->width, 120);
  EXPECT_EQ(hsv->sv_data->width, 120);
  EXPECT_EQ(hsv->bitmap->size(), (LSize{120, 120}));
}

// --- command controls -------------------------------------------------------------------

TEST_F(ControlsTest, CommandButtonRunsOnEveryReleaseAndFollowsTheProgram) {
  auto b = place(make_control<CmdButton>(0x519), 10, 10);
  EXPECT_EQ(b->width, 18);
  // Enabled, not checked. The button takes this over at idle, so idle must run before the press.
  host.commands[0x519] = {1, 0};
  idle();
  EXPECT_TRUE(b->enabled);
  down(15, 15);
  move(200, 200);
  up(200, 200);  // released off itself: the command still runs
  EXPECT_EQ(host.executed, (std::vector<int>{0x519}));
  EXPECT_EQ(host.hide_popups_calls, 1);

  host.commands[0x519] = {0, 0};
  idle();
  EXPECT_FALSE(b->enabled);
  down(15, 15);  // disabled: no press
  up(15, 15);
  EXPECT_EQ(host.executed.size(), 1u);

  host.block.host_get_command_state = nullptr;  // a missing function: disabled
  host.commands[0x519] = {1, 0};
  // Raised by hand, with the command enabled in the host too, so a false after idle can come from
  // nothing but the absent function.
  b->enabled = 1;
  idle();
  EXPECT_FALSE(b->enabled);
}

TEST_F(ControlsTest, RefusedCheckBoxToggleStaysUnticked) {
  auto box = place(make_control<CmdCheckBox>(0x570, "mask"), 10, 10);
  // Relies on events being off: the host then records 0x570 and leaves the checked half at 0,
  // which the box sees as a refusal. With events on it would become 1.
  host.commands[0x570] = {1, 0};
  idle();
  EXPECT_TRUE(box->enabled);
  down(15, 15);  // the program refuses: its checked state wins
  up(15, 15);
  EXPECT_EQ(host.executed, (std::vector<int>{0x570}));
  EXPECT_FALSE(box->is_checked);
  host.commands[0x570] = {1, 1};
  idle();
  EXPECT_TRUE(box->is_checked);
}

TEST_F(ControlsTest, LayerCommandRowAndItsIcons) {
  auto row = place(make_control<LayerCmdCtrl>(), 0, 0);
  row->set_bounds(0, 0, 200, 20);
  // A command the host does not know reads as disabled, and its button would ignore the click
  // below.
  for (int c : {0x501, 0x503, 0x539, 0x553, 0x554}) host.commands[c] = {1, 0};
  idle();
  paint();
  // The row fills from its right end: 200 − 18 − 5 = 177, then 154, 126, 98 and 75, with a gap of
  // 5 or 10 between buttons.
  EXPECT_EQ(row->delete_layer->x, 200 - 18 - 5);
  EXPECT_EQ(row->new_layer->x, row->delete_layer->x - 18 - 5);
  EXPECT_EQ(row->new_folder->x, row->new_layer->x - 18 - 10);
  EXPECT_EQ(row->move_down->x, row->new_folder->x - 18 - 10);
  EXPECT_EQ(row->move_up->x, row->move_down->x - 18 - 5);
  for (CmdBitmapButton* b : {row->new_layer, row->delete_layer, row->new_folder, row->move_up, row->move_down}) {
    ASSERT_NE(b->icon, nullptr) << b->command;
    EXPECT_EQ(b->icon->size(), (LSize{16, 16}));
  }
  // An icon button runs its command and closes nothing.
  down(row->delete_layer->x + 5, 5);
  up(row->delete_layer->x + 5, 5);
  EXPECT_EQ(host.executed, (std::vector<int>{0x503}));
  EXPECT_EQ(host.hide_popups_calls, 0);
}

TEST_F(ControlsTest, LayerPopupResetsItsSliderAndClosesOnACommand) {
  // Popup windows come back from the fake host as roots of index −2.
  static ControlsTest* self;
  // The host table holds plain function pointers, so the replacement cannot capture and reaches
  // the fixture and the record through statics. Statics outlive the test, hence the reset of the
  // record.
  self = this;
  static widget_host_record popup_record{};
  popup_record = widget_host_record{};
  popup_record.panel_index = -2;
  host.block.host_create_popup_form = [](void*) {
    ++self->host.popup_forms;
    // Must come first: the record starts out zeroed, and this call fills in the widget_create_root
    // pointer used next.
    self->host.block.plugin_init_widget_table(&popup_record, -2);
    popup_record.widget_create_root(&popup_record);
  };
  auto button = place(make_control<LayerPopupButton>(), 10, 10);
  LSlider& slider = *button->size_slider;
  EXPECT_EQ(slider.value, 200);
  // Neither the default nor a stored size, so the 40 seen after opening must have been set by the
  // opening.
  slider.value = 77;

  down(15, 15);  // opens the popup; the slider shows the key's default
  EXPECT_EQ(slider.value, 40);
  ASSERT_EQ(plugin->popup_manager.open_popups.size(), 1u);
  EXPECT_EQ(host.popup_forms, 1);
  up(15, 15);

  host.config[thumbnail_size_key] = 120;
  down(15, 15);
  up(15, 15);
  EXPECT_EQ(slider.value, 120);

  // The slider writes whole numbers on every step.
  slider.width = 180;
  slider.dragging = 1;
  // 20 + 180 × 0.505 = 110.9, stored as 110: the fraction is cut, and the config is written before
  // any release.
  slider.set_value(20 + 180 * 0.505);
  EXPECT_EQ(host.config[thumbnail_size_key], 110);
  EXPECT_EQ(slider.value, 110);
  slider.dragging = 0;

  // A command picked in the popup runs and closes it.
  auto item = std::dynamic_pointer_cast<CmdButton>(button->popup->children[2]);
  // Guards the fixed index: if that child is no longer a CmdButton, the cast gives null and the
  // test stops here.
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->command, 0x502);
  host.commands[0x502] = {1, 0};
  idle();
  LMouseEvent e{5, 5};
  item->left_button_down(&e);
  item->left_button_up(&e);
  EXPECT_EQ(host.executed, (std::vector<int>{0x502}));
  EXPECT_TRUE(plugin->popup_manager.open_popups.empty());
  EXPECT_GE(host.hide_popups_calls, 1);
}

TEST_F(ControlsTest, BlendListShowsPassThroughForFoldersAndTintsTheCurrentMode) {
  const int pic = host.add_picture("p");
  const int layer = host.add_layer(pic, "layer");
  const int folder = host.add_folder(pic, "folder");
  host.layers[layer].blend = kvtest::fake_host::key("mul ");
  auto list = place(make_control<LayerBlendModeList>(), 0, 0);
  list->set_layer(layer);
  ASSERT_NE(list->folder_list, nullptr);
  auto names = [](LContainer& c) {
    std::vector<std::string> out;
    for (auto& row : c.children) out.push_back(static_cast<LayerBlendModeList::BlendModeCtrl&>(*row).name);
    return out;
  };
  EXPECT_EQ(names(*list->layer_list), (std::vector<std::string>{"通常", "乗算", "スクリーン"}));
  EXPECT_EQ(names(*list->folder_list), (std::vector<std::string>{"通過", "通常", "乗算", "スクリーン"}));
  // Holding the old list keeps its address in use, so equal pointers prove that no new list was
  // built.
  auto built = list->layer_list;
  list->set_layer(folder);  // same pixel format: the lists stay
  EXPECT_EQ(list->layer_list, built);

  // The current mode's row is tinted green.
  list->set_layer(layer);
  auto& rows = list->layer_list->children;
  // The rows get their bounds by hand, all the same ones, which works because a single row is
  // painted.
  for (auto& row : rows) row->set_bounds(0, 0, 100, 20);
  backend->create_target();
  backend->target->begin_draw();
  rows[1]->paint(g.get());
  backend->target->end_draw();
  const uint32_t tinted = backend->pixel(90, 2);
  EXPECT_GT(tinted >> 8 & 255, tinted >> 16 & 255);  // more green than red

  // Picking a row sets the layer's mode and closes the popup.
  LMouseEvent e{1, 1};
  rows[2]->left_button_down(&e);
  EXPECT_EQ(host.layers[layer].blend, kvtest::fake_host::key("scrn"));
  EXPECT_EQ(host.hide_popups_calls, 1);
}

}  // namespace
}  // namespace kvplus
