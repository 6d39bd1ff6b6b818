// The all-in-one panel of panel window 1: where its parts go as they are shown
// and hidden, their settings keys, the window commands that switch them, and
// the brush controls it holds.
#include <gtest/gtest.h>

#include <memory>

#include "app_fixture.h"
#include "base/ids/cmd_ids.h"
#include "base/settings/config_file.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "commands/execute_command.h"
#include "commands/handlers/command_ui.h"
#include "panels/brush/s_brush_slider.h"
#include "panels/brush/simple_panel.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/page_ctrl_col.h"
#include "panels/controls/page_ctrl.h"
#include "sgui/panel2.h"

namespace {

using namespace paint;

// Puts a brush of its own into the manager before a panel exists, and lets each test choose which
// panel class to make. The panel is owned by the fixture through one pointer, so a test that makes
// a second one deletes the first itself.
class SimplePanel : public kvtest::app_panel_fixture {
protected:
  void SetUp() override {
    app_panel_fixture::SetUp();
    mgr = get_brush_mgr();
    mgr->set_current_brush(&brush, false);
  }
  void TearDown() override {
    // The panel goes before the brush is swapped and the form is torn down. Deleting null is
    // harmless, which covers tests that made no panel or already deleted theirs.
    delete panel;
    panel = nullptr;
    // The manager was given the address of a fixture member, so it is handed a tool brush before
    // that member is destroyed.
    mgr->set_current_brush(mgr->tool_brushes()[0].get(), false);
    app_panel_fixture::TearDown();
  }
  // T must be TSimplePanel1B or derive from it, as the result is also stored in panel. It is made
  // without an owner, which leaves the deletion to TearDown.
  template <class T>
  T* make() {
    auto* p = new T(nullptr);
    panel = p;
    p->SetParent(form);
    return p;
  }

  c_brush_mgr* mgr = nullptr;
  c_brush brush;
  TSimplePanel1B* panel = nullptr;
};

// The stack starts at 3 and the parts are 170, 174 and 230 high. All shown gives 3 + 170 = 173,
// 173 + 174 = 347 and 347 + 230 = 577; a hidden part takes no room, so without colour the tops are
// 3 and 177. A top of -1 marks a hidden part whose position is not checked.
TEST_F(SimplePanel, PartsStackFromTheTopAsTheyAreShown) {
  struct layout_case {
    const char* what;
    bool with_color;
    bool color, brush1, brush2;
    int brush1_top, brush2_top, height;
  } cases[] = {
      {"all shown", true, true, true, true, 173, 347, 577},
      {"brush part 1 hidden", true, true, false, true, -1, 173, 403},
      {"colour hidden", true, false, true, true, 3, 177, 407},
      {"no colour part, brush part 1 hidden", false, true, false, true, -1, 3, 233},
      {"no colour part, all shown", false, true, true, true, 3, 177, 407},
      {"everything hidden", true, false, false, false, -1, -1, 3},
  };
  for (const layout_case& c : cases) {
    SCOPED_TRACE(c.what);
    delete panel;
    panel = c.with_color ? static_cast<TSimplePanel1B*>(make<TSimplePanel1>()) : make<TSimplePanel1B>();
    EXPECT_EQ(panel->Width(), 142);
    // On a panel without a colour part this has no effect on the layout: those cases pass true and
    // still start at 3.
    panel->set_part_visible(cmd::window_simple_panel_color, c.color);
    panel->set_part_visible(cmd::window_simple_panel_brush_1, c.brush1);
    panel->set_part_visible(cmd::window_simple_panel_brush_2, c.brush2);
    panel->SetLayoutWidth(150);
    EXPECT_EQ(panel->Height(), c.height);
    EXPECT_EQ(panel->Width(), 150);
    if (c.brush1_top >= 0) {
      EXPECT_EQ(panel->brush_part1->Top(), c.brush1_top);
    }
    if (c.brush2_top >= 0) {
      EXPECT_EQ(panel->brush_part2->Top(), c.brush2_top);
      EXPECT_EQ(panel->brush_part2->Width(), 150);
      EXPECT_EQ(panel->brush_part2->Height(), 230);
    }
    if (c.with_color && c.color) {
      EXPECT_EQ(panel->ColorPart()->BoundsRect().bottom, 173);
    }
  }
}

TEST_F(SimplePanel, TheMixPagesLastSliderLiesInsideBrushPartTwo) {
  auto* p = make<TSimplePanel1B>();
  s_brush_slider* mix_layer = p->Slider(52);
  ASSERT_NE(mix_layer, nullptr);
  EXPECT_EQ(mix_layer->Parent(), p->pages[0]);
  EXPECT_EQ(p->brush_part2->current->page, p->pages[0]);  // the first tab shows
  // The tab strip takes 16 of the 230, leaving pages 214 high; the slider's bottom edge must stay
  // within that.
  EXPECT_EQ(p->pages[0]->Height(), 230 - 16);
  EXPECT_LE(mix_layer->BoundsRect().bottom, p->pages[0]->Height());
  std::vector<std::string> tabs;
  for (s_tab* t : p->brush_part2->tabs) tabs.push_back(t->caption + ":" + std::to_string(t->tab_width));
  EXPECT_EQ(tabs, (std::vector<std::string>{"混色:30", "回転:30", "筆圧:30", "ﾗﾝﾀﾞﾑ:35", "他:16"}));
  EXPECT_EQ(p->sliders.size(), 30u);
  EXPECT_EQ(p->boxes.size(), 6u);
  EXPECT_EQ(p->lists.size(), 5u);
}

TEST_F(SimplePanel, BorderSlidersFollowTheBrushesBlendMode) {
  // Set before the panel is made, so the first two checks cover the state a new panel starts with.
  brush.set_blend_mode("境界", false);
  auto* p = make<TSimplePanel1B>();
  EXPECT_TRUE(p->Slider(37)->Enabled());
  EXPECT_TRUE(p->Slider(38)->Enabled());
  c_brush plain;
  plain.set_blend_mode("通常", false);
  // The panel is not called here; it has to follow the change of brush by itself. Slider 1 is
  // checked as one that does not depend on the blend mode.
  mgr->set_current_brush(&plain, true);
  EXPECT_FALSE(p->Slider(37)->Enabled());
  EXPECT_FALSE(p->Slider(38)->Enabled());
  EXPECT_TRUE(p->Slider(1)->Enabled());
  // A slider writes the brush through the manager.
  p->Slider(2)->SetValue(77);
  EXPECT_EQ(mgr->get_param(&plain, 2, 0), 77);
}

TEST_F(SimplePanel, VisibilityIsSavedUnderThreeKeysAndMissingKeysShowTheParts) {
  auto* p = make<TSimplePanel1>();
  c_config_file store(0);
  // Only one of the three keys is stored, so the colour part and brush part 2 rely on the default,
  // which is shown.
  store.set_int("panel1_brush1_visible", 0);
  p->LoadConfig(&store);
  EXPECT_TRUE(p->is_part_visible(cmd::window_simple_panel_color));
  EXPECT_FALSE(p->is_part_visible(cmd::window_simple_panel_brush_1));
  // Brush part 2 moves up to where part 1 would start, directly below the colour part.
  EXPECT_EQ(p->brush_part2->Top(), 173);
  p->set_part_visible(cmd::window_simple_panel_color, false);
  c_config_file saved(0);
  p->SaveConfig(&saved);
  // The fallback of -1 tells a key that was never written from a stored 0.
  EXPECT_EQ(saved.get_int("panel1_color_visible", -1), 0);
  EXPECT_EQ(saved.get_int("panel1_brush1_visible", -1), 0);
  EXPECT_EQ(saved.get_int("panel1_brush2_visible", -1), 1);

  // make overwrites the panel pointer, so the first panel has to be deleted here or it would be
  // lost.
  delete panel;
  auto* b = make<TSimplePanel1B>();
  c_config_file without_color(0);
  b->SaveConfig(&without_color);
  // A panel without a colour part writes no key for it, and reports that part as not visible.
  EXPECT_EQ(without_color.get_int("panel1_color_visible", -1), -1);
  EXPECT_FALSE(b->is_part_visible(cmd::window_simple_panel_color));
}

TEST_F(SimplePanel, TheWindowCommandsSwitchTheProgramsPanel) {
  c_command_ui& ui = command_ui();
  EXPECT_FALSE(ui.simple_panel_exists());
  EXPECT_FALSE(is_simple_panel_part_visible(cmd::window_simple_panel_color));
  auto* p = make<TSimplePanel1>();
  // Until this call the commands have no panel to act on; making one is not enough.
  set_simple_panel(p);
  EXPECT_TRUE(ui.simple_panel_exists());
  EXPECT_TRUE(ui.is_simple_panel_part_visible(0));
  execute_command(cmd::window_simple_panel_color);
  EXPECT_FALSE(p->is_part_visible(cmd::window_simple_panel_color));
  EXPECT_FALSE(ui.is_simple_panel_part_visible(0));
  // The command also lays the panel out again: with colour gone, brush part 1 starts at the top
  // margin of 3.
  EXPECT_EQ(p->brush_part1->Top(), 3);
  execute_command(cmd::window_simple_panel_brush_2);
  EXPECT_FALSE(is_simple_panel_part_visible(cmd::window_simple_panel_brush_2));
  EXPECT_TRUE(is_simple_panel_part_visible(cmd::window_simple_panel_brush_1));
  EXPECT_FALSE(is_simple_panel_part_visible(36211));
  delete panel;  // the program's panel goes with it
  // Keeps TearDown from deleting the same panel a second time.
  panel = nullptr;
  EXPECT_EQ(get_simple_panel(), nullptr);
  EXPECT_FALSE(ui.simple_panel_exists());
}

TEST_F(SimplePanel, TheColourPageControlHoldsThePickerAndBothSliderPages) {
  auto* col = new s_page_ctrl_col(nullptr);
  col->SetParent(form);
  col->SetLayoutWidth(150);
  EXPECT_EQ(col->Width(), 150);
  // This height is what puts the bottom of the colour part at 3 + 170 = 173 in the panel.
  EXPECT_EQ(col->Height(), 170);
  ASSERT_EQ(col->tabs.size(), 3);
  EXPECT_EQ(col->current, col->tabs[0]);
  EXPECT_EQ(col->tabs[0]->page, col->hsv);
  EXPECT_EQ(col->hsv->BoundsRect().top, 16);
  EXPECT_EQ(col->hsv->Width(), 150);
  EXPECT_EQ(col->tabs[1]->caption, "hsv s");
  EXPECT_EQ(col->tabs[2]->tab_width, 25);
  // Not made through make, so TearDown does not know about it and the test deletes it.
  delete col;
}

}  // namespace
