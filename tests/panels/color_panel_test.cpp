// The colour panel: the stack it lays out as controls are shown and hidden,
// the window it sizes (alone) or leaves (as a tab), its visibility settings
// with and without a prefix, and the menu's colour entries.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/services/color_mgr.h"
#include "app/windows/tool_form.h"
#include "base/settings/param_table.h"
#include "panel_fixture.h"
#include "panels/color/color_ctrl_object.h"
#include "panels/color/color_sliders.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/swatch.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/popup_button.h"

namespace {

using namespace paint;

class ColorPanelTest : public kvtest::panel_fixture {
protected:
  void SetUp() override {
    panel_fixture::SetUp();
    register_tool_params(*registry, {});
    mgr = static_cast<ColorMgr*>(services->add<c_color_mgr>(std::make_unique<ColorMgr>()));
    mgr->set_select_color(Rgb(10, 20, 30));
    window = new TToolForm(Application);
    window->SetClientWidth(300);
    window->SetClientHeight(700);
  }
  void TearDown() override {
    object.reset();
    delete window;
    forget_swatch_palettes();
    panel_fixture::TearDown();
  }
  // Made as a panel window makes it: placed, told its window, laid out.
  void make(const std::string& prefix = "", bool in_tab = false) {
    object = std::make_unique<TColorCtrl1Object>(prefix);
    object->panel->SetParent(window);
    object->window = window;
    object->resize_window = !in_tab;
    object->UpdateLayout();
  }
  // The bottom of the stack as the layout computes it.
  int stack_bottom() const {
    int y = object->hsv_control->Visible() ? object->hsv_control->Top() + object->hsv_control->Height()
                                            : object->fb_color_box->Top() + object->fb_color_box->Height();
    for (TControl* c : {static_cast<TControl*>(object->hsv_sliders), static_cast<TControl*>(object->rgb_sliders),
                        static_cast<TControl*>(object->swatch)})
      if (c->Visible()) y = c->Top() + c->Height();
    return y;
  }

  ColorMgr* mgr = nullptr;
  TToolForm* window = nullptr;
  std::unique_ptr<TColorCtrl1Object> object;
};

TEST_F(ColorPanelTest, StacksTheVisibleControlsAndSizesItsWindow) {
  make();
  auto* o = object.get();
  // The picker at the size setting (150, margins included) at (4, 4), the
  // boxes beside it.
  EXPECT_EQ(o->hsv_control->Top(), 4);
  EXPECT_EQ(o->hsv_control->Width(), 150);
  EXPECT_EQ(o->hsv_control->inner->Width(), 140);
  EXPECT_EQ(o->fb_color_box->Left(), 4 + 150 + 2);
  EXPECT_EQ(o->fb_color_box->Top(), 28);
  EXPECT_FALSE(o->hsv_sliders->Visible());
  EXPECT_EQ(o->rgb_sliders->Top(), 4 + 150 + 8);
  EXPECT_EQ(o->swatch->Top(), o->rgb_sliders->Top() + o->rgb_sliders->Height() + 8);
  // Sliders stretch to the window's client width less their left edge less 4.
  EXPECT_EQ(o->rgb_sliders->Width(), 300 - o->rgb_sliders->Left() - 4);
  EXPECT_EQ(window->ClientHeight(), stack_bottom() + 4);
  EXPECT_EQ(o->panel->ClientHeight(), window->ClientHeight());
  EXPECT_EQ(o->menu_button->Left(), o->panel->Width() - o->menu_button->Width());

  // Hiding the picker: the boxes go to (5, 0) and the rest moves up.
  o->MenuPopup();
  o->MenuItemClick(o->hsv_item);
  EXPECT_FALSE(o->hsv_control->Visible());
  EXPECT_EQ(o->fb_color_box->Left(), 5);
  EXPECT_EQ(o->fb_color_box->Top(), 0);
  EXPECT_EQ(o->rgb_sliders->Top(), o->fb_color_box->Height() + 8);
  EXPECT_EQ(window->ClientHeight(), stack_bottom() + 4);

  // The HSV sliders come back in above the RGB sliders, also full width.
  o->MenuItemClick(o->hsv_sliders_item);
  EXPECT_TRUE(o->hsv_sliders->Visible());
  EXPECT_EQ(o->hsv_sliders->Top(), o->fb_color_box->Height() + 8);
  EXPECT_EQ(o->rgb_sliders->Top(), o->hsv_sliders->Top() + o->hsv_sliders->Height() + 8);
  EXPECT_EQ(o->hsv_sliders->Width(), 300 - o->hsv_sliders->Left() - 4);

  // A wider window widens the sliders at the next layout.
  window->SetClientWidth(400);
  o->UpdateLayout();
  EXPECT_EQ(o->rgb_sliders->Width(), 400 - o->rgb_sliders->Left() - 4);

  // The menu's checks follow the controls.
  o->MenuPopup();
  EXPECT_FALSE(o->hsv_item->Checked());
  EXPECT_TRUE(o->hsv_sliders_item->Checked());
  EXPECT_TRUE(o->rgb_item->Checked());
  EXPECT_TRUE(o->swatch_item->Checked());
}

TEST_F(ColorPanelTest, AsATabItLeavesTheWindowsSizeAlone) {
  make("", true);
  const int before = window->ClientHeight();
  object->MenuItemClick(object->swatch_item);
  EXPECT_FALSE(object->swatch->Visible());
  EXPECT_EQ(window->ClientHeight(), before);
  EXPECT_EQ(object->panel->ClientHeight(), stack_bottom() + 4);
}

TEST_F(ColorPanelTest, VisibilityKeysWithAndWithoutAPrefix) {
  struct key_case {
    const char* prefix;
    const char* key;
  } cases[] = {{"", "color_form.hsv_ctrl.visible"}, {"custom3", "custom3.color_form.hsv_ctrl.visible"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    config_set_int(store, c.key, 0);
    config_set_int(store, std::string(c.prefix).empty() ? "color_form.hsv_ctrl2.visible"
                                                          : std::string(c.prefix) + ".color_form.hsv_ctrl2.visible",
                   1);
    make(c.prefix);
    EXPECT_FALSE(object->hsv_control->Visible());
    EXPECT_TRUE(object->hsv_sliders->Visible());
    EXPECT_TRUE(object->rgb_sliders->Visible());
    object->MenuItemClick(object->hsv_item);
    object->MenuItemClick(object->rgb_item);
    object.reset();  // saves into the main settings
    EXPECT_EQ(config_get_int(store, c.key, -1), 1);
    const std::string rgb = std::string(c.prefix).empty() ? "color_form.rgb_ctrl.visible"
                                                          : std::string(c.prefix) + ".color_form.rgb_ctrl.visible";
    EXPECT_EQ(config_get_int(store, rgb, -1), 0);
  }
}

TEST_F(ColorPanelTest, ColourEntriesCopyTheCurrentColour) {
  make();
  auto* o = object.get();
  // Without a picture the background entries are off.
  o->MenuPopup();
  EXPECT_FALSE(o->background_color_item->Enabled());
  EXPECT_FALSE(o->background_white_item->Enabled());

  struct param_case {
    TMenuItem* item;
    int first;
  } cases[] = {{o->select_color_item, 30404}, {o->brush_circle_color_item, 30412}, {o->ruler_color_item, 30415}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    c.item->Click();
    EXPECT_EQ(get_param_int(c.first), 10);
    EXPECT_EQ(get_param_int(c.first + 1), 20);
    EXPECT_EQ(get_param_int(c.first + 2), 30);
  }

  auto pic = kvtest::build_pic(64, 64, {"a"});
  host->active = pic.get();
  o->MenuPopup();
  ASSERT_TRUE(o->background_color_item->Enabled());
  o->background_color_item->Click();
  std::vector<int> bg{pic->background.data[0], pic->background.data[1], pic->background.data[2]};
  std::sort(bg.begin(), bg.end());
  EXPECT_EQ(bg, (std::vector<int>{10, 20, 30}));
  o->background_white_item->Click();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(pic->background.data[i], 255);
  host->active = nullptr;
}

TEST_F(ColorPanelTest, SwatchFilesThroughTheMenusDialogs) {
  make();
  const std::string file = (folder / "mine.act").string();
  std::string answer = file;
  test_hooks().file_dialog = [&](const file_dialog_call& call, std::string& name, int&) {
    if (answer.empty()) return false;
    name = answer;
    EXPECT_NE(call.filter.find("*.act"), std::string::npos);
    return true;
  };
  object->save_swatch_item->Click();
  EXPECT_EQ(std::filesystem::file_size(file), 768u);
  // A missing file or a cancelled dialog changes nothing.
  answer = (folder / "none.act").string();
  object->load_swatch_item->Click();
  answer.clear();
  object->load_swatch_item->Click();
  object->save_swatch_item->Click();
  EXPECT_FALSE(std::filesystem::exists(folder / "none.act"));
}

}  // namespace
