// The brush-set panel: its columns and buttons, slot clicks applying tool,
// colour, layer and brush, storing, clearing and moving slots with their
// notices, set rows dragged onto each other, double-click editing, the brush
// menu, and a stored slot surviving an exit and a new start.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../sgui/modal_driver.h"
#include "app/services/color_mgr.h"
#include "app/windows/panel_content.h"
#include "app/windows/tool_form.h"
#include "app_fixture.h"
#include "base/settings/tool_params.h"
#include "brush/record/brush.h"
#include "brush/record/brush_mgr.h"
#include "brush/record/brush_set.h"
#include "brush/tips/texture_bitmap.h"
#include "panels/brush/brush_ctrl1_object.h"
#include "panels/brush/brush_ctrl2_object.h"
#include "panels/brush/brush_set_ctrl.h"
#include "platform/core/key_state.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider2.h"
#include "tools/tool_data.h"

namespace {

using namespace paint;

// A panel window's content that records the notices routed to it.
struct notice_log : c_panel_content {
  // Null, since the log has no control to show and only the notices sent to it matter here.
  TControl* control() override { return nullptr; }
  // The data pointer is kept as given, so tests compare it by address.
  void receive_notice(const std::string& name, void* data) override { heard.push_back({name, data}); }
  std::vector<std::pair<std::string, void*>> heard;
};

// The log sits in a tool window listed with the application, so a notice sent by the panel under
// test travels the application's own route before a test reads it.
class BrushSetPanel : public kvtest::app_panel_fixture {
protected:
  void SetUp() override {
    app_panel_fixture::SetUp();
    // The application made the colour and brush managers and the tool state.
    if (!services.find<c_main_config>()) services.add(std::make_unique<c_main_config>());
    mgr = get_brush_mgr();
    window = new TToolForm(Application);
    // The raw pointer is taken before the move. From then on the window owns the log, and
    // `notices` is valid only until the window is deleted.
    auto log = std::make_unique<notice_log>();
    notices = log.get();
    window->brush_set_ctrl = std::move(log);
    app->tool_forms.push_back(window);
  }
  void TearDown() override {
    // The panel goes first, while the window, the managers and the form it sits on still exist.
    ctrl.reset();
    // The application's list holds a plain pointer, so the window must leave it before the delete
    // or the list would dangle.
    std::erase(app->tool_forms, window);
    delete window;
    // Key state outlives a single test; without this a key set down here could still count as held
    // in the next one.
    clear_key_state();
    app_panel_fixture::TearDown();
  }
  // The brush manager writes its sets when it goes and reads them when made.
  void quit_and_start_again() {
    // The panel's rows point at sets and brushes the manager owns, so it must go before the
    // manager does.
    ctrl.reset();
    services.remove<c_brush_mgr>();
    // `set()` and `slot_brush()` read through `mgr`, so it must name the new manager. References
    // taken from the old one are invalid from here on.
    mgr = services.add(std::make_unique<c_brush_mgr>());
    mgr->load_all();
  }
  // Counts in the manager's present order: after a move the same index gives another set. The
  // index is not checked.
  c_brush_set& set(int i) { return *mgr->brush_sets()[i]; }
  c_custom_brush& slot_brush(int s, int b) { return *set(s).brushes[b]; }
  TBrushCtrl2Object* make_panel() {
    // A second call builds the new panel before the assignment destroys the old one, so for a
    // moment both exist.
    ctrl = std::make_unique<TBrushCtrl2Object>();
    ctrl->panel->SetParent(form);
    // The column positions checked in the first test are worked out from this width of 184.
    ctrl->panel->SetBounds(0, 0, 184, 189);
    pump();
    return ctrl.get();
  }
  void pump() { Application->ProcessMessages(); }
  // Repeats are kept, so comparing with a one-name list also proves that the notice came just
  // once.
  std::vector<std::string> heard_names() const {
    std::vector<std::string> out;
    for (auto& n : notices->heard) out.push_back(n.first);
    return out;
  }

  c_brush_mgr* mgr = nullptr;
  TToolForm* window = nullptr;
  notice_log* notices = nullptr;
  std::unique_ptr<TBrushCtrl2Object> ctrl;
};

TEST_F(BrushSetPanel, ColumnsAndButtonsFollowTheWidth) {
  make_panel();
  // 10 slots at 17 pixels in a frame.
  EXPECT_EQ(ctrl->brush_set->Height(), 172);
  EXPECT_EQ(ctrl->set_list->Height(), 172);
  EXPECT_EQ(ctrl->brush_set->items.size(), 10);
  ctrl->brush_set->Resized();
  // The first slot starts at 1, below the frame's top pixel, so the second starts at 18.
  EXPECT_EQ(ctrl->brush_set->items[1]->Top(), 1 + 17);
  EXPECT_EQ(ctrl->brush_set->items[1]->Height(), 17);
  // b = (184 - 38) / 2 = 73.
  EXPECT_EQ(ctrl->set_list->Left(), 2);
  // Each column takes b = 73: the list runs from 2 to 71, the slots start at 2 + 73 = 75 and the
  // store button at 75 + 73 = 148.
  EXPECT_EQ(ctrl->set_list->Width(), 69);
  EXPECT_EQ(ctrl->brush_set->Left(), 75);
  EXPECT_EQ(ctrl->store_button->Left(), 148);
  EXPECT_EQ(ctrl->up_button->Left(), 154);
  EXPECT_EQ(ctrl->menu_button->Left(), 184 - ctrl->menu_button->Width());
  // The first set is shown with nothing selected: every button off.
  EXPECT_EQ(ctrl->brush_set->shown_set, &set(0));
  EXPECT_FALSE(ctrl->store_button->Enabled());
  EXPECT_FALSE(ctrl->up_button->Enabled());
}

// Only a stored count is held when read; a count set while the program runs
// is kept as it stands. Both columns still take the 10 … 40 slots the
// brush sets have, not the set number.
TEST_F(BrushSetPanel, ACountSetBeyondItsRangeSizesTheColumnsByTheSlots) {
  struct count_case {
    double set;
    int slots;
  };
  // 1000 lies above the range and gives 40 slots, 682 pixels high; 3 and -5 lie below it and give
  // 10 slots, 172 pixels high.
  for (const count_case& k : {count_case{1000, 40}, count_case{3, 10}, count_case{-5, 10}}) {
    // Set before the panel is built, so each pass gets a fresh panel made with this count.
    registry->set_param_double(30540, k.set);
    make_panel();
    EXPECT_EQ(ctrl->brush_set->items.size(), k.slots) << k.set;
    EXPECT_EQ(ctrl->brush_set->Height(), 17 * k.slots + 2) << k.set;
    EXPECT_EQ(ctrl->set_list->Height(), 17 * k.slots + 2) << k.set;
  }
}

TEST_F(BrushSetPanel, ASlotClickAppliesToolColourLayerAndBrush) {
  Pic* pic = open_picture(20, 20);
  Layer* ink = pic->layers->new_layer(0);
  ink->name = "ink";
  c_custom_brush& q = slot_brush(0, 2);
  q.name = "pen";
  q.size = 33;
  q.layer = "ink";
  q.tool = "なし";
  set(0).tool = "消しゴム";
  make_panel();
  c_brush* current = get_current_brush();

  struct row {
    const char* color;
    bool applies;
  };
  // Only three comma-separated numbers count as a colour; a word, two numbers or "なし" leave the
  // selected colour alone.
  const row rows[] = {{"255,0,128", true}, {"red", false}, {"1,2", false}, {"なし", false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.color);
    // Each pass starts from 9,9,9, a colour no row names, so a refused text shows as 9 and the 255
    // of an earlier pass cannot linger.
    set_select_color_if_any(Rgb(9, 9, 9));
    q.color = r.color;
    // Dropping the selection makes the click on slot 2 select it afresh in each pass.
    ctrl->brush_set->SelectItem(nullptr);
    ctrl->brush_set->items[2]->LButtonDown(2, 2, 0);
    const Rgb c = get_color_mgr()->get_select_color();
    EXPECT_EQ(r.applies ? Rgb(255, 0, 128).g : 9, c.g);
    EXPECT_EQ(r.applies ? 255 : 9, c.r);
    // The brush applies whatever the colour text.
    EXPECT_EQ(get_current_brush()->size, 33);
    EXPECT_EQ(get_current_brush()->name, "pen");
  }
  // "なし" takes the set's tool; the eraser then became current.
  EXPECT_EQ(get_current_tool_id(), 3);
  EXPECT_EQ(pic->current_layer, ink);
  // The caption tells the two kinds of slot apart: "更新" for one that has a name, "登録" for one that
  // is still free.
  EXPECT_EQ(ctrl->store_button->Caption(), "更新");
  EXPECT_TRUE(ctrl->clear_button->Enabled());
  EXPECT_TRUE(ctrl->up_button->Enabled());

  // A slot without a name changes nothing of the brush.
  c_brush* now = get_current_brush();
  // 5 differs from the 33 the pen left behind, so a brush applied by the free slot would not go
  // unseen.
  now->size = 5;
  ctrl->brush_set->items[4]->LButtonDown(2, 2, 0);
  EXPECT_EQ(now->size, 5);
  EXPECT_EQ(ctrl->store_button->Caption(), "登録");
  EXPECT_FALSE(ctrl->clear_button->Enabled());
  (void)current;
}

TEST_F(BrushSetPanel, MovingAndClearingSlotsNotifyEvenWhenNothingMoves) {
  slot_brush(0, 0).name = "a";
  slot_brush(0, 1).name = "b";
  // Addresses rather than names are compared later, which shows that the slot objects themselves
  // change places and not just their contents.
  c_custom_brush* a = &slot_brush(0, 0);
  c_custom_brush* b = &slot_brush(0, 1);
  make_panel();
  TBrushSet* slots = ctrl->brush_set;
  slots->items[0]->LButtonDown(2, 2, 0);
  EXPECT_FALSE(ctrl->up_button->Enabled());
  // Click() runs the handler although the button is off. Slot 0 has nothing above it, so the order
  // stays, yet the notice still goes out with the shown set as its data.
  ctrl->up_button->Click();
  EXPECT_EQ(set(0).brushes[0].get(), a);
  EXPECT_EQ(heard_names(), std::vector<std::string>{"brush_set changed"});
  EXPECT_EQ(notices->heard[0].second, &set(0));

  ctrl->down_button->Click();
  EXPECT_EQ(set(0).brushes[0].get(), b);
  EXPECT_EQ(set(0).brushes[1].get(), a);
  // The set holds 40 brushes even though the panel shows 10; a move must keep that count.
  EXPECT_EQ(set(0).brushes.size(), 40u);
  // The selection follows the moved brush to row 1, so the clear below hits `a` and not `b`.
  EXPECT_EQ(slots->selected, slots->items[1]);
  EXPECT_EQ(slots->items[0]->brush, b);
  EXPECT_TRUE(ctrl->up_button->Enabled());

  // Empties the log so that the single notice expected below can only come from the clear button.
  notices->heard.clear();
  ctrl->clear_button->Click();
  // Clearing empties the brush in place: the object stays in its slot, so `a` is still valid to
  // read.
  EXPECT_EQ(a->name, "");
  EXPECT_EQ(ctrl->store_button->Caption(), "登録");
  EXPECT_EQ(heard_names(), std::vector<std::string>{"brush_set changed"});
}

TEST_F(BrushSetPanel, RegisteringNamesASlotThroughTheDialog) {
  make_panel();
  get_current_brush()->name = "ペン";
  get_current_brush()->size = 21;
  // Slot 5 has no name, so selecting it leaves the current brush, "ペン" at size 21, ready to be
  // stored.
  ctrl->brush_set->items[5]->LButtonDown(2, 2, 0);
  std::string offered;
  // The driver must exist before the click, because the click opens a modal dialog and does not
  // return until ModalResult is set.
  kvtest::modal_driver drive([&](TForm* f) {
    offered = kvtest::nth_control<TEdit>(f, 0)->Text();
    kvtest::nth_control<TEdit>(f, 0)->SetText("水彩");
    f->ModalResult = mrOk;
  });
  ctrl->store_button->Click();
  EXPECT_EQ(offered, "ペン");
  // The typed name wins over the offered one, while the size comes from the current brush.
  EXPECT_EQ(slot_brush(0, 5).name, "水彩");
  EXPECT_EQ(slot_brush(0, 5).size, 21);
  EXPECT_EQ(ctrl->store_button->Caption(), "更新");
  EXPECT_EQ(heard_names(), std::vector<std::string>{"brush_set changed"});
}

TEST_F(BrushSetPanel, SetRowsDropInFrontOfOrBehindTheTarget) {
  for (int i = 0; i < 4; ++i) set(i).name = "s" + std::to_string(i);
  make_panel();
  TBrushSetList* list = ctrl->set_list;
  // Lays the rows out first; the drag below is reckoned from their Top() and Height().
  list->Resized();
  const int h = list->items[0]->Height();
  auto names = [&] {
    std::string out;
    // Drops the leading "s" and writes "." for an unnamed set, so the order reads as one character
    // per set, such as "0123......".
    for (const auto& s : mgr->brush_sets()) out += s->name.empty() ? "." : s->name.substr(1);
    return out;
  };
  struct row {
    const char* name;
    int from, to;   // rows
    int y_in_target;
    const char* order;
  };
  const row rows[] = {
      {"upper half: in front", 0, 2, 1, "102"},
      {"lower half: behind", 0, 2, h - 2, "120"},
      {"onto itself: nothing", 1, 1, 1, "012"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // Naming by position makes the order read 0, 1, 2, 3 again, whatever the previous row's drag
    // moved.
    for (int i = 0; i < 4; ++i) set(i).name = "s" + std::to_string(i);
    // Restore the manager's order by name.
    while (names().substr(0, 3) != "012") {
      auto& sets = mgr->brush_sets();
      for (int i = 0; i + 1 < int(sets.size()); ++i)
        if (sets[i]->name > sets[i + 1]->name && !sets[i + 1]->name.empty()) {
          mgr->move_brush_set_before(sets[i + 1].get(), sets[i].get());
          break;
        }
    }
    TBrushSetListItem* from = list->items[r.from];
    TBrushSetListItem* target = list->items[r.to];
    from->LButtonDown(3, 3, 0);
    // Mouse positions are relative to the pressed row, even outside it, so the target's offset is
    // added: from row 0 to row 2, two row heights plus the point within the target.
    const int y = target->Top() + r.y_in_target - from->Top();
    from->LButtonDrag(3, y, 0);
    // Dropping a row onto itself moves the mouse only from 3 to 1, too short for a drag, so no
    // drag cursor is expected there.
    if (from != target) { EXPECT_EQ(Screen->Cursor(), crDrag); }
    from->LButtonUp(3, y, 0);
    EXPECT_EQ(Screen->Cursor(), crDefault);
    EXPECT_EQ(names().substr(0, 3), r.order);
  }
  // Ten pixels or fewer is no drag yet.
  list->items[0]->LButtonDown(3, 3, 0);
  list->items[0]->LButtonDrag(3, 13, 0);
  EXPECT_EQ(Screen->Cursor(), crDefault);
  // 14 - 3 = 11 pixels from the press, the first distance that counts as a drag; 13 gave just 10.
  list->items[0]->LButtonDrag(3, 14, 0);
  EXPECT_EQ(Screen->Cursor(), crDrag);
  list->items[0]->LButtonUp(3, 14, 0);
}

TEST_F(BrushSetPanel, SelectingAListRowShowsItsSetAndTheListFollowsTheManager) {
  slot_brush(1, 0).name = "x";
  make_panel();
  TBrushSetList* list = ctrl->set_list;
  list->items[1]->LButtonDown(2, 2, 0);
  EXPECT_EQ(ctrl->brush_set->shown_set, &set(1));
  EXPECT_EQ(ctrl->brush_set->items[0]->brush, &slot_brush(1, 0));
  // Moving set 1 to the front: the rows take the new order and the shown
  // set's row stays selected.
  mgr->move_brush_set_before(&set(1), &set(0));
  // `set(0)` now means the set that was at 1, so both checks follow it from row 1 up to row 0
  // without any call to the panel.
  EXPECT_EQ(list->items[0]->set, &set(0));
  EXPECT_EQ(list->selected, list->items[0]);
}

TEST_F(BrushSetPanel, CtrlRightClickFlipsDoubleClickEditingForBothRows) {
  make_panel();
  // The flips below are counted from on, so the test stops here if the setting starts off.
  ASSERT_TRUE(get_param_bool(30542));
  set_key_down(VK_CONTROL, true);
  // The last argument stays 0: the row learns of Ctrl from the key state set above.
  ctrl->brush_set->items[0]->RButtonDown(1, 1, 0);
  EXPECT_FALSE(get_param_bool(30542));
  ctrl->set_list->items[3]->RButtonDown(1, 1, 0);
  EXPECT_TRUE(get_param_bool(30542));
  set_key_down(VK_CONTROL, false);
  // With Ctrl up the same click must leave the setting as it was.
  ctrl->set_list->items[3]->RButtonDown(1, 1, 0);
  EXPECT_TRUE(get_param_bool(30542));
}

TEST_F(BrushSetPanel, TheMenuOffersNamedBrushesAndCopiesTheChosenOne) {
  slot_brush(0, 0).name = "first";
  slot_brush(1, 3).name = "fourth";
  slot_brush(1, 3).size = 64;
  slot_brush(1, 3).blend_mode = "乗算";
  make_panel();
  TMenuItem* second = ctrl->brush_menu->Items()->Items(1);
  EXPECT_EQ(ctrl->brush_menu->Items()->Count(), int(mgr->brush_sets().size()));
  ASSERT_EQ(second->Count(), 1);  // only the named brush
  // The tag packs set and slot as 256 * set + slot: 256 * 1 + 3 = 259.
  EXPECT_EQ(second->Items(0)->Tag, 259);
  second->Items(0)->Click();
  EXPECT_EQ(get_current_brush()->size, 64);
  EXPECT_EQ(get_current_brush()->blend_mode, "乗算");
  EXPECT_EQ(get_current_brush()->name, "fourth");
  // Out of range or unnamed: nothing.
  auto stray = std::make_unique<TMenuItem>(nullptr);
  get_current_brush()->size = 7;
  // In turn: set 99, which does not exist; slot 255 of set 1, past its 40 slots; and slot 4 of set
  // 1, which exists but has no name.
  for (int tag : {3 + 256 * 99, 255 + 256, 4 + 256}) {
    stray->Tag = tag;
    ctrl->BrushMenuClick(stray.get());
    EXPECT_EQ(get_current_brush()->size, 7) << tag;
  }
}

TEST_F(BrushSetPanel, AStoredSlotOutlivesAnExitAndANewStart) {
  mgr->add_texture("oak", "", "wood");
  slot_brush(0, 0).name = "pen";
  slot_brush(0, 0).size = 10;
  make_panel();
  auto brush_panel = std::make_unique<TBrushCtrl1Object>("");
  brush_panel->panel->SetParent(form);

  // Pick the pen, make it bigger and give it a texture in the brush panel.
  ctrl->brush_set->items[0]->LButtonDown(2, 2, 0);
  EXPECT_EQ(get_current_brush()->size, 10);
  // The value is set and then its handler called by hand, as a user's change of the slider would
  // do.
  brush_panel->size_slider->SetValue(57);
  brush_panel->size_slider->ValueChanged();
  for (int i = 0; i < brush_panel->texture_folder_list->items.size(); ++i)
    if (brush_panel->texture_folder_list->items[i]->Caption() == "wood")
      brush_panel->texture_folder_list->items[i]->Click();
  // The manager's first texture stands in row 1 of the list, not row 0, once its folder has been
  // chosen.
  brush_panel->texture_list->items[1]->Click();
  EXPECT_EQ(get_current_brush()->texture, mgr->textures()[0].get());

  // Store it into a free slot under a new name.
  ctrl->brush_set->items[4]->LButtonDown(2, 2, 0);
  kvtest::modal_driver drive([&](TForm* f) {
    kvtest::nth_control<TEdit>(f, 0)->SetText("big");
    f->ModalResult = mrOk;
  });
  ctrl->store_button->Click();
  // This panel is the test's own and `quit_and_start_again()` does not reset it, so it must go
  // before the manager is replaced.
  brush_panel.reset();

  quit_and_start_again();
  const c_custom_brush& kept = slot_brush(0, 4);
  EXPECT_EQ(kept.name, "big");
  EXPECT_EQ(kept.size, 57);
  // The slot keeps its texture by name, which still holds after the texture objects of the first
  // run are gone.
  EXPECT_EQ(kept.texture_file, "oak");
  // The edits touched the current brush, not the slot it came from, so the pen is still 10.
  EXPECT_EQ(slot_brush(0, 0).size, 10);
}

}  // namespace
