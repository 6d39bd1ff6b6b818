// Shared internals of the GUI layer: the window registry, the Qt widget behind
// each window, the message queue. Only the layer's own sources include this.
#pragma once

#include <QImage>
#include <QPointer>
#include <QRegion>
#include <QWidget>
#include <QVariant>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/gui_types.h"

class QKeyEvent;

namespace paint::gui {

class kv_widget;

// One emulated window.
struct window_rec {
  HWND id = nullptr;
  std::string class_name;
  UINT class_style = 0;
  HBRUSH background = nullptr;
  WNDPROC proc = nullptr;
  LONG_PTR user_data = 0;
  DWORD style = 0, ex_style = 0;
  HWND parent = nullptr;
  std::string text;
  QPointer<kv_widget> widget;
  QImage surface;          // RGB32, the client size
  QRect rect;              // relative to the parent's client area (top-level: the screen)
  bool shown = false;
  bool enabled = true;
  bool minimized = false;
  bool destroying = false;  // WM_DESTROY is on its way: a second DestroyWindow does nothing
  QRegion update;          // client coordinates
  bool erase = false;
  HCURSOR cursor = nullptr;
  bool accept_files = false;
  std::string ime_result;            // what ImmGetCompositionStringA reads
  std::vector<std::string> ime_pending;  // committed texts whose messages wait in the queue
};

// Registry (GUI thread; PostMessage asks alive() under a lock).
window_rec* find_window(HWND h);
bool alive(HWND h);
// Windows in creation order (parents before their children).
std::vector<window_rec*> all_windows();
std::vector<HWND> children_of(HWND h);
HWND hwnd_of_widget(const QWidget* w);  // our window at or above w

// Deletes the widgets of destroyed windows when no event handler runs.
void purge_widgets();

// Sends the X server what the toolkit has queued for it (a window hidden),
// handling no event: the screen shows it even when the program works on
// before its loop next runs. Nothing on other window systems (display.cpp).
void flush_display();

// The message queue (loop.cpp). Thread-safe.
void enqueue(const MSG& m);
void wake_loop();
// Takes the first queued press of the key (WM_KEYDOWN or WM_SYSKEYDOWN) out
// of the queue, with the character (WM_CHAR or WM_SYSCHAR) queued right
// behind it; false when none waits.
bool take_queued_key_press(int vk);
// How many messages the loop has taken from the queue so far (GUI thread).
std::uint64_t messages_taken();
// Takes the first queued WM_QUIT out of the queue, its exit code into code;
// false when none waits.
bool take_queued_quit(int* code);

// Flushing of surfaces to the screen (window.cpp).
void flush_window(window_rec& w, const QRect& r);
// Visible when it and all its ancestors are shown.
bool visible_tree(const window_rec& w);
// Top-left of the window's client area on the screen.
QPoint client_origin(const window_rec& w);

// Focus tracking (window.cpp): sends KILLFOCUS/SETFOCUS when it changes.
void focus_moved_to(HWND h);
// A button pressed on a widget (window.cpp): its top-level window of ours
// comes to the front and becomes active unless it is already, takes no
// activation or is disabled. The window systems the program was made for
// activate a window on every click; an X server without a window manager
// does not, and the program's active document window follows activation.
void press_activates(QWidget* pressed);

// Input (input.cpp), called from the widget's event handlers.
void mouse_event(kv_widget* receiver, QEvent* e);
void wheel_event(kv_widget* receiver, QEvent* e);
void key_event(kv_widget* receiver, QEvent* e);
void input_method_event(kv_widget* receiver, QEvent* e);
void install_input_filter();  // the application-wide key-state feed
// Sends a press and release of the key to one of the toolkit's own widgets
// (a menu bar) to work it: the key table and the windows do not hear them.
void send_toolkit_key(QWidget* to, int qt_key);
// The virtual-key code of a key event on the keyboard's layout
// (virtual_key.h); a release reports the code of its key's press.
int vk_of_event(const QKeyEvent* e);
// Whether the keyboard has the key down now, asked of the window system
// directly (no event is taken): 1 or 0, or -1 where it cannot say (no X
// server, or a key with no place on the keyboard map).
int keyboard_key_down(int vk);
// Presses on the program's windows while the loop does not turn, seen on a
// connection of the watch's own to the X server (nothing where there is no X
// server). begin and end nest. take_watched_press answers whether the key
// went down since the last answer (or the begin), leaving out presses the
// loop has taken from the window system already (those are in the queue, or
// handled); the presses it answers with are dropped when the loop takes them
// later.
void begin_press_watch();
void end_press_watch();
bool take_watched_press(int vk);
// Moves the front of the window's committed input-method texts into the text
// ImmGetCompositionStringA reads; called as the message is taken from the queue.
void ime_message_taken(HWND h);

// Cursors (cursor.cpp).
void apply_window_cursor(window_rec& w);

// Drops (drop.cpp).
bool drop_event(kv_widget* receiver, QEvent* e);

// The application's activation changed (loop.cpp).
void application_state_changed(bool active);

// Timers die with their window (loop.cpp).
void kill_window_timers(HWND h);

// The Qt widget behind a window: it shows the surface and turns Qt events into
// messages.
class kv_widget : public QWidget {
public:
  kv_widget(HWND h, QWidget* parent, Qt::WindowFlags flags);
  HWND hwnd() const { return hwnd_; }
  void detach() { hwnd_ = nullptr; }

protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void changeEvent(QEvent* e) override;
  bool focusNextPrevChild(bool next) override;
  QVariant inputMethodQuery(Qt::InputMethodQuery q) const override;

private:
  HWND hwnd_;
};

}  // namespace paint::gui
