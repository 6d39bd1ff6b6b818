// The colour panel, the layer-mask panel and the active-layer controls in a
// panel window of a fake host acting as the program: clicks and drags go
// through the control manager, the host's answers come back as events.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "plugin/host_functions.h"
#include "plugin/panels/active_layer_controls.h"
#include "plugin/panels/color_panel.h"
#include "plugin/panels/layer_mask_panel.h"
#include "plugin_window_fixture.h"

namespace kvplus {
namespace {

using strings = std::vector<std::string>;

LRect bounds(const LControl& c) { return {c.x, c.y, c.width, c.height}; }

int red(uint32_t argb) { return int(argb >> 16 & 255); }
int green(uint32_t argb) { return int(argb >> 8 & 255); }

// --- colour panel ---------------------------------------------------------------

class ColourPanelTest : public PluginWindowTest {
protected:
  void SetUp() override {
    PluginWindowTest::SetUp();
    host.events = true;
    host.colors[0] = {10, 20, 30};
    host.colors[1] = {200, 210, 220};
  }
  void open() {
    open_panel(2, 200, 400);
    paint();
    ASSERT_EQ(root->children.size(), 5u);
    box = std::dynamic_pointer_cast<FBColorControl>(root->children[0]);
    hsv = std::dynamic_pointer_cast<HsvControl>(root->children[1]);
    r = std::dynamic_pointer_cast<RSlider>(root->children[2]);
    g_slider = std::dynamic_pointer_cast<GSlider>(root->children[3]);
    b = std::dynamic_pointer_cast<BSlider>(root->children[4]);
    ASSERT_TRUE(box && hsv && r && g_slider && b);
  }
  // The swatch drawn over the other.
  std::shared_ptr<LControl> on_top() {
    const auto& list = box->children;
    const auto at = [&](const std::shared_ptr<LControl>& c) { return std::find(list.begin(), list.end(), c); };
    return at(box->fore) > at(box->back) ? std::shared_ptr<LControl>(box->fore) : box->back;
  }
  std::shared_ptr<FBColorControl> box;
  std::shared_ptr<HsvControl> hsv;
  std::shared_ptr<RSlider> r;
  std::shared_ptr<GSlider> g_slider;
  std::shared_ptr<BSlider> b;
};

TEST_F(ColourPanelTest, StacksSwatchesPickerAndSliders) {
  open();
  // x 2, width 200 − 6, from y 2 with 3 between; the picker is square.
  EXPECT_EQ(bounds(*box), (LRect{2, 2, 194, 40}));
  EXPECT_EQ(bounds(*hsv), (LRect{2, 45, 194, 194}));
  EXPECT_EQ(bounds(*r), (LRect{2, 242, 194, 20}));
  EXPECT_EQ(bounds(*g_slider), (LRect{2, 265, 194, 20}));
  EXPECT_EQ(bounds(*b), (LRect{2, 288, 194, 20}));
  EXPECT_EQ(bounds(*box->fore), (LRect{4, 4, 20, 20}));
  EXPECT_EQ(bounds(*box->back), (LRect{18, 18, 20, 20}));
  EXPECT_EQ(bounds(*box->transparent), (LRect{0, 26, 12, 12}));
  // The sliders start at the current colour, the swatches show both slots.
  EXPECT_EQ(r->value, 10);
  EXPECT_EQ(g_slider->value, 20);
  EXPECT_EQ(b->value, 30);
  EXPECT_EQ(r->caption, "R");
  EXPECT_EQ(backend->pixel(2 + 6, 2 + 6) & 0xFFFFFF, 0x0A141Eu);    // foreground only
  EXPECT_EQ(backend->pixel(2 + 36, 2 + 36) & 0xFFFFFF, 0xC8D2DCu);  // background only
  EXPECT_EQ(hsv->height, hsv->width);
}

TEST_F(ColourPanelTest, SwatchClickMakesItsSlotCurrentAndTheOrderFollowsTheProgram) {
  open();
  // Slot 0 current: the foreground swatch is on top.
  EXPECT_EQ(box->children.back(), box->transparent);
  EXPECT_EQ(on_top(), box->fore);

  click(2 + 18 + 15, 2 + 18 + 15);  // the background swatch, clear of the other
  EXPECT_EQ(host.calls, strings{"set_color_state 1 1"});
  EXPECT_TRUE(host.executed.empty());
  EXPECT_EQ(host.current_slot, 1);
  EXPECT_EQ(on_top(), box->back);  // brought forward by the program's answer

  // With the transparent colour on, a swatch click also turns it off.
  host.transparent = 1;
  host.calls.clear();
  click(2 + 6, 2 + 6);
  EXPECT_EQ(host.calls, strings{"set_color_state 1 0"});
  EXPECT_EQ(host.executed, std::vector<int>{transparent_colour_command});
  EXPECT_EQ(host.transparent, 0);
  EXPECT_EQ(on_top(), box->fore);

  // The order follows the program's slot, whoever changed it.
  host.current_slot = 1;
  host.block.plugin_on_color_state_changed(1);
  EXPECT_EQ(on_top(), box->back);
  host.current_slot = 5;  // no such slot: nothing moves
  host.block.plugin_on_color_state_changed(1);
  EXPECT_EQ(on_top(), box->back);
}

TEST_F(ColourPanelTest, SliderWritesItsByteAndKeepsTheOthersAsTheProgramHasThem) {
  open();
  host.colors[0].g = 99;  // changed meanwhile, without an event
  r->set_value(127.9);
  EXPECT_EQ(host.colors[0].r, 127);
  EXPECT_EQ(host.colors[0].g, 99);
  EXPECT_EQ(host.colors[0].b, 30);
  EXPECT_EQ(r->value, 127);
  EXPECT_EQ(g_slider->value, 99);  // refreshed by the program's colour event

  // Every drag step writes; the current slot is the one written.
  host.current_slot = 1;
  host.block.plugin_on_color_state_changed(1);
  EXPECT_EQ(b->value, 220);
  host.calls.clear();
  const LPoint at = b->absolute_position();
  down(at.x + 0, at.y + 5);
  move(at.x + 97, at.y + 5);
  up(at.x + 97, at.y + 5);
  EXPECT_EQ(host.calls.size(), 3u);
  EXPECT_EQ(host.colors[1].b, 127);  // 97 / 194 of 255, truncated
  EXPECT_EQ(host.colors[1].r, 200);
  EXPECT_EQ(host.colors[0].b, 30);
}

TEST_F(ColourPanelTest, TransparentButtonFrameAndClicks) {
  open();
  const struct {
    int paint_on_mask, grey, transparent;
    bool framed;
  } frames[] = {{0, 255, 0, false}, {0, 255, 1, true}, {0, 0, 0, false}, {1, 0, 0, true},
                {1, 0, 1, true},    {1, 128, 0, false}, {1, 128, 1, true}};
  for (const auto& row : frames) {
    SCOPED_TRACE(testing::Message() << row.paint_on_mask << " " << row.grey << " " << row.transparent);
    host.paint_on_mask = row.paint_on_mask, host.mask_grey = row.grey, host.transparent = row.transparent;
    paint();
    const uint32_t edge = backend->pixel(2 + 8, 2 + 26);  // top edge, over the grey square
    EXPECT_EQ(red(edge) > 200 && green(edge) < 60, row.framed);
  }

  const struct {
    int grey, paint_on_mask;
    strings calls;
    std::vector<int> commands;
  } clicks[] = {{255, 0, {}, {transparent_colour_command}},
                {0, 0, {"set_color_state 0 255"}, {transparent_colour_command}},
                {0, 1, {"set_color_state 0 255"}, {}}};
  for (const auto& row : clicks) {
    SCOPED_TRACE(testing::Message() << row.grey << " " << row.paint_on_mask);
    host.mask_grey = row.grey, host.paint_on_mask = row.paint_on_mask;
    host.calls.clear();
    host.executed.clear();
    click(*box->transparent);
    EXPECT_EQ(host.calls, row.calls);
    EXPECT_EQ(host.executed, row.commands);
  }
}

TEST_F(ColourPanelTest, PickerDragWritesTheCurrentSlotsHsv) {
  host.current_slot = 1;
  host.hsv[1][0] = 100, host.hsv[1][1] = 50, host.hsv[1][2] = 60;
  open();
  const LPoint at = hsv->absolute_position();
  const float c = hsv->width / 2;
  down(at.x + c, at.y + c);  // inside the ring: saturation and value
  const LHsv first = hsv->sv_from_point(c, c);
  ASSERT_FALSE(host.calls.empty());
  EXPECT_EQ(host.calls.back(), "set_color_hsv 1 100 " + std::to_string(first.saturation) + " " +
                                   std::to_string(first.value));
  move(at.x + c + 20, at.y + c + 10);
  const LHsv second = hsv->sv_from_point(c + 20, c + 10);
  EXPECT_EQ(host.calls.back(), "set_color_hsv 1 100 " + std::to_string(second.saturation) + " " +
                                   std::to_string(second.value));
  up(at.x + c + 20, at.y + c + 10);
  // The program's answer is what the picker shows.
  EXPECT_EQ(hsv->get_hsv().saturation, second.saturation);
  EXPECT_EQ(host.hsv[0][2], 0);  // the other slot untouched

  host.calls.clear();
  click(at.x + hsv->width - 3, at.y + c);  // on the ring, right of the centre: hue 150
  EXPECT_EQ(host.calls.back(), "set_color_hsv 1 150 " + std::to_string(second.saturation) + " " +
                                   std::to_string(second.value));
}

TEST_F(ColourPanelTest, WithoutTheProgramEverythingReadsZeroAndNothingIsWritten) {
  set_block(nullptr);
  open();
  EXPECT_EQ(r->value, 0);
  EXPECT_EQ(hsv->get_hsv().hue, 0);
  click(2 + 6, 2 + 6);
  r->set_value(50);
  EXPECT_TRUE(host.calls.empty());
  EXPECT_EQ(backend->pixel(2 + 6, 2 + 6) & 0xFFFFFF, 0u);  // a black swatch
}

// --- layer-mask panel ---------------------------------------------------------------

class MaskPanelTest : public PluginWindowTest {
protected:
  void SetUp() override {
    PluginWindowTest::SetUp();
    host.events = true;
    for (int c = 0x570; c <= 0x576; ++c) host.commands[c] = {1, 0};
    open_panel(0, 200, 120);
    paint();
    ASSERT_EQ(root->children.size(), 3u);
    check = std::dynamic_pointer_cast<PaintLayerMaskCheck>(root->children[0]);
    slider = std::dynamic_pointer_cast<LayerMaskColorSlider>(root->children[1]);
    buttons = std::dynamic_pointer_cast<LayerMaskButtons>(root->children[2]);
    ASSERT_TRUE(check && slider && buttons);
  }
  std::shared_ptr<PaintLayerMaskCheck> check;
  std::shared_ptr<LayerMaskColorSlider> slider;
  std::shared_ptr<LayerMaskButtons> buttons;
};

TEST_F(MaskPanelTest, PlacesItsControlsAndButtons) {
  EXPECT_EQ(bounds(*check), (LRect{2, 2, 196, 20}));
  EXPECT_EQ(bounds(*slider), (LRect{2, 25, 196, 20}));
  EXPECT_EQ(bounds(*buttons), (LRect{2, 48, 196, 60}));
  const struct {
    CmdButton* button;
    int command;
    const char* caption;
    LRect at;
  } rows[] = {{buttons->mask_to_selection, 0x571, "LM→S", {2, 2, 48, 18}},
              {buttons->mask_add_selection, 0x573, "LM→S+", {54, 2, 48, 18}},
              {buttons->mask_sub_selection, 0x574, "LM→S-", {108, 2, 48, 18}},
              {buttons->selection_to_mask, 0x572, "S→LM", {2, 20, 48, 18}},
              {buttons->selection_add_mask, 0x575, "S→LM+", {54, 20, 48, 18}},
              {buttons->selection_sub_mask, 0x576, "S→LM-", {108, 20, 48, 18}}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.caption);
    EXPECT_EQ(bounds(*row.button), row.at);
    EXPECT_EQ(row.button->command, row.command);
    EXPECT_EQ(row.button->caption, row.caption);
  }
  // A button runs its command on release.
  idle();
  click(*buttons->selection_sub_mask);
  EXPECT_EQ(host.executed, std::vector<int>{0x576});
}

TEST_F(MaskPanelTest, GreySliderWritesTheProgramsMaskGrey) {
  EXPECT_EQ(slider->value, 255);
  EXPECT_EQ(slider->caption, "LM色");
  const LPoint at = slider->absolute_position();
  down(at.x + 10, at.y + 5);
  move(at.x + 500, at.y + 5);  // past the right end
  up(at.x + 500, at.y + 5);
  EXPECT_EQ(host.mask_grey, 255);
  EXPECT_EQ(slider->value_text(), "100");

  slider->set_value(128);
  EXPECT_EQ(host.mask_grey, 128);
  EXPECT_EQ(slider->value_text(), "50.1");

  // The program's grey comes back with its event.
  host.mask_grey = 64;
  host.block.plugin_on_color_state_changed(3);
  EXPECT_EQ(slider->value, 64);
}

TEST_F(MaskPanelTest, PaintingOnTheMaskFollowsTheProgram) {
  host.mask_grey = 200;
  host.transparent = 1;
  idle();
  EXPECT_FALSE(check->is_checked);
  // The program's menu turns painting on the mask on: the slider shows the
  // transparent colour's 0 at once, the check box ticks at the next idle.
  host.block.host_exec_command(0x570);
  EXPECT_EQ(slider->value, 0);
  EXPECT_FALSE(check->is_checked);
  idle();
  EXPECT_TRUE(check->is_checked);
  // Transparent colour off: the stored grey again.
  host.block.host_exec_command(transparent_colour_command);
  EXPECT_EQ(slider->value, 200);
  // A click runs the command and shows the program's answer.
  click(*check);
  EXPECT_EQ(host.paint_on_mask, 0);
  EXPECT_FALSE(check->is_checked);
}

// --- active-layer controls ------------------------------------------------------

class ActiveControlsTest : public PluginWindowTest {
protected:
  void SetUp() override {
    PluginWindowTest::SetUp();
    host.events = true;
    pic_a = host.add_picture("a");
    pic_b = host.add_picture("b");
    a1 = host.add_layer(pic_a, "a1");
    b1 = host.add_layer(pic_b, "b1");
    host.layers[a1].opacity = 100;
    host.layers[a1].preserve = 1;
    host.layers[b1].opacity = 200;
    host.layers[b1].group_prev = 1;
    host.layers[a1].blend = kvtest::fake_host::key("norm");
    host.layers[b1].blend = kvtest::fake_host::key("mul ");
    host.pictures[pic_a].current = a1;
  }
  int pic_a = -1, pic_b = -1, a1 = -1, b1 = -1;
};

TEST_F(ActiveControlsTest, FollowTheCurrentLayerOfAnyPicture) {
  auto opacity = place(make_control<ActiveLayerOpacitySlider>(), 0, 0);
  auto preserve = place(make_control<ActiveLayerParamCheck>(kv_layer_change_preserve_transparency), 0, 25);
  auto group = place(make_control<ActiveLayerParamCheck>(kv_layer_change_clipping), 0, 50);
  auto blend = place(make_control<ActiveLayerBlendModeList>(), 0, 75);
  EXPECT_EQ(opacity->layer, -1);  // no picture active yet
  EXPECT_EQ(opacity->value, 0);
  EXPECT_EQ(opacity->caption, "不透明度");
  EXPECT_EQ(preserve->caption, "透明保護");
  EXPECT_EQ(group->caption, "ｸﾞﾙｰﾌﾟ化");
  EXPECT_EQ(ActiveLayerParamCheck(16).caption, "");

  host.active_pic = pic_a;
  host.block.plugin_on_active_pic_changed(pic_a);
  EXPECT_EQ(opacity->value, 100);
  EXPECT_TRUE(preserve->is_checked);
  EXPECT_FALSE(group->is_checked);
  EXPECT_EQ(blend->layer, a1);

  // The current layer changes in a picture that is not the active one.
  host.block.host_set_current_layer(pic_b, b1);
  EXPECT_EQ(opacity->layer, b1);
  EXPECT_EQ(opacity->value, 200);
  EXPECT_FALSE(preserve->is_checked);
  EXPECT_TRUE(group->is_checked);
  EXPECT_EQ(blend->layer, b1);
  paint();
  EXPECT_EQ(opacity->value_text(), "78.4");  // 200 of 255, as 0-100

  // Toggles write the bit; the program's answer keeps the box.
  click(*preserve);
  EXPECT_EQ(host.layers[b1].preserve, 1);
  EXPECT_TRUE(preserve->is_checked);
}

// A panel opened while a picture is already active hears no event for it.
TEST_F(ActiveControlsTest, MadeWhileAPictureIsActiveTheyShowItsCurrentLayerAtOnce) {
  host.active_pic = pic_a;
  auto opacity = place(make_control<ActiveLayerOpacitySlider>(), 0, 0);
  auto preserve = place(make_control<ActiveLayerParamCheck>(kv_layer_change_preserve_transparency), 0, 25);
  auto blend = place(make_control<ActiveLayerBlendModeList>(), 0, 75);
  EXPECT_EQ(opacity->layer, a1);
  EXPECT_EQ(opacity->value, 100);
  EXPECT_TRUE(preserve->is_checked);
  EXPECT_EQ(blend->layer, a1);
}

// The program keeps whole values and reports no change when a write leaves
// the value as it was (the release after a press at the same point).
TEST_F(ActiveControlsTest, OpacitySliderShowsTheWholeValueTheProgramKept) {
  auto opacity = place(make_control<ActiveLayerOpacitySlider>(), 0, 0);
  opacity->width = 100;
  host.block.host_set_current_layer(pic_a, a1);
  host.active_pic = pic_a;
  host.block.plugin_on_active_pic_changed(pic_a);
  down(50, 5);
  up(50, 5);
  EXPECT_EQ(host.layers[a1].opacity, 127);  // 127.5 under the pointer
  EXPECT_EQ(opacity->value, 127);
  EXPECT_EQ(opacity->value_text(), "49.8");
}

TEST_F(ActiveControlsTest, OpacitySliderWritesEveryStepAndRedrawsOnlyForANewValue) {
  auto opacity = place(make_control<ActiveLayerOpacitySlider>(), 0, 0);
  opacity->width = 255;
  host.block.host_set_current_layer(pic_a, host.add_layer(pic_a, "x"));
  const int layer = opacity->layer;
  host.calls.clear();
  down(10, 5);
  move(60, 5);
  move(128, 5);
  up(128, 5);
  EXPECT_EQ(host.calls, (strings{"set_layer_param " + std::to_string(layer) + " 2 10",
                                 "set_layer_param " + std::to_string(layer) + " 2 60",
                                 "set_layer_param " + std::to_string(layer) + " 2 128",
                                 "set_layer_param " + std::to_string(layer) + " 2 128"}));
  EXPECT_EQ(host.layers[layer].opacity, 128);

  // The program reports the value the slider already shows: no redraw.
  const int before = host.invalidations;
  host.block.plugin_on_layer_changed(layer, 2);
  EXPECT_EQ(host.invalidations, before);
  // Another layer's change, or another attribute: nothing read.
  host.layers[layer].opacity = 30;
  host.block.plugin_on_layer_changed(a1, 2);
  host.block.plugin_on_layer_changed(layer, 1);
  EXPECT_EQ(opacity->value, 128);
  EXPECT_EQ(host.invalidations, before);
  // A new value: stored without writing back, and redrawn.
  host.calls.clear();
  host.block.plugin_on_layer_changed(layer, 2);
  EXPECT_EQ(opacity->value, 30);
  EXPECT_GT(host.invalidations, before);
  EXPECT_TRUE(host.calls.empty());
}

TEST_F(ActiveControlsTest, VisibilityClickShowsTheOtherState) {
  const struct {
    int visible, info_fails, written;
  } rows[] = {{1, 0, 0}, {0, 0, 1}, {1, 1, 1}};  // an unreadable layer is made visible
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.visible << " " << row.info_fails);
    host.layers[a1].visible = row.visible;
    host.layers[a1].info_fails = row.info_fails;
    auto eye = place(make_control<LayerVisibleButton>(a1), 0, 0);
    eye->set_bounds(0, 0, 15, 15);
    host.calls.clear();
    click(5, 5);
    EXPECT_EQ(host.calls, strings{"set_layer_param " + std::to_string(a1) + " 1 " + std::to_string(row.written)});
    root->remove_child(eye);
  }
}

TEST_F(ActiveControlsTest, BlendFieldShowsTheModeAndPicksFromTheList) {
  enable_popups();
  auto blend = place(make_control<ActiveLayerBlendModeList>(), 10, 10);
  host.block.plugin_on_active_pic_changed(pic_a);
  paint();
  ASSERT_EQ(blend->layer, a1);
  click(20, 15);
  ASSERT_EQ(shown_popups.size(), 1u);
  EXPECT_EQ(shown_popups[0], (LRect{10, 30, 100, 3 * 23 + 10}));
  ASSERT_EQ(plugin->popup_manager.open_popups.size(), 1u);
  auto row = std::dynamic_pointer_cast<LayerBlendModeList::BlendModeCtrl>(blend->layer_list->children[2]);
  ASSERT_NE(row, nullptr);
  const int before = host.invalidations;
  LMouseEvent e{1, 1};
  row->left_button_down(&e);
  EXPECT_EQ(host.layers[a1].blend, kvtest::fake_host::key("scrn"));
  EXPECT_TRUE(plugin->popup_manager.open_popups.empty());
  EXPECT_GT(host.invalidations, before);  // the field redraws for the new mode

  // A layer the program does not know draws nothing.
  blend->set_layer(9999);
  paint();
  EXPECT_EQ(backend->pixel(12, 12), backend->pixel(5, 5));
}

}  // namespace
}  // namespace kvplus
