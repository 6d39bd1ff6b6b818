// The two rows above the layer list: what each widget shows of the current
// layer, the edits it makes under their markers, and the layout of both rows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "panel_fixture.h"
#include "panels/layer_panel.h"
#include "picture/blend_funcs.h"
#include "picture/layer_edit.h"
#include "picture/ports/pic_listener.h"

namespace {

using namespace paint;

// Records the picture's current command at each layer change it hears.
class marker_spy : public PicListener {
public:
  // The spy listens from construction to destruction and holds the picture by a plain pointer, so
  // it has to go before the picture does. In the tests it is a local, while the picture lives
  // until TearDown.
  explicit marker_spy(Pic* pic) : PicListener("spy"), pic(pic) { pic->add_listener(this); }
  ~marker_spy() override { pic->remove_listener(this); }
  // The marker is read during the notification because it is gone afterwards: the tests find
  // command_id back at 0 once an edit returns.
  void layer_changed(Layer*, int) override { markers.push_back(pic->command_id); }
  Pic* pic;
  std::vector<int> markers;
};

class LayerPanelRowsTest : public kvtest::panel_fixture {
protected:
  // bg (bottom), a folder "grp" holding "in", and "top".
  void SetUp() override {
    panel_fixture::SetUp();
    // Names run from the bottom up and the folder's closing "]" takes an index of its own: bg is
    // 0, "]" 1, "in" 2, the folder 3 and "top" 4. The tests fetch layers by these numbers, so an
    // inserted name shifts them.
    pic = kvtest::build_pic(64, 64, {"bg", "]", "in", "[grp", "top"});
    host->active = pic.get();
  }
  // The host lets go of the picture first, then the form and its rows are deleted, and the picture
  // goes after them, so no widget outlives the layer it shows. The form pointer is cleared before
  // the base teardown runs.
  void TearDown() override {
    host->active = nullptr;
    delete form;
    form = nullptr;
    pic.reset();
    panel_fixture::TearDown();
  }
  // The form is the owner and the panel the visual parent, so a row that a test does not delete
  // itself goes with the form in TearDown.
  TLayerPanel1* make_row1(int width = 200) {
    auto* row = new TLayerPanel1(form);
    row->SetParent(panel);
    row->SetLayoutWidth(width);
    return row;
  }
  void set_english(bool on) { get_mode_flags()->ui_language_english = on; }

  std::unique_ptr<Pic> pic;
};

TEST_F(LayerPanelRowsTest, PassThroughFolderShowsPassInEitherLanguage) {
  Layer* folder = pic->get_layer(3);
  folder->blend_key = blend_key("pass");
  folder->pass_through = 1;
  pic->current_layer = folder;
  for (bool english : {true, false}) {
    set_english(english);
    TLayerPanel1* row = make_row1();
    // The widgets take up the current layer at idle, so a change of current_layer needs an idle
    // call before the captions are compared.
    host->idle();
    EXPECT_EQ(row->blend->selected_caption, english ? "pass" : "通過");
    // Shown in the drop-down for a folder, hidden for a plain layer.
    row->blend->DropDown();
    EXPECT_TRUE(row->blend->pass_item->Visible());
    pic->current_layer = pic->get_layer(4);
    host->idle();
    row->blend->DropDown();
    EXPECT_FALSE(row->blend->pass_item->Visible());
    EXPECT_EQ(row->blend->selected_caption, english ? "normal" : "通常");
    // Back to the folder, as the next pass builds its row and expects the folder's caption first.
    pic->current_layer = folder;
    delete row;
  }
  // Picking the entry on a plain folder sets the key "pass".
  folder->blend_key = blend_keys::norm;
  // Key and flag are both cleared beforehand; left over from the loop above, they would satisfy
  // the two checks below even if the click did nothing.
  folder->pass_through = 0;
  set_english(false);
  TLayerPanel1* row = make_row1();
  row->blend->pass_item->Click();
  EXPECT_EQ(folder->blend_key, blend_key("pass"));
  EXPECT_TRUE(folder->pass_through);
}

TEST_F(LayerPanelRowsTest, PlugInModesAddOnlyNewNamesAndAChoiceTicksOnlyItself) {
  auto* funcs = services->add(std::make_unique<c_blend_funcs>());
  // Both records carry the same key and differ only in name. With the Japanese interface "乗算" is
  // already a built-in caption and adds no entry, while "multiply" is new and lands after the six
  // built-in ones, at index 6.
  for (const char* name : {"乗算", "multiply"}) {
    auto f = std::make_unique<c_blend_func_data>();
    f->name = name;
    f->key = "test";
    funcs->records.push_back(std::move(f));
  }
  set_english(false);
  TLayerPanel1* row = make_row1();
  std::vector<std::string> captions;
  for (TMenuItem* i : row->blend->items) captions.push_back(i->Caption());
  EXPECT_EQ(captions, (std::vector<std::string>{"通過", "通常", "乗算", "スクリーン", "加算", "カラー", "multiply"}));

  marker_spy spy(pic.get());
  row->blend->items[2]->Click();  // 乗算
  EXPECT_EQ(pic->current_layer->blend_key, blend_keys::mul);
  // A null blend_func shows that the click chose the built-in mode and not the plug-in record of
  // the same name.
  EXPECT_EQ(pic->current_layer->blend_func, nullptr);
  for (TMenuItem* i : row->blend->items) EXPECT_EQ(i->Checked(), i == row->blend->items[2]) << i->Caption();
  row->blend->items[6]->Click();  // the plug-in's own mode
  // Entry 6 belongs to the second record, since the first one got no entry.
  EXPECT_EQ(pic->current_layer->blend_func, funcs->records[1].get());
  for (TMenuItem* i : row->blend->items) EXPECT_EQ(i->Checked(), i == row->blend->items[6]) << i->Caption();
  host->idle();
  EXPECT_EQ(row->blend->selected_caption, "multiply");
  // The loop below would pass on an empty list, so at least one notification is required first.
  EXPECT_FALSE(spy.markers.empty());
  for (int m : spy.markers) EXPECT_EQ(m, 34101);
  EXPECT_EQ(pic->command_id, 0);
}

TEST_F(LayerPanelRowsTest, EachEditRunsUnderItsMarkerAndAnOpacityDragLeavesOneRecord) {
  TLayerPanel1* row = make_row1();
  host->idle();
  Layer* layer = pic->current_layer;
  EXPECT_EQ(row->opacity->value, 255);
  struct edit_case {
    const char* name;
    std::function<void()> edit;
    int marker;
  };
  // The lambdas capture row by reference and run only when the loop calls them. The opacity case
  // sets the value and then calls the change handler itself, as no mouse is involved.
  const edit_case edits[] = {
      {"opacity", [&] { row->opacity->SetValue(100), row->opacity->ValueChanged(); }, 34100},
      {"preserve", [&] { row->preserve->LButtonDown(1, 1, MK_LBUTTON); }, 34099},
      {"clip", [&] { row->clip->LButtonDown(1, 1, MK_LBUTTON); }, 34098},
  };
  for (const edit_case& e : edits) {
    SCOPED_TRACE(e.name);
    pic->current_layer = pic->get_layer(4);
    // A fresh spy for each case keeps the markers of one edit from being held against the next.
    marker_spy spy(pic.get());
    e.edit();
    EXPECT_EQ(pic->command_id, 0);
    for (int m : spy.markers) EXPECT_EQ(m, e.marker);
  }
  // The loop made layer 4 current, so the pointer taken at the start is renewed before the results
  // of the three edits are read.
  layer = pic->current_layer;
  EXPECT_EQ(layer->opacity, 100);
  EXPECT_TRUE(layer->preserve_transparency);
  EXPECT_TRUE(layer->group_prev);

  // A drag across many steps: every changing step writes, one undo record.
  const int records = pic->undo_stack.size();
  row->opacity->LButtonDown(10, 5, MK_LBUTTON);
  // Fourteen steps, from x = 20 to x = 150, between one press and one release; together they may
  // add just one undo record.
  for (int x = 20; x <= 150; x += 10) row->opacity->LButtonDrag(x, 5, MK_LBUTTON);
  row->opacity->LButtonUp(150, 5, 0);
  EXPECT_EQ(layer->opacity, int(row->opacity->value));
  // The loop above left the opacity at 100, so a different value proves that the drag reached the
  // layer.
  EXPECT_NE(layer->opacity, 100);
  EXPECT_EQ(pic->undo_stack.size(), records + 1);

  // Another picture's layer is shown at the next idle; none: disabled.
  pic->current_layer = pic->get_layer(0);
  host->idle();
  EXPECT_EQ(row->opacity->value, 255);
  // The three edits went to layer 4. An unchecked box and an opacity of 255 therefore show that
  // the row has moved on to layer 0.
  EXPECT_FALSE(row->preserve->checked);
  host->active = nullptr;
  host->idle();
  EXPECT_FALSE(row->opacity->Enabled());
  EXPECT_FALSE(row->clip->Enabled());
  EXPECT_FALSE(row->blend->Enabled());
  EXPECT_FALSE(row->popup->Enabled());
  row->clip->LButtonDown(1, 1, MK_LBUTTON);  // writes nothing without a picture
  // Layer 0 is still the picture's own current layer, so a stray write from the click would show
  // up here.
  EXPECT_FALSE(pic->get_layer(0)->group_prev);
}

TEST_F(LayerPanelRowsTest, PopupMenuEnablesWhatTheLayerAllows) {
  TLayerPanel1* row = make_row1();
  pic->current_layer = pic->get_layer(0);  // the bottom layer cannot merge down
  // The enabled states are worked out by a direct call, without opening the menu. By the caption
  // test below, entry 0 is the new layer, 5 the deletion and 6 the merge down.
  row->popup->UpdateItems();
  EXPECT_TRUE(row->popup->items[0]->Enabled());
  EXPECT_TRUE(row->popup->items[5]->Enabled());
  EXPECT_FALSE(row->popup->items[6]->Enabled());
  pic->current_layer = pic->get_layer(4);
  row->popup->UpdateItems();
  // The answer is compared with the edit class's own rule and not with a fixed value, so menu and
  // command have to agree about a layer that lies on a folder.
  EXPECT_EQ(row->popup->items[6]->Enabled(), c_layer_edit(pic.get()).can_merge_down(pic->get_layer(4)));
  host->active = nullptr;
  row->popup->UpdateItems();
  for (int i : {0, 1, 5, 6}) EXPECT_FALSE(row->popup->items[i]->Enabled()) << i;
}

// The row's popup menu names its entries in either language; its English
// visible-only entry closes its parenthesis.
TEST_F(LayerPanelRowsTest, PopupMenuCaptionsInEitherLanguage) {
  for (bool english : {true, false}) {
    set_english(english);
    TLayerPanel1* row = make_row1();
    std::vector<std::string> captions;
    for (TMenuItem* item : row->popup->items) captions.push_back(item->Caption());
    if (english)
      EXPECT_EQ(captions, (std::vector<std::string>{"new layer", "new vector layer", "duplicate layer",
                                                    "duplicate folder", "duplicate folder(visible layer only)",
                                                    "delete layer", "merge down"}));
    else
      EXPECT_EQ(captions, (std::vector<std::string>{"新規ﾚｲﾔｰ", "新規ﾍﾞｸﾀﾚｲﾔｰ(test)", "ﾚｲﾔｰを複製",
                                                    "フォルダを複製", "フォルダを複製(表示ﾚｲﾔｰのみ)",
                                                    "ﾚｲﾔｰを削除", "下のﾚｲﾔｰと結合"}));
  }
  set_english(false);
}

TEST_F(LayerPanelRowsTest, RowsLayOutAtTwoWidths) {
  auto* row2 = new TLayerPanel2(form);
  row2->SetParent(panel);
  // An even and an odd width. Row 1 is built anew for each, while the single row 2 is resized,
  // which also checks that a second layout replaces the first.
  for (int W : {200, 321}) {
    SCOPED_TRACE(W);
    TLayerPanel1* row = make_row1(W);
    const int h1 = row->blend->Height();
    EXPECT_EQ(h1, 18);
    EXPECT_EQ((std::vector<int>{row->blend->Left(), row->blend->Top(), row->blend->Width()}),
              (std::vector<int>{2, 3, W - 24}));
    EXPECT_EQ((std::vector<int>{row->popup->Left(), row->popup->Top(), row->popup->Width(), row->popup->Height()}),
              (std::vector<int>{W - 20, 4, 16, 16}));
    EXPECT_EQ((std::vector<int>{row->opacity->Left(), row->opacity->Top(), row->opacity->Width()}),
              (std::vector<int>{2, 23, W - 4}));
    // The terms add up to y = 45, so the row is 65 high. The halving is an integer division: width
    // 200 gives 98 and puts the clip box at 100, width 321 gives 158 and puts it at 160, with the
    // odd pixel dropped.
    const int y = 18 + 5 + 20 + 2, half = (W - 4) / 2;
    EXPECT_EQ((std::vector<int>{row->preserve->Left(), row->preserve->Top(), row->preserve->Width()}),
              (std::vector<int>{4, y, half}));
    EXPECT_EQ((std::vector<int>{row->clip->Left(), row->clip->Top(), row->clip->Width()}),
              (std::vector<int>{half + 2, y, half}));
    EXPECT_EQ(row->Width(), W);
    EXPECT_EQ(row->Height(), y + 20);
    delete row;

    row2->SetLayoutWidth(W);
    // These are in the order of the button indices, not from left to right: at width 200 they are
    // 130, 158, 178, 82 and 102, so buttons 3 and 4 stand left of button 0.
    const int xs[5] = {W - 70, W - 42, W - 22, W - 118, W - 98};
    for (int i = 0; i < 5; ++i) {
      EXPECT_EQ(row2->buttons[i]->Left(), xs[i]) << i;
      EXPECT_EQ(row2->buttons[i]->Top(), 2);
      EXPECT_EQ(row2->buttons[i]->Width(), 18);
    }
    EXPECT_EQ(row2->Height(), 22);
  }
  EXPECT_EQ(row2->buttons[2]->command, 34051);
  EXPECT_EQ(row2->buttons[3]->command, 34131);
}

}  // namespace
