// The brush panel: folding sections and the window's height, which controls
// each notice refreshes, the folder and picture lists, what the controls
// write, the interface language, and the section flags' keys.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/windows/tool_form.h"
#include "base/settings/tool_params.h"
#include "brush/record/brush_param.h"
#include "brush/tips/texture_bitmap.h"
#include "brush_ctrl_fixture.h"
#include "panels/brush/brush_ctrl1_object.h"
#include "panels/brush/brush_slider.h"
#include "panels/controls/separator.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider2.h"

namespace {

using namespace paint;

std::vector<std::string> captions_of(const sgui::TMenuList* l) {
  std::vector<std::string> out;
  for (int i = 0; i < l->items.size(); ++i) out.push_back(l->items[i]->Caption());
  return out;
}

void choose(sgui::TMenuList* l, const std::string& caption) {
  for (int i = 0; i < l->items.size(); ++i)
    if (l->items[i]->Caption() == caption) return l->items[i]->Click();
  FAIL() << "no item " << caption;
}

class BrushPanel : public kvtest::brush_ctrl_fixture {
protected:
  void SetUp() override {
    brush_ctrl_fixture::SetUp();
    // The settings need the services that the base SetUp creates, and must be there before a panel
    // is built, since a panel reads its section flags from them.
    config = services->add(std::make_unique<c_main_config>());
    // The order fixes the indexes the tests use: plain is 0, oak 1 and pine 2. One texture lies
    // outside "wood", so a folder's list can be told from the full one.
    mgr->add_texture("plain", "", "/");
    mgr->add_texture("oak", "", "wood");
    mgr->add_texture("pine", "", "wood");
  }
  void TearDown() override {
    // The panel goes first: its destructor still writes the section flags to the settings, and the
    // base TearDown deletes the form, the manager and the services.
    ctrl.reset();
    brush_ctrl_fixture::TearDown();
  }
  // The panel filling a shown window, as a panel window holds it.
  TBrushCtrl1Object* make_panel(TForm* window, const std::string& prefix = "") {
    // Whichever window is used ends up in form, so TearDown deletes it and a caller must not
    // delete the one it passed in.
    form = window ? window : new TForm(Application);
    form->SetBounds(40, 40, 280, 600);
    ctrl = std::make_unique<TBrushCtrl1Object>(prefix);
    ctrl->panel->SetParent(form);
    ctrl->panel->SetAlign(alClient);
    form->Show();
    pump();
    // The rows are arranged once the window is shown and its events are handled, so the heights
    // and positions a test reads next are those of a laid-out panel.
    ctrl->Arrange(false);
    return ctrl.get();
  }
  // The twelve sliders that fold with the mix section. The mix blur is left out because it stays
  // hidden even while the section is open.
  std::vector<sgui::TKVSlider*> mix_sliders() const {
    return {ctrl->mix_slider,     ctrl->supplement_slider, ctrl->mix_s_slider,  ctrl->supplement_s_slider,
            ctrl->blur_slider,    ctrl->mix_a1_slider,     ctrl->mix_a2_slider, ctrl->erase_slider,
            ctrl->mix_layer_slider, ctrl->jitter_h_slider, ctrl->jitter_s_slider, ctrl->jitter_v_slider};
  }

  c_config_file* config = nullptr;
  std::unique_ptr<TBrushCtrl1Object> ctrl;
};

TEST_F(BrushPanel, ClosingTheMixSectionHidesItsRowsAndShrinksTheWindow) {
  make_panel(nullptr);
  const int open_height = form->ClientHeight();
  const int rotation_top = ctrl->rotation_separator->Top();
  // Sizes are read while the section is open, and the expected loss is built from them. With a
  // list 20 high and sliders 16 high it would be 20 + 4 + 12 × 18 + 6 + 2 = 248 pixels.
  const int slider_h = ctrl->mix_slider->Height();
  // List and gap, twelve sliders with their gaps, three section gaps, and the
  // separator 2 pixels lower.
  const int shrink = ctrl->mix_list->Height() + 4 + 12 * (slider_h + 2) + 3 * 2 + 2;
  EXPECT_EQ(ctrl->mix_separator->Height(), 12);

  // The press alone toggles the section; no release is sent. The same call further down opens it
  // again.
  ctrl->mix_separator->LButtonDown(3, 3, 0);
  pump();
  EXPECT_FALSE(ctrl->mix_separator->open);
  EXPECT_EQ(ctrl->mix_separator->Height(), 10);
  EXPECT_EQ(form->ClientHeight(), open_height - shrink);
  EXPECT_FALSE(ctrl->mix_list->Visible());
  EXPECT_FALSE(ctrl->mix_label->Visible());
  for (sgui::TKVSlider* s : mix_sliders()) EXPECT_FALSE(s->Visible());
  // What lies below moves up by exactly what the window loses, so no gap is left where the rows
  // were.
  EXPECT_EQ(ctrl->rotation_separator->Top(), rotation_top - shrink);
  EXPECT_TRUE(ctrl->rotation_slider->Visible());

  ctrl->mix_separator->LButtonDown(3, 3, 0);
  pump();
  EXPECT_EQ(form->ClientHeight(), open_height);
  EXPECT_EQ(ctrl->mix_separator->Height(), 12);
  EXPECT_EQ(ctrl->rotation_separator->Top(), rotation_top);
  EXPECT_TRUE(ctrl->mix_list->Visible());
  for (sgui::TKVSlider* s : mix_sliders()) EXPECT_TRUE(s->Visible());
  // Rows never shown: the hidden image labels and the mix blur.
  EXPECT_FALSE(ctrl->image_label->Visible());
  EXPECT_FALSE(ctrl->texture_image_label->Visible());
  EXPECT_FALSE(ctrl->mix_blur_slider->Visible());
}

TEST_F(BrushPanel, AFoldedWindowKeepsItsHeightAndATabNeverResizes) {
  auto* window = new TToolForm(Application);
  make_panel(window);
  const int h = window->ClientHeight();
  // Only the flag is set, which leaves the height alone. The click then has to hide the texture
  // rows without the panel resizing its folded window.
  window->folded = true;
  ctrl->texture_separator->LButtonDown(3, 3, 0);
  pump();
  EXPECT_EQ(window->ClientHeight(), h);
  EXPECT_FALSE(ctrl->texture_list->Visible());
  EXPECT_FALSE(ctrl->invert_texture_box->Visible());

  window->folded = false;
  // With the window unfolded again, this flag is the only thing left to hold the height while the
  // second click brings the rows back.
  ctrl->resize_parent = false;
  ctrl->texture_separator->LButtonDown(3, 3, 0);
  pump();
  EXPECT_EQ(window->ClientHeight(), h);
  EXPECT_TRUE(ctrl->texture_list->Visible());
}

TEST_F(BrushPanel, ANoticeRefreshesItsControlAndASwitchRefreshesAll) {
  make_panel(nullptr);
  // A first value of 0 is named too.
  EXPECT_EQ(ctrl->rotation_mode_list->selected_caption, "なし");
  EXPECT_EQ(ctrl->texture_effect_list->selected_caption, "ブラシ 濃度");
  // Behind the manager's back: only a notice brings a value to the panel.
  brush.params[3].value_f64 = 77;
  // The notice names id 2 only, so opacity is refreshed while spacing, changed directly just
  // before, keeps its old value on the panel.
  mgr->set_param(&brush, 2, 100);
  EXPECT_EQ(ctrl->opacity_slider->value, 100);
  EXPECT_NE(ctrl->spacing_slider->value, 77);

  c_brush other;
  other.size = 42;
  other.blend_mode = "乗算";
  other.mix_mode = 3;
  other.antialias = false;
  other.pressure_mode = pressure_opacity;
  other.texture = mgr->textures()[2].get();  // pine, in "wood"
  // Fills the three number forms of an entry alike, so a control finds the same value whichever
  // form it reads. No notice goes out, as this brush is not current yet.
  auto set = [&](int id, double v) {
    other.params[id].value_f64 = v;
    other.params[id].value_i32 = int(v);
    other.params[id].value_u32 = unsigned(v);
  };
  set(2, 200);
  set(3, 77);
  set(22, 51);
  set(25, 2);
  set(23, 1);
  set(50, 900);
  mgr->set_current_brush(&other, true);
  EXPECT_EQ(ctrl->size_slider->value, 42);
  EXPECT_EQ(ctrl->opacity_slider->value, 200);
  EXPECT_EQ(ctrl->spacing_slider->value, 77);
  EXPECT_EQ(ctrl->mix_a2_slider->value, 900);
  EXPECT_EQ(ctrl->blend_list->selected_caption, "乗算");
  EXPECT_EQ(ctrl->mix_list->selected_caption, "粗く2");
  EXPECT_EQ(ctrl->type_list->selected_caption, "a1");
  EXPECT_EQ(ctrl->rotation_mode_list->selected_caption, "進行方向 逆");
  EXPECT_EQ(ctrl->pressure_list->selected_caption, "濃度");
  EXPECT_TRUE(ctrl->spray_box->checked);
  EXPECT_FALSE(ctrl->antialias_box->checked);
  // The texture's folder comes with it.
  EXPECT_EQ(ctrl->texture_folder_list->selected_caption, "wood");
  // The switch also refills the picture list from the texture's folder: "wood" gives oak and pine
  // after the empty choice, and plain is left out.
  EXPECT_EQ(captions_of(ctrl->texture_list), (std::vector<std::string>{"なし", "oak", "pine"}));
  EXPECT_EQ(ctrl->texture_list->selected_caption, "pine");
  // The texture rows apply now.
  EXPECT_TRUE(ctrl->texture_slider->Enabled());
  // The local brush dies with this test while the manager lives until TearDown, so the manager is
  // handed the fixture's brush again.
  mgr->set_current_brush(&brush, true);
}

TEST_F(BrushPanel, FolderListsAndWhatTheControlsWrite) {
  make_panel(nullptr);
  choose(ctrl->texture_folder_list, "all");
  EXPECT_EQ(captions_of(ctrl->texture_list), (std::vector<std::string>{"なし", "plain", "oak", "pine"}));
  // The tag is the texture's index in the manager, not the row: pine sits in row 3, after なし,
  // plain and oak, but has index 2.
  EXPECT_EQ(ctrl->texture_list->items[3]->Tag, 2);
  choose(ctrl->texture_list, "oak");
  EXPECT_EQ(brush.texture, mgr->textures()[1].get());
  choose(ctrl->texture_list, "なし");
  EXPECT_EQ(brush.texture, nullptr);

  choose(ctrl->type_list, "p2");
  EXPECT_EQ(mgr->get_param(&brush, 22, 0), 11);
  choose(ctrl->blend_list, "スクリーン");
  EXPECT_EQ(brush.blend_mode, "スクリーン");
  choose(ctrl->pressure_list, "ｻｲｽﾞ+濃度");
  EXPECT_EQ(brush.pressure_mode, unsigned(pressure_size | pressure_opacity));
  ctrl->spray_box->LButtonDown(2, 2, 0);
  EXPECT_EQ(mgr->get_param(&brush, 23, 0), 1);
  // The starting state is read instead of assumed, so the check is that one press flips it,
  // whatever a fresh brush holds.
  const bool bezier = mgr->get_param(&brush, 12, 0) != 0;
  ctrl->bezier_box->LButtonDown(2, 2, 0);
  EXPECT_EQ(mgr->get_param(&brush, 12, 0), bezier ? 0 : 1);

  // A slider's change goes to its parameter; the size through the brush.
  ctrl->erase_slider->SetValue(64);
  // The test reports the change itself after setting the value, so the write to the brush does not
  // depend on SetValue doing so.
  ctrl->erase_slider->ValueChanged();
  EXPECT_EQ(mgr->get_param(&brush, 51, 0), 64);
  ctrl->size_slider->SetValue(30);
  ctrl->size_slider->ValueChanged();
  EXPECT_EQ(brush.size, 30);
}

TEST_F(BrushPanel, EnglishCaptionsKeepTheBlendLabel) {
  // The language is chosen before the panel is built, so the captions checked here are the ones it
  // is constructed with.
  flags->ui_language_english = 1;
  make_panel(nullptr);
  EXPECT_EQ(captions_of(ctrl->pressure_list), (std::vector<std::string>{"none", "size", "opacity", "size+opacity"}));
  EXPECT_EQ(ctrl->blend_label->Caption(), "描画");
  EXPECT_EQ(ctrl->pressure_label->Caption(), "prs");
  EXPECT_EQ(ctrl->opacity_slider->Caption(), "opacity");
  EXPECT_EQ(ctrl->correct_box->Caption(), "korvel correct");
}

// A slider that offered more than the brush keeps would jump back on release;
// one that offered less would hide stored values. The mix blur keeps its
// Japanese caption and whole steps in either language.
TEST_F(BrushPanel, EverySliderOffersTheRangeTheBrushHoldsItsEntryTo) {
  flags->ui_language_english = 1;
  make_panel(nullptr);
  // Without this check an empty list would let the loop below pass without comparing a single
  // range.
  ASSERT_FALSE(ctrl->param_sliders.empty());
  for (const sgui::TKVSlider* s : ctrl->param_sliders) {
    double lo = 0, hi = 0;
    // A slider's user_id is its parameter's id. An id without a range ends the test here, before
    // lo and hi are compared at their initial zeros.
    ASSERT_TRUE(brush_param_range(s->user_id, lo, hi)) << s->user_id;
    EXPECT_EQ(s->min, lo) << s->user_id;
    EXPECT_EQ(s->max, hi) << s->user_id;
  }
  EXPECT_EQ(ctrl->size_slider->min, 1);
  // The upper end follows the brush settings, 400 unless a test changes it, so it is compared with
  // the setting and not with a fixed number.
  EXPECT_EQ(ctrl->size_slider->max, settings.max_size);
  EXPECT_EQ(ctrl->size_slider->display_max, settings.max_size);
  const sgui::TKVSlider* blur = ctrl->mix_blur_slider;
  EXPECT_EQ(blur->Caption(), "混色 ぼかし");
  EXPECT_EQ(blur->max, 4);
  EXPECT_EQ(blur->display_max, 4);
  EXPECT_EQ(blur->steps, 1);
}

TEST_F(BrushPanel, SectionFlagsAreKeyedByThePrefixAndComeBack) {
  struct row {
    const char* prefix;
    const char* key;
  };
  const row rows[] = {{"", "n30102"}, {"custom2", "custom2.n30102"}};
  for (const row& r : rows) {
    TBrushCtrl1Object c(r.prefix);
    EXPECT_EQ(c.SectionKey(30102), r.key);
  }

  // Every flag, the lattice's included, is written at the end and read back.
  config->set_int("custom2.n30103", 0);
  {
    TBrushCtrl1Object c("custom2");
    EXPECT_FALSE(c.mix_separator->open);
    EXPECT_TRUE(c.texture_separator->open);
    c.lattice_separator->open = false;
  }
  // The default of -1 tells a flag stored as 0 from a key that was never written.
  EXPECT_EQ(config->get_int("custom2.n30106", -1), 0);
  EXPECT_EQ(config->get_int("custom2.n30102", -1), 1);
  EXPECT_EQ(config->get_int("n30106", -1), 1);  // the unprefixed panel's own
  TBrushCtrl1Object again("custom2");
  EXPECT_FALSE(again.lattice_separator->open);
  EXPECT_FALSE(again.mix_separator->open);

  // A layout store's flags.
  c_config_file layout;
  // Only the rotation flag is stored here. The mix section, closed until now, opens on loading, so
  // a missing key counts as open and does not keep the present state.
  layout.set_int("custom2.n30105", 0);
  again.LoadConfig(&layout);
  EXPECT_FALSE(again.rotation_separator->open);
  EXPECT_TRUE(again.mix_separator->open);
}

}  // namespace
