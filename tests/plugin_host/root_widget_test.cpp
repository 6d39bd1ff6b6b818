// The control a plug-in draws into, on an offscreen window: what it forwards
// to the widget entries, and the plug-in's requests coming back through the
// host callbacks and window functions.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/core/debug.h"
#include "platform/gui/window.h"
#include "plugin_host/host_api.h"
#include "plugin_host/kvp_root_widget.h"
#include "plugin_host/plugin_manager.h"
#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/test_util.h"

namespace paint {
namespace {

// What the widget entries heard, as "entry x y".
std::vector<std::string>& heard() {
  // The list is static, so it outlives a test: SetUp clears it, and a test that wants to look at
  // one step alone clears it again first.
  static std::vector<std::string> lines;
  return lines;
}

// The entry number is a template argument, so one body yields a separate function for each mouse
// entry, and the number in the text tells which one ran. The coordinates are floats, and
// std::to_string gives those six decimals: 10 is recorded as "10.000000".
template <int entry>
void record_mouse(widget_mouse_event* e) {
  heard().push_back(std::to_string(entry) + " " + std::to_string(e->x) + " " + std::to_string(e->y));
}

// The casts to int drop the decimals, so a resize to 120 by 90 reads "17 120 90", unlike the mouse
// lines.
void record_resize(widget_host_record*, float w, float h) {
  heard().push_back("17 " + std::to_string(int(w)) + " " + std::to_string(int(h)));
}

// SetUp doesn't reset these two; a test that counts paints must set the counter to 0 itself.
int paints = 0;
widget_paint_record last_paint{};
// The record is copied whole, so the test can examine its fields after Draw has returned.
void record_paint(widget_paint_record* p) {
  ++paints;
  last_paint = *p;
}

// The numbers are the labels that the expected lines use, so a pointer stored in the wrong member
// shows up as a wrong number.
void fill_entries(widget_host_record& r) {
  r.widget_left_button_down = record_mouse<4>;
  r.widget_left_button_up = record_mouse<5>;
  r.widget_right_button_down = record_mouse<6>;
  r.widget_right_button_up = record_mouse<7>;
  r.widget_middle_button_down = record_mouse<8>;
  r.widget_middle_button_up = record_mouse<9>;
  r.widget_mouse_move = record_mouse<10>;
  r.widget_resize = record_resize;
  r.widget_paint = record_paint;
}

class RootWidgetTest : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    kvtest::vcl_fixture::SetUp();
    test_hooks().program_folder = folder.path();  // no plug-in libraries
    heard().clear();
    form = new TForm(nullptr);
    form->SetBounds(100, 100, 300, 200);
    control = new KvpRootWidget(nullptr, 0);
    // The entries go in before the control gets a parent and a size, so whatever those steps
    // forward finds them set.
    fill_entries(control->record);
    control->SetParent(form);
    control->SetBounds(0, 0, 200, 150);
    form->Show();
    pump();
    // Parenting, sizing and showing may already have been heard; dropping that leaves each test
    // with its own events alone.
    heard().clear();
  }
  void TearDown() override {
    // The form must go before the base fixture is torn down. The control was made without an owner
    // and is left to its parent form.
    delete form;
    kvtest::vcl_fixture::TearDown();
  }

  kvtest::temp_dir folder;
  TForm* form = nullptr;
  KvpRootWidget* control = nullptr;
};

TEST_F(RootWidgetTest, MouseSizeAndPaintReachTheWidgetEntries) {
  EXPECT_FALSE(control->focus_on_click);
  EXPECT_FALSE(control->erase_background);
  const HWND h = control->Handle();
  const auto L = Qt::LeftButton, R = Qt::RightButton, M = Qt::MiddleButton, None = Qt::NoButton;
  // The last two arguments are the button that changed and the buttons held afterwards: a press
  // gives L, L, a move during the drag None, L, and the release L, None.
  kvtest::mouse(h, QEvent::MouseButtonPress, 10, 20, L, L);
  kvtest::mouse(h, QEvent::MouseMove, 11, 21, None, L);
  kvtest::mouse(h, QEvent::MouseButtonRelease, 11, 21, L, None);
  kvtest::mouse(h, QEvent::MouseMove, 30, 40, None, None);
  // Middle button entries 8 and 9 are set too, yet the expected list has no line for them: this
  // press and release must not be forwarded.
  kvtest::mouse(h, QEvent::MouseButtonPress, 5, 6, M, M);
  kvtest::mouse(h, QEvent::MouseButtonRelease, 5, 6, M, None);
  kvtest::mouse(h, QEvent::MouseButtonPress, 7, 8, R, R);
  kvtest::mouse(h, QEvent::MouseButtonRelease, 7, 8, R, None);
  pump();
  const std::vector<std::string> want = {
      "4 10.000000 20.000000", "10 11.000000 21.000000", "5 11.000000 21.000000", "10 30.000000 40.000000",
      "6 7.000000 8.000000",   "7 7.000000 8.000000",
  };
  EXPECT_EQ(heard(), want);
  EXPECT_EQ(GetFocus() == h, false);  // a click leaves the focus where it was

  heard().clear();
  control->SetBounds(0, 0, 120, 90);
  pump();
  // Only the last line is compared, as one change of bounds may be heard more than once.
  ASSERT_FALSE(heard().empty());
  EXPECT_EQ(heard().back(), "17 120 90");

  paints = 0;
  // The pattern replaces the zeros the static starts with, so zeros found after Draw must have
  // come from the record passed to the entry.
  std::memset(&last_paint, 0x5A, sizeof last_paint);
  control->Draw();
  EXPECT_EQ(paints, 1);
  EXPECT_EQ(last_paint.window, control->Handle());
  EXPECT_EQ(last_paint.record, &control->record);
  EXPECT_EQ(last_paint.may_create, 1);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(reinterpret_cast<uint8_t*>(&last_paint)[i], 0) << i;

  // No entries: nothing forwarded, nothing breaks.
  control->record = widget_host_record{};
  // Assigning an empty record also wipes the link back to the control, so it is restored before
  // any event is sent.
  control->record.host_window = control;
  kvtest::mouse(h, QEvent::MouseButtonPress, 1, 1, L, L);
  control->Draw();
  EXPECT_EQ(paints, 1);
}

TEST_F(RootWidgetTest, InvalidationTruncatesAndIgnoresNonFiniteValues) {
  const HWND h = control->Handle();
  struct inv_case {
    float x, y, w, h;
    RECT want;  // {0,0,0,0}: nothing invalid
  };
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  // Each value is truncated by itself before adding: 10.7 and 20.9 give 10 + 20 = 30, where
  // truncating the sum 31.6 would give 31. Likewise 5 + 3 = 8, not 9. In the last case 2e10
  // doesn't fit a 32-bit integer, so it must be clamped before conversion; the result is then cut
  // to the 200-pixel-wide control.
  const inv_case cases[] = {
      {10.7f, 5.2f, 20.9f, 3.9f, {10, 5, 30, 8}},
      {nan, 5, 20, 3, {0, 0, 0, 0}},
      {10, 5, inf, 3, {0, 0, 0, 0}},
      {-3.9f, 0, 2e10f, 50, {0, 0, 200, 50}},  // clamped; the window clips
  };
  for (const inv_case& c : cases) {
    // Pending paints are handled and the window validated first, so the update rectangle read
    // below comes from this case alone.
    pump();
    ValidateRect(h, nullptr);
    control->record.host_invalidate_rect(&control->record, c.x, c.y, c.w, c.h);
    RECT r{0, 0, 0, 0};
    GetUpdateRect(h, &r, FALSE);
    EXPECT_EQ(r.left, c.want.left) << c.x;
    EXPECT_EQ(r.top, c.want.top) << c.x;
    EXPECT_EQ(r.right, c.want.right) << c.x;
    EXPECT_EQ(r.bottom, c.want.bottom) << c.x;
  }

  // Without a parent nothing is invalidated (and nothing breaks).
  KvpRootWidget lone(nullptr, 1);
  lone.record.host_invalidate_rect(&lone.record, 1, 1, 5, 5);

  // The result is the client origin itself, not the origin moved by -1, so the array is output
  // only: what it held before the call doesn't count.
  float at[2] = {-1, -1};
  control->record.host_client_to_screen(&control->record, at);
  const POINT origin = control->ClientToScreen(POINT{0, 0});
  EXPECT_EQ(at[0], float(origin.x));
  EXPECT_EQ(at[1], float(origin.y));
  control->record.host_client_to_screen(&control->record, nullptr);
}

TEST_F(RootWidgetTest, PopupsAreShownByThePlugInAndHiddenByTheHost) {
  // The host functions below take no manager argument, yet they change this one's popup list, so
  // it has to exist before they are called.
  NPluginManager manager;
  plugin_interface block{};
  init_plugin_window_api(&block);
  EXPECT_EQ(block.host_get_main_window(), nullptr);

  // A docked control: nothing shown, yet it becomes the only popup.
  manager.popups.push_back(nullptr);
  // The null entry put in beforehand is gone afterwards: showing a popup replaces the list instead
  // of adding to it.
  host_show_popup(&control->record, 1, 2, 3, 4);
  EXPECT_EQ(manager.popups, std::vector<KvpRootWidget*>{control});
  block.host_hide_popups();
  EXPECT_TRUE(manager.popups.empty());
  EXPECT_TRUE(control->Visible());

  // The list of popup controls is shared and may already hold some, so the new ones are found by
  // their offset from the old size, in order of creation.
  const size_t before = plugin_popup_controls().size();
  // The capture must be in place before the forms are created, because creation itself writes the
  // stage lines checked below.
  debug_capture debug;
  block.host_create_popup_form(nullptr);
  block.host_create_popup_form(nullptr);
  ASSERT_EQ(plugin_popup_controls().size(), before + 2);
  KvpRootWidget* first = plugin_popup_controls()[before];
  KvpRootWidget* second = plugin_popup_controls()[before + 1];
  ASSERT_NE(first->popup_form, nullptr);
  EXPECT_NE(first->popup_form, second->popup_form);
  EXPECT_EQ(first->record.panel_index, -2);
  EXPECT_EQ(first->popup_form->BorderStyle(), bsNone);
  EXPECT_EQ(first->popup_form->FormStyle(), fsStayOnTop);
  EXPECT_FALSE(first->popup_form->Visible());
  const std::vector<std::string> stages = {"KvpRootWidget0", "KvpRootWidget1", "KvpRootWidget2"};
  std::vector<std::string> seen;
  for (const std::string& line : debug.lines())
    if (line.rfind("KvpRootWidget", 0) == 0) seen.push_back(line);
  // Two forms with three stages each make six lines; other debug output was filtered out by the
  // prefix.
  EXPECT_EQ(seen.size(), 6u);
  EXPECT_TRUE(std::equal(stages.begin(), stages.end(), seen.begin()));

  // The plug-in shows the first at screen (40, 50, 80, 60) over the panel's
  // window, which keeps the activation; a NaN leaves the form hidden.
  form->SetFocus();
  pump();
  // Without an active form at this point, the later checks that it stays active would prove
  // nothing.
  ASSERT_TRUE(form->Active());
  int popup_activations = 0;
  first->popup_form->OnActivate = [&](TObject*) { ++popup_activations; };
  first->record.host_show_popup(&first->record, 40.9f, 50.2f, 80.5f, 60.1f);
  pump();
  EXPECT_TRUE(first->popup_form->Visible());
  EXPECT_TRUE(form->Active());
  EXPECT_EQ(GetActiveWindow(), form->Handle());
  EXPECT_EQ(Screen->ActiveForm(), form);
  EXPECT_EQ(popup_activations, 0);
  EXPECT_EQ(first->popup_form->Left(), 40);
  EXPECT_EQ(first->popup_form->Width(), 80);
  EXPECT_EQ(manager.popups, std::vector<KvpRootWidget*>{first});
  // The list changes even though the form stays hidden: the second control replaces the first as
  // the only entry.
  second->record.host_show_popup(&second->record, std::nanf(""), 0, 10, 10);
  EXPECT_FALSE(second->popup_form->Visible());
  EXPECT_EQ(manager.popups, std::vector<KvpRootWidget*>{second});

  // The first control is shown again to get it back into the list, since hiding is checked on the
  // control listed there.
  first->record.host_show_popup(&first->record, 40, 50, 80, 60);
  block.host_hide_popups();
  EXPECT_FALSE(first->popup_form->Visible());
  EXPECT_TRUE(manager.popups.empty());
}

}  // namespace
}  // namespace paint
