// Helpers for the class library's tests: a running application whose message
// boxes and file dialogs are answered by hooks, and input synthesised as the
// window system would deliver it.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <functional>
#include <string>
#include <vector>

#include "../gui_test_util.h"
#include "platform/core/test_hooks.h"
#include "platform/gui/vcl/controls.h"
#include "platform/gui/vcl/dialogs.h"
#include "platform/gui/vcl/forms.h"
#include "platform/gui/vcl/vcl_internal.h"

namespace kvtest {

class vcl_fixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { Application->Initialize(); }
  void SetUp() override {
    hooks_ = std::make_unique<paint::scoped_test_hooks>();
    // Every clock reading is a second later: presses never pair into double
    // clicks unless a test sets its own clock.
    paint::test_hooks().clock = [] {
      static std::uint32_t t = 0;
      return t += 1000;
    };
    auto& h = paint::test_hooks();
    h.message_box_log.clear();
    h.file_dialog_log.clear();
    h.message_box = [](const paint::message_box_call&) { return IDOK; };
    Application->OnIdle = nullptr;
    Application->OnMessage = nullptr;
    Application->Terminated = false;
    Application->Title = "KorvelPaint";
    pump();
  }
  void TearDown() override {
    pump();
    Application->OnIdle = nullptr;
    Application->OnMessage = nullptr;
    Application->Terminated = false;
    hooks_.reset();
    // A quit posted by a test must not reach the next one.
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      if (m.message != WM_QUIT) DispatchMessageA(&m);
    }
  }
  // Handles everything waiting, paints included, without idle.
  static void pump() {
    for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  }
  static const std::vector<paint::message_box_call>& boxes() { return paint::test_hooks().message_box_log; }

private:
  std::unique_ptr<paint::scoped_test_hooks> hooks_;
};

// widget_of, screen_point and mouse come from the GUI layer's helpers.

// Press and release of the left button at (x, y), each handled before the next.
inline void click(HWND h, int x, int y) {
  mouse(h, QEvent::MouseButtonPress, x, y, Qt::LeftButton, Qt::LeftButton);
  Application->ProcessMessages();
  mouse(h, QEvent::MouseButtonRelease, x, y, Qt::LeftButton, Qt::NoButton);
  Application->ProcessMessages();
}

// A click on a title of a menu bar as the window system delivers it: the
// press on the bar, the release to the drop-down once that has the mouse;
// each handled before the next.
inline void click_menu_title(QMenuBar* bar, QAction* title) {
  const QPoint at = bar->actionGeometry(title).center(), global = bar->mapToGlobal(at);
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), QPointF(global), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QCoreApplication::sendEvent(bar, &press);
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
  QWidget* to = QApplication::activePopupWidget() ? QApplication::activePopupWidget() : bar;
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to->mapFromGlobal(global)), QPointF(global),
                      Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(to, &release);
  for (int i = 0; i < 5; ++i) Application->ProcessMessages();
}

inline void key_to(QWidget* w, int qt_key, const QString& text = {}) {
  QKeyEvent press(QEvent::KeyPress, qt_key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, qt_key, Qt::NoModifier, text);
  QCoreApplication::sendEvent(w, &release);
}

// Runs fn once from a timer while a modal loop (a popup menu) is running.
class later {
public:
  explicit later(std::function<void()> fn, unsigned ms = 10) : fn_(std::move(fn)) {
    id_ = SetTimer(nullptr, 0, ms, &later::tick);
    current() = this;
  }
  ~later() {
    if (id_) KillTimer(nullptr, id_);
    current() = nullptr;
  }

private:
  static later*& current() {
    static later* c = nullptr;
    return c;
  }
  static void tick(HWND, UINT, UINT_PTR id, DWORD) {
    later* l = current();
    if (!l || l->id_ != id) return;
    KillTimer(nullptr, id);
    l->id_ = 0;
    l->fn_();
  }
  std::function<void()> fn_;
  UINT_PTR id_ = 0;
};

// The colour of a pixel of a window's surface.
inline COLORREF pixel(HWND h, int x, int y) {
  HDC dc = GetDC(h);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(h, dc);
  return c;
}

}  // namespace kvtest
