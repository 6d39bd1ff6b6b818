// Edition A's notebook in the running program, driven as a painter drives
// it: a page whose picture the user closed takes no later picture for its
// own, even one that the allocator placed where the page's picture was.
#include <gtest/gtest.h>

#include <QEvent>

#include <algorithm>
#include <functional>
#include <string>

#include "../platform/gui/gui_test_util.h"
#include "../support/block_reuse.h"
#include "../support/program_test.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/pictures.h"
#include "base/ids/cmd_ids.h"
#include "commands/execute_command.h"
#include "picture/pic.h"
#include "platform/gui/vcl/menus.h"
#include "sgui/korvel_paint_form.h"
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

// The File menu's item of that caption, chosen.
void choose_file_item(const std::string& caption) {
  TMenuItem* file = get_active_main_form()->Menu()->Items()->Items(0);
  file->Click();  // opening it refreshes its items
  for (int i = 0; i < file->Count(); ++i)
    if (file->Items(i)->Caption() == caption) {
      file->Items(i)->Click();
      pump();
      return;
    }
  ADD_FAILURE() << "no item " << caption;
}

void brush_stroke() {
  execute_command(cmd::tool_brush);
  const HWND canvas = active_canvas_handle();
  kvtest::mouse(canvas, QEvent::MouseButtonPress, 40, 60, Qt::LeftButton, Qt::LeftButton);
  for (int x = 60; x <= 200; x += 20) kvtest::mouse(canvas, QEvent::MouseMove, x, 90, Qt::NoButton, Qt::LeftButton);
  kvtest::mouse(canvas, QEvent::MouseButtonRelease, 200, 90, Qt::LeftButton, Qt::NoButton);
  pump();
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

}  // namespace
