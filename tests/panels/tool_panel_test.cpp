// The tool palette: its pairs and groups, the two icon sizes, the effective
// tool shown down, and a press selecting the tool.
#include <gtest/gtest.h>

#include "app/paint_app.h"
#include "base/settings/ui_config.h"
#include "codec/cx_image.h"
#include "panel_fixture.h"
#include "panels/tool_panel.h"

namespace {

using namespace paint;

// Each button's icon is written in two sizes to the temporary folder, so the width of a button's
// bitmap tells which set the palette loaded: 16 from small, 22 from normal.
class ToolPanelTest : public kvtest::panel_fixture {
protected:
  void SetUp() override {
    panel_fixture::SetUp();
    look = services->add(std::make_unique<c_ui_config>());
    // Small icons 16 wide, large ones 22 wide, for every tool.
    for (const auto& [sub, side] : {std::pair{"small", 16}, std::pair{"normal", 22}}) {
      std::filesystem::create_directories(folder / "icon" / sub);
      c_dib24 dib;
      ASSERT_TRUE(dib.create(side, side));
      dib.fill(0, 0, 255);
      for (const TToolPanel::button_spec& s : TToolPanel::buttons_table)
        ASSERT_NE(save_dib24_image((folder / "icon" / sub / s.icon).string(), &dib), 0);
    }
  }
  // Owned by services; kept here to change settings during a test.
  c_ui_config* look = nullptr;
};

TEST_F(ToolPanelTest, SmallPalettePlacesSevenPairsInFourGroups) {
  auto* p = new TToolPanel(form);
  p->SetParent(panel);
  p->SetLayoutWidth(300);
  struct pair_case {
    int offset, first, second;
  };
  // Offsets grow by the cell of 18, plus a gap of 2 after the first, third and fifth pair, which
  // splits the seven into groups of 1, 2, 2 and 2. The last pair is at 6 * 18 + 3 * 2 = 114.
  const pair_case pairs[] = {{0, 13, 15}, {20, 3, 2}, {38, 6, 5}, {58, 8, 7},
                             {76, 17, 11}, {96, 10, 4}, {114, 1, 9}};
  for (const pair_case& c : pairs) {
    SCOPED_TRACE(c.offset);
    TKVToolButton* a = p->button_of(c.first);
    TKVToolButton* b = p->button_of(c.second);
    EXPECT_EQ(a->Left(), c.offset);
    EXPECT_EQ(a->Top(), 0);
    EXPECT_EQ(b->Left(), c.offset);
    EXPECT_EQ(b->Top(), 18);
    EXPECT_EQ(a->Width(), 18);
    EXPECT_EQ(b->Height(), 18);
  }
  EXPECT_EQ(p->icon_size, 1);
  EXPECT_EQ(p->Width(), 300);
  EXPECT_EQ(p->Height(), 2 * 18 + 2 + 4);
  EXPECT_EQ(p->button_of(2)->normal_bitmap->width, 16);
  EXPECT_EQ(p->button_of(2)->command, 35841);
}

TEST_F(ToolPanelTest, ButtonSizeAbove23SwitchesToLargeIcons) {
  struct size_case {
    int button_size, cell, kind, icon_side;
  };
  // 23 is the last size with small icons and 24 the first with large ones. The row after 24 goes
  // back to 18, so a size kept from the panel before would show.
  for (const size_case& c : {size_case{23, 18, 1, 16}, size_case{24, 25, 3, 22}, size_case{18, 18, 1, 16}}) {
    SCOPED_TRACE(c.button_size);
    config_set_int(look, "button_size", c.button_size);
    auto* p = new TToolPanel(form);
    p->SetParent(panel);
    p->SetLayoutWidth(300);
    EXPECT_EQ(p->icon_size, c.kind);
    EXPECT_EQ(p->button_of(9)->Left(), 6 * c.cell + 6);  // the last pair's offset
    EXPECT_EQ(p->button_of(9)->Width(), c.cell);
    EXPECT_EQ(p->button_of(13)->normal_bitmap->width, c.icon_side);
    delete p;
  }
}

TEST_F(ToolPanelTest, EffectiveToolIsShownDownAndAPressSelectsAtOnce) {
  c_paint_app* app = publish_app(*services);
  ASSERT_NE(app, nullptr);
  auto* p = new TToolPanel(form);
  p->SetParent(panel);
  p->SetLayoutWidth(200);
  tool_data->tool_id = 2;
  host->idle();
  for (TKVToolButton* b : p->buttons) EXPECT_EQ(b->down, b->tool_id == 2) << b->tool_id;

  // Space held: the hand stands in; released: the brush again.
  tool_data->temp_tool_id = 1;
  host->idle();
  // A temporary tool other than 0 wins over tool_id, which stays 2 the whole time, so clearing it
  // is enough to bring the brush back.
  EXPECT_TRUE(p->button_of(1)->down);
  EXPECT_FALSE(p->button_of(2)->down);
  tool_data->temp_tool_id = 0;
  host->idle();
  EXPECT_FALSE(p->button_of(1)->down);
  EXPECT_TRUE(p->button_of(2)->down);

  // The bucket is selected at the press, before any release.
  p->button_of(8)->LButtonDown(3, 3, MK_LBUTTON);
  EXPECT_EQ(tool_data->tool_id, 8);
  p->button_of(8)->LButtonUp(3, 3, 0);
  // The release leaves the selection made by the press as it is.
  EXPECT_EQ(tool_data->tool_id, 8);
}

}  // namespace
