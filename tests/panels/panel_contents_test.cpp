// The panel windows' contents: each kind with a panel gets its real controls,
// in a window of its own and in a tab; the others keep the placeholder.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/windows/tool_form.h"
#include "app_fixture.h"
#include "base/settings/layout_config.h"
#include "base/settings/tool_params.h"
#include "panels/brush/brush_bitmap_ctrl.h"
#include "panels/brush/brush_set_ctrl.h"
#include "panels/brush/simple_panel.h"
#include "panels/brush/texture_ctrl.h"
#include "panels/channel/channel_ctrls.h"
#include "panels/color/color_sliders.h"
#include "panels/color/fb_color_ctrl.h"
#include "panels/color/hsv_ctrl.h"
#include "panels/color/swatch.h"
#include "panels/contents/panel_contents.h"
#include "panels/controls/separator.h"
#include "panels/navi/view_ctrls.h"
#include "panels/panel_ctrls.h"
#include "panels/ruler/ruler_list.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/panels/kv_panel.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/slider2.h"
#include "support/source_tree.h"

namespace {

using namespace paint;

// Every control of the type under root, root included, depth first.
template <class T>
std::vector<T*> find_all(TControl* root) {
  // Parents come before their children and siblings in control order, so at(0) is the first match
  // met from the top.
  std::vector<T*> out;
  // A named std::function, since the lambda has to call itself through the captured reference.
  std::function<void(TControl*)> walk = [&](TControl* c) {
    // dynamic_cast also accepts derived classes, so asking for TControl collects the whole tree.
    if (auto* t = dynamic_cast<T*>(c)) out.push_back(t);
    if (auto* w = dynamic_cast<TWinControl*>(c))
      for (int i = 0; i < w->ControlCount(); ++i) walk(w->Controls(i));
  };
  walk(root);
  return out;
}

// The root counts too: a control that is itself a T gives at least 1.
template <class T>
int count(TControl* root) {
  return int(find_all<T>(root).size());
}

// The placeholder is a captioned panel; the builders' panels have no caption.
bool is_placeholder(TControl* c) {
  // Null for anything that is no panel, which then counts as real content.
  auto* p = dynamic_cast<TPanel*>(c);
  return p && !p->Caption().empty();
}

// Each true adds 1, and nested panels are reached as well, so 0 means no captioned panel anywhere
// under root.
int placeholders(TControl* root) {
  int n = 0;
  for (TPanel* p : find_all<TPanel>(root)) n += is_placeholder(p);
  return n;
}

// Adds the configurations and both makers to the application fixture, and owns the tool windows
// that a test hands to keep().
class PanelContentsTest : public kvtest::app_panel_fixture {
protected:
  // The base comes first because the services belong to it; the makers are in place before a test
  // builds its first window.
  void SetUp() override {
    app_panel_fixture::SetUp();
    services.add(std::make_unique<c_layout_config>());
    services.add(std::make_unique<c_main_config>());
    add_panel_ctrl_maker(services);
    add_panel_content_maker(services);
    open_picture(64, 48);
  }
  // The windows go before the base fixture takes down what they were built on.
  void TearDown() override {
    for (TToolForm* f : forms) delete f;
    app_panel_fixture::TearDown();
  }
  // Takes ownership and shows the window. A test that deletes one early must also take it out of
  // forms, or TearDown deletes it a second time.
  TToolForm* keep(TToolForm* f) {
    forms.push_back(f);
    f->Show();
    return f;
  }
  std::vector<TToolForm*> forms;
};

// One row of the table below: the kind to build, the text that names it in a failure, and the test
// its control must pass.
struct made_case {
  panel_content kind;
  const char* what;
  // True when the content's control is the kind's real panel.
  std::function<bool(TControl*)> real;
};

TEST_F(PanelContentsTest, EveryKindMakesItsControls) {
  // The counts are exact, so a part that is missing or built twice fails. Rows that use
  // dynamic_cast on c itself ask more: the content's outermost control must be of that class, not
  // just contain one.
  const made_case cases[] = {
      {panel_content::layer, "the layer strip around the list",
       [](TControl* c) { return count<sgui::TLayerCtrls>(c) == 1 && count<sgui::TKVCheckBox>(c) == 2 && count<sgui::TCtrlGroup>(c) == 0; }},
      {panel_content::channel, "the channel rows",
       [](TControl* c) { return count<TChannelCtrls>(c) == 1; }},
      {panel_content::color, "the colour panel",
       [](TControl* c) {
         return count<TFBColorControl>(c) == 1 && count<THSVControl>(c) == 1 && count<THSVSliders>(c) == 1 &&
                count<TRGBControl>(c) == 1 && count<TSwatchControl>(c) == 1;
       }},
      {panel_content::keys, "the four key lists and the hidden Shift list",
       [](TControl* c) { return count<sgui::TMenuList>(c) == 5; }},
      {panel_content::page, "the page buttons, sliders and book list",
       [](TControl* c) { return count<TSpeedButton>(c) == 2 && count<sgui::TMenuList>(c) == 1; }},
      {panel_content::text, "the font box and the text",
       [](TControl* c) { return count<TComboBox>(c) == 1 && count<TMemo>(c) == 1; }},
      {panel_content::brush, "the brush panel's sections under their separators",
       [](TControl* c) { return count<TKVSeparator>(c) == 5 && find_all<TControl>(c).size() > 60; }},
      {panel_content::brush_set, "the set list beside the slots",
       [](TControl* c) { return count<TBrushSetList>(c) == 1 && count<TBrushSet>(c) == 1; }},
      {panel_content::brush_bitmap, "the tip picker",
       [](TControl* c) { return dynamic_cast<TBrushBitmapCtrl2*>(c) != nullptr; }},
      {panel_content::navi_view, "the navigator view",
       [](TControl* c) { return dynamic_cast<TNaviCtrl*>(c) != nullptr; }},
      {panel_content::navi_panel, "zoom and rotation sliders without a second view",
       [](TControl* c) { return count<sgui::TKVSlider2>(c) == 1 && count<sgui::TKVSlider>(c) == 2 && count<TNaviCtrl>(c) == 0; }},
      {panel_content::ruler, "angle row, add button and list",
       [](TControl* c) { return count<RulerAngleCtrl>(c) == 1 && count<TRulerListAddButton>(c) == 1 && count<TRulerList>(c) == 1; }},
      {panel_content::layer_view, "the layer view",
       [](TControl* c) { return dynamic_cast<TLayerViewCtrl*>(c) != nullptr; }},
      {panel_content::texture_bitmap, "the texture picker",
       [](TControl* c) { return dynamic_cast<TTextureCtrl2*>(c) != nullptr; }},
      {panel_content::simple_panel, "the all-in-one panel with its colour part",
       [](TControl* c) { return dynamic_cast<TSimplePanel1*>(c) != nullptr && count<THSVControl>(c) == 1; }},
      {panel_content::color_box, "the colour box with both slots and the transparent switch",
       [](TControl* c) { return dynamic_cast<TFBColorControl*>(c) != nullptr; }},
  };
  TForm* host = form;
  // A null control ends the whole test at the ASSERT, while a failed EXPECT lets the remaining
  // kinds run.
  for (const made_case& k : cases) {
    SCOPED_TRACE(k.what);
    auto content = make_panel_content(k.kind, host, "w", false);
    ASSERT_NE(content->control(), nullptr);
    EXPECT_EQ(content->control()->Parent(), host);
    EXPECT_FALSE(is_placeholder(content->control()));
    EXPECT_TRUE(k.real(content->control()));
    // Deleted in each round so that the host form does not collect the controls of earlier kinds.
    delete content->control();
  }
}

TEST_F(PanelContentsTest, SingleWindowsHoldTheirPanelsLaidOutToTheirSize) {
  TToolForm* layer = keep(create_layer_form());
  ASSERT_NE(layer->main_panel, nullptr);
  TControl* column = layer->main_panel->control();
  EXPECT_EQ(column->Width(), layer->ClientWidth());
  EXPECT_EQ(column->Height(), layer->ClientHeight());
  // The list takes what the two strips leave; the buttons' strip ends at the
  // window's bottom.
  sgui::TLayerCtrls* list = find_all<sgui::TLayerCtrls>(column).at(0);
  // A floor on the height, since the sum below would also hold for a list squeezed to nothing.
  EXPECT_GT(list->Height(), 150);
  // The 21 is what the bottom strip takes: a list at top 40 with height 200 needs a column 261
  // high.
  EXPECT_EQ(list->Top() + list->Height() + 21, column->Height());

  // The navigator's rows sit at the bottom, the view fills the rest.
  TToolForm* navi = keep(create_navi_form());
  TControl* rows = navi->navi_panel->control();
  TControl* view = navi->navi_ctrl->control();
  // Together with the view's check this leaves neither gap nor overlap. In a client area 300 high,
  // rows of 60 start at 240, and the view must end at 240.
  EXPECT_EQ(rows->Top() + rows->Height(), navi->ClientHeight());
  EXPECT_GT(rows->Height(), 20);
  EXPECT_LT(rows->Height(), 80);
  EXPECT_EQ(view->Top() + view->Height(), rows->Top());
  EXPECT_EQ(count<TNaviCtrl>(navi), 1);

  // The colour window's client height is the colour panel's stack.
  TToolForm* color = keep(create_color_form());
  TControl* panel = color->color_ctrl->control();
  EXPECT_EQ(count<TFBColorControl>(panel), 1);
  // Here the panel sets the window's height, while the width goes the other way, from window to
  // panel.
  EXPECT_EQ(color->ClientHeight(), panel->Height());
  EXPECT_EQ(panel->Width(), color->ClientWidth());
}

TEST_F(PanelContentsTest, TheBrushWindowIsAsHighAsItsOpenSections) {
  // A stored height gives way to the panel's own.
  get_layout_config_file()->set_int("brush_form.form_height", 300);
  TToolForm* brush = keep(create_brush_form());
  TControl* panel = brush->main_panel->control();
  // Lets queued messages run before the heights are read.
  Application->ProcessMessages();
  // Far above the stored 300, so a window that obeyed the stored height would fail here.
  EXPECT_GT(brush->ClientHeight(), 600);
  EXPECT_EQ(panel->Height(), brush->ClientHeight());
  // The last row ends at the bottom.
  int bottom = 0;
  // Only visible direct children count: Top is relative to the parent, so a deeper control's value
  // could not be compared with the panel's height.
  for (TControl* c : find_all<TControl>(panel))
    if (c != panel && c->Visible() && c->Parent() == panel) bottom = std::max(bottom, c->Top() + c->Height());
  // A margin of 2 stays under the last row: rows ending at 698 make a panel 700 high.
  EXPECT_EQ(bottom + 2, panel->Height());
}

TEST_F(PanelContentsTest, TheShippedPresetsRightColumnFitsItsScreenAtTheWindowsRealHeights) {
  // The colour window is as high as its panel's stack whatever the preset
  // stores, so the presets leave it that room above the screen's bottom.
  struct preset_case {
    const char* file;
    int screen_width, screen_height;
  };
  // The screen hook set in each round keeps its own copy of c, because it is still installed after
  // the list looped over here is gone.
  for (const preset_case& c : {preset_case{"layout1024.cfg", 1024, 768}, preset_case{"layout1280.cfg", 1280, 1024}}) {
    SCOPED_TRACE(c.file);
    // The screen the preset is for: placements are fitted to the screen.
    paint::test_hooks().primary_screen = [c] { return RECT{0, 0, c.screen_width, c.screen_height}; };
    // Loaded before the windows are created, since they take their places from it; a preset that
    // fails to load ends the test.
    ASSERT_TRUE(get_layout_config_file()->load_text(kvtest::source_dir() + "/resources/config/" + c.file));
    // Listed from top to bottom, the order the loop below relies on; a braced list also creates
    // them in this order.
    std::vector<TToolForm*> column = {keep(create_navi_form()), keep(create_layer_form()), keep(create_color_form())};
    Application->ProcessMessages();
    int bottom = 0;
    for (TToolForm* f : column) {
      SCOPED_TRACE(f->config_name);
      EXPECT_GT(f->Top(), 0) << "a window at the screen's top edge folds away";
      EXPECT_GE(f->Top(), bottom) << "below the window above it";
      // Carries the lower edge to the next window: one at top 20 with height 250 sets 270, so the
      // next may start at 270 but not at 269.
      bottom = f->Top() + f->Height();
      EXPECT_LE(bottom, c.screen_height);
    }
    EXPECT_GT(column[2]->Height(), 400) << "the colour window with its swatches";
    // Taken out of forms before the delete, so TearDown does not free them again and the next
    // preset starts with new windows.
    for (TToolForm* f : column) {
      std::erase(forms, f);
      delete f;
    }
  }
}

TEST_F(PanelContentsTest, TabsOfAPanelSetHoldTheirPanels) {
  // Five names in the list, so five pages; the counts below look for one typical control from each
  // of them.
  TToolForm* f = keep(create_panel_set_form("custom1", "layer color navi ruler brush1"));
  ASSERT_NE(f->page_control, nullptr);
  EXPECT_EQ(f->page_control->PageCount(), 5);
  EXPECT_EQ(count<sgui::TLayerCtrls>(f), 1);
  EXPECT_EQ(count<TSwatchControl>(f), 1);
  EXPECT_EQ(count<TNaviCtrl>(f), 1);
  const auto sliders = find_all<sgui::TKVSlider>(f);
  // The lower limit picks the rotation slider out of all the sliders in the tabs. Its values are
  // tenths of a degree, so -3600 is one full turn.
  EXPECT_EQ(std::count_if(sliders.begin(), sliders.end(), [](sgui::TKVSlider* s) { return s->min == -3600; }), 1);
  EXPECT_EQ(count<TRulerList>(f), 1);
  // The same five as for the brush kind alone: the tab holds the whole panel.
  EXPECT_EQ(count<TKVSeparator>(f), 5);
  EXPECT_EQ(placeholders(f), 0);
}

}  // namespace
