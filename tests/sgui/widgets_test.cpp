// The widgets: menu list, buttons, popup buttons, check box and the two
// sliders, driven through their operations and, where capture and hit-testing
// matter, through synthesised input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QWidget>
#include <cmath>
#include <string>
#include <vector>

#include "platform/gui/vcl/draw_helpers.h"
#include "sgui/widgets/check_box.h"
#include "sgui/widgets/kv_button.h"
#include "sgui/widgets/menu_list.h"
#include "sgui/widgets/popup_button.h"
#include "sgui/widgets/slider.h"
#include "sgui/widgets/slider2.h"
#include "sgui_fixture.h"

namespace {

using kvtest::pixel;
using kvtest::sgui_fixture;

// All of these greys have three equal bytes, so the blue-green-red order of a COLORREF cannot
// upset a comparison.
constexpr COLORREF kBlack = 0x000000, kWhite = 0xFFFFFF, kGreyInk = 0x808080, kLightGrey = 0xC0C0C0;
constexpr COLORREF kDark = 0x141414, kLight = 0xF0F0F0, kFace = 0xF0F0F0;

constexpr int kParam = 30999;  // a parameter the tests register

// The logging widgets and the tests' OnChange lambdas append to this one list, so comparing it
// checks the order of events across both, not just that each one came.
std::vector<std::string> g_log;

class logging_list : public sgui::TMenuList {
public:
  using TMenuList::TMenuList;
  // The caption is read at the moment of the call, so the entry also shows that the selection was
  // already updated by then.
  void Changed() override { g_log.push_back("Changed " + selected_caption); }
  void DropDown() override { g_log.push_back("DropDown"); }
};

class logging_slider : public sgui::TKVSlider {
public:
  using TKVSlider::TKVSlider;
  void ChangeDone() override { g_log.push_back("done"); }
  // Counts paints and then draws as usual. A request to repaint shows up here only once the paint
  // is delivered, so tests pump before they read draws.
  void Draw() override {
    ++draws;
    TKVSlider::Draw();
  }
  int draws = 0;
};

class logging_button : public sgui::TKVButton {
public:
  using TKVButton::TKVButton;
  void Click() override { ++clicks; }
  int clicks = 0;
};

// %g drops trailing zeros, so 50.0 becomes "50" and the log entries can be written as plain text.
std::string num(double v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

class WidgetsTest : public sgui_fixture {
protected:
  void SetUp() override {
    sgui_fixture::SetUp();
    // The log is global and outlives each test, so entries of the test before would otherwise be
    // compared too.
    g_log.clear();
  }
  // Closes the popup menu that a press opened, once its loop runs.
  static void close_popup_later(std::vector<std::string>& seen) {
    // Static, because the pending call has to outlive this function. The callback holds seen by
    // reference, so the caller's vector must still exist when it runs.
    static std::unique_ptr<kvtest::later> pending;
    pending = std::make_unique<kvtest::later>([&seen] {
      QWidget* popup = QApplication::activePopupWidget();
      // The result is recorded even when nothing is open, so a press that opens no menu fails on
      // the comparison.
      seen.push_back(popup ? "popup open" : "no popup");
      if (popup) popup->close();
    });
  }
};

// --- menu list ------------------------------------------------------------------

TEST_F(WidgetsTest, MenuListSelectionFromCodeFiresNothing) {
  auto* list = place<logging_list>(10, 10, 120, 20);
  int changes = 0;
  list->OnChange = [&](TObject*) { ++changes; };
  list->AddItem("a", 1);
  list->AddItem("b", 2);
  list->AddItem("b", 3);
  struct step {
    const char* op;
    std::string arg;
    int tag;
    std::string caption;
    int expect_tag;
  };
  // The steps share one list, and each starts from the selection the last one left. That is why
  // the final row expects 9: the caption is already "a", so the tag is not looked up again and
  // does not become 1.
  const std::vector<step> steps = {
      {"text", "b", 0, "b", 3},     // the last item of that caption
      {"text", "zz", 0, "zz", 3},   // no item: the caption shows, the tag stays
      {"tag", "", 1, "a", 1},       // the first item of that tag
      {"tag", "", 9, "a", 9},       // no item: the caption stays
      {"text", "a", 0, "a", 9},     // unchanged caption: nothing at all
  };
  for (const step& s : steps) {
    SCOPED_TRACE(std::string(s.op) + " " + s.arg + std::to_string(s.tag));
    if (std::string(s.op) == "text")
      list->SelectText(s.arg);
    else
      list->SelectTag(s.tag);
    EXPECT_EQ(list->selected_caption, s.caption);
    EXPECT_EQ(list->selected_tag, s.expect_tag);
  }
  // The two checks cover both ways a change is reported: the OnChange callback and the overridden
  // Changed.
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(g_log.empty());

  // Clearing keeps the selection and the popup menu is a new, empty one.
  list->ClearItems();
  EXPECT_EQ(list->items.size(), 0);
  EXPECT_EQ(list->popup_menu->Items()->Count(), 0);
  EXPECT_EQ(list->selected_caption, "a");
  EXPECT_EQ(list->selected_tag, 9);
}

// A caption a little wider than its list allows moves left instead of
// running into the border: the same ink as in a wide list, all of it inside.
TEST_F(WidgetsTest, MenuListShowsACaptionThatNearlyFillsItWhole) {
  auto* wide = place<sgui::TMenuList>(10, 10, 120, 17);
  auto* narrow = place<sgui::TMenuList>(10, 40, 49, 17);  // the custom panel dialog's list
  // The pixels inside the border that are not the list's paper.
  auto ink = [](sgui::TMenuList* list) {
    HWND h = list->Handle();
    const COLORREF paper = pixel(h, 2, 1);  // above the caption
    // The loops leave out the outermost row and column on each side, so the border is not counted
    // as ink. Both lists are 17 high, which makes their counts comparable.
    int count = 0;
    for (int y = 1; y < list->Height() - 1; ++y)
      for (int x = 1; x < list->Width() - 1; ++x) count += pixel(h, x, y) != paper;
    return count;
  };
  for (const char* caption : {"custom1", "W", "WWWWWWWWWW"}) {
    SCOPED_TRACE(caption);
    for (sgui::TMenuList* list : {wide, narrow}) {
      list->SelectText(caption);
      list->Repaint();
    }
    // The paints have to be delivered before any pixel is read, or ink would measure the caption
    // before.
    pump();
    EXPECT_GT(ink(wide), 0);
    if (std::string(caption) == "WWWWWWWWWW") {
      // Too wide for any room: cut inside the border, never drawn over it.
      EXPECT_LT(ink(narrow), ink(wide));
      // The list is 49 wide, so x = 48 is its last column, the right border.
      EXPECT_EQ(pixel(narrow->Handle(), 48, 8), kBlack);
    } else {
      // Equal counts mean that the narrow list lost no pixel of the caption, wherever it moved the
      // text.
      EXPECT_EQ(ink(narrow), ink(wide));
    }
  }
}

TEST_F(WidgetsTest, MenuListPressOpensTheMenuAndAChoiceSelectsWithEvents) {
  auto* list = place<logging_list>(10, 10, 120, 20);
  // Logging the tag inside the callback shows that the new selection is in place before OnChange
  // runs.
  list->OnChange = [&](TObject*) { g_log.push_back("OnChange " + std::to_string(list->selected_tag)); };
  TMenuItem* a = list->AddItem("a", 1);
  TMenuItem* b = list->AddItem("b", 2);
  list->SelectTag(2);

  std::vector<std::string> seen;
  // Armed before the click, because it has to act while the popup's own loop is running.
  close_popup_later(seen);
  kvtest::click(list->Handle(), 5, 5);
  pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"popup open"}));
  // Opening the menu and closing it without a choice reports DropDown and no change.
  EXPECT_EQ(g_log, (std::vector<std::string>{"DropDown"}));
  // The check mark follows the selection made from code: SelectTag(2) above marks b.
  EXPECT_FALSE(a->Checked());
  EXPECT_TRUE(b->Checked());

  g_log.clear();
  a->Click();
  EXPECT_EQ(list->selected_caption, "a");
  EXPECT_EQ(list->selected_tag, 1);
  // The order matters here: OnChange comes first, then the virtual Changed.
  EXPECT_EQ(g_log, (std::vector<std::string>{"OnChange 1", "Changed a"}));
}

// --- buttons ------------------------------------------------------------------

TEST_F(WidgetsTest, ButtonClicksOnlyOnAReleaseInside) {
  // The button is 70 wide, so the moves to x = -10 and x = 75 below leave it on the left and on
  // the right.
  auto* button = place<logging_button>(10, 10, 70, 22);
  button->SetCaption("OK");
  pump();
  HWND h = button->Handle();
  const auto L = Qt::LeftButton;
  // Out and released outside: no click.
  kvtest::mouse(h, QEvent::MouseButtonPress, 5, 5, L, L);
  pump();
  EXPECT_TRUE(button->pressed);
  // A Qt move event names no button of its own; the held button goes in the last argument, and
  // that is what makes this a drag.
  kvtest::mouse(h, QEvent::MouseMove, -10, 5, Qt::NoButton, L);
  pump();
  EXPECT_FALSE(button->pressed);
  kvtest::mouse(h, QEvent::MouseButtonRelease, -10, 5, L, Qt::NoButton);
  pump();
  EXPECT_EQ(button->clicks, 0);
  // Out and back in: a click.
  kvtest::mouse(h, QEvent::MouseButtonPress, 5, 5, L, L);
  kvtest::mouse(h, QEvent::MouseMove, 75, 5, Qt::NoButton, L);
  kvtest::mouse(h, QEvent::MouseMove, 6, 6, Qt::NoButton, L);
  pump();
  EXPECT_TRUE(button->pressed);
  kvtest::mouse(h, QEvent::MouseButtonRelease, 6, 6, L, Qt::NoButton);
  pump();
  // The count is still 1 in total, so neither the abandoned press nor leaving and coming back
  // added a click.
  EXPECT_EQ(button->clicks, 1);
  EXPECT_FALSE(button->pressed);
}

TEST_F(WidgetsTest, SliderPopupButtonSetsItsSliderAndFreesOnlyItsOwnMenu) {
  registry->add_d_param(kParam, "p", 0, 100, 0);
  auto* slider = place<logging_slider>(10, 40, 210, 20);
  slider->Tag = kParam;
  auto* presets = place<sgui::TSliderPopupButton>(230, 40, 16, 16);
  presets->slider = slider;
  presets->AddValue("half", 50);
  presets->AddSubmenuValue("quarter", 25);
  presets->AddSubmenuValue("tenth", 10);
  TMenuItem* root = presets->popup_menu->Items();
  ASSERT_EQ(root->Count(), 2);
  EXPECT_EQ(root->Items(1)->Caption(), "");
  // Both AddSubmenuValue calls filled the same submenu, which sits under one item without a
  // caption after "half".
  ASSERT_EQ(root->Items(1)->Count(), 2);
  root->Items(1)->Items(0)->Click();
  EXPECT_EQ(slider->value, 25);
  EXPECT_EQ(paint::get_param_double(kParam), 25);
  // Choosing a preset acts like a finished user change: the slider moves, its tagged parameter is
  // written and ChangeDone runs once.
  EXPECT_EQ(g_log, (std::vector<std::string>{"done"}));
  root->Items(0)->Click();
  EXPECT_EQ(slider->value, 50);
  // root points into the menu that goes with the button, so it must not be used after this.
  delete presets;  // frees the menu it made (the leak checker would tell)

  // A plain popup button never frees the menu its owner gave it.
  TPopupMenu menu(nullptr);
  add_menu_item(menu.Items(), "x", nullptr);
  auto* plain = place<sgui::TPopupButton>(260, 40, 16, 16);
  // This menu lives on the stack, so a button that deleted it would free memory that never came
  // from the heap.
  plain->popup_menu = &menu;
  delete plain;
  EXPECT_EQ(menu.Items()->Count(), 1);
}

// --- check box ------------------------------------------------------------------

TEST_F(WidgetsTest, CheckBoxWritesItsParameterBeforeOnChangeOnlyWhenTagged) {
  registry->add_b_param(kParam, "b", false);
  auto* bound = place<sgui::TKVCheckBox>(10, 10, 100, 17);
  bound->Tag = kParam;
  // The callback reads the parameter rather than the box, so "bound 1" can only appear if the
  // parameter was written before the event.
  bound->OnChange = [&](TObject*) { g_log.push_back(std::string("bound ") + (paint::get_param_bool(kParam) ? "1" : "0")); };
  auto* free = place<sgui::TKVCheckBox>(10, 30, 100, 17);
  free->OnChange = [&](TObject*) { g_log.push_back("free"); };

  bound->LButtonDown(3, 3, 0);
  free->LButtonDown(3, 3, 0);  // Tag 0: set_param_bool(0) would throw
  EXPECT_TRUE(bound->GetChecked());
  EXPECT_TRUE(free->GetChecked());
  EXPECT_EQ(g_log, (std::vector<std::string>{"bound 1", "free"}));

  g_log.clear();
  // From here the box and its parameter disagree: the box is off and the parameter is still true.
  bound->SetChecked(false);  // no parameter, no event
  EXPECT_TRUE(paint::get_param_bool(kParam));
  // The comparison is with the box's own state, not with the parameter. The box is already off, so
  // the parameter stays true despite the difference.
  bound->SetCheckedAndNotify(false);  // unchanged: nothing
  EXPECT_TRUE(paint::get_param_bool(kParam));
  // Switching on first makes the next call a real change, which is what finally writes false to
  // the parameter.
  bound->SetCheckedAndNotify(true);
  bound->SetCheckedAndNotify(false);  // the parameter, still no event
  EXPECT_FALSE(paint::get_param_bool(kParam));
  EXPECT_TRUE(g_log.empty());
}

// --- slider ---------------------------------------------------------------------

TEST_F(WidgetsTest, SliderMapsAndStoresByTheTable) {
  // Width 210 and height 20: the track runs from 5 to 205 (to 185 with the
  // popup area).
  struct row {
    const char* name;
    double min, max;
    int steps;
    bool popup;
    double set, stored;  // SetValue(set) stores this
    double pos_of_stored;
    std::vector<std::pair<double, double>> pos_to_value;
  };
  // Worked values for the steps rows: 0.99 * 4 = 3.96 truncates to 3, stored as 0.75, at 5 + 0.75
  // * 200 = 155. For the negative one, -0.99 * 4 = -3.96 truncates to -3, stored as -0.75 where
  // rounding down would give -1; its position is 5 + 0.25 / 2 * 200 = 30. Positions outside the
  // track, such as -40 and 900, give the nearer end of the range.
  const std::vector<row> rows = {
      {"plain", 0, 100, 0, false, 50, 50, 105, {{5, 0}, {105, 50}, {-40, 0}, {900, 100}}},
      {"above the range", 0, 100, 0, false, 150, 100, 205, {}},
      {"popup area", 0, 100, 0, true, 100, 100, 185, {{185, 100}}},
      {"steps truncate", 0, 1, 4, false, 0.99, 0.75, 155, {}},
      {"steps truncate toward zero", -1, 1, 4, false, -0.99, -0.75, 30, {}},
      {"min = max", 7, 7, 0, false, 3, 7, 5, {{5, 7}, {60, 7}, {205, 7}}},
      {"range narrower than 1", 0, 0.5, 0, false, 0.4, 0.4, 5, {{205, 0.5}}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* s = place<sgui::TKVSlider>(10, 10, 210, 20);
    // The popup area, steps and range come before SetValue, because the stored value and its
    // position depend on them.
    s->popup_area = r.popup;
    s->steps = r.steps;
    s->SetRange(r.min, r.max);
    s->SetValue(r.set);
    EXPECT_DOUBLE_EQ(s->value, r.stored);
    EXPECT_DOUBLE_EQ(s->ValueToPos(s->value), r.pos_of_stored);
    for (auto [x, v] : r.pos_to_value) EXPECT_DOUBLE_EQ(s->PosToValue(x), v) << "x " << x;
    // Each row gets a fresh slider at the same place, so no setting carries over to the next row.
    delete s;
  }
  // A track without length gives max.
  auto* narrow = place<sgui::TKVSlider>(10, 10, 10, 20);
  // With 5 pixels off each side, a width of 10 leaves a track of length 0. No range was set, so
  // 100 is the slider's initial maximum.
  EXPECT_EQ(narrow->PosToValue(3), 100);
}

TEST_F(WidgetsTest, SliderSetValueInvalidatesOnlyAChangeWithANonZeroMax) {
  auto* s = place<logging_slider>(10, 10, 210, 20);
  pump();
  struct row {
    double min, max, set;
    bool drawn;
  };
  // One slider goes through the rows in order: the second sets 30 again and so changes nothing,
  // while the third does change the value but has a maximum of 0.
  for (const row& r : std::vector<row>{{0, 100, 30, true}, {0, 100, 30, false}, {-10, 0, -5, false}}) {
    s->SetRange(r.min, r.max);
    // Paints left over from the placing or from SetRange are delivered first, so that only those
    // caused by SetValue are counted below.
    pump();
    const int before = s->draws;
    s->SetValue(r.set);
    pump();
    EXPECT_EQ(s->value, r.set);
    EXPECT_EQ(s->draws > before, r.drawn) << r.min << " " << r.max << " " << r.set;
  }
}

TEST_F(WidgetsTest, SliderDragWithShiftMovesAtAnEighthAndReportsEachChange) {
  registry->add_d_param(kParam, "p", 0, 200, 0);
  auto* s = place<logging_slider>(10, 10, 210, 20);
  s->SetRange(0, 200);  // value = x - 5
  s->Tag = kParam;
  // The entry shows the parameter and not the slider's value, so it also proves that the parameter
  // is stored before OnChange runs.
  s->OnChange = [&](TObject*) { g_log.push_back("change " + num(paint::get_param_double(kParam))); };

  // Clearing the log after each comparison ties every expected list to a single gesture.
  auto expect = [&](double value, std::vector<std::string> log) {
    EXPECT_DOUBLE_EQ(s->value, value);
    EXPECT_EQ(g_log, log);
    g_log.clear();
  };
  s->LButtonDown(55, 5, 0);
  EXPECT_EQ(host->receiver, s);
  EXPECT_EQ(s->input_state, sgui::TKVSlider::input_dragging);
  expect(50, {"change 50", "done"});
  s->LButtonDrag(65, 5, 0);
  expect(60, {"change 60", "done"});
  s->LButtonDrag(65, 5, 0);  // no change, no report
  expect(60, {});
  paint::key_state.shift = true;  // anchored where Shift is first held
  s->LButtonDrag(75, 5, 0);
  expect(70, {"change 70", "done"});
  s->LButtonDrag(155, 5, 0);  // 75 + 80 / 8
  expect(80, {"change 80", "done"});
  paint::key_state.shift = false;  // back to the raw position
  s->LButtonDrag(155, 5, 0);
  expect(150, {"change 150", "done"});
  paint::key_state.shift = true;  // the first anchor stays
  // Still measured from the anchor at 75: 75 + (163 - 75) / 8 = 86, and 86 - 5 = 81.
  s->LButtonDrag(163, 5, 0);
  expect(81, {"change 81", "done"});
  // Unlike a drag without a change, the release reports once more although the value is the same.
  s->LButtonUp(163, 5, 0);
  expect(81, {"change 81", "done"});
  EXPECT_EQ(host->receiver, nullptr);
  EXPECT_FALSE(s->dragging);
  EXPECT_EQ(s->input_state, sgui::TKVSlider::input_idle);
  s->LButtonDrag(100, 5, 0);  // idle: drags do nothing
  expect(81, {});
}

TEST_F(WidgetsTest, SliderTypedEntry) {
  registry->add_d_param(kParam, "p", 0, 100, 0);
  // These are Windows virtual-key codes. Digit and letter keys share the code of their upper-case
  // character, so the rows can write '1' and 'A'; 97 and 98 are the 1 and 2 of the numeric pad.
  constexpr int Enter = 13, Esc = 27, Point = 190, PadPoint = 110, Shift = 16;
  struct row {
    const char* name;
    double max, display_max;
    std::vector<int> keys;
    double value;  // from 0.4 of max
    bool reported;
  };
  // Typed numbers are in shown units: 12 with a shown maximum of 100 and a real one of 1 is stored
  // as 12 * 1 / 100 = 0.12. Rows that report nothing expect 40, the starting value of 0.4 * 100.
  const std::vector<row> rows = {
      {"digits", 100, 100, {'1', '2', Enter}, 12, true},
      {"a shown maximum other than max", 1, 100, {'1', '2', Enter}, 0.12, true},
      {"numeric pad", 100, 100, {97, 98, Enter}, 12, true},
      {"a second point is ignored", 100, 100, {'1', Point, '2', PadPoint, '3', Enter}, 1.23, true},
      {"a point alone is no number", 100, 100, {Point, Enter}, 40, false},
      {"nothing typed", 100, 100, {Enter}, 40, false},
      {"Esc cancels", 100, 100, {'5', Esc}, 40, false},
      {"letters add nothing", 100, 100, {'7', 'A', Enter}, 7, true},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    auto* s = place<logging_slider>(10, 10, 210, 20);
    s->Tag = kParam;
    s->SetRange(0, r.max);
    s->display_max = r.display_max;
    s->SetValue(0.4 * r.max);
    g_log.clear();
    s->KeyInput(Shift);  // Shift alone starts nothing
    EXPECT_EQ(s->input_state, sgui::TKVSlider::input_idle);
    for (int k : r.keys) {
      // A lone point leaves text that is no number when Enter comes, and that has to end the entry
      // without an exception.
      EXPECT_NO_THROW(s->KeyInput(k));
      // True only for the two rows that type 1, 2 and Enter with the digit keys; it looks at the
      // entry after the second digit, before it is committed.
      if (k == '2' && r.keys[0] == '1' && r.keys.size() == 3) {
        EXPECT_EQ(s->input_state, sgui::TKVSlider::input_typing);
        EXPECT_EQ(host->receiver, s);
        EXPECT_DOUBLE_EQ(s->typed_value, r.max * 12 / r.display_max);
      }
    }
    EXPECT_DOUBLE_EQ(s->value, r.value);
    // Committing and cancelling must leave the same state behind: idle, no receiver and no typed
    // text.
    EXPECT_EQ(s->input_state, sgui::TKVSlider::input_idle);
    EXPECT_EQ(host->receiver, nullptr);
    EXPECT_TRUE(s->typed_text.empty());
    EXPECT_EQ(g_log, r.reported ? std::vector<std::string>{"done"} : std::vector<std::string>{});
    if (r.reported) { EXPECT_DOUBLE_EQ(paint::get_param_double(kParam), r.value); }
    delete s;
  }

  // A right press starts the entry; a left release commits it.
  auto* s = place<logging_slider>(10, 10, 210, 20);
  s->RButtonDown(3, 3, 0);
  EXPECT_EQ(host->receiver, s);
  s->KeyInput('3');
  s->LButtonUp(3, 3, 0);
  EXPECT_EQ(s->value, 3);
  EXPECT_EQ(host->receiver, nullptr);
  // A slider that goes while it takes the keys stops taking them.
  s->BeginKeyInput();
  // If the receiver were still set after this, the host would pass the next key to a freed slider.
  delete s;
  EXPECT_EQ(host->receiver, nullptr);
}

TEST_F(WidgetsTest, ExponentialSliderTableAndPositions) {
  auto* s = place<sgui::TKVSlider2>(10, 10, 30, 20);  // track 20: 160 entries
  s->SetRange(1, 401);
  ASSERT_EQ(s->table_count, 160);
  // The table has eight entries for each pixel of track, 20 * 8 = 160, and starts at 1.04^0 - 1 =
  // 0, so the left end gives exactly the minimum.
  for (int i : {0, 1, 80, 159}) EXPECT_DOUBLE_EQ(s->table[i], std::pow(1.04, 100.0 * i / 160) - 1) << i;
  const double end = s->table[159];
  EXPECT_DOUBLE_EQ(s->table_end, end);
  struct row {
    double x, value;
  };
  // x = 15 is 10 pixels into the track, so it reads entry 80: 1 + 400 * 6.107 / 48.28, about 51.6,
  // far below the middle of the range. Dividing by the last entry makes the right end reach 401
  // exactly.
  for (const row& r : std::vector<row>{{5, 1}, {0, 1}, {25, 401}, {40, 401}, {15, 1 + 400 * s->table[80] / end}})
    EXPECT_DOUBLE_EQ(s->PosToValue(r.x), r.value) << r.x;
  EXPECT_EQ(s->ValueToPos(1), 5);
  // Integer division: 159 / 8 is 19, so the maximum is shown at 24, one pixel before the track's
  // end at 25.
  EXPECT_EQ(s->ValueToPos(401), 5 + 159 / 8);
  EXPECT_EQ(s->ValueToPos(1 + 400 * s->table[80] / end), 15);

  // No track, no table: the value stays where it is.
  auto* empty = place<sgui::TKVSlider2>(10, 40, 10, 20);
  empty->SetRange(0, 100);
  empty->SetValue(30);
  EXPECT_EQ(empty->table_count, 0);
  // Here the value itself comes back, whereas the linear slider gives its maximum when it has no
  // track.
  EXPECT_EQ(empty->PosToValue(100), 30);
  EXPECT_EQ(empty->ValueToPos(50), 5);
}

// --- look -----------------------------------------------------------------------

TEST_F(WidgetsTest, CheckBoxTickRows) {
  auto* box = place<sgui::TKVCheckBox>(10, 10, 100, 17);
  box->show_caption = false;
  // The box's top follows the font's height: measure it as the box does.
  TBitmap probe;
  probe.Canvas()->Font()->SetName(box->font_name);
  probe.Canvas()->Font()->SetSize(box->font_size);
  const int y1 = (17 - probe.Canvas()->TextHeight("")) / 2;
  HWND h = panel->Handle();
  // The pixels are read from the panel's window, so the box's own place (10, 10) is added, and 2
  // more to get from the box's edge to the first cell of the tick.
  auto cell = [&](int col, int row) { return pixel(h, 10 + 2 + col, 10 + y1 + 2 + row); };
  struct look {
    bool checked, enabled;
    COLORREF ink, inside;
  };
  // In the unchecked row ink and inside are both white, so the same checks prove that no tick is
  // drawn.
  for (const look& l : std::vector<look>{{true, true, kBlack, kWhite}, {true, false, kGreyInk, kFace},
                                         {false, true, kWhite, kWhite}}) {
    SCOPED_TRACE(std::string(l.checked ? "checked" : "unchecked") + (l.enabled ? "" : " disabled"));
    // The field is set directly, without SetChecked, so the explicit Repaint below is what brings
    // it to the screen.
    box->checked = l.checked;
    box->SetEnabled(l.enabled);
    box->Repaint();
    pump();
    // "00000011", "11111100": ink where the row has 1, the box's inside elsewhere.
    EXPECT_EQ(cell(6, 1), l.ink);
    EXPECT_EQ(cell(7, 1), l.ink);
    EXPECT_EQ(cell(5, 1), l.inside);
    for (int c = 0; c < 6; ++c) EXPECT_EQ(cell(c, 4), l.ink) << c;
    EXPECT_EQ(cell(6, 4), l.inside);
    EXPECT_EQ(cell(0, 0), l.inside);
  }
}

TEST_F(WidgetsTest, FramesAndTriangles) {
  auto* button = place<sgui::TKVButton>(10, 10, 70, 22);
  auto* popup = place<sgui::TPopupButton>(100, 10, 16, 16);
  pump();
  HWND b = button->Handle(), p = popup->Handle();
  for (bool pressed : {false, true}) {
    SCOPED_TRACE(pressed ? "pressed" : "up");
    button->pressed = pressed;
    button->Repaint();
    pump();
    // The frame's light and dark sides trade places when pressed. Opposite corners are sampled,
    // (0, 0) and the last pixel (69, 21), so a frame in one colour would fail.
    EXPECT_EQ(pixel(b, 0, 0), pressed ? kDark : kLight);
    EXPECT_EQ(pixel(b, 69, 21), pressed ? kLight : kDark);
  }
  // The popup triangle (5, 3), (5, 12), (12, 8) inside a white box.
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    popup->SetEnabled(enabled);
    popup->Repaint();
    pump();
    // At y = 8 the triangle runs from x = 5 to its tip at 12, so x = 7 lies inside it and x = 3 in
    // the box to its left.
    EXPECT_EQ(pixel(p, 7, 8), enabled ? kBlack : kLightGrey);
    EXPECT_EQ(pixel(p, 3, 8), kWhite);
  }
}

}  // namespace
