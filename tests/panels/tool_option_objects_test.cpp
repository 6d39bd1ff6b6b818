// The tool option objects bound to a running tool state: mode buttons that
// follow modes set anywhere, one button down per object, bound controls on
// the parameter registry, and the pattern and target choices kept in the
// settings.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/settings/param_table.h"
#include "base/settings/tool_params.h"
#include "panel_fixture.h"
#include "panels/tool_option_objects.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

class ToolOptionObjectsTest : public kvtest::panel_fixture {
protected:
  void SetUp() override {
    panel_fixture::SetUp();
    register_tool_params(*registry, {});
    tool_data->create_option_objects(make_tool_option_object);
  }
  template <class T>
  T* options(const std::unique_ptr<c_tool_option_object>& o) {
    return dynamic_cast<T*>(o.get());
  }
  // The Tags of the buttons that are down.
  template <class T>
  static std::vector<int> down(const T* o) {
    std::vector<int> tags;
    for (TSpeedButton* b : o->mode_buttons)
      if (b->Down()) tags.push_back(int(b->Tag));
    return tags;
  }
  // Chooses the entry of the list with the caption, as a click on it would.
  static void choose(sgui::TMenuList* list, const std::string& caption) {
    for (TMenuItem* item : list->items)
      if (item->Caption() == caption) {
        item->Click();
        return;
      }
    ADD_FAILURE() << "no entry " << caption;
  }
};

TEST_F(ToolOptionObjectsTest, ModeButtonsFollowTheToolStateOneDownAtATime) {
  auto* brush = options<TCBrushTool1Object>(tool_data->brush_options);
  ASSERT_NE(brush, nullptr);
  EXPECT_EQ(brush->mode_buttons.size(), 8u);
  EXPECT_FALSE(brush->bezier_button->Visible());
  tool_data->set_brush_shape_mode(2);  // from a command, say
  EXPECT_TRUE(brush->line_button->Down());
  EXPECT_EQ(down(brush), std::vector<int>{2});
  tool_data->set_brush_shape_mode(6);
  EXPECT_EQ(down(brush), std::vector<int>{6});
  EXPECT_TRUE(brush->rect_button->Down());

  // A click on a button sets the tool state's mode.
  brush->ellipse_button->Click();
  EXPECT_EQ(tool_data->brush_shape_mode, 5);
  EXPECT_EQ(down(brush), std::vector<int>{5});

  // The lasso mode changed while its panel was away shows when it returns.
  auto* lasso = options<TLassoToolObject>(tool_data->lasso_options);
  lasso_mode = 2;
  EXPECT_EQ(tool_data->get_option_panel(13), lasso->panel);
  EXPECT_EQ(down(lasso), std::vector<int>{2});
  lasso->fill_button->Click();
  EXPECT_EQ(lasso_mode, 1);
  EXPECT_EQ(down(lasso), std::vector<int>{1});

  struct mode_case {
    c_tool_option_object* o;
    int tool;
    int* mode;
    int value;
  } cases[] = {{tool_data->shape_options.get(), 15, &shape_mode, 8},
               {tool_data->vector_options.get(), 16, &vector_mode, 20},
               {tool_data->gradation_options.get(), 17, &gradation_mode, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tool);
    *c.mode = c.value;
    tool_data->get_option_panel(c.tool);
    std::vector<int> tags;
    if (auto* s = dynamic_cast<TShapeToolObject*>(c.o)) tags = down(s);
    if (auto* v = dynamic_cast<TVectorToolObject*>(c.o)) tags = down(v);
    if (auto* g = dynamic_cast<TGradationToolObject*>(c.o)) tags = down(g);
    EXPECT_EQ(tags, std::vector<int>{c.value});
  }
}

// The icons the program ships give every mode button its picture, the
// hidden bezier button's too (the vector tool's point and freehand buttons
// have none by design and are left out).
TEST_F(ToolOptionObjectsTest, EveryModeButtonHasAGlyphFromTheShippedIcons) {
  std::filesystem::copy(kvtest::source_dir() + "/resources/icon", folder / "icon",
                        std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  auto check = [](const auto& object) {
    EXPECT_FALSE(object.mode_buttons.empty());
    for (TSpeedButton* b : object.mode_buttons)
      EXPECT_GT(b->Glyph()->Width(), 0) << b->Hint;
  };
  check(TCBrushTool1Object());
  check(TLassoToolObject());
  check(TShapeToolObject());
  check(TGradationToolObject());
}

TEST_F(ToolOptionObjectsTest, BoundControlsShowTheRegistry) {
  auto* wand = options<TCMagicWandToolObject>(tool_data->magic_wand_options);
  EXPECT_EQ(wand->close_gaps_slider->GetValue(), 10);
  EXPECT_EQ(wand->close_gaps_slider->Tag, 10110);
  EXPECT_EQ(wand->close_gaps_box->Caption(), "隙間を閉じる");
  EXPECT_FALSE(wand->first_slider->Visible());
  EXPECT_EQ(wand->tolerance_slider->GetValue(), 32);

  auto* brush = options<TCBrushTool1Object>(tool_data->brush_options);
  EXPECT_EQ(brush->pressure_slider->GetValue(), 50);
  EXPECT_EQ(brush->pressure_slider->suffix, "%");
  EXPECT_EQ(brush->symmetry_box->Tag, 10502);

  // The gradient's opacity 0 … 256 shows as 0 … 100.
  auto* grad = options<TGradationToolObject>(tool_data->gradation_options);
  EXPECT_EQ(grad->opacity_slider->ShownText(), "100");
  EXPECT_FALSE(grad->second_slider->Visible());
}

TEST_F(ToolOptionObjectsTest, ChoicesAreStoredAndShownAgain) {
  auto* bucket = options<TBucketToolObject>(tool_data->bucket_options);
  EXPECT_EQ(bucket->pattern_list->selected_caption, "なし");
  choose(bucket->pattern_list, "ﾊﾞｹﾂﾃｸｽﾁｬ");
  EXPECT_EQ(get_tool_param_text(10209, ""), "ﾊﾞｹﾂﾃｸｽﾁｬ");
  // A new object (the next run) shows the stored pattern.
  TBucketToolObject again;
  EXPECT_EQ(again.pattern_list->selected_caption, "ﾊﾞｹﾂﾃｸｽﾁｬ");

  EXPECT_EQ(bucket->target_list->Tag, 10211);
  choose(bucket->target_list, "チャンネル");
  EXPECT_EQ(get_param_int(10211), 1);
  EXPECT_EQ(TBucketToolObject().target_list->selected_tag, 1);

  auto* grad = options<TGradationToolObject>(tool_data->gradation_options);
  choose(grad->blend_list, "乗算");
  choose(grad->color_list, "描画色から透明");
  EXPECT_EQ(get_param_int(10704), 2);
  EXPECT_EQ(get_param_int(10703), 2);
  registry->set_param_double(10704, 3);
  tool_data->get_option_panel(17);
  EXPECT_EQ(grad->blend_list->selected_caption, "スクリーン");

  auto* spuit = options<TSpuitToolObject>(tool_data->spuit_options);
  choose(spuit->target_list, "スクリーン");
  EXPECT_EQ(spuit_source, 4);
  spuit_source = 2;
  tool_data->get_option_panel(11);
  EXPECT_EQ(spuit->target_list->selected_caption, "アクティブレイヤー");
}

}  // namespace
