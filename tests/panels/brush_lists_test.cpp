// The brush menu lists: their items by language, developer mode and edition,
// the value they show for the current brush, what a choice writes, which
// notices they follow, and leaving the manager's listeners when they go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/settings/param_registry.h"
#include "brush_ctrl_fixture.h"
#include "panels/brush/brush_menu_list.h"
#include "panels/widgets/brush_list_rows.h"
#include "support/edition_scope.h"

namespace {

using namespace paint;
using kvtest::brush_ctrl_fixture;

std::vector<int> tags_of(const sgui::TMenuList& l) {
  std::vector<int> out;
  for (int i = 0; i < l.items.size(); ++i) out.push_back(l.items[i]->Tag);
  return out;
}

std::vector<std::string> captions_of(const sgui::TMenuList& l) {
  std::vector<std::string> out;
  for (int i = 0; i < l.items.size(); ++i) out.push_back(l.items[i]->Caption());
  return out;
}

// Chooses the item as the user does (through its menu entry).
void choose(sgui::TMenuList& l, const std::string& caption) {
  // Clicks the first item with that caption; returning the void call skips FAIL. FAIL itself
  // leaves only this helper, so the calling test still runs its remaining checks.
  for (int i = 0; i < l.items.size(); ++i)
    if (l.items[i]->Caption() == caption) return l.items[i]->Click();
  FAIL() << "no item " << caption;
}

class BrushLists : public brush_ctrl_fixture {
protected:
  void dev_mode(bool on) {
    // The registry is added on the first call and reused later. The fixture adds none itself, so
    // tests that never call dev_mode build their lists without one.
    if (!registry) registry = services->add(std::make_unique<c_param_registry>());
    registry->dev_mode = on;
  }
  c_param_registry* registry = nullptr;
};

TEST_F(BrushLists, BlendModesByLanguageModeAndEdition) {
  struct row {
    bool english, dev, grey;
    std::size_t count;
    const char* fifteenth;
    const char* last;
  };
  // From 16 Japanese captions, developer mode adds α加算 at index 14 and the grey edition drops hsv.
  // With both, 16 + 1 - 1 gives 16 again, so the count alone would not tell the first row from the
  // last; the fifteenth caption does.
  const row rows[] = {
      {false, false, false, 16, "hsv", "なし"},
      {false, true, false, 17, "α加算", "なし"},
      {false, false, true, 15, "なし", "なし"},
      {true, true, true, 16, "add α", "none"},
  };
  for (const row& r : rows) {
    auto c = brush_blend_mode_captions(r.english, r.dev, r.grey);
    ASSERT_EQ(c.size(), r.count);
    EXPECT_EQ(c[14], r.fifteenth);
    EXPECT_EQ(c.back(), r.last);
    EXPECT_EQ(c[1], r.english ? "multiply" : "乗算");
    // Two booleans are compared: hsv must be missing exactly when the row is grey.
    EXPECT_EQ(r.grey, std::find(c.begin(), c.end(), "hsv") == c.end());
  }

  // A new list shows the brush's mode, writes the chosen caption back and
  // follows the mode as a text.
  brush.set_blend_mode("乗算", false);
  // The mode was set before the list existed, so the caption checked below has to come from the
  // list's own first reading, not from a notice.
  s_brush_blend_mode_list list(nullptr);
  EXPECT_EQ(list.items.size(), 16);
  EXPECT_EQ(list.selected_caption, "乗算");
  EXPECT_EQ(list.Hint, "描画");
  choose(list, "スクリーン");
  EXPECT_EQ(brush.blend_mode, "スクリーン");
  // Assigning the field sends no notice, so the new mode reaches the list only through the
  // announcement of id 8.
  brush.blend_mode = "加算";
  mgr->notify_param(&brush, 8);
  EXPECT_EQ(list.selected_caption, "加算");
}

TEST_F(BrushLists, TheGreyEditionListHasNoHsv) {
  kvtest::edition_scope grey(paint::edition_grey_settings);
  s_brush_blend_mode_list list(nullptr);
  auto c = captions_of(list);
  EXPECT_EQ(c.size(), 15u);
  EXPECT_EQ(std::find(c.begin(), c.end(), "hsv"), c.end());
}

TEST_F(BrushLists, TypeListTagsOutsideAndInsideDeveloperMode) {
  {
    // This list ends with its block, before developer mode and the language change, so the two tag
    // sets come from separate constructions.
    s_brush_type_list list(nullptr);
    EXPECT_EQ(tags_of(list), (std::vector<int>{1, 4, 10, 11, 12, 51, 201, 204, 300, 301}));
    EXPECT_EQ(list.items[0]->Caption(), "ノーマル");
  }
  dev_mode(true);
  flags->ui_language_english = 1;
  s_brush_type_list list(nullptr);
  // Developer mode adds tags 5, 6, 13, 203, 205 and 206 to the ten above, merged in rising order.
  EXPECT_EQ(tags_of(list), (std::vector<int>{1, 4, 5, 6, 10, 11, 12, 13, 51, 201, 203, 204, 205, 206, 300, 301}));
  EXPECT_EQ(list.items[1]->Caption(), "letter");
  choose(list, "t4");
  EXPECT_EQ(mgr->get_param(&brush, 22, 0), 204);
}

TEST_F(BrushLists, NumericListsShowTheirTagAndKeepAnUnknownValue) {
  mgr->set_param(&brush, 15, 5);
  mgr->set_param(&brush, 25, 0);
  s_brush_mix_mode_list mix(nullptr);
  s_brush_rot_mode_list rot(nullptr);
  EXPECT_EQ(tags_of(mix), (std::vector<int>{1, 2, 3, 5}));
  EXPECT_EQ(mix.selected_caption, "細かく2");
  // Mode 0 still names itself: the list starts from no mode at all.
  EXPECT_EQ(rot.selected_caption, "なし");
  EXPECT_EQ(rot.font_size, 8);

  // No item of tag 4: the caption stays while the tag follows the value.
  mgr->set_param(&brush, 15, 4);
  EXPECT_EQ(mix.selected_tag, 4);
  EXPECT_EQ(mix.selected_caption, "細かく2");

  choose(rot, "傾き");
  EXPECT_EQ(mgr->get_param(&brush, 25, -1), 4);
}

TEST_F(BrushLists, EachListFollowsOnlyItsOwnIdAndTheAllNotice) {
  s_brush_mix_mode_list mix(nullptr);
  s_brush_type_list type(nullptr);
  s_brush_prs_mode_list prs(nullptr);
  // Behind the manager's back, then notices for other ids.
  brush.mix_mode = 2;
  brush.params[22].value_i32 = 51;
  brush.params[22].value_f64 = 51;
  brush.pressure_mode = pressure_size | pressure_opacity;
  // Id 12 belongs to none of the three lists, so they still show the fresh brush's values although
  // the brush already holds others.
  mgr->notify_param(&brush, 12);
  EXPECT_EQ(mix.selected_caption, "粗く");
  EXPECT_EQ(type.selected_caption, "ノーマル");
  EXPECT_EQ(prs.selected_caption, "ｻｲｽﾞ");
  // Id 15 is the mix mode's: that list catches up, while the type list stays stale until 999.
  mgr->notify_param(&brush, 15);
  EXPECT_EQ(mix.selected_caption, "細かく");
  EXPECT_EQ(type.selected_caption, "ノーマル");
  mgr->notify_param(&brush, 999);
  EXPECT_EQ(type.selected_caption, "a1");
  EXPECT_EQ(prs.selected_caption, "ｻｲｽﾞ+濃度");

  // A new current brush re-selects every list too.
  c_brush other;
  other.mix_mode = 3;
  mgr->set_current_brush(&other, true);
  EXPECT_EQ(mix.selected_caption, "粗く2");
  EXPECT_EQ(type.selected_tag, other.params[22].value_i32);
  EXPECT_EQ(prs.selected_caption, other.get_pressure_mode_text());
}

TEST_F(BrushLists, EnglishPressureEntriesWriteTheModeBack) {
  flags->ui_language_english = 1;
  s_brush_prs_mode_list list(nullptr);
  EXPECT_EQ(captions_of(list), (std::vector<std::string>{"none", "size", "opacity", "size+opacity"}));
  choose(list, "size+opacity");
  EXPECT_EQ(brush.pressure_mode, unsigned(pressure_size | pressure_opacity));
  choose(list, "none");
  EXPECT_EQ(brush.pressure_mode, 0u);
}

TEST_F(BrushLists, AListGoneHasLeftTheListeners) {
  const std::size_t before = mgr->brush_ui_count();
  auto* list = new s_brush_mix_mode_list(nullptr);
  EXPECT_EQ(mgr->brush_ui_count(), before + 1);
  delete list;
  // ASSERT ends the test here on a mismatch; going on would send the notices below to a deleted
  // list.
  ASSERT_EQ(mgr->brush_ui_count(), before);
  mgr->notify_param(&brush, 15);
  c_brush other;
  mgr->set_current_brush(&other, true);
  // The fixture's brush becomes current again because the local one dies at the end of the test,
  // before TearDown destroys the manager.
  mgr->set_current_brush(&brush, true);
}

TEST_F(BrushLists, RowsAreEighteenHighAndColourRowsAreIdleControlsWhileTheyLive) {
  struct idle_host : kvtest::brush_test_host {
    void add_idle_control(sgui::TWinControl2* c) override { controls.push_back(c); }
    void remove_idle_control(sgui::TWinControl2* c) override { std::erase(controls, c); }
    std::vector<sgui::TWinControl2*> controls;
  };
  // The replacement is added under c_sgui_host, the type SetUp used, so that it is found in place
  // of the first host. From here on the test works through host2, not the fixture's host pointer.
  services->remove<c_sgui_host>();
  auto* host2 = static_cast<idle_host*>(services->add<c_sgui_host>(std::make_unique<idle_host>()));
  TBrushSampleItem sample(nullptr);
  TBrushTextItem text(nullptr);
  EXPECT_EQ(sample.Height(), 18);
  EXPECT_EQ(text.Height(), 18);
  EXPECT_FALSE(sample.focus_on_click);
  EXPECT_FALSE(text.erase_background);
  {
    TNamedColorItem color(nullptr);
    EXPECT_EQ(color.Height(), 18);
    // Comparing the whole vector also shows that the sample and text rows, alive at this point,
    // did not register themselves.
    EXPECT_EQ(host2->controls, std::vector<sgui::TWinControl2*>{&color});
    EXPECT_EQ(color.pair, nullptr);
  }
  EXPECT_TRUE(host2->controls.empty());
}

}  // namespace
