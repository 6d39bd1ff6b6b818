// The keyboard of the running program as the window system delivers it: a
// key goes to the open drop-down, else to the widget with the keyboard focus,
// else to the active window, and a press is offered to the shortcuts first.
//
// For a program test's scenario (program_run.h).
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QString>
#include <QWidget>

#include "../platform/gui/vcl/vcl_test_util.h"
#include "program_run.h"
#include "sgui/korvel_paint_form.h"
#include "sgui/ui_mgr.h"

namespace kvtest {

// Where the window system sends a key: the open drop-down, else the widget
// with the keyboard focus, else the active window; null when no window of
// the program is active (the keys go to no window of it).
inline QWidget* keyboard_widget() {
  if (QWidget* popup = QApplication::activePopupWidget()) return popup;
  if (QWidget* focus = QApplication::focusWidget()) return focus;
  return QApplication::activeWindow();
}

// One key event where the window system sends it, handled before it returns;
// a press is offered to the shortcuts first.
inline void send_key(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {}) {
  QWidget* to = keyboard_widget();
  ASSERT_NE(to, nullptr) << "the keys go to no window of the program";
  if (type == QEvent::KeyPress) {
    QKeyEvent offer(QEvent::ShortcutOverride, key, mods, text);
    QCoreApplication::sendEvent(to, &offer);
  }
  QKeyEvent e(type, key, mods, text);
  QCoreApplication::sendEvent(to, &e);
  pump();
}

// The active main window's widget.
inline QWidget* main_window() { return widget_of(paint::get_active_main_form()->Handle()); }

}  // namespace kvtest
