// The placement keys of the main document window and the menu window, and
// their keys reaching the application.
#include <gtest/gtest.h>

#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <climits>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "base/settings/layout_config.h"
#include "base/services.h"
#include "picture/ports/plugin_notify.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/menus.h"
#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/gdi.h"
#include "platform/gui/window.h"
#include "sgui/ports/idle_handler.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/main_title.h"
#include "sgui/placement.h"
#include "sgui/menu_form.h"
#include "sgui/sgui_host.h"
#include "support/edition_scope.h"

namespace {

using namespace paint;

// Checks how the main document window and the menu window restore, fit and save their placement,
// and how they hand keys, wheel turns, dropped files and other messages to the application. The
// fixture puts a fresh layout store into a set of services. Tests fill that store, let a window
// load or save, and compare its bounds with the stored keys. For messages, a host double is
// registered as the application's side; the tests send events to real window handles and read the
// log the double kept. Screen fitting and title composing are plain functions, tested from tables
// without the fixture.
class MainFormsTest : public kvtest::vcl_fixture {
protected:
  void SetUp() override {
    vcl_fixture::SetUp();
    layout = services.add(std::make_unique<c_layout_config>());
  }
  c_services services;
  // Borrowed: the services own the object. A test that removes the service must set this pointer
  // again before using it, as the first-place test does for each row.
  c_layout_config* layout = nullptr;
};

// Only left and height are stored for window 3, so top 20 and width 650 have to come from the
// bounds the form had before loading.
TEST_F(MainFormsTest, MainWindowReadsKvformKeysWithItsOwnValuesAsDefaults) {
  sgui::TKorvelPaintForm form(nullptr);
  form.window_index = 3;
  form.SetBounds(10, 20, 650, 400);
  layout->set("kvform[3].left", "100");
  layout->set("kvform[3].height", "300");
  layout->set("kvform[0].left", "999");  // another window's
  form.LoadLayout();
  EXPECT_EQ(form.Left(), 100);
  EXPECT_EQ(form.Top(), 20);
  EXPECT_EQ(form.Width(), 650);
  EXPECT_EQ(form.Height(), 300);

  // All four numbers differ from those loaded, so the save must overwrite the stored 100 and 300
  // and also add the top and width keys that were absent.
  form.SetBounds(11, 22, 333, 244);
  form.SaveLayout();
  EXPECT_EQ(layout->get_string("kvform[3].left", ""), "11");
  EXPECT_EQ(layout->get_string("kvform[3].top", ""), "22");
  EXPECT_EQ(layout->get_string("kvform[3].width", ""), "333");
  EXPECT_EQ(layout->get_string("kvform[3].height", ""), "244");
}

// A host that places window 0 where it says.
class placing_host : public c_sgui_host {
public:
  // The index is recorded before the decision, so a refused question counts too. On false the four
  // references are left untouched, and the caller's own bounds must stand.
  bool first_main_form_bounds(int index, int& left, int& top, int& width, int& height) override {
    asked.push_back(index);
    if (index != 0) return false;
    left = 270, top = 0, width = 540, height = 720;
    return true;
  }
  std::vector<int> asked;
};

TEST_F(MainFormsTest, AMainWindowWithoutAStoredPlaceTakesTheHostsFirstPlace) {
  // Registered under the base type, which is how the windows look it up; the cast back down is
  // needed only to reach the list of questions. The services own the host, so the reference holds
  // for the whole test.
  auto* host = services.add<c_sgui_host>(std::make_unique<placing_host>());
  auto& asked = static_cast<placing_host*>(host)->asked;
  struct row {
    const char* what;
    int index;
    const char* key;  // a stored key of the window, or null
    // Left, top, width and height, in that order, after loading.
    std::vector<int> bounds;
  };
  const row rows[] = {
      {"nothing stored", 0, nullptr, {270, 0, 540, 720}},
      // Any stored key means the user placed it: the designed size stays
      // where the layout is silent.
      {"one key stored", 0, "kvform[0].top", {10, 33, 648, 428}},
      {"another window", 1, nullptr, {10, 20, 648, 428}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.what);
    // The layout is replaced for each row; otherwise the key stored by the second row would still
    // be there for the third and the host would not be asked.
    services.remove<c_layout_config>();
    layout = services.add(std::make_unique<c_layout_config>());
    if (r.key) layout->set(r.key, "33");
    asked.clear();
    sgui::TKorvelPaintForm form(nullptr);
    form.window_index = r.index;
    form.SetBounds(10, 20, 648, 428);
    form.LoadLayout();
    EXPECT_EQ((std::vector<int>{form.Left(), form.Top(), form.Width(), form.Height()}), r.bounds);
    // One stored key is enough to keep the host out of it: with only top stored as 33, the window
    // gets {10, 33, 648, 428} and no question is asked. Window 1 does ask once, is refused, and
    // keeps its designed bounds.
    EXPECT_EQ(asked.size(), r.key ? 0u : 1u);
  }
}

// This family of keys, main_form[n].form_*, lives in the store passed by the caller, apart from
// the kvform[n] keys that LoadLayout and SaveLayout keep in the layout service.
TEST_F(MainFormsTest, MainWindowPlacementFamilyAndItsSwitch) {
  sgui::TKorvelPaintForm form(nullptr);
  form.window_index = 1;
  form.SetBounds(5, 6, 640, 400);
  c_config_file store;
  form.SavePlacement(&store);
  EXPECT_EQ(store.get_string("main_form[1].form_left", ""), "5");
  EXPECT_EQ(store.get_string("main_form[1].form_height", ""), "400");

  // Only the width is changed after the save, so loading must give 700 from the store while left
  // returns as the 5 written before.
  store.set("main_form[1].form_width", "700");
  form.LoadConfig(&store);
  EXPECT_EQ(form.Width(), 700);
  EXPECT_EQ(form.Left(), 5);

  // Before the window is set up nothing is written; reading still works.
  form.placement_enabled = false;
  // A second, untouched store shows that the switch stops SavePlacement completely. SaveLayout has
  // no store argument, so its silence is checked in the layout service, where find returns null
  // for a key that was not written.
  c_config_file empty;
  form.SavePlacement(&empty);
  form.SaveLayout();
  EXPECT_TRUE(empty.items().empty());
  EXPECT_EQ(layout->find("kvform[1].left"), nullptr);
  store.set("main_form[1].form_top", "66");
  form.LoadConfig(&store);
  EXPECT_EQ(form.Top(), 66);
}

// A placement read from a settings file may come from another desktop or a
// damaged file: its size is held to the desktop and to the least the window
// needs, and a window no screen shows, or one that had to grow, comes back
// whole onto the nearest screen.
TEST(WindowPlacement, StoredRectanglesAreFittedToTheScreens) {
  const RECT one{0, 0, 1920, 1080};
  // A screen of 1280 x 720 right of the first, top-aligned: the desktop's
  // bounding box has a hole below it.
  const RECT two{1920, 0, 3200, 720};
  // The box around both screens is 3200 x 1080, but the area from x 1920 to 3200 below y 720
  // belongs to neither of them. Fitting to the desktop alone would therefore not be enough.
  const RECT desk_one = one, desk_two{0, 0, 3200, 1080};
  // The least sizes: one pixel leaves the stored size practically free, while 324 x 284 makes
  // small windows grow.
  constexpr SIZE any{1, 1}, main{324, 284};
  struct fit_case {
    const char* what;
    // Edges, not a size: right and bottom lie one past the last pixel. {50, 50, 40, 30} thus has a
    // negative width and height and comes out as {50, 50, 51, 51} under the one-pixel least.
    RECT window;
    SIZE least;
    bool two_screens;
    RECT expected;
  };
  // The visible strip decides whether a window may stay. Left at 1904 shows 1920 - 1904 = 16
  // columns and stays; left at 1905 shows 15, so the window of width 300 moves to 1920 - 300 =
  // 1620. In the hole, {2500, 900, 2700, 1000} is 180 below the second screen but 580 right of the
  // first, so it moves up to end at 720. A window that grew is brought in whole: 324 x 284 at the
  // corner begins at 1596, 796.
  const fit_case cases[] = {
      {"on the screen: as stored", {100, 100, 600, 500}, any, false, {100, 100, 600, 500}},
      {"2147483647 wide: the desktop's width", {300, 40, INT_MAX, 340}, any, false, {0, 40, 1920, 340}},
      {"100000 square: the desktop", {10, 10, 100010, 100010}, any, false, {0, 0, 1920, 1080}},
      {"no size: one pixel", {50, 50, 40, 30}, any, false, {50, 50, 51, 51}},
      {"far left: back at the edge", {-50000, 100, -49500, 500}, any, false, {0, 100, 500, 500}},
      {"far below right: in the corner", {5000, 5000, 5300, 5200}, any, false, {1620, 880, 1920, 1080}},
      {"left at 2147483647", {INT_MAX - 10, 0, INT_MAX, 100}, any, false, {1910, 0, 1920, 100}},
      {"a folded strip at the top edge stays", {200, -7, 335, 3}, any, false, {200, -7, 335, 3}},
      {"16 pixels on the screen stay", {1904, 200, 2204, 500}, any, false, {1904, 200, 2204, 500}},
      {"15 pixels come back whole", {1905, 200, 2205, 500}, any, false, {1620, 200, 1920, 500}},
      {"on the second screen", {2000, 100, 2400, 400}, any, true, {2000, 100, 2400, 400}},
      {"in the hole: onto the nearer screen", {2500, 900, 2700, 1000}, any, true, {2500, 620, 2700, 720}},
      {"wider than the desktop", {0, 0, 9000, 200}, any, true, {0, 0, 3200, 200}},
      {"1 x 1: the least", {100, 100, 101, 101}, main, false, {100, 100, 424, 384}},
      {"0 x -5: the least", {100, 100, 100, 95}, main, false, {100, 100, 424, 384}},
      {"at the corner, grown: whole on the screen", {1900, 1070, 1901, 1071}, main, false, {1596, 796, 1920, 1080}},
      {"at INT_MIN, no size", {INT_MIN, INT_MIN, INT_MIN, INT_MIN}, main, false, {0, 0, 324, 284}},
      {"as large as the least: as stored", {10, 20, 334, 304}, main, false, {10, 20, 334, 304}},
      {"a least beyond the desktop: the desktop", {10, 10, 20, 20}, {5000, 5000}, false, {0, 0, 1920, 1080}},
  };
  for (const fit_case& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag picks the desktop box and the screen list together, since the two have to describe
    // the same arrangement.
    const RECT got = c.two_screens ? sgui::fit_window_rect(c.window, c.least, desk_two, {one, two})
                                   : sgui::fit_window_rect(c.window, c.least, desk_one, {one});
    // Compared as vectors, so that a failure prints all four edges at once.
    EXPECT_EQ((std::vector<LONG>{got.left, got.top, got.right, got.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
  }
  // Without a display nothing is known: the place stays as stored.
  const RECT far{-50000, 0, INT_MAX, 10};
  // An empty desktop and an empty screen list stand for no display. The width of this rectangle,
  // 2147483647 + 50000, does not fit in a 32-bit int, and the edges must still come back
  // unchanged, even though a least size is given.
  const RECT kept = sgui::fit_window_rect(far, main, RECT{0, 0, 0, 0}, {});
  EXPECT_EQ((std::vector<LONG>{kept.left, kept.right}), (std::vector<LONG>{far.left, far.right}));
}

TEST_F(MainFormsTest, StoredPlacementsBeyondTheScreenAreHeldToIt) {
  scoped_test_hooks hooks;
  // Fixes the screen at 1024 x 768, so the expected numbers do not depend on the machine running
  // the test.
  test_hooks().primary_screen = [] { return RECT{0, 0, 1024, 768}; };
  sgui::TMenuForm menu(nullptr);
  menu.SetBounds(1, 2, 662, 60);
  layout->set("main_form.form_width", "2147483647");
  layout->set("main_form.form_height", "100000");
  // The size is cut to 1024 x 768 first; a window as large as the screen then fits only at 0, 0,
  // so the designed place 1, 2 is given up as well.
  menu.RestorePlacement();
  EXPECT_EQ((std::vector<int>{menu.Left(), menu.Top(), menu.Width(), menu.Height()}),
            (std::vector<int>{0, 0, 1024, 768}));

  sgui::TKorvelPaintForm form(nullptr);
  form.SetBounds(10, 20, 700, 400);
  // The form's window_index is not set here, so its default picks the keys of window 0.
  layout->set("kvform[0].left", "-40000");
  layout->set("kvform[0].top", "90000");
  form.LoadLayout();
  // The size was not stored and stays 700 x 400. Left -40000 is pulled to the edge at 0, and top
  // 90000 becomes 768 - 400 = 368, the lowest place that shows the window whole.
  EXPECT_EQ((std::vector<int>{form.Left(), form.Top(), form.Width(), form.Height()}),
            (std::vector<int>{0, 368, 700, 400}));
}

// A menu window stored 1 x 1: its menu bar shows whole, in the rows the
// narrow window takes, above a client area.
TEST_F(MainFormsTest, AMenuWindowStoredWithoutASizeKeepsItsMenuBarWhole) {
  sgui::TMenuForm menu(nullptr);
  // The constructor argument is the owner, as usual in VCL: the window frees the bar and the bar
  // frees its items, so nothing is deleted here.
  auto* bar = new TMainMenu(&menu);
  for (int i = 0; i < 12; ++i) {
    auto* item = new TMenuItem(bar);
    item->SetCaption("メニュー" + std::to_string(i));
    bar->Items()->Add(item);
  }
  menu.SetMenu(bar);
  // What the frame and the menu bar take from the height at the designed width. It must be
  // measured before the restore narrows the window, as it is the baseline for the check on
  // wrapping.
  const int one_row = menu.Height() - menu.ClientHeight();
  layout->set("main_form.form_width", "1");
  layout->set("main_form.form_height", "1");
  menu.RestorePlacement();
  // The least size applies to the client area, not to the outer window, so the outer height has to
  // grow by the extra menu rows as well. A least outer size alone would let a wrapped bar eat the
  // client area.
  EXPECT_GE(menu.ClientWidth(), sgui::TMenuForm::kLeastClient.cx);
  EXPECT_GE(menu.ClientHeight(), sgui::TMenuForm::kLeastClient.cy);
  EXPECT_GT(menu.Height() - menu.ClientHeight(), one_row);  // wrapped
}

TEST_F(MainFormsTest, MenuWindowPlacement) {
  sgui::TMenuForm menu(nullptr);
  menu.SetBounds(1, 2, 662, 60);
  // Only left is stored, so top must stay at the 2 set above.
  layout->set("main_form.form_left", "300");
  menu.RestorePlacement();
  EXPECT_EQ(menu.Left(), 300);
  EXPECT_EQ(menu.Top(), 2);
  menu.SetBounds(301, 3, 600, 50);
  // Saving goes to the layout service with keys that carry no index, unlike those of the main
  // windows.
  menu.StorePlacement();
  EXPECT_EQ(layout->get_string("main_form.form_top", ""), "3");
  EXPECT_EQ(layout->get_string("main_form.form_width", ""), "600");
}

// Records the keys the windows hand to the application.
class key_host : public c_sgui_host {
public:
  // A log line holds the direction, the key code and the shift state as decimal numbers, so order,
  // key and modifiers are checked by one string comparison.
  void window_key_down(unsigned short key, unsigned shift) override {
    log.push_back("down " + std::to_string(key) + " " + std::to_string(shift));
  }
  void window_key_up(unsigned short key, unsigned shift) override {
    log.push_back("up " + std::to_string(key) + " " + std::to_string(shift));
  }
  std::vector<std::string> log;
};

// sendEvent delivers at once and does not take over the event, so a local one will do. Messages
// that the event left queued are processed before the return, which keeps each key's effects ahead
// of the next key.
void send_key(HWND h, QEvent::Type type, int qt_key, Qt::KeyboardModifiers mods) {
  QKeyEvent e(type, qt_key, mods);
  QCoreApplication::sendEvent(kvtest::widget_of(h), &e);
  Application->ProcessMessages();
}

// Ctrl+O typed into the window itself or into any of its controls (here an
// edit box, which still sees the key afterwards) reaches the application with
// Ctrl held, press and release; the menu window does the same.
TEST_F(MainFormsTest, KeysOfEveryControlReachTheApplication) {
  // The plain pointer is kept because ownership passes to the services on the next line; it stays
  // usable while they hold the host.
  auto* host = new key_host;
  services.add<c_sgui_host>(std::unique_ptr<c_sgui_host>(host));
  sgui::TKorvelPaintForm form(nullptr);
  sgui::TMenuForm menu(nullptr);
  auto* edit = new TEdit(&form);
  edit->SetParent(&form);
  std::vector<WORD> edit_keys;
  // Records without changing the key, to show that passing it to the application does not take it
  // away from the control.
  edit->OnKeyDown = [&](TObject*, WORD& key, TShiftState) { edit_keys.push_back(key); };
  form.Show();
  menu.Show();
  // The windows are shown and their pending messages handled before the handles are collected and
  // keys are sent.
  pump();

  const std::string ctrl = std::to_string(ssCtrl);
  struct target_case {
    const char* name;
    HWND window;
  } targets[] = {{"main window", form.Handle()}, {"control of the main window", edit->Handle()},
                 {"menu window", menu.Handle()}};
  for (const target_case& t : targets) {
    SCOPED_TRACE(t.name);
    // Drops what the previous target logged, so each target is compared with exactly its own four
    // keys.
    host->log.clear();
    send_key(t.window, QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    send_key(t.window, QEvent::KeyPress, Qt::Key_O, Qt::ControlModifier);
    send_key(t.window, QEvent::KeyRelease, Qt::Key_O, Qt::ControlModifier);
    // Ctrl's own release carries no modifier any more, which is why the last expected line is "up
    // 17 0" while the release of O still has Ctrl held.
    send_key(t.window, QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    // 17 and 79 are the Windows virtual key codes of Ctrl and O, so the Qt key codes must have
    // been translated on the way.
    EXPECT_EQ(host->log, (std::vector<std::string>{"down 17 " + ctrl, "down 79 " + ctrl, "up 79 " + ctrl,
                                                    "up 17 0"}));
  }
  // Checked after all targets: of the three only the edit box may feed this list, and its two
  // presses must appear once each, with no entries from the other windows.
  EXPECT_EQ(edit_keys, (std::vector<WORD>{17, 79}));
}

// Records what the windows hand on to the application.
class message_host : public c_sgui_host {
public:
  // Handlers are kept as plain pointers and not owned, so a window has to be removed from the list
  // before it is destroyed.
  void add_idle_handler(c_idle_handler* h) override { handlers.push_back(h); }
  void remove_idle_handler(c_idle_handler* h) override { std::erase(handlers, h); }
  c_view* current_view() override { return view; }
  void open_file(const std::string& path) override { log.push_back("open " + path); }
  bool mouse_wheel(int x, int y, int delta) override {
    log.push_back("wheel " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(delta));
    return has_canvas;
  }
  void pen_proximity(bool entering) override { log.push_back(entering ? "near" : "away"); }
  void attach_recorder() override { log.push_back("attach"); }
  void detach_recorder() override { log.push_back("detach"); }
  // Runs one idle pass. It walks a copy of the list, because a handler that adds or removes one
  // while running would otherwise invalidate the loop's iterators. What is left in budget and done
  // is not read.
  void run_idle() {
    int budget = 10;
    bool done = true;
    for (c_idle_handler* h : std::vector<c_idle_handler*>(handlers)) h->run(budget, done);
  }
  std::vector<c_idle_handler*> handlers;
  std::vector<std::string> log;
  // Null means that no view is active. Tests set it to switch between the two behaviours of the
  // main window.
  c_view* view = nullptr;
  bool has_canvas = true;
};

class MainWindowMessagesTest : public MainFormsTest {
protected:
  // The host is registered here, before a test builds its windows, so they can find it from the
  // start.
  void SetUp() override {
    MainFormsTest::SetUp();
    host = new message_host;
    services.add<c_sgui_host>(std::unique_ptr<c_sgui_host>(host));
  }
  message_host* host = nullptr;
};

// A move or resize marks the window; its idle step writes the placement once,
// with where the window is then, and a step without a move writes nothing.
TEST_F(MainWindowMessagesTest, MovesAreWrittenOnceAtTheNextIdleStep) {
  sgui::TKorvelPaintForm form(nullptr);
  form.window_index = 2;
  // The main window is registered for idle steps by this explicit call. The menu window needs none
  // here, yet its placement is expected to be written by the same pass.
  form.RegisterHandler();
  sgui::TMenuForm menu(nullptr);
  form.Show();
  menu.Show();
  pump();
  // Building and showing the windows may already have marked them as moved. This pass uses up
  // those marks, so a later write can only come from the moves made below.
  host->run_idle();
  // A marker that no save would produce: as long as it is still there, nothing was written.
  layout->set("kvform[2].left", "stale");
  layout->set("main_form.form_left", "stale");

  form.SetBounds(40, 50, 300, 200);
  form.SetBounds(41, 52, 310, 220);
  menu.SetBounds(60, 70, 500, 40);
  menu.SetBounds(61, 71, 510, 40);
  EXPECT_EQ(layout->get_string("kvform[2].left", ""), "stale") << "nothing is written while the window moves";
  EXPECT_EQ(layout->get_string("main_form.form_left", ""), "stale");
  host->run_idle();
  // The place is compared with what the window itself reports, and the width also with 310, the
  // second of the two sizes, so the write must reflect the last move and not the first.
  EXPECT_EQ(layout->get_string("kvform[2].left", ""), std::to_string(form.Left()));
  EXPECT_EQ(layout->get_string("kvform[2].width", ""), std::to_string(form.Width()));
  EXPECT_EQ(form.Width(), 310);
  EXPECT_EQ(layout->get_string("main_form.form_left", ""), std::to_string(menu.Left()));
  EXPECT_FALSE(form.moved);
  EXPECT_FALSE(menu.moved);

  // The markers are set again to show that the previous pass cleared the moved flags and did not
  // merely write the same numbers twice.
  layout->set("kvform[2].left", "stale");
  layout->set("main_form.form_left", "stale");
  host->run_idle();
  EXPECT_EQ(layout->get_string("kvform[2].left", ""), "stale");
  EXPECT_EQ(layout->get_string("main_form.form_left", ""), "stale");
}

// What each kind of window answers, and what it hands to the application.
TEST_F(MainWindowMessagesTest, MessagesAnsweredByBothWindows) {
  sgui::TKorvelPaintForm form(nullptr);
  sgui::TMenuForm menu(nullptr);
  form.SetBounds(100, 80, 400, 300);
  menu.SetBounds(30, 20, 600, 60);
  form.Show();
  menu.Show();
  pump();
  int dummy_view = 0;
  struct row {
    const char* name;
    UINT msg;
    WPARAM w;
    LPARAM l;
    bool with_view;
    LRESULT main_result, menu_result;
    std::vector<std::string> log;
  };
  // 3 is DLGC_WANTARROWS (1) plus DLGC_WANTTAB (2), so arrow and Tab keys go to the window. For
  // the pen, the low word of the last parameter decides: 1 means near, while 0x10000 has a low
  // word of 0 and means away, although the whole value is not zero.
  const row rows[] = {
      {"dialog keys", WM_GETDLGCODE, 0, 0, false, 3, 3, {}},
      {"tablet packet", 0x7FF0, 0, 0, false, 1, 1, {}},
      {"pen near", 0x7FF5, 0, 1, false, 0, 0, {"near"}},
      {"pen away", 0x7FF5, 0, 0x10000, false, 0, 0, {"away"}},
      {"swallowed", 0x9001, 0, 0, false, 0, 0, {}},
      {"recorder attaches", 0x9B01, 0, 0, false, 0, 0, {"attach"}},
      {"recorder detaches", 0x9B02, 0, 0, false, 0, 0, {"detach"}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    host->view = r.with_view ? reinterpret_cast<c_view*>(&dummy_view) : nullptr;
    host->log.clear();
    EXPECT_EQ(SendMessageA(form.Handle(), r.msg, r.w, r.l), r.main_result);
    EXPECT_EQ(host->log, r.log);
    // Emptied between the two windows, so an entry made by the main window cannot pass for one of
    // the menu window.
    host->log.clear();
    // The menu window knows neither the erase nor the recorder.
    const bool menu_hears = r.msg != 0x9B01 && r.msg != 0x9B02;
    EXPECT_EQ(SendMessageA(menu.Handle(), r.msg, r.w, r.l), r.menu_result);
    // Both windows answer 0 to the recorder messages, so the log alone shows that the menu window
    // does not act on them.
    EXPECT_EQ(host->log, menu_hears ? r.log : std::vector<std::string>{});
  }
  host->view = nullptr;
}

// While a view is active it paints every pixel: the main window leaves its
// background alone; without one it fills it, as the menu window always does.
TEST_F(MainWindowMessagesTest, EraseIsLeftToTheActiveView) {
  sgui::TKorvelPaintForm form(nullptr);
  sgui::TMenuForm menu(nullptr);
  for (TForm* f : {static_cast<TForm*>(&form), static_cast<TForm*>(&menu)}) {
    f->SetColor(clRed);
    f->Show();
  }
  pump();
  // Lends only its address as a non-null view. There is no view object behind it, so the code
  // under test may check the pointer but must not call through it.
  int dummy_view = 0;
  struct row {
    const char* name;
    TForm* window;
    bool with_view;
    COLORREF after;
  } rows[] = {
      {"main window with a view", &form, true, RGB(0, 0, 0)},
      {"main window without a view", &form, false, RGB(255, 0, 0)},
      {"menu window with a view", &menu, true, RGB(255, 0, 0)},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    host->view = r.with_view ? reinterpret_cast<c_view*>(&dummy_view) : nullptr;
    HDC dc = GetDC(r.window->Handle());
    RECT all{0, 0, 20, 20};
    // Painted black first, so pixel 5, 5 tells the cases apart: still black means the background
    // was left alone, red means it was filled with the window's colour.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    // The answer is 1 in both cases, since a window that skips the fill must also report the erase
    // as done.
    EXPECT_EQ(SendMessageA(r.window->Handle(), WM_ERASEBKGND, WPARAM(dc), 0), 1);
    EXPECT_EQ(GetPixel(dc, 5, 5), r.after);
    ReleaseDC(r.window->Handle(), dc);
  }
  // The windows outlive dummy_view, which is declared after them, so the pointer is cleared before
  // its target goes out of scope.
  host->view = nullptr;
}

// The wheel's screen point reaches the canvas as a client point of the
// window it turned over, with the signed delta.
TEST_F(MainWindowMessagesTest, WheelReachesTheCanvasInClientCoordinates) {
  sgui::TKorvelPaintForm form(nullptr);
  sgui::TMenuForm menu(nullptr);
  form.SetBounds(100, 80, 400, 300);
  menu.SetBounds(30, 20, 600, 60);
  form.Show();
  menu.Show();
  pump();
  for (TForm* f : {static_cast<TForm*>(&form), static_cast<TForm*>(&menu)}) {
    host->log.clear();
    // The client origin is looked up on the screen instead of being derived from SetBounds, as the
    // frame and menu bar shift it. Adding 25 and 14 gives a screen point whose client coordinates
    // are known.
    POINT origin{0, 0};
    ClientToScreen(f->Handle(), &origin);
    const int sx = origin.x + 25, sy = origin.y + 14;
    // The message carries the delta in the high word. WORD(-120) is 65416, and the window must
    // read it back as a signed 16-bit number to report -120.
    SendMessageA(f->Handle(), WM_MOUSEWHEEL, WPARAM(WORD(-120)) << 16, MAKELPARAM(sx, sy));
    EXPECT_EQ(host->log, (std::vector<std::string>{"wheel 25 14 -120"}));
  }
}

// Files dropped on a window open one after the other, in the order of the
// drop.
TEST_F(MainWindowMessagesTest, DroppedFilesOpenInOrder) {
  sgui::TKorvelPaintForm form(nullptr);
  sgui::TMenuForm menu(nullptr);
  form.Show();
  menu.Show();
  pump();
  for (TForm* f : {static_cast<TForm*>(&form), static_cast<TForm*>(&menu)}) {
    host->log.clear();
    // The events only point to the data, so it is declared before them and lives until pump has
    // run.
    QMimeData data;
    // The names are deliberately out of alphabetical order; sorted paths would fail the
    // comparison.
    data.setUrls({QUrl::fromLocalFile("/tmp/c.png"), QUrl::fromLocalFile("/tmp/a.kvi"),
                  QUrl::fromLocalFile("/tmp/b.psd")});
    // The enter event has to come first, as in a real drag: Qt directs a drop to the widget that
    // accepted the enter.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(kvtest::widget_of(f->Handle()), &enter);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(kvtest::widget_of(f->Handle()), &drop);
    pump();
    EXPECT_EQ(host->log, (std::vector<std::string>{"open /tmp/c.png", "open /tmp/a.kvi", "open /tmp/b.psd"}));
  }
}

// In single-window mode window 0 stands for the program: minimising it
// minimises every window. Any other main window minimises alone; the menu
// window always minimises the program.
TEST_F(MainWindowMessagesTest, MinimisingWindowZeroMinimisesTheProgram) {
  struct row {
    const char* name;
    int target;  // 0, 1: main windows; 2: the menu window
    bool single;
    std::vector<bool> iconic;  // window 0, window 1, menu window
  } rows[] = {
      {"window 1", 1, true, {false, true, false}},
      {"window 0, single window", 0, true, {true, true, true}},
      {"window 0, several windows", 0, false, {true, false, false}},
      {"menu window", 2, false, {true, true, true}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    // New windows for each row, since the previous row left some of them minimised.
    sgui::TKorvelPaintForm w0(nullptr), w1(nullptr);
    sgui::TMenuForm menu(nullptr);
    w0.window_index = 0;
    w1.window_index = 1;
    w0.single_window = w1.single_window = r.single;
    // The order must match both the target numbers and the positions in iconic: window 0, window
    // 1, menu window.
    TForm* forms[] = {&w0, &w1, &menu};
    for (TForm* f : forms) f->Show();
    pump();
    SendMessageA(forms[r.target]->Handle(), WM_SYSCOMMAND, SC_MINIMIZE, 0);
    pump();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(IsIconic(forms[i]->Handle()) != 0, r.iconic[size_t(i)]) << i;
  }
}

// Activating a main window closes the plug-ins' popups.
TEST_F(MainWindowMessagesTest, ActivationClosesThePluginPopups) {
  // Counts through a pointer into the test, because the object itself is handed over to the
  // services.
  struct popups : c_plugin_events {
    int* count;
    explicit popups(int* c) : count(c) {}
    void hide_popups() override { ++*count; }
  };
  int hidden = 0;
  services.add<c_plugin_events>(std::make_unique<popups>(&hidden));
  sgui::TKorvelPaintForm form(nullptr);
  // The handler is called directly, without showing the window, so a real activation cannot add to
  // the count and exactly one call is expected.
  form.OnActivate(&form);
  EXPECT_EQ(hidden, 1);
}

// Without a view the title is the edition's English title; the menu window's
// caption is that title always.
TEST_F(MainWindowMessagesTest, TitlesFollowTheEdition) {
  struct row {
    const paint::c_edition_settings& edition;
    const char* title;
  } rows[] = {{paint::edition_a_settings, "Velloby Korvel"},
              {paint::edition_b_settings, "KorvelPaint"},
              {paint::edition_grey_settings, "GureKorvel"}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.title);
    // The edition is chosen before the windows are built and, being declared first, stays in force
    // until they are destroyed.
    kvtest::edition_scope as(r.edition);
    sgui::TKorvelPaintForm form(nullptr);
    form.RegisterHandler();
    sgui::TMenuForm menu(nullptr);
    // The captions are read after one idle step, for which the main window was registered above.
    host->run_idle();
    EXPECT_EQ(form.Caption(), r.title);
    EXPECT_EQ(menu.Caption(), r.title);
  }
}

TEST(MainTitle, PartsInTheirPlaceAndTheModeHintAlone) {
  // Each later title is a copy with a few more parts filled in, so a row differs from its base
  // only by the part it tests.
  c_main_title picture;
  picture.english_title = "KorvelPaint";
  picture.has_view = true;
  picture.picture_caption = "/d/a.kvi w=64 h=48 350dpi";
  picture.layer_name = "レイヤー1";
  c_main_title shape = picture;
  shape.has_command = true;
  shape.shape_name = "連続直線";
  shape.shape_hint = "Ctrl+クリック 描画";
  c_main_title status = picture;
  status.status_text = "x=3";
  // Built from the brush shape and given a status text too, so every other part is present and the
  // hint still has to stand alone.
  c_main_title mode = shape;
  mode.status_text = "x=3";
  mode.has_ui_mode = true;
  mode.ui_mode_hint = "回転の中心をクリック";
  // No picture is set here: the English title comes first with no separator before it, and the
  // status text follows after one space.
  c_main_title none;
  none.english_title = "GureKorvel";
  none.status_text = "x=3";
  struct row {
    const char* name;
    const c_main_title& t;
    const char* title;
  } rows[] = {
      {"picture", picture, "/d/a.kvi w=64 h=48 350dpi  (レイヤー1) - KorvelPaint"},
      {"brush shape", shape, "/d/a.kvi w=64 h=48 350dpi  (レイヤー1) - KorvelPaint  連続直線 Ctrl+クリック 描画"},
      {"status text", status, "/d/a.kvi w=64 h=48 350dpi  (レイヤー1) - KorvelPaint x=3"},
      {"ui mode", mode, "回転の中心をクリック"},
      {"no view", none, "GureKorvel x=3"},
  };
  for (const row& r : rows) EXPECT_EQ(compose_main_title(r.t), r.title) << r.name;
}

// No fixture and so no layout service: loading and saving must leave the window as it was, and the
// menu window keeps the caption it was designed with.
TEST(MainFormsWithoutLayout, KeepTheirDesignedPlacement) {
  Application->Initialize();
  sgui::TKorvelPaintForm form(nullptr);
  form.SetBounds(10, 20, 500, 400);
  form.LoadLayout();
  form.SaveLayout();
  EXPECT_EQ(form.Left(), 10);
  EXPECT_EQ(form.Width(), 500);
  sgui::TMenuForm menu(nullptr);
  menu.RestorePlacement();
  EXPECT_EQ(menu.Caption(), "MenuForm");
}

}  // namespace
