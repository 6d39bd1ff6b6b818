// The layout builders of every dialog and panel: their whole control trees
// against a reviewed dump, check boxes and labels wide enough for their
// captions, the look settings the panels read, the magic wand's column, the
// ruler panel's layout on resize, the colour menu in both languages, and what
// the dialog forms' buttons do on their own.
//
// To accept an intended layout change, run with KV_WRITE_LAYOUT_DUMP=1 and
// review the diff of tests/panels/layout_dump.txt.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../sgui/caption_fit.h"
#include "../sgui/modal_driver.h"
#include "app/services/color_mgr.h"
#include "base/settings/param_table.h"
#include "base/settings/ui_config.h"
#include "layout_dump.h"
#include "panel_fixture.h"
#include "panels/builders/brush_panel_objects.h"
#include "panels/builders/color_ctrl_object_base.h"
#include "panels/builders/layer_object_bases.h"
#include "panels/builders/tab_object_bases.h"
#include "panels/builders/tool_object_bases.h"
#include "panels/color/swatch.h"
#include "panels/ruler/ruler_list.h"
#include "picture/ports/mode_flags.h"
#include "sgui/dialogs/form_objects.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

class LayoutBuilders : public kvtest::panel_fixture {
protected:
  // The tool parameters and the colour manager are added after the base setup, which provides the
  // registry and services they go into, and before a test constructs its first builder.
  void SetUp() override {
    panel_fixture::SetUp();
    register_tool_params(*registry, {});
    services->add<c_color_mgr>(std::make_unique<ColorMgr>());
  }
  void TearDown() override {
    forget_swatch_palettes();
    panel_fixture::TearDown();
  }

  // The store is created at the first call and stays for the rest of the test. Until then the
  // builders run with no store at all, a case of its own beside an empty store, so a test that
  // wants it has to build before calling this.
  c_ui_config& look() {
    if (!ui) ui = services->add(std::make_unique<c_ui_config>());
    return *ui;
  }
  void english() { get_mode_flags()->ui_language_english = 1; }

public:
  // Dialog builders keep their root in form, panel builders in panel. The choice is made at
  // compile time and the other branch is discarded, so a builder needs only one of the two
  // members; with both, form wins. These helpers are static and public because all_layouts calls
  // them from outside the fixture.
  template <class T>
  static TWinControl* root_of(T& built) {
    if constexpr (requires { built.form; })
      return built.form;
    else
      return built.panel;
  }
  // Constructs the builder, prints its tree and destroys it again. The "== " header before each
  // tree is what the comparison below uses to tell which builder a line belongs to.
  template <class T>
  static std::string dump(const char* name) {
    T built;
    return std::string("== ") + name + "\n" + kvtest::dump_layout(root_of(built));
  }
  // Each caption found too wide gets the builder's name in front, as the results of all builders
  // end up in one list.
  template <class T>
  static std::vector<std::string> clipped(const char* name) {
    T built;
    std::vector<std::string> cut = kvtest::clipped_captions(root_of(built));
    for (std::string& c : cut) c = std::string(name) + ": " + c;
    return cut;
  }

  // A plain pointer to the store that the services hold. It starts null in each test, since gtest
  // constructs a new fixture object every time.
  c_ui_config* ui = nullptr;
};

// Every layout builder, dialogs first.
#define KV_EACH_BUILDER(X) \
  X(sgui::TOptionFormObjectBase) \
  X(sgui::TColorConfigObjectBase) \
  X(sgui::TNewFormObjectBase) \
  X(sgui::TSaveWebFormObjectBase) \
  X(sgui::TToneCurveFormObjectBase) \
  X(sgui::TCanvasSizeFormObjectBase) \
  X(sgui::TSelectExpandFormObjectBase) \
  X(sgui::TLayerOptionFormObjectBase) \
  X(sgui::TChannelOptionFormObjectBase) \
  X(sgui::TBrushSetFormObjectBase) \
  X(sgui::TCustomBrushFormObjectBase) \
  X(sgui::TCreateCustomFormObjectBase) \
  X(sgui::TLayerPalOptionFormObjectBase) \
  X(sgui::TCustomGridFormObjectBase) \
  X(TNaviPanelObjectBase) \
  X(TChannelCtrl1ObjectBase) \
  X(TLayerCtrl1ObjectBase) \
  X(TBrushCtrl1ObjectBase) \
  X(TBrushCtrl2ObjectBase) \
  X(TRulerCtrlObjectBase) \
  X(TTextCtrlObjectBase) \
  X(TKeyCtrlObjectBase) \
  X(TPageCtrlObjectBase) \
  X(TColorCtrl1ObjectBase) \
  X(TCBrushTool1ObjectBase) \
  X(TCMagicWandToolObjectBase) \
  X(TBucketToolObjectBase) \
  X(TLassoToolObjectBase) \
  X(TGradationToolObjectBase) \
  X(TShapeToolObjectBase) \
  X(TSpuitToolObjectBase) \
  X(TVectorToolObjectBase)

// The list macro applies KV_DUMP to one type after another, and #T turns the type as written into
// its header, such as "== sgui::TNewFormObjectBase". The order of the list is the order of the
// dump file, so moving an entry changes the expected text, and a builder left out of the list is
// not checked.
std::string all_layouts() {
  std::string s;
#define KV_DUMP(T) s += LayoutBuilders::dump<T>(#T);
  KV_EACH_BUILDER(KV_DUMP)
#undef KV_DUMP
  return s;
}

TEST_F(LayoutBuilders, EveryBuilderMakesTheReviewedControlTree) {
  const std::string path = kvtest::source_dir() + "/tests/panels/layout_dump.txt";
  const std::string now = all_layouts();
  // With the variable set, the file is rewritten before it is read, so that run compares the new
  // text with itself and accepts whatever the builders made. Writing and reading are both binary,
  // which keeps the line ends as they are.
  if (std::getenv("KV_WRITE_LAYOUT_DUMP")) std::ofstream(path, std::ios::binary) << now;
  std::ifstream in(path, std::ios::binary);
  ASSERT_TRUE(in) << path;
  std::stringstream reviewed;
  reviewed << in.rdbuf();
  // Line by line, so a failure names the first control that moved.
  std::istringstream a(reviewed.str()), b(now);
  std::string la, lb, builder;
  // The single | is deliberate: both getline calls must run on each pass, whereas || would skip
  // the second whenever the first succeeds, and the two texts would fall out of step. The loop
  // ends only when both have run out.
  for (int line = 1; bool(std::getline(a, la)) | bool(std::getline(b, lb)); ++line) {
    // The header is taken from the new text, so the failure message names the builder as it is
    // now.
    if (lb.rfind("== ", 0) == 0) builder = lb;
    ASSERT_EQ(la, lb) << "line " << line << " in " << builder;
    // At the end of its stream getline leaves the string untouched. Without clearing, the shorter
    // text would go on offering its last line; cleared, a fourth line against a text of three is
    // compared with an empty string and fails.
    la.clear();
    lb.clear();
  }
}

// The check boxes and labels of every dialog and panel show their captions
// whole in their fonts, at the sizes the builders give them, and no label
// runs under the control beside it.
TEST_F(LayoutBuilders, EveryCheckBoxAndLabelShowsItsCaptionWhole) {
  // Everything is gathered before the one comparison, so a failure lists the clipped captions of
  // all builders and not just the first.
  std::vector<std::string> cut;
#define KV_CUT(T) \
  for (const std::string& c : LayoutBuilders::clipped<T>(#T)) cut.push_back(c);
  KV_EACH_BUILDER(KV_CUT)
#undef KV_CUT
  EXPECT_EQ(cut, std::vector<std::string>{});
}

TEST_F(LayoutBuilders, BrushAndLayerPanelsTakeTheirLookSettingsOrTheirOwnDefaults) {
  struct expect {
    int slider, list, check, font_size;
    std::string font, button;
  };
  // Both panels are constructed inside the lambda, so each call shows what the builders make of
  // the settings in force at that moment.
  const auto check = [](const char* what, const expect& e) {
    SCOPED_TRACE(what);
    TBrushCtrl1ObjectBase brush;
    // The cast gives the braced list a single element type, without which the loop could not
    // deduce it.
    for (sgui::TKVSlider* s : {static_cast<sgui::TKVSlider*>(brush.size_slider), brush.opacity_slider,
                               brush.correct_slider, brush.rotation_point_slider})
      EXPECT_EQ(s->Height(), e.slider);
    for (sgui::TMenuList* l : {brush.blend_list, brush.type_list, brush.tip_folder_list})
      EXPECT_EQ(l->Height(), e.list);
    for (sgui::TKVCheckBox* c : {brush.antialias_box, brush.correct_box}) EXPECT_EQ(c->Height(), e.check);
    for (TLabel* l : {brush.pressure_label, brush.blend_label, brush.type_label, brush.rotation_label}) {
      EXPECT_EQ(l->Font()->Size(), e.font_size);
      EXPECT_EQ(l->Font()->Name(), e.font);
    }
    TLayerCtrl1ObjectBase layer;
    // The button size is kept as text, the form in which the store is given it, and converted for
    // the comparison. One number sets the bottom panel's height and both sides of the buttons.
    const int side = std::stoi(e.button);
    EXPECT_EQ(layer.bottom_panel->Height(), side);
    for (TSpeedButton* b : {layer.new_layer_button, layer.move_down_button}) {
      EXPECT_EQ(b->Width(), side);
      EXPECT_EQ(b->Height(), side);
    }
  };
  check("no look settings", {17, 17, 17, 9, "MSゴシック", "21"});
  look();
  check("an empty look store", {17, 17, 17, 9, "MSゴシック", "21"});
  look().set("slider_height", "23");
  look().set("menu_list_height", "19");
  look().set("check_box_height", "15");
  look().set("label_font_size", "11");
  look().set("label_font_name", "Sans");
  look().set("button_size", "30");
  check("set values", {23, 19, 15, 11, "Sans", "30"});
  // Only these two entries are overwritten. The slider falls back to 17 and the button to 21,
  // while list, check box and font keep the values set above, so one bad entry does not disturb
  // the others.
  look().set("slider_height", "tall");
  look().set("button_size", "");
  check("values that are no numbers", {17, 19, 15, 11, "Sans", "21"});
}

TEST_F(LayoutBuilders, MagicWandControlsStackByTheControlHeights) {
  // The controls are listed from top to bottom, and the expected positions below depend on this
  // order.
  const auto tops = [](TCMagicWandToolObjectBase& w) {
    std::vector<int> t;
    for (TControl* c : std::initializer_list<TControl*>{
             w.all_layers_box, w.target_list, w.antialias_box, w.tolerance_slider, w.use_size_box, w.expand_slider,
             w.size_slider, w.contiguous_box, w.pattern_list, w.selection_box, w.close_gaps_box,
             w.close_gaps_slider, w.first_slider})
      t.push_back(c->Top());
    return t;
  };
  {
    TCMagicWandToolObjectBase wand;
    // The steps between these numbers are the default heights: 17 after a check box, 20 after a
    // list or a slider. They are this panel's own defaults; the brush panel above uses 17 for all
    // three.
    EXPECT_EQ(tops(wand), (std::vector<int>{4, 21, 41, 58, 78, 95, 115, 135, 152, 172, 189, 206, 226}));
    EXPECT_EQ(wand.panel->Width(), 0);
    EXPECT_EQ(wand.panel->Height(), 0);
  }
  // Within each set the three heights differ, so a row advanced by the wrong kind of control ends
  // up in the wrong place.
  for (auto [c, m, s] : {std::tuple{13, 24, 30}, std::tuple{20, 15, 18}}) {
    SCOPED_TRACE(std::to_string(c) + " " + std::to_string(m) + " " + std::to_string(s));
    look().set_int("check_box_height", c);
    look().set_int("menu_list_height", m);
    look().set_int("slider_height", s);
    TCMagicWandToolObjectBase wand;
    // Each row below the one before, by its own height.
    std::vector<int> want;
    // With heights 13, 24 and 30 the first eight rows come to 4, 17, 41, 54, 84, 97, 127 and 157.
    // The pattern list follows at 170, and the last four rows at 194, 207, 220 and 250.
    int y = 4;
    for (int h : {c, m, c, s, c, s, s, c}) {
      want.push_back(y);
      y += h;
    }
    want.push_back(y);       // the pattern list, with its label 4 lower
    y += m;
    for (int h : {c, c, s, s}) {
      want.push_back(y);
      y += h;
    }
    EXPECT_EQ(tops(wand), want);
    EXPECT_EQ(wand.pattern_label->Top(), wand.pattern_list->Top() + 4);
    EXPECT_EQ(wand.contiguous_box->Height(), c);
    EXPECT_EQ(wand.target_list->Height(), m);
    EXPECT_EQ(wand.size_slider->Height(), s);
    EXPECT_EQ(wand.pattern_list->Left(), 56);
    EXPECT_EQ(wand.first_slider->Left(), 64);
    EXPECT_EQ(wand.close_gaps_slider->Left(), 8);
  }
}

TEST_F(LayoutBuilders, RulerPanelLaysItselfOutAtEverySize) {
  TRulerCtrlObjectBase ruler;
  ruler.panel->SetParent(panel);  // as docked: resizes reach it
  EXPECT_EQ(ruler.add_button->list, ruler.ruler_list);
  const int bottom = 190 + 25;  // the angle control's
  struct size {
    int w, h;
  };
  // One panel goes through all the sizes, growing and shrinking, so nothing may be left over from
  // the size before. The list gets heights of 172, 350 and 10, then exactly 0 at a panel height of
  // 250, and at 225 the formula gives -25, which is cut to 0.
  for (size s : {size{219, 422}, size{300, 600}, size{150, 260}, size{219, bottom + 35}, size{219, bottom + 10}}) {
    SCOPED_TRACE(std::to_string(s.w) + " x " + std::to_string(s.h));
    ruler.panel->SetBounds(0, 0, s.w, s.h);
    for (TControl* c : std::initializer_list<TControl*>{ruler.split1_slider, ruler.split2_slider, ruler.angle_ctrl})
      EXPECT_EQ(c->Width(), s.w - 30);
    EXPECT_EQ(ruler.angle_ctrl->Top(), 190);
    const RECT add = ruler.add_button->BoundsRect();
    EXPECT_EQ(add.left, 20);
    // The button is 20 high and so keeps 5 pixels free below it: in a panel of 422 it runs from
    // 397 to 417.
    EXPECT_EQ(add.top, s.h - 25);
    EXPECT_EQ(add.right - add.left, 60);
    EXPECT_EQ(add.bottom - add.top, 20);
    const RECT list = ruler.ruler_list->BoundsRect();
    EXPECT_EQ(list.left, 20);
    EXPECT_EQ(list.top, bottom + 5);
    EXPECT_EQ(list.right - list.left, s.w - 30);
    // Five pixels above the add button, or no height at all.
    EXPECT_EQ(list.bottom - list.top, std::max(0, s.h - bottom - 35));
    // The gap is checked only for a list with some height. In a panel of 225 the button's top is
    // at 200, above the list's fixed top of 220, and the rule cannot hold.
    if (list.bottom > list.top) {
      EXPECT_EQ(list.bottom, add.top - 5);
    }
  }
}

TEST_F(LayoutBuilders, ColourMenuFollowsTheLanguageButKeepsTheSharedCaptions) {
  // The menu is built in the language set at the time of the call, and the captions are copied out
  // before the builder is destroyed.
  const auto captions = [] {
    TColorCtrl1ObjectBase built;
    std::vector<std::string> c;
    TMenuItem* items = built.menu->Items();
    for (int i = 0; i < items->Count(); ++i) c.push_back(items->Items(i)->Caption());
    EXPECT_EQ(built.menu->Owner(), built.panel);
    // Separators count as entries, so the sixteen captions put the ruler colour at 15. Both
    // members must point at the menu's own items, whatever the language.
    EXPECT_EQ(built.ruler_color_item, items->Items(15));
    EXPECT_EQ(built.swatch_item, items->Items(3));
    return c;
  };
  const std::vector<std::string> japanese = captions();
  // Switched only after the Japanese captions have been taken, as the helper turns English on and
  // not off.
  english();
  const std::vector<std::string> english = captions();
  EXPECT_EQ(japanese, (std::vector<std::string>{"HSV", "HSVスライダ", "RGB", "パレット", "-", "パレット読み込み...",
                                                "パレット保存...", "-", "設定", "-", "選択範囲表示の色を変更",
                                                "背景色を変更", "背景色を白に変更", "-", "ブラシ円の色を変更",
                                                "定規の色を変更"}));
  EXPECT_EQ(english,
            (std::vector<std::string>{"HSV", "HSV slider", "RGB", "パレット", "-", "load swatch...", "save swatch...",
                                      "-", "option...", "-", "select color", "background color",
                                      "background color white", "-", "brush circle color", "ruler color"}));
}

// A dialog builder's form, run modally with one of its buttons pressed.
template <class T>
int run_pressing(TButton* T::*button) {
  // The driver has to be in place before ShowModal, which returns only when the form closes; the
  // click then comes from inside the modal loop. The value returned is the modal result that the
  // button gave the form.
  T built;
  TButton* b = built.*button;
  kvtest::modal_driver driver([b](TForm*) { b->Click(); });
  return built.form->ShowModal();
}

TEST_F(LayoutBuilders, DialogButtonsCloseTheModalFormWithTheirResults) {
  using namespace sgui;
  EXPECT_EQ(run_pressing(&TOptionFormObjectBase::ok_button), mrOk);
  EXPECT_EQ(run_pressing(&TOptionFormObjectBase::cancel_button), mrCancel);
  EXPECT_EQ(run_pressing(&TNewFormObjectBase::ok_button), mrOk);
  EXPECT_EQ(run_pressing(&TCustomGridFormObjectBase::cancel_button), mrCancel);
  EXPECT_EQ(run_pressing(&TSelectExpandFormObjectBase::cancel_button), mrCancel);
  // T is named here because a pointer to an inherited member has the type of the class that
  // declares it, and deduction from that would build the base form instead.
  EXPECT_EQ(run_pressing<TSelectExpandFormObject>(&TSelectExpandFormObject::ok_button), mrOk);

  // The selection-expand builder alone leaves its OK button without a result:
  // the form stays open until something else closes it.
  TSelectExpandFormObjectBase bare;
  int idles_open = 0;
  kvtest::modal_driver driver([&](TForm* f) {
    bare.ok_button->Click();
    // Pending messages are handled first, so that a close set off by the click would have taken
    // effect before the modal result is read.
    Application->ProcessMessages();
    if (f->ModalResult == mrNone) ++idles_open;
    // Cancel ends the modal loop; without it ShowModal would not return, as the OK button leaves
    // the form open.
    bare.cancel_button->Click();
  });
  EXPECT_EQ(bare.form->ShowModal(), mrCancel);
  // Exactly 1 means that the callback ran and found the form still open after the click on OK.
  EXPECT_EQ(idles_open, 1);
}

TEST_F(LayoutBuilders, DialogBuilderWithoutAFormFreesNothing) {
  auto* built = new sgui::TLayerOptionFormObjectBase;
  // The guard is set up while the form exists, so that it can be asked later whether the form is
  // gone.
  TObjectGuard form_alive(built->form);
  delete built->form;
  // The null pointer tells the builder's destructor that there is no form left for it to delete.
  built->form = nullptr;
  delete built;  // must not touch the freed form
  EXPECT_FALSE(form_alive.Alive());

  // The ordinary case for contrast: with its form still in place, deleting the builder takes the
  // form and the controls on it along.
  auto* owner = new sgui::TBrushSetFormObjectBase;
  TObjectGuard alive(owner->form);
  TObjectGuard combo_alive(owner->tool_combo);
  delete owner;
  EXPECT_FALSE(alive.Alive());
  EXPECT_FALSE(combo_alive.Alive());
}

}  // namespace
