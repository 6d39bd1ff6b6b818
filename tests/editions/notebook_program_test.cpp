// Edition A's notebook in the running program, driven as a painter drives
// it: a page whose picture the user closed takes no later picture for its
// own, even one that the allocator placed where the page's picture was; the
// program's close stores the page it is on instead of asking about it; a
// page is stored when it is left after a layer's colour changed or its
// transparency was locked; page keys typed, or turns asked for otherwise,
// while a page is being read turn no second page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QMetaObject>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "../platform/gui/gui_test_util.h"
#include "../support/block_reuse.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/documents/notebook.h"
#include "app/main_form.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/ids/cmd_ids.h"
#include "brush/ports/color_mgr.h"
#include "codec/cx_image.h"
#include "commands/execute_command.h"
#include "panels/layer_panel.h"
#include "picture/layer.h"
#include "picture/pic.h"
#include "platform/gui/vcl/menus.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "sgui/ui_mgr.h"
#include "support/edition_scope.h"

namespace {

using namespace paint;
using kvtest::active_canvas_handle;
using kvtest::pump;

class NotebookProgramTest : public kvtest::program_test {
protected:
  void run_as_a(std::function<void()> scenario) {
    kvtest::edition_scope as(edition_a_settings);
    run(std::move(scenario));
  }
  std::string page_file(const std::string& number) const { return dir.path() + "/book01/book01_" + number + ".psd"; }
};

// A key with Ctrl held, to the canvas, or to the main window once no canvas
// is left.
void ctrl_key(int qt_key) {
  const auto send = [](QEvent::Type type, int key, Qt::KeyboardModifiers mods) {
    HWND to = active_canvas_handle();
    if (!to) to = get_active_main_form()->Handle();
    kvtest::key(to, type, key, mods);
    pump();
  };
  send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  send(QEvent::KeyPress, qt_key, Qt::ControlModifier);
  send(QEvent::KeyRelease, qt_key, Qt::ControlModifier);
  send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
}

// Idle steps, where closed views and pictures are freed.
void idle() {
  bool done = true;
  for (int k = 0; k < 3; ++k) get_app()->idle(done);
}

// The File menu's first item that fits, chosen.
void choose_file_item_if(const std::function<bool(TMenuItem*)>& fits, const std::string& what) {
  TMenuItem* file = get_active_main_form()->Menu()->Items()->Items(0);
  file->Click();  // opening it refreshes its items
  for (int i = 0; i < file->Count(); ++i)
    if (fits(file->Items(i))) {
      file->Items(i)->Click();
      pump();
      return;
    }
  ADD_FAILURE() << "no item " << what;
}
void choose_file_item(const std::string& caption) {
  choose_file_item_if([&](TMenuItem* item) { return item->Caption() == caption; }, caption);
}
void choose_exit() {
  choose_file_item_if([](TMenuItem* item) { return item->Tag == cmd::file_exit; }, "exit");
}

void brush_stroke() {
  execute_command(cmd::tool_brush);
  const HWND canvas = active_canvas_handle();
  kvtest::mouse(canvas, QEvent::MouseButtonPress, 40, 60, Qt::LeftButton, Qt::LeftButton);
  for (int x = 60; x <= 200; x += 20) kvtest::mouse(canvas, QEvent::MouseMove, x, 90, Qt::NoButton, Qt::LeftButton);
  kvtest::mouse(canvas, QEvent::MouseButtonRelease, 200, 90, Qt::LeftButton, Qt::NoButton);
  pump();
}

// The darkest sample of an image file, 255 when it cannot be read: a blank
// page is white throughout, a stroke on it is dark.
int darkest_sample(const std::string& path) {
  cx_image image;
  if (!image.load(path)) return 255;
  int darkest = 255;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const unsigned char* bgr = image.pixel(x, y);
      darkest = std::min({darkest, int(bgr[0]), int(bgr[1]), int(bgr[2])});
    }
  return darkest;
}

// The questions asked so far about saving a picture as it closes.
std::vector<std::string> save_questions() {
  std::vector<std::string> texts;
  for (const message_box_call& call : test_hooks().message_box_log)
    if ((call.flags & 0x0F) == MB_YESNOCANCEL) texts.push_back(call.text);
  return texts;
}

bool is_open(Pic* picture) {
  const std::vector<Pic*>& open = get_app()->pictures;
  return std::find(open.begin(), open.end(), picture) != open.end();
}

// Page 001, its tab closed, a new 800 × 800 picture drawn on, then the page
// before: the page had no picture to save or close, so its file stays as it
// was and the new picture keeps its tab. The new picture is given the closed
// page picture's address, as the allocator often does by itself.
TEST_F(NotebookProgramTest, APageWhosePictureWasClosedLeavesAPictureOpenedLaterAlone) {
  run_as_a([&] {
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && app->note);
    ASSERT_EQ(app->note->active_page, 0);
    ctrl_key(Qt::Key_PageDown);
    ASSERT_EQ(app->note->active_page, 1);
    Pic* page = get_active_pic();
    ASSERT_NE(page, nullptr);
    const std::string page_bytes = kvtest::read_file(page_file("001"));
    ASSERT_FALSE(page_bytes.empty());

    kvtest::reuse_block reuse(page, sizeof(Pic));
    ctrl_key(Qt::Key_W);
    idle();
    ASSERT_EQ(get_active_pic(), nullptr);
    choose_file_item("800 x 800");
    Pic* fresh = get_active_pic();
    ASSERT_TRUE(reuse.handed_out() && fresh == page) << "the new picture lives where the page's picture was";
    ASSERT_EQ(std::make_pair(fresh->width, fresh->height), std::make_pair(800, 800));
    brush_stroke();
    ASSERT_FALSE(is_picture_unmodified(fresh));

    ctrl_key(Qt::Key_PageUp);
    EXPECT_EQ(app->note->active_page, 0);
    EXPECT_TRUE(kvtest::read_file(page_file("001")) == page_bytes) << "the page's file is as it was";
    EXPECT_TRUE(is_open(fresh));
    EXPECT_EQ(count_views_of_picture(fresh), 1) << "the new picture keeps its tab";
  });
}

// Drawing on page 000, then File > exit: the page is stored as a page is
// left, so nothing asks about it, and its file, its web image and its
// thumbnail all hold the stroke.
TEST_F(NotebookProgramTest, ExitStoresThePageItIsOnWithoutAsking) {
  std::string blank;
  run_as_a([&] {
    ASSERT_EQ(get_app()->note->active_page, 0);
    blank = kvtest::read_file(page_file("000"));
    ASSERT_FALSE(blank.empty());
    brush_stroke();
    ASSERT_FALSE(is_picture_unmodified(get_active_pic()));
    test_hooks().message_box_log.clear();
    choose_exit();
    EXPECT_TRUE(::Application->Terminated) << "the program ends";
  });
  EXPECT_TRUE(save_questions().empty()) << save_questions().front();
  const std::string stored = kvtest::read_file(page_file("000"));
  EXPECT_FALSE(stored.empty());
  EXPECT_TRUE(stored != blank) << "the page's file holds the stroke";
  EXPECT_LT(darkest_sample(dir.path() + "/book01/html/book01_000.jpg"), 128);
  EXPECT_LT(darkest_sample(dir.path() + "/book01/thumbnail/book01_000s.jpg"), 200);
}

// The program's hidden main form closed as the window manager closes a
// window: the page it is on is stored, and every other modified picture is
// asked about. Cancel keeps the program with that picture; No lets it end.
TEST_F(NotebookProgramTest, ClosingTheProgramAsksAboutEveryModifiedPictureButThePage) {
  run_as_a([&] {
    c_paint_app* app = get_app();
    const std::string blank = kvtest::read_file(page_file("000"));
    brush_stroke();
    choose_file_item("800 x 800");
    Pic* other = get_active_pic();
    ASSERT_EQ(other->width, 800);
    brush_stroke();
    ASSERT_FALSE(is_picture_unmodified(other));

    test_hooks().message_box_log.clear();
    int answer = IDCANCEL;
    test_hooks().message_box = [&answer](const message_box_call&) { return answer; };
    PostMessageA(get_main_form()->Handle(), WM_CLOSE, 0, 0);
    pump();
    ASSERT_EQ(save_questions().size(), 1u) << "the other picture is asked about, the page is not";
    EXPECT_FALSE(::Application->Terminated) << "Cancel keeps the program";
    EXPECT_TRUE(is_open(other));
    EXPECT_TRUE(kvtest::read_file(page_file("000")) != blank) << "the page was stored before the question";
    EXPECT_EQ(app->note->pages[0]->picture, nullptr) << "and left, as a page is";

    answer = IDNO;
    test_hooks().message_box_log.clear();
    PostMessageA(get_main_form()->Handle(), WM_CLOSE, 0, 0);
    pump();
    EXPECT_EQ(save_questions().size(), 1u);
    EXPECT_TRUE(::Application->Terminated) << "No lets the program end";
  });
}

// A black stroke on a one-bit layer (新規ﾚｲﾔｰ 1bit) of a page, stored by a
// turn to the next page and read back by the turn back; then the layer's
// colour changed to red (レイヤー色変更), or its transparency locked with the
// layer panel's 透明保護 box, and the same two turns: the page read back holds
// the change, as its file does.
TEST_F(NotebookProgramTest, APageIsStoredAfterALayersColourOrTransparencyLockChanged) {
  struct row {
    const char* what;
    std::function<void(Pic*)> change;
    std::function<bool(Layer*)> changed;
  };
  const row rows[] = {
      {"レイヤー色変更 to red",
       [](Pic*) {
         set_select_color(Rgb(255, 0, 0));
         execute_command(cmd::layer_change_color);
       },
       [](Layer* layer) { return layer->kind_color[0] == 255 && layer->kind_color[1] == 0; }},
      {"the 透明保護 box", [](Pic* pic) { apply_layer_preserve_transparency(pic, true); },
       [](Layer* layer) { return layer->preserve_transparency == 1; }},
  };
  run_as_a([&] {
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && app->note);
    for (const row& r : rows) {
      SCOPED_TRACE(r.what);
      ctrl_key(Qt::Key_PageDown);  // a page of its own
      const int page = app->note->active_page;
      set_select_color(Rgb(0, 0, 0));
      execute_command(cmd::layer_new_1bit);
      ASSERT_EQ(get_active_pic()->get_layer_count(), 2);
      brush_stroke();
      const auto turn_and_back = [&] {
        ctrl_key(Qt::Key_PageDown);
        ASSERT_EQ(app->note->active_page, page + 1);
        ctrl_key(Qt::Key_PageUp);
        ASSERT_EQ(app->note->active_page, page);
      };
      turn_and_back();
      Pic* pic = get_active_pic();
      ASSERT_TRUE(pic && pic->get_layer_count() == 2) << "stored with its new layer";
      ASSERT_EQ(pic->get_current_layer(), pic->get_layer(1));
      ASSERT_FALSE(r.changed(pic->get_layer(1)));
      ASSERT_TRUE(is_picture_unmodified(pic));

      r.change(pic);
      ASSERT_TRUE(r.changed(pic->get_layer(1)));
      const std::string stored = kvtest::read_file(page_file(page_number_text(page)));
      turn_and_back();
      pic = get_active_pic();
      ASSERT_TRUE(pic && pic->get_layer_count() == 2);
      EXPECT_TRUE(r.changed(pic->get_layer(1))) << "the page was stored with the change";
      EXPECT_TRUE(kvtest::read_file(page_file(page_number_text(page))) != stored);
    }
  });
}

// Page keys typed while a page is read: posted to the application, a look
// at the screen each time the program handles its input; while a page's
// file is being read (its progress window is up), PageUp is pressed and
// released on whatever has the keyboard focus, until the presses run out.
struct page_keys_typed {
  bool watching = false;
  int left = 0;
  int while_reading = 0;
};
page_keys_typed typed;

// The tabs of the main windows that show a view.
int view_tabs() {
  int count = 0;
  for (sgui::TKorvelPaintForm* form : get_ui_mgr()->open_forms)
    count += int(std::count_if(form->pages->tabs.begin(), form->pages->tabs.end(),
                               [](const sgui::TKVTab* tab) { return tab->view != nullptr; }));
  return count;
}

bool page_being_read() {
  for (int i = 0; i < Screen->FormCount(); ++i)
    if (Screen->Forms(i)->Visible() && Screen->Forms(i)->Caption() == "読み込み中") return true;
  return false;
}

HWND keyboard_focus() {
  if (HWND focus = GetFocus()) return focus;
  if (HWND canvas = active_canvas_handle()) return canvas;
  return get_active_main_form()->Handle();
}

void type_page_up_while_reading() {
  if (!typed.watching || typed.left == 0) return;
  if (page_being_read()) {
    --typed.left;
    ++typed.while_reading;
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
      kvtest::key(keyboard_focus(), type, Qt::Key_PageUp, Qt::ControlModifier);
  }
  QMetaObject::invokeMethod(qApp, type_page_up_while_reading, Qt::QueuedConnection);
}

// Pages 000 to 003, then, with Ctrl held, PageUp six times in a burst: the
// presses after the first arrive while page 002's file is read, at its
// progress window, which has the focus and hands them on as it handles its
// input. However many turns that makes, one
// page stays open, in one tab, and it is the notebook's active page.
TEST_F(NotebookProgramTest, PageKeysTypedWhileAPageIsReadLeaveOnePageOpen) {
  run_as_a([&] {
    c_paint_app* app = get_app();
    for (int page = 1; page <= 3; ++page) ctrl_key(Qt::Key_PageDown);
    ASSERT_EQ(app->note->active_page, 3);
    idle();

    kvtest::key(keyboard_focus(), QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
    pump();
    typed = {true, 5, 0};
    QMetaObject::invokeMethod(qApp, type_page_up_while_reading, Qt::QueuedConnection);
    for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
      kvtest::key(keyboard_focus(), type, Qt::Key_PageUp, Qt::ControlModifier);
    pump();
    typed.watching = false;
    kvtest::key(keyboard_focus(), QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
    pump();
    idle();
    ASSERT_GT(typed.while_reading, 0) << "keys were typed while a page was read";

    const int active = app->note->active_page;
    EXPECT_LT(active, 3);
    EXPECT_EQ(app->views.size(), 1u) << "one page open";
    EXPECT_EQ(view_tabs(), 1) << "in one tab";
    Pic* shown = get_active_pic();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(app->note->pages[size_t(active)]->picture, shown) << "the page shown is the active page";
    EXPECT_EQ(shown->folder + shown->name, page_file(page_number_text(active)));
    for (int page = 0; page < 4; ++page) {
      if (page == active) continue;
      EXPECT_EQ(app->note->pages[size_t(page)]->picture, nullptr) << "page " << page;
    }
  });
}

// A page turn asked for by a message the program handles while a page's file
// is read, past its progress window (as a menu script's command or a timer
// asks for one): File > previous page, up to three times.
struct turns_asked {
  bool watching = false;
  int asked = 0;
};
turns_asked asked;

void ask_for_turns_while_reading() {
  if (!asked.watching) return;
  if (asked.asked < 3 && page_being_read()) {
    ++asked.asked;
    execute_command(cmd::file_prev_page);
  }
  QMetaObject::invokeMethod(qApp, ask_for_turns_while_reading, Qt::QueuedConnection);
}

// Pages 000 to 003, then one turn back to page 002, during whose reading
// more turns back are asked for: the turn under way finishes alone, so page
// 002 is the active page, shown in the one tab, and no other page is open.
TEST_F(NotebookProgramTest, TurnsAskedForWhileAPageIsReadAreNotTaken) {
  run_as_a([&] {
    c_paint_app* app = get_app();
    for (int page = 1; page <= 3; ++page) ctrl_key(Qt::Key_PageDown);
    ASSERT_EQ(app->note->active_page, 3);
    idle();

    asked = {true, 0};
    QMetaObject::invokeMethod(qApp, ask_for_turns_while_reading, Qt::QueuedConnection);
    ctrl_key(Qt::Key_PageUp);
    asked.watching = false;
    pump();
    idle();
    ASSERT_GT(asked.asked, 0) << "turns were asked for while the page was read";

    EXPECT_EQ(app->note->active_page, 2);
    EXPECT_EQ(app->views.size(), 1u) << "one page open";
    EXPECT_EQ(view_tabs(), 1) << "in one tab";
    Pic* shown = get_active_pic();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(app->note->pages[2]->picture, shown);
    EXPECT_EQ(shown->folder + shown->name, page_file("002"));
    for (int page : {0, 1, 3}) EXPECT_EQ(app->note->pages[size_t(page)]->picture, nullptr) << "page " << page;
  });
}

}  // namespace
