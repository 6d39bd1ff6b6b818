// Helpers for the GUI layer's tests: a running session, a recording window
// class, and Qt input events synthesised into a window's widget.
#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <vector>

#include "platform/gui/gui_internal.h"
#include "platform/gui/loop.h"
#include "platform/gui/window.h"

namespace kvtest {

struct logged {
  HWND hwnd;
  UINT msg;
  WPARAM w;
  LPARAM l;
  // A WINDOWPOS lives on the sender's stack only while it is sent: its flags
  // are copied when the message arrives.
  UINT pos_flags = 0;
};

// Every message the recording windows receive, in order.
inline std::vector<logged>& message_log() {
  static std::vector<logged> log;
  return log;
}

inline LRESULT recording_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  logged m{h, msg, w, l};
  if (msg == WM_WINDOWPOSCHANGED)
    m.pos_flags = reinterpret_cast<const WINDOWPOS*>(l)->flags;
  message_log().push_back(m);
  return DefWindowProcA(h, msg, w, l);
}

// The log without the messages a test does not look at.
inline std::vector<logged> log_of(std::initializer_list<UINT> only) {
  std::vector<logged> out;
  for (const logged& m : message_log())
    for (UINT k : only)
      if (m.msg == k) out.push_back(m);
  return out;
}

inline const char* recording_class() {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = recording_proc;
    wc.lpszClassName = "KvTestWindow";
    RegisterClassA(&wc);
    registered = true;
  }
  return "KvTestWindow";
}

class gui_fixture : public ::testing::Test {
protected:
  static void SetUpTestSuite() { gui_init(); }
  void SetUp() override {
    paint::pump_messages();
    message_log().clear();
    paint::set_idle_hook(nullptr);
    paint::set_message_hook(nullptr);
  }
  void TearDown() override {
    paint::set_idle_hook(nullptr);
    paint::set_message_hook(nullptr);
    for (HWND h : created_)
      if (IsWindow(h)) DestroyWindow(h);
    paint::pump_messages();
    message_log().clear();
  }
  HWND top(int x, int y, int w, int h) {
    HWND t = CreateWindowExA(0, recording_class(), "test", WS_OVERLAPPED | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                             nullptr, nullptr);
    created_.push_back(t);
    return t;
  }
  HWND child(HWND parent, int x, int y, int w, int h) {
    return CreateWindowExA(0, recording_class(), "child", WS_CHILD | WS_VISIBLE, x, y, w, h, parent, nullptr, nullptr,
                           nullptr);
  }

private:
  std::vector<HWND> created_;
};

inline QWidget* widget_of(HWND h) {
  paint::gui::window_rec* w = paint::gui::find_window(h);
  return w ? w->widget.data() : nullptr;
}

inline QPoint screen_point(HWND h, int x, int y) {
  POINT p{x, y};
  ClientToScreen(h, &p);
  return QPoint(p.x, p.y);
}

// A mouse event delivered to h's widget at client (x, y) of h.
inline void mouse(HWND h, QEvent::Type type, int x, int y, Qt::MouseButton button, Qt::MouseButtons buttons,
                  Qt::KeyboardModifiers mods = Qt::NoModifier) {
  QWidget* w = widget_of(h);
  if (!w) return;  // the window went away (its control was deleted)
  QMouseEvent e(type, QPointF(x, y), QPointF(screen_point(h, x, y)), button, buttons, mods);
  QCoreApplication::sendEvent(w, &e);
}

inline void key(HWND h, QEvent::Type type, int qt_key, Qt::KeyboardModifiers mods, const QString& text = {},
                bool autorepeat = false) {
  QKeyEvent e(type, qt_key, mods, text, autorepeat);
  QCoreApplication::sendEvent(widget_of(h), &e);
}

}  // namespace kvtest
