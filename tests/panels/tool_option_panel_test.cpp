// The tool option panel and its controls: one control per tool made on first
// use, bound controls following the registry, mode buttons, wrapping button
// rows and the pattern and target lists.
#include <gtest/gtest.h>

#include "base/settings/param_table.h"
#include "panel_fixture.h"
#include "panels/tool_options/tool_option_panel.h"

namespace {

using namespace paint;

// A tool change here takes two steps: the tool numbers are written into tool_data, then one idle
// pass runs, and that is where the panel picks its control.
class ToolOptionPanelTest : public kvtest::panel_fixture {
protected:
  void SetUp() override {
    panel_fixture::SetUp();
    registry->register_table(c_param_env{});
  }
  TToolOptionPanel* make_panel(int width = 200) {
    auto* p = new TToolOptionPanel(form);
    p->SetParent(panel);
    p->SetLayoutWidth(width);
    return p;
  }
  // Leaving out temp writes 0, so a plain call also ends a temporary tool left by an earlier one.
  // The idle pass must come last, since the panel reads both numbers there.
  void show_tool(int tool, int temp = 0) {
    tool_data->tool_id = int16_t(tool);
    tool_data->temp_tool_id = int16_t(temp);
    host->idle();
  }
  // An entry's control stays null until its tool is first shown, hence the null check before
  // asking for visibility.
  static std::vector<TToolOptionCtrl*> visible_controls(TToolOptionPanel* p) {
    std::vector<TToolOptionCtrl*> out;
    for (auto& e : p->entries)
      if (e->control && e->control->Visible()) out.push_back(e->control);
    return out;
  }
};

TEST_F(ToolOptionPanelTest, EachBrushLikeToolHasItsOwnControlWithTheSameValues) {
  TToolOptionPanel* p = make_panel();
  EXPECT_EQ(p->Height(), 200);
  // Set before either control exists: brush and eraser must each take the 70 from the registry.
  registry->set_param_double(10501, 70);
  show_tool(tool_brush);
  auto* brush = dynamic_cast<TBrushOptionCtrl*>(p->shown->control);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->Width(), 200);
  show_tool(tool_eraser);
  auto* eraser = dynamic_cast<TBrushOptionCtrl*>(p->shown->control);
  ASSERT_NE(eraser, nullptr);
  EXPECT_NE(eraser, brush);
  EXPECT_FALSE(brush->Visible());
  EXPECT_EQ(visible_controls(p), std::vector<TToolOptionCtrl*>{eraser});
  EXPECT_EQ(eraser->pressure->value, 70);
  EXPECT_EQ(eraser->pressure->value, brush->pressure->value);
  EXPECT_EQ(eraser->pressure->suffix, "%");
  EXPECT_EQ(eraser->symmetry->Tag, 10502);
}

TEST_F(ToolOptionPanelTest, TemporaryToolSwapsTheOptionsAndToolsWithoutOptionsShowNone) {
  TToolOptionPanel* p = make_panel();
  show_tool(tool_brush);
  TToolOptionCtrl* brush = p->shown->control;
  show_tool(tool_brush, 11);  // the eyedropper held by a key
  ASSERT_NE(dynamic_cast<TSpuitOptionCtrl*>(p->shown->control), nullptr);
  EXPECT_FALSE(brush->Visible());
  show_tool(tool_brush);
  EXPECT_EQ(p->shown->control, brush);  // kept, not made again
  EXPECT_EQ(visible_controls(p), std::vector<TToolOptionCtrl*>{brush});
  // These tools have no entry. The first pass starts with the brush control visible, so it also
  // proves that switching to such a tool hides the old control.
  for (int tool : {1, 9, 4, 10}) {
    SCOPED_TRACE(tool);
    show_tool(tool);
    EXPECT_EQ(p->shown, nullptr);
    EXPECT_TRUE(visible_controls(p).empty());
  }
  // Every tool with an entry gets the control of its kind.
  struct kind_case {
    int tool;
    bool (*is)(TToolOptionCtrl*);
  };
  const kind_case kinds[] = {
      {13, [](TToolOptionCtrl* c) { return dynamic_cast<TLassoOptionCtrl*>(c) != nullptr; }},
      {15, [](TToolOptionCtrl* c) { return dynamic_cast<TShapeOptionCtrl*>(c) != nullptr; }},
      {17, [](TToolOptionCtrl* c) { return dynamic_cast<TGradOptionCtrl*>(c) != nullptr; }},
      {7, [](TToolOptionCtrl* c) { return dynamic_cast<TMagicWandOptionCtrl*>(c) != nullptr; }},
      {8, [](TToolOptionCtrl* c) { return dynamic_cast<TBucketOptionCtrl*>(c) != nullptr; }},
      {6, [](TToolOptionCtrl* c) { return dynamic_cast<TBrushOptionCtrl*>(c) != nullptr; }},
  };
  for (const kind_case& k : kinds) {
    SCOPED_TRACE(k.tool);
    show_tool(k.tool);
    ASSERT_NE(p->shown, nullptr);
    EXPECT_TRUE(k.is(p->shown->control));
    // The control of the previous row still exists, but must have been hidden.
    EXPECT_EQ(visible_controls(p).size(), 1u);
  }
}

TEST_F(ToolOptionPanelTest, BoundControlsFollowTheRegistryUnlessHeld) {
  TToolOptionPanel* p = make_panel();
  show_tool(8);
  auto* bucket = dynamic_cast<TBucketOptionCtrl*>(p->shown->control);
  ASSERT_NE(bucket, nullptr);
  host->idle();
  EXPECT_EQ(bucket->target->selected_caption, "レイヤー");  // the value 0 shows its caption
  registry->set_param_double(10204, 80);  // a key or a script changed it
  registry->set_param_bool(10206, false);
  host->idle();
  EXPECT_EQ(bucket->tolerance->value, 80);
  EXPECT_FALSE(bucket->contiguous->checked);

  bucket->tolerance->lbutton_down = true;  // the user holds the slider
  registry->set_param_double(10204, 30);
  host->idle();
  // While the slider is held, an idle pass leaves its 80 alone although the registry holds 30. The
  // 30 is not lost: the first idle pass after the release brings it in.
  EXPECT_EQ(bucket->tolerance->value, 80);
  bucket->tolerance->lbutton_down = false;
  host->idle();
  EXPECT_EQ(bucket->tolerance->value, 30);

  // The user's change goes straight to the parameter.
  bucket->contiguous->LButtonDown(1, 1, MK_LBUTTON);
  // No idle pass runs in between: the press itself turns the false written above into true.
  EXPECT_TRUE(get_param_bool(10206));
  // Integer choice lists write the chosen tag.
  bucket->target->items[1]->Click();
  EXPECT_EQ(get_param_int(10211), 1);
  registry->set_param_double(10211, 0);
  host->idle();
  EXPECT_EQ(bucket->target->selected_caption, "レイヤー");
}

TEST_F(ToolOptionPanelTest, ModeButtonsSetTheirModeOnReleaseAndShowTheCurrentOne) {
  TToolOptionPanel* p = make_panel();
  show_tool(tool_brush);
  auto* brush = dynamic_cast<TBrushOptionCtrl*>(p->shown->control);
  // Index and mode are different numbers: the button at index 3 carries mode 6, which the
  // assertion pins before the mode is used below.
  TKVToolModeButton* rect = brush->buttons[3];
  ASSERT_EQ(rect->mode, 6);
  rect->LButtonDown(3, 3, MK_LBUTTON);
  EXPECT_EQ(tool_data->brush_shape_mode, 1);  // not yet at the press
  rect->LButtonUp(3, 3, 0);
  EXPECT_EQ(tool_data->brush_shape_mode, 6);
  host->idle();
  for (TKVToolModeButton* b : brush->buttons) EXPECT_EQ(b->down, b == rect) << b->mode;

  show_tool(tool_gradation);
  auto* grad = dynamic_cast<TGradOptionCtrl*>(p->shown->control);
  grad->circle_button->LButtonDown(3, 3, MK_LBUTTON);
  grad->circle_button->LButtonUp(3, 3, 0);
  EXPECT_EQ(gradation_mode, 2);
  // Puts back 1, so that the 2 chosen here does not stay set.
  gradation_mode = 1;
}

TEST_F(ToolOptionPanelTest, ShapeButtonsWrapInANarrowPanel) {
  struct wrap_case {
    int width;
    std::vector<std::pair<int, int>> select, fill;  // (x, y) of each button
    int opacity_y;
  };
  // Buttons step by 22. At width 70 the three at 2, 24 and 46 fit, while a fourth would start at
  // 68, so it wraps to x 2, one row lower. The fill group starts a row of its own: at 24 below one
  // select row, at 46 below two. Opacity sits 32 below the top of the last fill row: 24 + 32 = 56
  // and 68 + 32 = 100.
  const wrap_case cases[] = {
      {200,
       {{2, 2}, {24, 2}, {46, 2}, {68, 2}, {90, 2}},
       {{2, 24}, {24, 24}, {46, 24}, {68, 24}, {90, 24}},
       56},
      {70,
       {{2, 2}, {24, 2}, {46, 2}, {2, 24}, {24, 24}},
       {{2, 46}, {24, 46}, {46, 46}, {2, 68}, {24, 68}},
       100},
  };
  for (const wrap_case& c : cases) {
    SCOPED_TRACE(c.width);
    auto* shape = new TShapeOptionCtrl(form);
    shape->SetParent(panel);
    shape->SetBounds(0, 0, c.width, 200);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_EQ(std::pair(shape->select_buttons[i]->Left(), shape->select_buttons[i]->Top()), c.select[i]) << i;
      EXPECT_EQ(std::pair(shape->fill_buttons[i]->Left(), shape->fill_buttons[i]->Top()), c.fill[i]) << i;
    }
    EXPECT_EQ(shape->opacity->Top(), c.opacity_y);
    // Heights of 20, 20 and 18, each followed by a gap of 2, lie between the tops of opacity and
    // pattern: 64 in all, so 120 at width 200 and 164 at width 70.
    EXPECT_EQ(shape->pattern->Top(), c.opacity_y + 20 + 2 + 20 + 2 + 18 + 2);
    delete shape;
  }
}

TEST_F(ToolOptionPanelTest, LassoPatternIsStoredUnderItsNumberAndShownAfterReload) {
  auto* lasso = new TLassoOptionCtrl(form);
  lasso->SetParent(panel);
  lasso->SetBounds(0, 0, 200, 200);
  EXPECT_EQ(lasso->pattern->selected_caption, "なし");
  lasso->pattern->items[1]->Click();
  // The parameter holds the caption's text, not its position in the list.
  EXPECT_EQ(get_tool_param_text(10304, ""), "ﾌﾞﾗｼﾃｸｽﾁｬ");
  const std::string file = (folder / "kv.cfg").string();
  store->save_text(file);
  delete lasso;

  // Overwrites the stored text first, so that only a load that really reads the file can bring the
  // pattern back.
  store->set("n10304", "なし");
  ASSERT_TRUE(store->load_text(file));
  auto* again = new TLassoOptionCtrl(form);
  again->SetParent(panel);
  // No idle pass has run yet: the new control reads the stored text while it is being set up.
  EXPECT_EQ(again->pattern->selected_caption, "ﾌﾞﾗｼﾃｸｽﾁｬ");
  // Stored elsewhere: the list follows at the next idle.
  set_tool_param_text(10304, "投げ縄ﾃｸｽﾁｬ");
  host->idle();
  EXPECT_EQ(again->pattern->selected_caption, "投げ縄ﾃｸｽﾁｬ");
}

}  // namespace
