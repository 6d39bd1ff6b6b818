// The keyboard after a dialog of the running program: the window that was
// active before the dialog has it again once the dialog is gone, as the
// system gives a modal dialog's owner the activation back; its shortcuts and
// menu keys work at once, with no click in a window first. For the file
// dialog, a modal form and the progress window of a long open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <random>
#include <string>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "../support/program_keys.h"
#include "../support/program_test.h"
#include "app/app_access.h"
#include "app/paint_app.h"
#include "app/windows/tool_form.h"
#include "base/ids/cmd_ids.h"
#include "codec/cx_image.h"
#include "commands/execute_command.h"
#include "picture/pic.h"
#include "platform/core/clock.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/stdctrls.h"
#include "platform/gui/window.h"
#include "sgui/korvel_paint_form.h"

namespace {

using namespace paint;
using kvtest::keyboard_widget;
using kvtest::main_window;
using kvtest::pump;
using kvtest::send_key;

class DialogFocusProgramTest : public kvtest::program_test {};

// The key tapped with the modifiers held, each modifier pressed and let go
// around it as a hand does.
void chord(int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  Qt::KeyboardModifiers held;
  const std::pair<Qt::KeyboardModifier, int> order[] = {
      {Qt::ControlModifier, Qt::Key_Control}, {Qt::ShiftModifier, Qt::Key_Shift}, {Qt::AltModifier, Qt::Key_Alt}};
  for (const auto& [mod, k] : order)
    if (mods & mod) send_key(QEvent::KeyPress, k, held |= mod);
  send_key(QEvent::KeyPress, key, mods, text);
  send_key(QEvent::KeyRelease, key, mods, text);
  for (const auto& [mod, k] : order)
    if (mods & mod) send_key(QEvent::KeyRelease, k, held &= ~Qt::KeyboardModifiers(mod));
}

// Enter, once a window other than the main one has the keyboard (the dialog
// that what runs now brings up). The release goes where the press went,
// the dialog closed by then or not.
void enter_in_dialog() {
  QTimer::singleShot(10, [] {
    if (!get_active_main_form()) return;  // the run is over
    QPointer<QWidget> to = keyboard_widget();
    if (!to || to->window() == main_window()) {
      enter_in_dialog();
      return;
    }
    send_key(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
    if (to) QCoreApplication::sendEvent(to, &release);
    pump();
  });
}

// The keyboard is with the main window, and its keys work: Ctrl+O shows the
// open dialog (let go at once) and Alt+F opens the file menu.
void expect_main_window_has_the_keys() {
  pump();
  ASSERT_EQ(QApplication::activeWindow(), main_window());
  const size_t dialogs = test_hooks().file_dialog_log.size();
  chord(Qt::Key_O, Qt::ControlModifier, QString(QChar(15)));
  pump();
  ASSERT_EQ(test_hooks().file_dialog_log.size(), dialogs + 1) << "Ctrl+O";
  EXPECT_FALSE(test_hooks().file_dialog_log.back().save);
  chord(Qt::Key_F, Qt::AltModifier, "f");
  pump();
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_NE(menu, nullptr) << "Alt+F";
  EXPECT_EQ(menu->menuAction()->text().toStdString(), "ﾌｧｲﾙ(&F)");
  menu->close();
  pump();
}

// A picture in the main window, which has the keyboard.
void start_painting() {
  execute_command(cmd::file_new_with_last_size);
  SetFocus(kvtest::active_canvas_handle());
  pump();
  ASSERT_EQ(QApplication::activeWindow(), main_window());
}

// Save As (Ctrl+Shift+S) in the file dialog, the name typed and Enter.
TEST_F(DialogFocusProgramTest, TheMainWindowHasTheKeysAfterSaveAsClosesWithEnter) {
  const std::string saved = dir.file("saved.kvi");
  test_hooks().file_dialog_open = [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog) return;
    if (dialog->acceptMode() != QFileDialog::AcceptSave) {
      dialog->reject();  // the open dialog of the keys' check
      return;
    }
    pump();
    ASSERT_EQ(QApplication::activeWindow(), dialog);
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    name->setText(QString::fromStdString(saved));
    enter_in_dialog();
  };
  run([&] {
    start_painting();
    chord(Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(19)));
    pump();

    ASSERT_EQ(test_hooks().file_dialog_log.size(), 1u);
    EXPECT_TRUE(test_hooks().file_dialog_log[0].save);
    EXPECT_TRUE(std::filesystem::exists(saved)) << "saved under the name typed";
    expect_main_window_has_the_keys();
  });
}

// The new canvas form, a modal window of the program's own, closed with Enter.
TEST_F(DialogFocusProgramTest, TheMainWindowHasTheKeysAfterAModalFormClosesWithEnter) {
  test_hooks().file_dialog_open = [] {
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
  };
  run([&] {
    start_painting();
    const size_t pictures = get_app()->pictures.size();
    enter_in_dialog();
    chord(Qt::Key_N, Qt::ControlModifier, QString(QChar(14)));
    pump();
    ASSERT_EQ(get_app()->pictures.size(), pictures + 1) << "the form made a canvas";
    expect_main_window_has_the_keys();
  });
}

// The progress window of a long open, whose Cancel is clicked. (The
// program's clock runs fast: each look at it finds 300 ms gone, so the
// window shows at once.)
TEST_F(DialogFocusProgramTest, TheMainWindowHasTheKeysAfterALongOpensCancel) {
  cx_image big(1600, 1200, 24);
  std::mt19937 rng(11);
  for (int y = 0; y < big.height; y++)
    for (int x = 0; x < 3 * big.width; x++) big.pixel(0, y)[x] = uint8_t(rng());
  const std::string path = dir.file("big.png");
  ASSERT_EQ(big.save(path, 90), 1);
  // Ctrl+O chooses the file; the dialog of the keys' check is let go.
  test_hooks().file_dialog = [&](const file_dialog_call&, std::string& name, int&) {
    if (test_hooks().file_dialog_log.size() > 1) return false;
    name = path;
    return true;
  };
  bool watching = true, cancelled = false;
  std::function<void()> cancel_when_shown = [&] {
    if (!watching) return;
    for (int i = 0; i < Screen->FormCount(); ++i) {
      auto* f = dynamic_cast<TToolForm*>(Screen->Forms(i));
      if (!f || !f->Visible() || f->Caption() != "読み込み中") continue;
      for (int c = 0; c < f->ControlCount(); ++c)
        if (auto* b = dynamic_cast<TButton*>(f->Controls(c))) {
          kvtest::click(b->Handle(), 10, 10);
          cancelled = true;
          return;
        }
    }
    QMetaObject::invokeMethod(qApp, cancel_when_shown, Qt::QueuedConnection);
  };
  run([&] {
    start_painting();
    const size_t pictures = get_app()->pictures.size();
    QMetaObject::invokeMethod(qApp, cancel_when_shown, Qt::QueuedConnection);
    uint32_t now = 0;
    test_hooks().clock = [&now] { return now += 300; };
    chord(Qt::Key_O, Qt::ControlModifier, QString(QChar(15)));
    test_hooks().clock = nullptr;
    watching = false;
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(get_app()->pictures.size(), pictures) << "nothing opened";
    expect_main_window_has_the_keys();
  });
}

}  // namespace
