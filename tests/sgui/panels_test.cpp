// Side panels: the groups a kind shows and how stored values beat them, the
// exact round trip of the layout keys, the two-pass layout (hidden entries,
// folding, weighted entries sharing the free height), controls removed
// through the deletion list, the control factory and captions, the header's
// look and the panel button.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/settings/config_file.h"
#include "picture/ports/mode_flags.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/app_message.h"
#include "sgui/h2_ctrl.h"
#include "sgui/layers/layer_ctrls.h"
#include "sgui/panels/ctrl_factory.h"
#include "sgui/panels/ctrl_list.h"
#include "sgui/panels/kv_panel.h"
#include "sgui_fixture.h"

namespace {

using kvtest::pixel;
using paint::c_ctrl_info;
using paint::c_ctrl_list;

// A plain control of a fixed height.
class fixed_ctrl : public sgui::TWinControl2 {
public:
  // The height is fixed here and SetLayoutWidth changes only the width, so the tops expected in
  // the layout tests can be added up from the maker's heights.
  fixed_ctrl(int id, int height) : TWinControl2(nullptr), id(id) { SetHeight(height); }
  void SetLayoutWidth(int width) override { SetWidth(width); }
  int id;
};

// Makes a fixed control for the ids it knows, recording what it was asked.
class test_maker : public paint::c_panel_ctrl_maker {
public:
  // The id is recorded before the lookup, so asked also lists requests that ended in null, in the
  // order they came.
  TControl* create_control(int id) override {
    asked.push_back(id);
    auto it = heights.find(id);
    return it == heights.end() ? nullptr : new fixed_ctrl(id, it->second);
  }
  std::string brush_param_label(int param) override { return "param " + std::to_string(param); }

  std::map<int, int> heights;
  std::vector<int> asked;
};

// Keeps posted messages until the test runs them, as the idle step would.
class queue_host : public kvtest::test_host {
public:
  // Runs what is still waiting, so controls handed over for deletion are not left behind when the
  // host goes. The queue member still exists while this body runs.
  ~queue_host() override { run_messages(); }
  void post_app_message(paint::c_app_message* m) override { queue.emplace_back(m); }
  // Each message is taken off the queue before it runs, so one that posts another while running
  // can't disturb the loop; the new one is run in the same call.
  void run_messages() {
    while (!queue.empty()) {
      std::unique_ptr<paint::c_app_message> m = std::move(queue.front());
      queue.erase(queue.begin());
      m->run();
    }
  }
  std::vector<std::unique_ptr<paint::c_app_message>> queue;
};

// Replaces the fixture's host with one that holds messages back, so a test can look at the state
// between a control's removal and its deletion.
class PanelsTest : public kvtest::sgui_fixture {
protected:
  void SetUp() override {
    sgui_fixture::SetUp();
    // The old host goes first, so that the queueing one takes its place under the same interface.
    services->remove<paint::c_sgui_host>();
    // The services take over the object; the pointer kept here is for reading the queue and is
    // valid while the host stays registered.
    queue = static_cast<queue_host*>(services->add<paint::c_sgui_host>(std::make_unique<queue_host>()));
    maker = static_cast<test_maker*>(
        services->add<paint::c_panel_ctrl_maker>(std::make_unique<test_maker>()));
    // Ids left out get no control from the maker. The entries of group 60 are among them, and so
    // is 4097, which the factory makes itself.
    maker->heights = {{4353, 30}, {4354, 20}, {4355, 20}, {4098, 25}, {4099, 25},
                      {3841, 40}, {3842, 30}, {3843, 20}, {3844, 20}};
  }
  void TearDown() override {
    // Order matters: the panel may post deletions while it goes, these are run next, and only then
    // does the base teardown follow, while the queue pointer is still good.
    delete kv;
    kv = nullptr;
    queue->run_messages();
    sgui_fixture::TearDown();
  }

  // The default size is 200 by 400. The kind is set here, before a test loads or shows anything,
  // because default groups and stored keys both depend on it. Only the last panel made is
  // remembered for TearDown.
  sgui::TKVPanel* make_panel(int kind, int w = 200, int h = 400) {
    kv = new sgui::TKVPanel(nullptr);
    kv->kind = kind;
    kv->SetParent(panel);
    kv->SetBounds(0, 0, w, h);
    return kv;
  }

  // Collects the groups' own flags into a sorted set, so comparisons ignore the display order and
  // say nothing about whether controls exist.
  static std::set<int> visible_groups(sgui::TKVPanel* p) {
    std::set<int> out;
    for (c_ctrl_list* g : p->group_list)
      if (g->visible) out.insert(g->number);
    return out;
  }

  // Returns null when the group has no such id. The group itself must exist, as FindGroup gives
  // null for an unknown number and the result is used at once.
  static c_ctrl_info* entry(sgui::TKVPanel* p, int group, int id) {
    for (c_ctrl_info* e : p->FindGroup(group)->entries)
      if (e->id == id) return e;
    return nullptr;
  }

  // The entry must exist. A null result then means that the entry has no control at the moment,
  // which is how the tests below tell hidden entries.
  static TControl* control(sgui::TKVPanel* p, int group, int id) { return entry(p, group, id)->control; }

  queue_host* queue = nullptr;
  test_maker* maker = nullptr;
  sgui::TKVPanel* kv = nullptr;
};

// --- groups and keys ------------------------------------------------------------------

TEST_F(PanelsTest, GroupsInDisplayOrderWithTheirEntries) {
  // Nothing is loaded here, so the groups are all present but hidden; the kind's defaults come
  // with LoadConfig or ShowDefaultGroups.
  auto* p = make_panel(0);
  std::vector<int> numbers;
  for (c_ctrl_list* g : p->group_list) {
    numbers.push_back(g->number);
    EXPECT_EQ(g->entries.at(0)->id, paint::kCtrlGroupHeader) << g->number;
    EXPECT_FALSE(g->visible);
    EXPECT_FALSE(g->folded);
    EXPECT_EQ(g->panel, p);
  }
  // The display order is not the order of the numbers, so a layout can't be worked out by sorting
  // them.
  EXPECT_EQ(numbers, (std::vector<int>{50, 51, 40, 0, 6, 7, 2, 5, 9, 10, 3, 4, 1, 8, 30, 60, 20, 41}));
  EXPECT_EQ(p->FindGroup(0)->name, "ブラシ");
  EXPECT_EQ(p->FindGroup(2)->entries.at(1)->top_margin, 4);
  EXPECT_EQ(p->FindGroup(2)->entries.at(1)->left_margin, 4);
  EXPECT_EQ(entry(p, 20, 4097)->weight, 10);
  EXPECT_EQ(entry(p, 41, 3842)->weight, 10);
  EXPECT_EQ(p->FindGroup(99), nullptr);
}

TEST_F(PanelsTest, KindDefaultsAndAnExactRoundTrip) {
  struct row {
    int kind;
    std::set<int> groups;
  };
  // With an empty store the kind alone decides which groups show. Kind 7 has no defaults and shows
  // none.
  for (const row& r : std::vector<row>{{0, {40, 0, 7, 2, 3, 4, 5}}, {1, {30, 20}}, {2, {1, 41}},
                                       {3, {9, 10}}, {12, {8}}, {13, {50, 51}}, {20, {60}}, {7, {}}}) {
    SCOPED_TRACE(r.kind);
    paint::c_config_file empty;
    sgui::TKVPanel p(nullptr);
    p.kind = r.kind;
    p.LoadConfig(&empty, 0);
    EXPECT_EQ(visible_groups(&p), r.groups);
  }

  // Kind 1: save, load into a fresh panel, save again: the same keys and values.
  paint::c_config_file empty, first, second;
  auto* p = make_panel(1);
  // The 3 is the window number. Keys are built as panel[window,kind], then [group], then
  // .ctrl[id], as the strings below spell out.
  p->LoadConfig(&empty, 3);
  EXPECT_NE(control(p, 30, 4353), nullptr);
  EXPECT_NE(control(p, 20, 4097), nullptr);
  // Group 0 is not shown by kind 1, so not even its header gets a control.
  EXPECT_EQ(control(p, 0, paint::kCtrlGroupHeader), nullptr);
  p->SaveConfig(&first, 3);
  EXPECT_EQ(first.get_string("panel[3,1].visible", ""), "1");
  EXPECT_EQ(first.get_string("panel[3,1].show_always", ""), "0");
  EXPECT_EQ(first.get_string("panel[3,1][30].visible", ""), "1");
  // Hidden groups are written too. Without that, a group the user hid would come back through the
  // kind's defaults.
  EXPECT_EQ(first.get_string("panel[3,1][0].visible", ""), "0");
  EXPECT_EQ(first.get_string("panel[3,1][20].fold", ""), "0");
  EXPECT_EQ(first.get_string("panel[3,1][20].ctrl[4097].visible", ""), "1");
  sgui::TKVPanel again(nullptr);
  again.kind = 1;
  again.LoadConfig(&first, 3);
  again.SaveConfig(&second, 3);
  std::map<std::string, std::string> a, b;
  // Copied into maps to compare keys and values alone, whatever order the stores list them in.
  for (const auto& [k, item] : first.items()) a[k] = item.value;
  for (const auto& [k, item] : second.items()) b[k] = item.value;
  EXPECT_EQ(a, b);
  EXPECT_EQ(visible_groups(&again), (std::set<int>{30, 20}));
}

TEST_F(PanelsTest, StoredValuesBeatTheKindsDefaults) {
  paint::c_config_file store;
  store.set_int("panel[2,0][0].visible", 0);       // shown by kind 0: hidden
  store.set_int("panel[2,0][30].visible", 1);      // not shown by kind 0: shown
  store.set_int("panel[2,0][30].fold", 1);
  store.set_int("panel[2,0][30].ctrl[4354].visible", 0);
  store.set_int("panel[2,0].show_always", 1);
  auto* p = make_panel(0);
  p->LoadConfig(&store, 2);
  // The defaults of kind 0 without 0, which the store hides, and with 30, which it shows.
  EXPECT_EQ(visible_groups(p), (std::set<int>{40, 7, 2, 3, 4, 5, 30}));
  EXPECT_TRUE(p->FindGroup(30)->folded);
  EXPECT_FALSE(entry(p, 30, 4354)->visible);
  EXPECT_EQ(control(p, 30, 4354), nullptr);  // a hidden entry gets no control
  EXPECT_NE(control(p, 30, 4353), nullptr);
  EXPECT_TRUE(p->show_always);
  // Loaded again with another state: what it hides loses its control.
  paint::c_config_file preset;
  preset.set_int("panel[2,0][40].visible", 0);
  preset.set_int("panel[2,0][30].ctrl[4353].visible", 0);
  // This store says nothing about group 30 itself, which kind 0 does not show by default. Entry
  // 4355 still has its control afterwards, so a second load keeps the present state where a key is
  // missing and does not return to the defaults.
  p->LoadConfig(&preset, 2);
  EXPECT_EQ(control(p, 30, 4353), nullptr);
  EXPECT_EQ(control(p, 40, 3841), nullptr);
  EXPECT_NE(control(p, 30, 4355), nullptr);
  // Another window's keys are not this panel's.
  sgui::TKVPanel other(nullptr);
  // A panel starts with kind 0, so with no keys found for window 1 it shows exactly that kind's
  // groups.
  other.LoadConfig(&store, 1);
  EXPECT_EQ(visible_groups(&other), (std::set<int>{40, 0, 7, 2, 3, 4, 5}));
}

// Loading a hidden panel still sets its groups, but the controls wait. They are checked after both
// SetVisible and RebuildControls.
TEST_F(PanelsTest, AHiddenPanelMakesNoControlsUntilShown) {
  paint::c_config_file store;
  store.set_int("panel[0,1].visible", 0);
  auto* p = make_panel(1);
  p->LoadConfig(&store, 0);
  EXPECT_FALSE(p->Visible());
  EXPECT_EQ(control(p, 30, 4353), nullptr);
  p->SetVisible(true);
  p->RebuildControls();
  EXPECT_NE(control(p, 30, 4353), nullptr);
}

// --- layout ---------------------------------------------------------------------------

TEST_F(PanelsTest, ControlsStackFromTheTopAndAHiddenEntryLeavesNoGap) {
  auto* p = make_panel(0);
  // Showing a group makes the controls for its visible entries; UpdateLayout then places them.
  p->FindGroup(30)->SetVisible(true);
  p->FindGroup(60)->SetVisible(true);  // the maker makes none of its entries
  p->FindGroup(41)->SetVisible(true);
  p->UpdateLayout();
  // Header 18 at 1; each control one pixel below the last; 2 after a group.
  struct place {
    int group, id, top, height;
  };
  auto check = [&](const std::vector<place>& places) {
    for (const place& e : places) {
      SCOPED_TRACE(e.id);
      TControl* c = control(p, e.group, e.id);
      ASSERT_NE(c, nullptr);
      EXPECT_TRUE(c->Visible());
      EXPECT_EQ(c->Left(), 1);
      EXPECT_EQ(c->Top(), e.top);
      EXPECT_EQ(c->Height(), e.height);
      // The panel is 200 wide and a pixel stays free on either side.
      EXPECT_EQ(c->Width(), 198);
    }
  };
  check({{30, 7681, 1, 18}, {30, 4353, 20, 30}, {30, 4354, 51, 20}, {30, 4355, 72, 20},
         {60, 7681, 95, 18}, {41, 7681, 116, 18}, {41, 3841, 135, 40}});
  // Weighted alone: unit = (400 - fixed) / 10.
  const int fixed = (19 + 31 + 21 + 21 + 2) + (19 + 2) + (19 + 41 + 21 + 21 + 1 + 2);
  EXPECT_EQ(control(p, 41, 3842)->Height(), 400 - fixed);

  entry(p, 30, 4354)->SetVisible(false);
  // The control is gone at once, but the others move only with the UpdateLayout that follows.
  EXPECT_EQ(control(p, 30, 4354), nullptr);
  p->UpdateLayout();
  // Without 4354 and its gap, 21 pixels in all, 4355 rises from 72 to 51 and the next header from
  // 95 to 74.
  check({{30, 4353, 20, 30}, {30, 4355, 51, 20}, {60, 7681, 74, 18}});
}

// A folded group keeps its controls and merely hides them, unlike a hidden group, which gives them
// up. The pointers taken before the click prove that the same controls come back.
TEST_F(PanelsTest, FoldingHidesWithoutDestroying) {
  auto* p = make_panel(1);
  paint::c_config_file empty;
  p->LoadConfig(&empty, 0);
  p->UpdateLayout();
  pump();
  TControl* navi = control(p, 30, 4353);
  TControl* layer_header = control(p, 20, 7681);
  const int header_top = layer_header->Top();

  // A press on the navigator group's header folds it.
  kvtest::click(p->Handle(), 50, 5);
  EXPECT_TRUE(p->FindGroup(30)->folded);
  EXPECT_EQ(control(p, 30, 4353), navi);
  EXPECT_FALSE(navi->Visible());
  EXPECT_TRUE(control(p, 30, 7681)->Visible());
  EXPECT_EQ(control(p, 30, 7681)->Top(), 1);
  // Just the folded header counts: top 1, height 18, the gap of 1 and the 2 after a group make 22.
  EXPECT_EQ(layer_header->Top(), 1 + 18 + 1 + 2);
  EXPECT_TRUE(queue->queue.empty());  // nothing handed to the deletion list

  kvtest::click(p->Handle(), 50, 5);
  EXPECT_FALSE(p->FindGroup(30)->folded);
  EXPECT_TRUE(navi->Visible());
  EXPECT_EQ(layer_header->Top(), header_top);
}

// Two weighted entries in different groups split what the fixed controls leave, in proportion to
// their weights, counted over the whole panel and not per group.
TEST_F(PanelsTest, WeightedEntriesShareTheFreeHeight) {
  auto* p = make_panel(10);
  p->ShowDefaultGroups();  // the layer group
  // These lines write the flags directly, which makes or removes no control; the RebuildControls
  // below brings the controls in line with them.
  p->FindGroup(41)->visible = true;
  p->FindGroup(41)->entries.at(1)->visible = false;  // 3841
  p->FindGroup(41)->entries.at(2)->visible = false;  // 3843
  p->FindGroup(41)->entries.at(3)->visible = false;  // 3844
  p->RebuildControls();
  ASSERT_NE(dynamic_cast<sgui::TLayerCtrls*>(control(p, 20, 4097)), nullptr);
  p->UpdateLayout();
  // fixed: layer group 19 + 26 + 1 + 26 + 2, colour group 19 + 1 + 2.
  const int fixed = 74 + 22;
  // Both entries weigh 10, so the unit is (400 - 96) / 20 = 15.2 and each gets 152 pixels.
  const int share = static_cast<int>(10 * (double(400 - fixed) / 20));
  EXPECT_EQ(control(p, 20, 4097)->Height(), share);
  EXPECT_EQ(control(p, 41, 3842)->Height(), share);
  EXPECT_EQ(control(p, 20, 4099)->Top(), control(p, 20, 4097)->Top() + share + 1);

  // Less room than the fixed controls need: the weighted ones get 0.
  p->SetBounds(0, 0, 200, 60);
  // At a height of 60 the 96 fixed pixels don't fit and the free height would be negative, so it
  // counts as 0.
  p->UpdateLayout();
  EXPECT_EQ(control(p, 20, 4097)->Height(), 0);
  EXPECT_EQ(control(p, 41, 3842)->Height(), 0);
}

// --- controls made and removed ---------------------------------------------------------

TEST_F(PanelsTest, HidingAGroupDefersTheDeletionOfItsControls) {
  auto* p = make_panel(1);
  paint::c_config_file empty;
  p->LoadConfig(&empty, 0);
  TControl* navi = control(p, 30, 4353);
  // The guard follows the object's life, so it can be asked after the deletion, when the pointer
  // itself must not be used.
  TObjectGuard alive(navi);

  p->FindGroup(30)->SetVisible(false);
  EXPECT_EQ(control(p, 30, 4353), nullptr);
  EXPECT_EQ(control(p, 30, 7681), nullptr);
  EXPECT_TRUE(alive.Alive());
  EXPECT_EQ(navi->Parent(), nullptr);
  EXPECT_EQ(queue->queue.size(), 4u);  // header and three controls
  queue->run_messages();
  EXPECT_FALSE(alive.Alive());

  // Shown again: new controls; entries made hidden meanwhile stay without one.
  entry(p, 30, 4355)->visible = false;
  // Entry 4355 had its flag cleared directly just before, so the group comes back with its header
  // and two of its three controls.
  p->FindGroup(30)->SetVisible(true);
  EXPECT_NE(control(p, 30, 4353), nullptr);
  EXPECT_EQ(control(p, 30, 4353)->Parent(), p);
  EXPECT_EQ(control(p, 30, 4355), nullptr);
  // Setting the same visibility again changes nothing.
  TControl* again = control(p, 30, 4353);
  // Neither call may rebuild: a replaced control would show as a different pointer below.
  p->FindGroup(30)->SetVisible(true);
  entry(p, 30, 4353)->SetVisible(true);
  EXPECT_EQ(control(p, 30, 4353), again);
}

TEST_F(PanelsTest, FactoryMakesHeadersRowsAndTheLayerList) {
  auto* p = make_panel(0);
  c_ctrl_list* g = p->FindGroup(7);
  c_ctrl_info* header = g->entries.at(0);
  // The factory only returns the control and the test owns it, so the entry's own control pointer
  // plays no part here.
  std::unique_ptr<TControl> h(paint::create_panel_control(*header));
  auto* group_header = dynamic_cast<sgui::TCtrlGroup*>(h.get());
  ASSERT_NE(group_header, nullptr);
  EXPECT_EQ(group_header->group, g);
  EXPECT_EQ(group_header->panel, p);
  EXPECT_EQ(group_header->Height(), 18);
  EXPECT_EQ(group_header->font_size, 9);

  // Rows need both their controls: none while the maker makes neither side.
  c_ctrl_info row_entry(2571, g);
  // With neither id in the maker's heights both sides come back null, and the row is dropped as a
  // whole.
  EXPECT_EQ(paint::create_panel_control(row_entry), nullptr);
  maker->asked.clear();
  maker->heights[2048 + 8] = 20;
  maker->heights[2048 + 22] = 24;
  maker->heights[2048 + 21] = 20;
  std::unique_ptr<TControl> r(paint::create_panel_control(row_entry));
  auto* row = dynamic_cast<sgui::TH2Ctrl*>(r.get());
  ASSERT_NE(row, nullptr);
  // A row id is not passed on; the maker is asked for the two sides, 2048 + 8 on the left and then
  // 2048 + 22 on the right.
  EXPECT_EQ(maker->asked, (std::vector<int>{2056, 2070}));
  EXPECT_EQ(static_cast<fixed_ctrl*>(row->left)->id, 2056);
  EXPECT_EQ(static_cast<fixed_ctrl*>(row->right)->id, 2070);
  EXPECT_EQ(row->left->Parent(), row);
  row->SetLayoutWidth(198);
  // The sides are 20 and 24 high, so the row is 24 + 1 + 1 = 26.
  EXPECT_EQ(row->Height(), 26);  // the taller side with its margins 1 and 1

  c_ctrl_info effect(2577, g);
  std::unique_ptr<TControl> e(paint::create_panel_control(effect));
  auto* effect_row = dynamic_cast<sgui::TH2Ctrl*>(e.get());
  ASSERT_NE(effect_row, nullptr);
  // Here the left side is a label made by the factory, not a control from the maker.
  EXPECT_NE(dynamic_cast<TLabel*>(effect_row->left), nullptr);
  EXPECT_EQ(effect_row->left->Caption(), "T 効果");
  EXPECT_DOUBLE_EQ(effect_row->split_ratio, 0.3);
  EXPECT_EQ(effect_row->top1, 2);
  EXPECT_EQ(effect_row->top2, 1);
  EXPECT_EQ(effect_row->bottom2, 1);

  // Brush parameter ids go to the maker as they are; 2562 is parameter 45.
  maker->asked.clear();
  c_ctrl_info param(2049, g), correct(2562, g), unknown(9999, g);
  EXPECT_EQ(paint::create_panel_control(param), nullptr);
  EXPECT_EQ(paint::create_panel_control(correct), nullptr);
  EXPECT_EQ(paint::create_panel_control(unknown), nullptr);
  // Entry 2562 is turned into 2048 + 45 = 2093 before the maker is asked. The unknown 9999 is
  // passed on as it is, and the maker's null becomes the result.
  EXPECT_EQ(maker->asked, (std::vector<int>{2049, 2093, 9999}));

  c_ctrl_info layers(4097, g);
  std::unique_ptr<TControl> l(paint::create_panel_control(layers));
  EXPECT_NE(dynamic_cast<sgui::TLayerCtrls*>(l.get()), nullptr);
  // The list starts without a height; the weighted layout gives it one later.
  EXPECT_EQ(l->Height(), 0);

  // Without a maker only this library's controls are made.
  services->remove<paint::c_panel_ctrl_maker>();
  // The same row was made above, but without a maker neither side can be had.
  EXPECT_EQ(paint::create_panel_control(row_entry), nullptr);
  c_ctrl_info navi(4353, g);
  EXPECT_EQ(paint::create_panel_control(navi), nullptr);
}

TEST_F(PanelsTest, Captions) {
  struct row {
    int id;
    bool english;
    std::string caption;
  };
  // Parameter labels are the id less 2048, so 2302 gives 254. The next id, 2303, is no longer a
  // parameter and, like 9999, falls back to the number behind an @.
  for (const row& r : std::vector<row>{{9999, false, "@9999"}, {9999, true, "@9999"},
                                       {4097, false, "レイヤーリスト"}, {4097, true, "layer list"},
                                       {7681, true, "fold"}, {3845, false, "パレット"},
                                       {2571, true, "blend mode/type"}, {2049, false, "param 1"},
                                       {2302, true, "param 254"}, {2303, true, "@2303"}}) {
    paint::get_mode_flags()->ui_language_english = r.english;
    EXPECT_EQ(paint::get_ctrl_caption(r.id), r.caption) << r.id;
  }
  // Set before the panel is made, so that its groups are named in English.
  paint::get_mode_flags()->ui_language_english = 1;
  sgui::TKVPanel english(nullptr);
  EXPECT_EQ(english.FindGroup(3)->name, "brush rotate");
}

// --- look and the panel button ----------------------------------------------------------

TEST_F(PanelsTest, HeaderGradientAndFoldedBand) {
  auto* p = make_panel(1);
  paint::c_config_file empty;
  p->LoadConfig(&empty, 0);
  p->UpdateLayout();
  pump();
  HWND h = p->Handle();
  // The header sits at y = 1; probe right of its text.
  for (int row : {2, 9, 15}) {
    // The gradient loses 3 a row in every channel, so row 2 is 214, 214, 244. Row 0 lies at y = 1,
    // hence the 1 added when reading the pixel.
    const int rg = 220 - 3 * row, b = 250 - 3 * row;
    EXPECT_EQ(pixel(h, 190, 1 + row), COLORREF(RGB(rg, rg, b))) << row;
  }
  p->FindGroup(30)->folded = true;
  // Writing the flag directly draws nothing, so the panel is repainted by hand. The folded header
  // is one flat grey, the same near its top and its bottom.
  p->Repaint();
  pump();
  EXPECT_EQ(pixel(h, 190, 1 + 2), COLORREF(RGB(0x96, 0x96, 0x96)));
  EXPECT_EQ(pixel(h, 190, 1 + 15), COLORREF(RGB(0x96, 0x96, 0x96)));
}

TEST_F(PanelsTest, PanelButtonTogglesThePanelAndTellsIt) {
  // A page area stand-in that counts its layouts.
  struct area_ctrl : sgui::TWinControl2 {
    area_ctrl() : TWinControl2(nullptr) {}
    void Resized() override { ++layouts; }
    int layouts = 0;
  };
  auto* area = new area_ctrl;
  area->SetParent(panel);
  area->SetBounds(0, 0, 400, 300);
  auto* p2 = new sgui::TKVPanel2(nullptr);
  p2->kind = 1;
  p2->SetParent(area);
  p2->SetBounds(0, 20, 150, 280);
  paint::c_config_file empty;
  p2->LoadConfig(&empty, 0);
  ASSERT_NE(p2->button, nullptr);
  EXPECT_EQ(p2->button->panel, p2);
  p2->button->SetParent(area);
  p2->button->SetBounds(0, 0, 18, 18);
  pump();
  // Building the scene has already caused layouts, so the count is compared with this value and
  // not with 0.
  const int before = area->layouts;

  p2->button->LButtonDown(1, 1, 0);
  EXPECT_FALSE(p2->visible);
  EXPECT_FALSE(p2->Visible());
  // The panel's parent has to lay itself out again, since the room taken by the panel has changed.
  // The number of layouts is left open.
  EXPECT_GT(area->layouts, before);
  p2->button->LButtonDown(1, 1, 0);
  EXPECT_TRUE(p2->visible);
  EXPECT_TRUE(p2->Visible());
  EXPECT_NE(control(p2, 30, 4353), nullptr);
  delete area;  // takes the panel and its button
}

}  // namespace
