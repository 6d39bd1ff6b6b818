// The menu bar of the running program from the keyboard, as the system's
// menu bar works: Alt with an access key opens that menu, F10 selects the
// bar, the arrows move, Enter or an item's access key chooses, Esc closes.
// Alt alone and Alt+Space stay with the tools, and once no menu is open the
// tools have every key again. The keys come as the window system delivers
// them: to the open drop-down while one is up, else to the widget that has
// the keyboard.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>

#include <functional>
#include <string>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/program_keys.h"
#include "../support/program_test.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "base/ids/cmd_ids.h"
#include "commands/execute_command.h"
#include "picture/pic.h"
#include "platform/gui/window.h"
#include "sgui/korvel_paint_form.h"
#include "tools/key_state.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"

namespace {

using namespace paint;
using kvtest::keyboard_widget;
using kvtest::main_window;
using kvtest::pump;
using kvtest::send_key;

class MenuKeysProgramTest : public kvtest::program_test {};

void tap(int key, const QString& text = {}, Qt::KeyboardModifiers mods = Qt::NoModifier) {
  send_key(QEvent::KeyPress, key, mods, text);
  send_key(QEvent::KeyRelease, key, mods, text);
}

// The key tapped while Alt is held; with no key, Alt pressed and let go alone.
void alt_tap(int key = 0, const QString& text = {}) {
  send_key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
  if (key) tap(key, text, Qt::AltModifier);
  send_key(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
}

// A caption as the menu shows it, without its shortcut.
std::string caption(const QAction* a) {
  if (!a) return "none";
  const std::string t = a->text().toStdString();
  return t.substr(0, t.find('\t'));
}

// The title of the open drop-down (or submenu), and its chosen item.
std::string open_menu() {
  auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return m ? caption(m->menuAction()) : "none";
}
std::string chosen_item() {
  auto* m = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  return m ? caption(m->activeAction()) : "none";
}

// The main window's bar: its highlighted title, and whether it has the
// keyboard.
std::string highlighted_title() {
  for (QMenuBar* row : main_window()->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
    if (row->activeAction()) return caption(row->activeAction());
  return "none";
}
bool bar_has_keyboard() { return qobject_cast<QMenuBar*>(QApplication::focusWidget()) != nullptr; }

// Keyboard mode is over: no menu open or highlighted, the keyboard back with
// the main window, and the tool keys work again.
void expect_tools_have_the_keys() {
  EXPECT_EQ(open_menu(), "none");
  EXPECT_EQ(highlighted_title(), "none");
  EXPECT_FALSE(bar_has_keyboard());
  EXPECT_EQ(keyboard_widget(), main_window());
  EXPECT_FALSE(key_state.alt) << "the tools heard Alt let go";
  get_app()->set_tool(tool_brush);
  tap(Qt::Key_K, "k");
  EXPECT_EQ(get_current_tool_id(), tool_bucket) << "a tool key";
}

// A picture in the main window, which has the keyboard.
Pic* start_painting() {
  execute_command(cmd::file_new_with_last_size);
  SetFocus(kvtest::active_canvas_handle());
  pump();
  EXPECT_EQ(keyboard_widget(), main_window());
  return get_active_pic();
}

TEST_F(MenuKeysProgramTest, AltWithAnAccessKeyOpensThatMenuAndAnItemsAccessKeyChoosesIt) {
  run([] {
    Pic* pic = start_painting();
    ASSERT_NE(pic, nullptr);
    const int layers = pic->get_layer_count();
    alt_tap(Qt::Key_L, "l");
    EXPECT_EQ(open_menu(), "ﾚｲﾔｰ(&L)");
    EXPECT_EQ(chosen_item(), "新規ﾚｲﾔｰ(&N)") << "opened from the keyboard: its first item chosen";
    EXPECT_EQ(pic->get_layer_count(), layers);
    // The item's access key runs its command, as a click on it does.
    tap(Qt::Key_N, "n");
    EXPECT_EQ(pic->get_layer_count(), layers + 1);
    expect_tools_have_the_keys();

    // In either case of the letter; Esc closes the drop-down and leaves its
    // title highlighted, a second Esc leaves the bar.
    alt_tap(Qt::Key_F, "F");
    EXPECT_EQ(open_menu(), "ﾌｧｲﾙ(&F)");
    tap(Qt::Key_Escape);
    EXPECT_EQ(open_menu(), "none");
    EXPECT_EQ(highlighted_title(), "ﾌｧｲﾙ(&F)");
    EXPECT_TRUE(bar_has_keyboard());
    tap(Qt::Key_Escape);
    expect_tools_have_the_keys();

    // A letter no title has opens nothing.
    alt_tap(Qt::Key_Q, "q");
    EXPECT_EQ(open_menu(), "none");
    EXPECT_EQ(highlighted_title(), "none");
    expect_tools_have_the_keys();
  });
}

TEST_F(MenuKeysProgramTest, F10SelectsTheBarAndTheArrowsEnterAndEscWorkIt) {
  run([] {
    Pic* pic = start_painting();
    ASSERT_NE(pic, nullptr);
    const int layers = pic->get_layer_count();
    tap(Qt::Key_F10);
    EXPECT_EQ(highlighted_title(), "ﾌｧｲﾙ(&F)");
    EXPECT_EQ(open_menu(), "none") << "selected, not opened";
    EXPECT_TRUE(bar_has_keyboard());
    tap(Qt::Key_Left);
    EXPECT_EQ(highlighted_title(), "α") << "round to the last title";
    tap(Qt::Key_Right);
    tap(Qt::Key_Right);
    EXPECT_EQ(highlighted_title(), "編集(&E)");
    // Keys the bar has no use for reach no tool.
    get_app()->set_tool(tool_brush);
    tap(Qt::Key_K, "k");
    EXPECT_EQ(get_current_tool_id(), tool_brush);
    EXPECT_EQ(highlighted_title(), "編集(&E)");

    // Down opens the menu with its first item chosen; the arrows move in it
    // and into and out of a submenu.
    tap(Qt::Key_Right);
    tap(Qt::Key_Right);
    EXPECT_EQ(highlighted_title(), "ﾚｲﾔｰ(&L)");
    tap(Qt::Key_Down);
    EXPECT_EQ(open_menu(), "ﾚｲﾔｰ(&L)");
    EXPECT_EQ(chosen_item(), "新規ﾚｲﾔｰ(&N)");
    tap(Qt::Key_Down);
    EXPECT_NE(chosen_item(), "新規ﾚｲﾔｰ(&N)");
    auto* layer_menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    ASSERT_NE(layer_menu, nullptr);
    for (int i = 0; i < 40 && layer_menu->activeAction() && !layer_menu->activeAction()->menu(); ++i)
      tap(Qt::Key_Down);
    ASSERT_NE(layer_menu->activeAction(), nullptr);
    const std::string submenu = caption(layer_menu->activeAction());
    tap(Qt::Key_Right);
    EXPECT_EQ(open_menu(), submenu);
    EXPECT_NE(chosen_item(), "none");
    tap(Qt::Key_Left);
    EXPECT_EQ(open_menu(), "ﾚｲﾔｰ(&L)");
    EXPECT_EQ(chosen_item(), submenu);
    tap(Qt::Key_Escape);
    EXPECT_EQ(open_menu(), "none");
    EXPECT_EQ(highlighted_title(), "ﾚｲﾔｰ(&L)");
    tap(Qt::Key_Escape);
    expect_tools_have_the_keys();
    EXPECT_EQ(pic->get_layer_count(), layers);

    // Enter opens the highlighted menu, and Enter chooses.
    tap(Qt::Key_F10);
    for (int i = 0; i < 3; ++i) tap(Qt::Key_Right);
    tap(Qt::Key_Return);
    EXPECT_EQ(chosen_item(), "新規ﾚｲﾔｰ(&N)");
    tap(Qt::Key_Return);
    EXPECT_EQ(pic->get_layer_count(), layers + 1);
    expect_tools_have_the_keys();

    // F10 again, and a click on the canvas, end it too.
    for (const std::function<void()>& end :
         {std::function<void()>([] { tap(Qt::Key_F10); }),
          std::function<void()>([] { kvtest::click(kvtest::active_canvas_handle(), 20, 20); })}) {
      tap(Qt::Key_F10);
      EXPECT_EQ(highlighted_title(), "ﾌｧｲﾙ(&F)");
      end();
      expect_tools_have_the_keys();
    }
  });
}

// Alt and Alt+Space are the tools' (Alt holds the eyedropper, Alt+Space
// rotates the view): neither selects the bar.
TEST_F(MenuKeysProgramTest, AltAloneAndAltSpaceLeaveTheBarToTheTools) {
  run([] {
    ASSERT_NE(start_painting(), nullptr);
    get_app()->set_tool(tool_brush);
    send_key(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(key_state.alt) << "the tools have Alt";
    EXPECT_EQ(get_current_tool_id(), tool_spuit) << "the eyedropper while Alt is held";
    send_key(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    EXPECT_EQ(get_current_tool_id(), tool_brush);
    alt_tap(Qt::Key_Space, " ");
    expect_tools_have_the_keys();
  });
}

}  // namespace
