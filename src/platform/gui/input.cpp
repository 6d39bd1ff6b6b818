#include "platform/gui/input.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/core/clock.h"
#include "platform/core/test_hooks.h"
#include "platform/core/text.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/loop.h"
#include "platform/gui/virtual_key.h"
#include "platform/gui/window.h"

namespace paint::gui {
namespace {

// The X server's connection, null on other window systems.
xcb_connection_t* x11_connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The keymap of the X server, for what a physical key types on each layout.
// Read when first needed and again after the server's keymap changed (another
// layout chosen, or the keyboard replaced).
struct x11_keymap {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  bool tried = false;
  int event_base = -1;  // the keyboard extension's first event code
  // The layout the last key event was typed on.
  unsigned layout = 0;
  // The key codes of each virtual key, found as asked.
  std::map<int, std::vector<xkb_keycode_t>> keycodes;

  xkb_keymap* get() {
    if (tried) return keymap;
    tried = true;
    xcb_connection_t* c = x11_connection();
    if (!c) return nullptr;
    uint8_t base = 0;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, &base, nullptr))
      return nullptr;
    event_base = base;
    int device = xkb_x11_get_core_keyboard_device_id(c);
    if (device < 0) return nullptr;
    if (!context) context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context) keymap = xkb_x11_keymap_new_from_device(context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap;
  }
  // The server's keymap changed: read it again when next needed.
  void forget() {
    if (keymap) xkb_keymap_unref(keymap);
    keymap = nullptr;
    tried = false;
    keycodes.clear();
  }
  ~x11_keymap() {
    if (keymap) xkb_keymap_unref(keymap);
    if (context) xkb_context_unref(context);
  }
};
x11_keymap g_keymap;

// The key codes of the X keyboard that give the virtual key on the layout
// last typed on, found once per key and keymap.
const std::vector<xkb_keycode_t>& x11_keycodes_of(int vk) {
  auto it = g_keymap.keycodes.find(vk);
  if (it != g_keymap.keycodes.end()) return it->second;
  xkb_keymap* km = g_keymap.get();
  std::vector<xkb_keycode_t>& codes = g_keymap.keycodes[vk];
  if (km)
    // The core protocol's key map covers codes 8 to 255.
    for (xkb_keycode_t code = std::max<xkb_keycode_t>(8, xkb_keymap_min_keycode(km));
         code <= std::min<xkb_keycode_t>(255, xkb_keymap_max_keycode(km)); ++code)
      if (vk_from_key(km, g_keymap.layout, code, 0, false, {}) == vk) codes.push_back(code);
  return codes;
}

// The code each physical key's last press reported, by X key code. A key's
// code can depend on what was held as it went down (AltGr typing "\", Shift
// on a platform without a keymap) and be let go after those: its release
// reports the code of its press, so no key stays down in the key table.
std::array<int, 256> g_pressed_vk{};

// The server time of the last key event Qt handed to the application: a
// press at or before it has reached the message queue (or been handled).
std::uint32_t g_last_key_time = 0;
bool g_key_time_known = false;
// Presses the press watch used, by virtual key and server time: Qt's copy of
// each is dropped when it arrives, so a press that stopped a script does not
// act again once the loop turns.
std::vector<std::pair<int, std::uint32_t>> g_used_presses;

// Whether the press is one the watch used (and forgets it then). Presses
// used before this event's time never come: the server sends in order.
bool take_used_press(int vk, std::uint32_t time) {
  bool used = false;
  std::erase_if(g_used_presses, [&](const std::pair<int, std::uint32_t>& p) {
    if (p.first == vk && p.second == time) used = true;
    return std::int32_t(p.second - time) <= 0;
  });
  return used;
}

// A connection of the press watch's own to the X server, asking for key
// presses on the program's top-level windows. The server gives every client
// that asks its own copy of a key event, so Qt's stream is neither read nor
// reordered by it. Closing the connection ends what it asked for.
struct x11_press_watch {
  xcb_connection_t* connection = nullptr;
  int depth = 0;
  std::vector<xcb_window_t> watched;

  void open() {
    if (!x11_connection()) return;  // another window system, or none
    connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) close();
  }
  void close() {
    if (connection) xcb_disconnect(connection);
    connection = nullptr;
    watched.clear();
  }
  // Asks for the presses on every top-level window not asked for yet (one
  // may have been made since the watch began).
  void watch_windows() {
    bool asked = false;
    for (window_rec* w : all_windows()) {
      if (!w->widget || !w->widget->isWindow()) continue;
      const QWindow* native = w->widget->windowHandle();
      if (!native) continue;
      const auto id = xcb_window_t(native->winId());
      if (std::find(watched.begin(), watched.end(), id) != watched.end()) continue;
      const std::uint32_t mask = XCB_EVENT_MASK_KEY_PRESS;
      xcb_change_window_attributes(connection, id, XCB_CW_EVENT_MASK, &mask);
      watched.push_back(id);
      asked = true;
    }
    if (asked) xcb_flush(connection);
  }
};
x11_press_watch g_press_watch;

// Keys the layer sends to the toolkit's own widgets to work them (a menu
// opened from the keyboard): neither the key table nor a window hears them.
int g_toolkit_keys = 0;

// The keys whose press went to a window as a message and whose release has
// not: a menu or a menu bar that had the keyboard meanwhile took it.
std::array<bool, 256> g_posted_down{};

// Lets a window hear the release of every key that went down on it and up
// while a menu had the keyboard, so that nothing stays down for the program.
void post_missed_releases(HWND h) {
  const QPoint global = QCursor::pos();
  for (int vk = 1; vk < int(g_posted_down.size()); ++vk) {
    if (!g_posted_down[std::size_t(vk)] || GetAsyncKeyState(vk) < 0) continue;
    g_posted_down[std::size_t(vk)] = false;
    const bool sys = vk == VK_MENU || vk == VK_F10 || GetAsyncKeyState(VK_MENU) < 0;
    const LPARAM l = 1 | (LPARAM(1) << 30) | LPARAM(std::uint32_t(1) << 31);
    enqueue(MSG{h, sys ? WM_SYSKEYUP : WM_KEYUP, WPARAM(vk), l, timeGetTime(), {global.x(), global.y()}});
  }
}

}  // namespace

int vk_of_event(const QKeyEvent* e) {
  const quint32 code = e->nativeScanCode();
  const bool known = code > 0 && code < g_pressed_vk.size();
  if (known && e->type() == QEvent::KeyRelease && g_pressed_vk[code]) return g_pressed_vk[code];
  // On X the event's state carries the layout (group) it was typed on.
  const unsigned layout = (e->nativeModifiers() >> 13) & 3;
  if (layout != g_keymap.layout) {
    g_keymap.layout = layout;
    g_keymap.keycodes.clear();
  }
  const QByteArray text = e->text().toUtf8();
  const int vk = vk_from_key(g_keymap.get(), layout, code, e->key(), e->modifiers() & Qt::KeypadModifier,
                             std::string_view(text.constData(), std::size_t(text.size())));
  if (known && e->type() == QEvent::KeyPress) g_pressed_vk[code] = vk;
  return vk;
}

namespace {

WPARAM mk_flags(Qt::MouseButtons b, Qt::KeyboardModifiers m) {
  WPARAM f = 0;
  if (b & Qt::LeftButton) f |= MK_LBUTTON;
  if (b & Qt::RightButton) f |= MK_RBUTTON;
  if (b & Qt::MiddleButton) f |= MK_MBUTTON;
  if (m & Qt::ShiftModifier) f |= MK_SHIFT;
  if (m & Qt::ControlModifier) f |= MK_CONTROL;
  return f;
}

struct last_press {
  HWND hwnd = nullptr;
  Qt::MouseButton button = Qt::NoButton;
  DWORD time = 0;
  QPoint global;
};
last_press g_last_press;

bool is_double_click(HWND h, Qt::MouseButton b, DWORD now, QPoint global) {
  window_rec* w = find_window(h);
  if (!w || !(w->class_style & CS_DBLCLKS)) return false;
  const QStyleHints* hints = QGuiApplication::styleHints();
  int dist = hints->mouseDoubleClickDistance();
  QPoint d = global - g_last_press.global;
  return g_last_press.hwnd == h && g_last_press.button == b &&
         now - g_last_press.time <= DWORD(hints->mouseDoubleClickInterval()) && std::abs(d.x()) <= dist &&
         std::abs(d.y()) <= dist;
}

// Keeps the key table in line with the window system: keys and buttons as
// they arrive anywhere in the application, and a reconciliation with the
// modifier and button state when the application or the focus changes (keys
// released while another application had the focus). Also watches the X
// server's keyboard notices (which Qt asks for, for its own keymap): a new
// keyboard or a changed keymap makes ours stale.
class input_filter : public QObject, public QAbstractNativeEventFilter {
public:
  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (g_keymap.event_base < 0 || type != "xcb_generic_event_t") return false;
    const auto* e = static_cast<const xcb_generic_event_t*>(message);
    if ((e->response_type & 0x7F) != g_keymap.event_base) return false;
    // The extension's own event type is its events' second byte: 0 a new
    // keyboard, 1 a changed keymap (the protocol's numbers; its C header is
    // not C++).
    const uint8_t xkb_type = e->pad0;
    if (xkb_type == 0 || xkb_type == 1) g_keymap.forget();
    return false;
  }

protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!o->isWidgetType() || g_toolkit_keys > 0) break;
        const auto time = std::uint32_t(k->timestamp());
        g_last_key_time = time;
        g_key_time_known = true;
        if (k->isAutoRepeat()) break;
        const int vk = vk_of_event(k);
        // Dropped whole: neither the key table nor a window hears it.
        if (e->type() == QEvent::KeyPress && vk && !g_used_presses.empty() && take_used_press(vk, time))
          return true;
        if (vk) set_key_down(vk, e->type() == QEvent::KeyPress);
        break;
      }
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease: {
        if (!o->isWidgetType()) break;
        auto* m = static_cast<QMouseEvent*>(e);
        Qt::MouseButtons b = m->buttons();
        set_key_down(VK_LBUTTON, b & Qt::LeftButton);
        set_key_down(VK_RBUTTON, b & Qt::RightButton);
        set_key_down(VK_MBUTTON, b & Qt::MiddleButton);
        if (e->type() == QEvent::MouseButtonPress) press_activates(static_cast<QWidget*>(o));
        break;
      }
      case QEvent::ApplicationStateChange:
        if (o == qApp) {
          reconcile();
          application_state_changed(static_cast<QApplicationStateChangeEvent*>(e)->applicationState() ==
                                    Qt::ApplicationActive);
        }
        break;
      case QEvent::FocusIn: {
        reconcile();
        // The keyboard is back from a menu.
        const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
        auto* w = dynamic_cast<kv_widget*>(o);
        if (w && w->hwnd() && (why == Qt::PopupFocusReason || why == Qt::MenuBarFocusReason))
          post_missed_releases(w->hwnd());
        break;
      }
      default:
        break;
    }
    return false;
  }

private:
  static void reconcile() {
    Qt::KeyboardModifiers m = QGuiApplication::queryKeyboardModifiers();
    Qt::MouseButtons b = QGuiApplication::mouseButtons();
    const struct {
      int vk;
      bool down;
    } now[] = {{VK_SHIFT, bool(m & Qt::ShiftModifier)}, {VK_CONTROL, bool(m & Qt::ControlModifier)},
               {VK_MENU, bool(m & Qt::AltModifier)}, {VK_LBUTTON, bool(b & Qt::LeftButton)},
               {VK_RBUTTON, bool(b & Qt::RightButton)}, {VK_MBUTTON, bool(b & Qt::MiddleButton)}};
    for (const auto& k : now)
      if (!k.down) set_key_down(k.vk, false);
  }
};

void post_input(HWND h, UINT msg, WPARAM w, LPARAM l, QPoint global) {
  enqueue(MSG{h, msg, w, l, timeGetTime(), {global.x(), global.y()}});
}

}  // namespace

int keyboard_key_down(int vk) {
  if (const auto& hook = test_hooks().keyboard_key_down) return hook(vk);
  xcb_connection_t* c = x11_connection();
  if (!c || xcb_connection_has_error(c)) return -1;
  const std::vector<xkb_keycode_t>& codes = x11_keycodes_of(vk);
  if (codes.empty()) return -1;
  xcb_query_keymap_reply_t* reply = xcb_query_keymap_reply(c, xcb_query_keymap(c), nullptr);
  if (!reply) return -1;
  bool down = false;
  for (xkb_keycode_t code : codes) down = down || (reply->keys[code / 8] >> (code % 8)) & 1;
  std::free(reply);
  return down ? 1 : 0;
}

void begin_press_watch() {
  if (g_press_watch.depth++ == 0) g_press_watch.open();
  if (g_press_watch.connection) g_press_watch.watch_windows();
}

void end_press_watch() {
  if (g_press_watch.depth > 0 && --g_press_watch.depth == 0) g_press_watch.close();
}

bool take_watched_press(int vk) {
  xcb_connection_t* c = g_press_watch.connection;
  if (!c) return false;
  if (xcb_connection_has_error(c)) {
    g_press_watch.close();
    return false;
  }
  g_press_watch.watch_windows();
  const std::vector<xkb_keycode_t>& codes = x11_keycodes_of(vk);
  bool pressed = false;
  // Every event is a copy: what is not a press of the key is just dropped.
  while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
    if ((e->response_type & 0x7F) == XCB_KEY_PRESS) {
      const auto* k = reinterpret_cast<const xcb_key_press_event_t*>(e);
      const bool delivered = g_key_time_known && std::int32_t(k->time - g_last_key_time) <= 0;
      if (!delivered && std::find(codes.begin(), codes.end(), k->detail) != codes.end()) {
        pressed = true;
        g_used_presses.emplace_back(vk, k->time);
      }
    }
    std::free(e);
  }
  return pressed;
}

void install_input_filter() {
  static input_filter* filter = nullptr;
  if (filter) return;
  filter = new input_filter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
  qApp->installNativeEventFilter(filter);
  QObject::connect(qApp, &QApplication::focusChanged, [](QWidget*, QWidget* now) {
    HWND h = now ? hwnd_of_widget(now) : nullptr;
    if (h || !now) focus_moved_to(h);
  });
}

void mouse_event(kv_widget* receiver, QEvent* ev) {
  auto* e = static_cast<QMouseEvent*>(ev);
  if (e->type() == QEvent::MouseButtonDblClick) return;  // found from the presses themselves
  HWND h = receiver->hwnd();
  if (!h) return;
  QPoint global = e->globalPosition().toPoint();
  HWND target = GetCapture();
  if (!target) {
    target = h;
    // Without a capture the window under the pointer gets the message, also
    // while the window system keeps sending a held button's moves here.
    if (!receiver->rect().contains(e->position().toPoint())) {
      target = hwnd_of_widget(QApplication::widgetAt(global));
      if (!target) return;
    }
  }
  window_rec* w = find_window(target);
  if (!w) return;
  QPoint local = global - client_origin(*w);
  UINT base = 0;
  switch (e->button()) {
    case Qt::LeftButton: base = WM_LBUTTONDOWN; break;
    case Qt::RightButton: base = WM_RBUTTONDOWN; break;
    case Qt::MiddleButton: base = WM_MBUTTONDOWN; break;
    default: break;
  }
  DWORD now = timeGetTime();
  UINT msg;
  if (e->type() == QEvent::MouseMove) {
    msg = WM_MOUSEMOVE;
  } else if (!base) {
    return;  // other buttons
  } else if (e->type() == QEvent::MouseButtonPress) {
    if (is_double_click(target, e->button(), now, global)) {
      msg = base + 2;
      g_last_press = last_press{};  // a third press is a new click
    } else {
      msg = base;
      g_last_press = last_press{target, e->button(), now, global};
    }
  } else {
    msg = base + 1;
  }
  post_input(target, msg, mk_flags(e->buttons(), e->modifiers()), MAKELPARAM(local.x(), local.y()), global);
}

void wheel_event(kv_widget* receiver, QEvent* ev) {
  auto* e = static_cast<QWheelEvent*>(ev);
  HWND h = receiver->hwnd();
  int delta = e->angleDelta().y();
  if (!h || delta == 0) return;  // pixel-only and horizontal scrolling have no message here
  QPoint global = e->globalPosition().toPoint();
  WPARAM w = MAKEWPARAM(int(mk_flags(e->buttons(), e->modifiers())), delta);
  post_input(h, WM_MOUSEWHEEL, w, MAKELPARAM(global.x(), global.y()), global);
}

void send_toolkit_key(QWidget* to, int qt_key) {
  QPointer<QWidget> target(to);
  ++g_toolkit_keys;
  for (QEvent::Type t : {QEvent::KeyPress, QEvent::KeyRelease}) {
    if (!target) break;
    QKeyEvent e(t, qt_key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &e);
  }
  --g_toolkit_keys;
}

void key_event(kv_widget* receiver, QEvent* ev) {
  auto* e = static_cast<QKeyEvent*>(ev);
  HWND h = receiver->hwnd();
  bool press = e->type() == QEvent::KeyPress;
  // A held key repeats as presses only, as the system does.
  if (!h || (!press && e->isAutoRepeat()) || g_toolkit_keys > 0) return;
  int vk = vk_of_event(e);
  Qt::KeyboardModifiers m = e->modifiers();
  bool sys = vk == VK_MENU || vk == VK_F10 || ((m & Qt::AltModifier) && !(m & Qt::ControlModifier));
  const bool alt = (m & Qt::AltModifier) || (vk == VK_MENU && press);
  QPoint global = QCursor::pos();
  LPARAM l = 1 | LPARAM((e->nativeScanCode() & 0xFF) << 16);
  if (alt) l |= KEY_ALT_DOWN;
  if (vk) {
    UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM key_l = l;
    if (!press || e->isAutoRepeat()) key_l |= LPARAM(1) << 30;
    if (!press) key_l |= LPARAM(std::uint32_t(1) << 31);
    post_input(h, msg, WPARAM(vk), key_l, global);
    if (std::size_t(vk) < g_posted_down.size()) g_posted_down[std::size_t(vk)] = press;
  }
  if (press && sys && alt) {
    // The character of an Alt combination, queued right behind its key as
    // the system's translation does (the menu bar's access keys): what the
    // key types, or its letter or digit where the layout types something
    // else with it.
    const QString text = e->text();
    int c = 0;
    if (text.size() == 1 && text[0].unicode() >= 0x20 && text[0].unicode() < 0x7F) c = text[0].unicode();
    else if (vk >= 'A' && vk <= 'Z') c = vk - 'A' + 'a';
    else if (vk >= '0' && vk <= '9') c = vk;
    if (c) post_input(h, WM_SYSCHAR, WPARAM(c), l, global);
  }
  if (press && !sys) {
    // One WM_CHAR per byte of the UTF-8 text.
    QByteArray text = e->text().toUtf8();
    for (char c : text) {
      auto b = static_cast<unsigned char>(c);
      if (b == 0x7F || b == 0) continue;
      post_input(h, WM_CHAR, WPARAM(b), 1, global);
    }
  }
}

void input_method_event(kv_widget* receiver, QEvent* ev) {
  auto* e = static_cast<QInputMethodEvent*>(ev);
  HWND h = receiver->hwnd();
  window_rec* w = find_window(h);
  if (!w) return;
  QPoint global = QCursor::pos();
  if (!e->commitString().isEmpty()) {
    w->ime_pending.push_back(e->commitString().toStdString());
    post_input(h, WM_IME_COMPOSITION, 0, GCS_RESULTSTR, global);
  } else if (!e->preeditString().isEmpty()) {
    post_input(h, WM_IME_COMPOSITION, 0, GCS_COMPSTR, global);
  }
  e->accept();
}

void ime_message_taken(HWND h) {
  window_rec* w = find_window(h);
  if (!w || w->ime_pending.empty()) return;
  w->ime_result = std::move(w->ime_pending.front());
  w->ime_pending.erase(w->ime_pending.begin());
}

}  // namespace paint::gui

using namespace paint::gui;

BOOL GetCursorPos(POINT* p) {
  if (!p) return FALSE;
  if (const auto& hook = paint::test_hooks().cursor_pos) {
    *p = hook();
    return TRUE;
  }
  if (!gui_is_running()) return FALSE;
  QPoint q = QCursor::pos();
  *p = POINT{q.x(), q.y()};
  return TRUE;
}

HIMC ImmGetContext(HWND h) { return find_window(h) ? reinterpret_cast<HIMC>(h) : nullptr; }

BOOL ImmReleaseContext(HWND, HIMC) { return TRUE; }

LONG ImmGetCompositionStringA(HIMC imc, DWORD index, void* buf, DWORD size) {
  window_rec* w = find_window(reinterpret_cast<HWND>(imc));
  if (!w || index != GCS_RESULTSTR) return 0;
  if (!buf || size == 0) return LONG(w->ime_result.size());
  std::string t = paint::cut_bytes(w->ime_result, size);
  std::memcpy(buf, t.data(), t.size());
  return LONG(t.size());
}
