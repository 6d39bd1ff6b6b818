// The running program under a user's input, as the window system delivers
// it: keys go to the window that has the keyboard, whichever of the
// program's windows that is, and reach the application's key routing; a click
// on a title of the menu bar opens its menu; a click on a document window
// makes its view the one the keys act on; a game pad that moves the view
// holds the selection outline's pattern still.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/program_run.h"
#include "../support/test_util.h"
#include "app/app_access.h"
#include "entry/program.h"
#include "app/paint_app.h"
#include "app/windows/tool_box.h"
#include "app/windows/tool_form.h"
#include "base/ids/cmd_ids.h"
#include "brush/ports/color_mgr.h"
#include "canvas/game_pad.h"
#include "commands/execute_command.h"
#include "panels/color/color_sliders.h"
#include "picture/pic.h"
#include "platform/core/library.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/vcl/vcl_internal.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/pages/kv_pages.h"
#include "tools/tool_data.h"
#include "tools/tool_ids.h"

namespace {

using namespace paint;
using kvtest::pump;

class WindowInputTest : public ::testing::Test {
protected:
  void SetUp() override {
    test_hooks().program_folder = dir.path();
    // "Save the changes?" at the end: no.
    test_hooks().message_box = [](const message_box_call&) { return IDNO; };
  }
  void run(std::function<void()> scenario) {
    EXPECT_EQ(kvtest::run_program_with(program_start_hooks(), scenario), 0);
  }

  scoped_test_hooks hooks;
  kvtest::temp_dir dir;
};

template <class T>
T* find_control(TWinControl* parent) {
  for (int i = 0; i < parent->ControlCount(); ++i) {
    TControl* c = parent->Controls(i);
    if (auto* t = dynamic_cast<T*>(c)) return t;
    if (auto* w = dynamic_cast<TWinControl*>(c))
      if (T* t = find_control<T>(w)) return t;
  }
  return nullptr;
}

// A key pressed and let go: to the window that has the keyboard, as the
// window system sends it.
void type_key(int qt_key, Qt::KeyboardModifiers mods, const QString& text) {
  HWND focus = GetFocus();
  ASSERT_NE(focus, nullptr);
  for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent e(t, qt_key, mods, text);
    QCoreApplication::sendEvent(kvtest::widget_of(focus), &e);
    pump();
  }
}

void ctrl_z() {
  QKeyEvent ctrl_down(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier);
  QCoreApplication::sendEvent(kvtest::widget_of(GetFocus()), &ctrl_down);
  pump();
  type_key(Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
  QKeyEvent ctrl_up(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier);
  QCoreApplication::sendEvent(kvtest::widget_of(GetFocus()), &ctrl_up);
  pump();
}

bool has_keyboard(TForm* form) { return GetFocus() && GetAncestor(GetFocus(), GA_ROOT) == form->Handle(); }

// After a click on a colour slider the colour window keeps the keyboard; a
// tool key still switches the tool, and Ctrl+Z undoes from there and from
// the tool box. The slider gives the typed keys back on the release.
TEST_F(WindowInputTest, KeysReachTheRoutingFromThePanelWindowsAndTheToolBox) {
  run([] {
    c_paint_app* app = get_app();
    execute_command(cmd::file_new_with_last_size);
    Pic* pic = get_active_pic();
    ASSERT_NE(pic, nullptr);
    execute_command(cmd::window_color);
    pump();
    ASSERT_NE(app->color_form, nullptr);
    ASSERT_TRUE(app->color_form->Visible());
    auto* rgb = find_control<TRGBControl>(app->color_form);
    ASSERT_NE(rgb, nullptr);

    // Press and release on the red slider's track.
    const TRGBSlider* red = rgb->red;
    const int x = red->Left() + red->Width() / 2, y = red->Top() + red->Height() - 4;
    kvtest::click(rgb->Handle(), x, y);
    pump();
    EXPECT_GT(get_select_color().r, 0) << "the click set the red";
    EXPECT_EQ(app->key_input_slider, nullptr);
    ASSERT_TRUE(has_keyboard(app->color_form));

    ASSERT_NE(get_current_tool_id(), tool_bucket);
    type_key(Qt::Key_K, Qt::NoModifier, "k");
    EXPECT_EQ(get_current_tool_id(), tool_bucket);

    struct from {
      const char* window;
      std::function<void()> take_keyboard;
      TForm* form;
    };
    const from places[] = {
        // Away from the first click: no double click.
        {"colour window", [&] { kvtest::click(rgb->Handle(), x + 20, y); }, app->color_form},
        {"tool box",
         [&] {
           TToolBoxForm* box = app->tool_box_form;
           kvtest::click(box->Panel1->Handle(), box->brush_btn->Left() + 4, box->brush_btn->Top() + 4);
           box->Panel1->SetFocus();
           pump();
         },
         app->tool_box_form},
    };
    for (const from& f : places) {
      SCOPED_TRACE(f.window);
      ASSERT_NE(f.form, nullptr);
      execute_command(cmd::layer_new);  // a new layer: one undo record
      const int layers = pic->get_layer_count();
      f.take_keyboard();
      ASSERT_TRUE(has_keyboard(f.form));
      ctrl_z();
      EXPECT_EQ(pic->get_layer_count(), layers - 1);
    }

    // What is typed into a text field of a panel window is its text, not a
    // shortcut.
    const int tool = get_current_tool_id();
    ASSERT_NE(tool, tool_bucket);
    auto* memo = new TMemo(app->color_form);
    memo->SetParent(app->color_form);
    QWidget* editor = vcl::hosted_widget(memo);
    ASSERT_NE(editor, nullptr);
    // A click in it: its window comes forward and it takes the keyboard.
    const QPointF at(5, 5);
    for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                 std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
      QMouseEvent e(type, at, editor->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
      QCoreApplication::sendEvent(editor, &e);
    }
    pump();
    editor->setFocus();
    pump();
    ASSERT_EQ(app->color_form->ActiveControl(), memo);
    for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent e(t, Qt::Key_K, Qt::NoModifier, "k");
      QCoreApplication::sendEvent(editor, &e);
      pump();
    }
    ASSERT_EQ(memo->Lines()->Count(), 1);
    EXPECT_EQ(memo->Lines()->Strings(0), "k");
    EXPECT_EQ(get_current_tool_id(), tool);
    delete memo;
  });
}

// On a French keyboard the digit row types "&é\"'(-è_çà" unshifted; its keys
// still type digits into a slider, as the layout's own system has it. The
// keys come as the window system sends them: with the X key code of their
// place (evdev code + 8) and what they typed.
TEST_F(WindowInputTest, TheDigitRowTypesDigitsIntoASliderOnAFrenchKeyboard) {
  run([] {
    c_paint_app* app = get_app();
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::window_color);
    pump();
    ASSERT_NE(app->color_form, nullptr);
    auto* rgb = find_control<TRGBControl>(app->color_form);
    ASSERT_NE(rgb, nullptr);
    set_select_color(Rgb{0, 0, 0});
    pump();

    // A right click on the red slider starts typing a number into it.
    const TRGBSlider* red = rgb->red;
    const int x = red->Left() + red->Width() / 2, y = red->Top() + red->Height() / 2;
    kvtest::mouse(rgb->Handle(), QEvent::MouseButtonPress, x, y, Qt::RightButton, Qt::RightButton);
    pump();
    kvtest::mouse(rgb->Handle(), QEvent::MouseButtonRelease, x, y, Qt::RightButton, Qt::NoButton);
    pump();
    ASSERT_EQ(app->key_input_slider, red);

    const struct {
      quint32 x11_code;
      int qt_key;
      const char* text;
    } keys[] = {
        {10, Qt::Key_Ampersand, "&"},  // the key of 1
        {11, Qt::Key_Eacute, "é"},     // 2
        {17, Qt::Key_Underscore, "_"},  // 8
        {36, Qt::Key_Return, "\r"},
    };
    for (const auto& k : keys) {
      HWND focus = GetFocus();
      ASSERT_NE(focus, nullptr);
      for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent e(t, k.qt_key, Qt::NoModifier, k.x11_code, 0, 0, QString::fromUtf8(k.text));
        QCoreApplication::sendEvent(kvtest::widget_of(focus), &e);
        pump();
      }
    }
    EXPECT_EQ(app->key_input_slider, nullptr) << "Enter ended the typing";
    EXPECT_EQ(get_select_color().r, 128);
  });
}

// Each title of window 0's menu bar, clicked again and again: every click
// opens its menu, also the first, when the program brings the menu's items up
// to date.
TEST_F(WindowInputTest, EveryClickOnAMenuTitleOpensItsMenu) {
  run([] {
    execute_command(cmd::file_new_with_last_size);  // a picture: most items have a state to show
    sgui::TKorvelPaintForm* window = get_active_main_form();
    ASSERT_NE(window, nullptr);
    QWidget* w = vcl::window_widget(window->Handle());
    ASSERT_NE(w, nullptr);
    const QList<QMenuBar*> rows = w->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(rows.isEmpty());
    int titles = 0;
    for (QMenuBar* row : rows)
      for (int i = 0; i < int(row->actions().size()); ++i) {
        ++titles;
        for (int click = 0; click < 3; ++click) {
          QAction* title = row->actions().at(i);
          SCOPED_TRACE(title->text().toStdString() + " click " + std::to_string(click));
          const QPointer<QMenu> menu = title->menu();
          kvtest::click_menu_title(row, title);
          ASSERT_TRUE(menu) << "the menu was taken away";
          EXPECT_EQ(QApplication::activePopupWidget(), menu.data());
          if (QWidget* open = QApplication::activePopupWidget()) open->close();
          pump();
        }
      }
    EXPECT_GE(titles, 10);
  });
}

// After the view menu's new view the new window is the active one. A click
// on the main window's menu bar, where no title is, makes the main window the
// active one, as the window the user clicked last: Ctrl+W, typed where the
// window system sends it, closes the main window's view and the new window
// keeps its own; a click on the new window's menu bar then makes Ctrl+Z undo
// there.
TEST_F(WindowInputTest, KeysActOnTheViewOfTheWindowClickedLast) {
  run([] {
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::layer_new);  // something to undo
    pump();
    c_paint_app* app = get_app();
    sgui::TKorvelPaintForm* main = get_active_main_form();
    ASSERT_TRUE(app && main && app->active_view);
    c_view* first = app->active_view;
    Pic* picture = get_active_pic();
    const int layers = picture->get_layer_count();

    execute_command(cmd::view_new_view);
    pump();
    sgui::TKorvelPaintForm* second = get_active_main_form();
    ASSERT_TRUE(second && second != main);
    c_view* other = app->active_view;
    ASSERT_TRUE(other && other != first);
    ASSERT_EQ(get_active_pic(), picture) << "a second view of the same picture";

    // A press and release on the menu bar beyond its last title.
    auto click_menu_bar = [](sgui::TKorvelPaintForm* window) {
      QWidget* w = vcl::window_widget(window->Handle());
      ASSERT_NE(w, nullptr);
      QMenuBar* bar = w->findChild<QMenuBar*>();
      ASSERT_NE(bar, nullptr);
      const QPoint at(bar->width() - 4, bar->height() / 2), global = bar->mapToGlobal(at);
      ASSERT_EQ(bar->actionAt(at), nullptr) << "no title there";
      for (auto [type, buttons] : {std::pair{QEvent::MouseButtonPress, Qt::MouseButtons(Qt::LeftButton)},
                                   std::pair{QEvent::MouseButtonRelease, Qt::MouseButtons(Qt::NoButton)}}) {
        QMouseEvent e(type, QPointF(at), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(bar, &e);
        pump();
      }
    };
    // Ctrl and a key, to the widget the window system gives the keys to: the
    // focus widget, else the active window itself.
    auto ctrl_key = [](int qt_key, QChar c) {
      auto send = [](QEvent::Type t, int k, Qt::KeyboardModifiers m, const QString& text) {
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(to, nullptr);
        QKeyEvent e(t, k, m, text);
        QCoreApplication::sendEvent(to, &e);
        pump();
      };
      send(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier, {});
      send(QEvent::KeyPress, qt_key, Qt::ControlModifier, QString(c));
      send(QEvent::KeyRelease, qt_key, Qt::ControlModifier, QString(c));
      send(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier, {});
    };
    click_menu_bar(main);
    EXPECT_EQ(get_active_main_form(), main);
    EXPECT_EQ(app->active_view, first);
    ctrl_key(Qt::Key_W, QChar(23));
    auto shown = [app](c_view* v) { return std::find(app->views.begin(), app->views.end(), v) != app->views.end(); };
    EXPECT_FALSE(shown(first)) << "the main window's view is closed";
    ASSERT_TRUE(shown(other)) << "the other window keeps its view";
    EXPECT_EQ(second->pages->current_view, other);

    click_menu_bar(second);
    EXPECT_EQ(get_active_main_form(), second);
    EXPECT_EQ(app->active_view, other);
    ctrl_key(Qt::Key_Z, QChar(26));
    EXPECT_EQ(picture->get_layer_count(), layers - 1) << "the new layer undone";
    click_menu_bar(main);  // the run ends by closing the active window: the program's
  });
}

// While the game pad moves the view, the timer leaves the selection outline
// as it is (the view is redrawn the quick way each idle step meanwhile); once
// the pad stands still the pattern moves again.
TEST_F(WindowInputTest, TheOutlineStandsStillWhileTheGamePadMovesTheView) {
  std::filesystem::create_directories(dir.file("plugin"));
  const std::string library = std::string(KV_GAME_PAD_DIR).append("/full/plugin/kv_xinput.so");
  std::filesystem::copy_file(library, dir.file("plugin/kv_xinput.so"));
  run([&] {
    // The library the program bound, reached for its test setter.
    HMODULE pad = LoadLibrary(dir.file("plugin/kv_xinput.so").c_str());
    ASSERT_NE(pad, nullptr);
    auto set_pad = reinterpret_cast<void (*)(int, int16_t, int16_t, int16_t, int16_t, uint16_t)>(
        GetProcAddress(pad, "fixture_set_pad"));
    ASSERT_NE(set_pad, nullptr);
    execute_command(cmd::file_new_with_last_size);
    execute_command(cmd::select_all);
    execute_command(cmd::option_game_pad_xinput);
    c_paint_app* app = get_app();
    ASSERT_TRUE(app && get_active_pic() && get_active_pic()->has_selection);
    ASSERT_TRUE(game_pad_enabled());
    struct row {
      const char* what;
      int16_t left_x;
      bool moving;
      int stamp_step;
    };
    for (const row r : {row{"the stick pushed", 20000, true, 0}, row{"the stick let go", 0, false, 1}}) {
      SCOPED_TRACE(r.what);
      set_pad(1, r.left_x, 0, 0, 0, 0);
      // The program's idle steps, as its loop runs them: the views poll the pad.
      for (int k = 0; k < 2; ++k) {
        bool done = true;
        Application->Idle(done);
        pump();
      }
      EXPECT_EQ(game_pad_in_motion(), r.moving);
      const int stamp = app->redraw_stamp;
      app->on_timer(nullptr);
      EXPECT_EQ(app->redraw_stamp, stamp + r.stamp_step);
    }
    FreeLibrary(pad);
  });
}

}  // namespace
