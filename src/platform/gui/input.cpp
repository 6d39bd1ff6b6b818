#include "platform/gui/input.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <map>
#include <vector>

#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon-x11.h>
#include <xkbcommon/xkbcommon.h>

#include "platform/core/clock.h"
#include "platform/core/test_hooks.h"
#include "platform/core/text.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/loop.h"
#include "platform/gui/window.h"

namespace paint {

namespace {

// The Japanese layout's ¥ key (KEY_YEN), which types "\" too.
constexpr int kEvdevYen = 124;

}  // namespace

int vk_from_keysym(unsigned sym, int evdev_code) {
  if (sym >= XKB_KEY_a && sym <= XKB_KEY_z) return int(sym - XKB_KEY_a) + 'A';
  if (sym >= XKB_KEY_A && sym <= XKB_KEY_Z) return int(sym - XKB_KEY_A) + 'A';
  if (sym >= XKB_KEY_0 && sym <= XKB_KEY_9) return int(sym - XKB_KEY_0) + '0';
  if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F12) return int(sym - XKB_KEY_F1) + VK_F1;
  if (sym >= XKB_KEY_KP_0 && sym <= XKB_KEY_KP_9) return int(sym - XKB_KEY_KP_0) + VK_NUMPAD0;
  static const struct {
    unsigned sym;
    int vk;
  } table[] = {
      {XKB_KEY_BackSpace, VK_BACK}, {XKB_KEY_Tab, VK_TAB}, {XKB_KEY_ISO_Left_Tab, VK_TAB},
      {XKB_KEY_Return, VK_RETURN}, {XKB_KEY_KP_Enter, VK_RETURN}, {XKB_KEY_Escape, VK_ESCAPE},
      {XKB_KEY_space, VK_SPACE}, {XKB_KEY_Shift_L, VK_SHIFT}, {XKB_KEY_Shift_R, VK_SHIFT},
      {XKB_KEY_Control_L, VK_CONTROL}, {XKB_KEY_Control_R, VK_CONTROL}, {XKB_KEY_Alt_L, VK_MENU},
      {XKB_KEY_Alt_R, VK_MENU}, {XKB_KEY_Meta_L, VK_MENU}, {XKB_KEY_Meta_R, VK_MENU},
      {XKB_KEY_Pause, VK_PAUSE}, {XKB_KEY_Caps_Lock, VK_CAPITAL}, {XKB_KEY_Prior, VK_PRIOR},
      {XKB_KEY_Next, VK_NEXT}, {XKB_KEY_End, VK_END}, {XKB_KEY_Home, VK_HOME}, {XKB_KEY_Left, VK_LEFT},
      {XKB_KEY_Up, VK_UP}, {XKB_KEY_Right, VK_RIGHT}, {XKB_KEY_Down, VK_DOWN}, {XKB_KEY_Insert, VK_INSERT},
      {XKB_KEY_Delete, VK_DELETE}, {XKB_KEY_Menu, VK_APPS},
      {XKB_KEY_KP_Multiply, VK_MULTIPLY}, {XKB_KEY_KP_Add, VK_ADD}, {XKB_KEY_KP_Subtract, VK_SUBTRACT},
      {XKB_KEY_KP_Decimal, VK_DECIMAL}, {XKB_KEY_KP_Divide, VK_DIVIDE},
      {XKB_KEY_Henkan_Mode, VK_CONVERT}, {XKB_KEY_Muhenkan, VK_NONCONVERT},
      {XKB_KEY_Hiragana_Katakana, VK_KANA}, {XKB_KEY_Katakana, VK_KANA}, {XKB_KEY_Hiragana, VK_KANA},
      // The Japanese layout's symbol keys, by their unshifted symbol.
      {XKB_KEY_colon, VK_OEM_1}, {XKB_KEY_semicolon, VK_OEM_PLUS}, {XKB_KEY_comma, VK_OEM_COMMA},
      {XKB_KEY_minus, VK_OEM_MINUS}, {XKB_KEY_period, VK_OEM_PERIOD}, {XKB_KEY_slash, VK_OEM_2},
      {XKB_KEY_at, VK_OEM_3}, {XKB_KEY_bracketleft, VK_OEM_4}, {XKB_KEY_yen, VK_OEM_5},
      {XKB_KEY_bar, VK_OEM_5}, {XKB_KEY_bracketright, VK_OEM_6}, {XKB_KEY_asciicircum, VK_OEM_7},
      // Keys other layouts have where the Japanese one has none of these.
      {XKB_KEY_equal, VK_OEM_PLUS}, {XKB_KEY_grave, VK_OEM_3}, {XKB_KEY_apostrophe, VK_OEM_7},
  };
  if (sym == XKB_KEY_backslash) return evdev_code == kEvdevYen ? VK_OEM_5 : VK_OEM_102;
  for (const auto& e : table)
    if (e.sym == sym) return e.vk;
  return 0;
}

int vk_from_qt_key(int key, bool keypad) {
  if (keypad) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0 + VK_NUMPAD0;
    switch (key) {
      case Qt::Key_Asterisk: return VK_MULTIPLY;
      case Qt::Key_Plus: return VK_ADD;
      case Qt::Key_Minus: return VK_SUBTRACT;
      case Qt::Key_Period:
      case Qt::Key_Comma: return VK_DECIMAL;
      case Qt::Key_Slash: return VK_DIVIDE;
      case Qt::Key_Enter: return VK_RETURN;
      default: break;  // navigation keys of the keypad: as the main ones
    }
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key - Qt::Key_A + 'A';
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return key - Qt::Key_0 + '0';
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return key - Qt::Key_F1 + VK_F1;
  static const struct {
    int key;
    int vk;
  } table[] = {
      {Qt::Key_Backspace, VK_BACK}, {Qt::Key_Tab, VK_TAB}, {Qt::Key_Backtab, VK_TAB},
      {Qt::Key_Return, VK_RETURN}, {Qt::Key_Enter, VK_RETURN}, {Qt::Key_Escape, VK_ESCAPE},
      {Qt::Key_Space, VK_SPACE}, {Qt::Key_Shift, VK_SHIFT}, {Qt::Key_Control, VK_CONTROL},
      {Qt::Key_Alt, VK_MENU}, {Qt::Key_AltGr, VK_MENU}, {Qt::Key_Meta, VK_MENU}, {Qt::Key_Pause, VK_PAUSE},
      {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_PageUp, VK_PRIOR}, {Qt::Key_PageDown, VK_NEXT},
      {Qt::Key_End, VK_END}, {Qt::Key_Home, VK_HOME}, {Qt::Key_Left, VK_LEFT}, {Qt::Key_Up, VK_UP},
      {Qt::Key_Right, VK_RIGHT}, {Qt::Key_Down, VK_DOWN}, {Qt::Key_Insert, VK_INSERT},
      {Qt::Key_Delete, VK_DELETE}, {Qt::Key_Menu, VK_APPS},
      {Qt::Key_Henkan, VK_CONVERT}, {Qt::Key_Muhenkan, VK_NONCONVERT}, {Qt::Key_Hiragana_Katakana, VK_KANA},
      {Qt::Key_Katakana, VK_KANA}, {Qt::Key_Hiragana, VK_KANA},
      // Symbols, unshifted and shifted, as the Japanese layout places them.
      {Qt::Key_Colon, VK_OEM_1}, {Qt::Key_Asterisk, VK_OEM_1}, {Qt::Key_Semicolon, VK_OEM_PLUS},
      {Qt::Key_Plus, VK_OEM_PLUS}, {Qt::Key_Comma, VK_OEM_COMMA}, {Qt::Key_Less, VK_OEM_COMMA},
      {Qt::Key_Minus, VK_OEM_MINUS}, {Qt::Key_Equal, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
      {Qt::Key_Greater, VK_OEM_PERIOD}, {Qt::Key_Slash, VK_OEM_2}, {Qt::Key_Question, VK_OEM_2},
      {Qt::Key_At, VK_OEM_3}, {Qt::Key_QuoteLeft, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
      {Qt::Key_BraceLeft, VK_OEM_4}, {Qt::Key_Backslash, VK_OEM_102}, {Qt::Key_yen, VK_OEM_5},
      {Qt::Key_Bar, VK_OEM_5}, {Qt::Key_BracketRight, VK_OEM_6}, {Qt::Key_BraceRight, VK_OEM_6},
      {Qt::Key_AsciiCircum, VK_OEM_7}, {Qt::Key_AsciiTilde, VK_OEM_7}, {Qt::Key_Underscore, VK_OEM_102},
      {Qt::Key_Exclam, '1'}, {Qt::Key_QuoteDbl, '2'}, {Qt::Key_NumberSign, '3'}, {Qt::Key_Dollar, '4'},
      {Qt::Key_Percent, '5'}, {Qt::Key_Ampersand, '6'}, {Qt::Key_Apostrophe, '7'}, {Qt::Key_ParenLeft, '8'},
      {Qt::Key_ParenRight, '9'},
  };
  for (const auto& e : table)
    if (e.key == key) return e.vk;
  return 0;
}

int vk_from_key(xkb_keymap* keymap, unsigned keycode, int qt_key, bool keypad, std::string_view text) {
  if (keypad) return vk_from_qt_key(qt_key, true);
  if (keymap && keycode > 8) {
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms) > 0)
      if (int vk = vk_from_keysym(syms[0], int(keycode) - 8)) return vk;
  }
  if (text == "\\") return VK_OEM_102;
  return vk_from_qt_key(qt_key, false);
}

}  // namespace paint

namespace paint::gui {
namespace {

// The X server's connection, null on other window systems.
xcb_connection_t* x11_connection() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

// The keymap of the X server, for the unshifted keysym of a physical key.
struct x11_keymap {
  xkb_context* context = nullptr;
  xkb_keymap* keymap = nullptr;
  bool tried = false;

  xkb_keymap* get() {
    if (tried) return keymap;
    tried = true;
    xcb_connection_t* c = x11_connection();
    if (!c) return nullptr;
    if (!xkb_x11_setup_xkb_extension(c, XKB_X11_MIN_MAJOR_XKB_VERSION, XKB_X11_MIN_MINOR_XKB_VERSION,
                                     XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS, nullptr, nullptr, nullptr, nullptr))
      return nullptr;
    int device = xkb_x11_get_core_keyboard_device_id(c);
    if (device < 0) return nullptr;
    context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (context) keymap = xkb_x11_keymap_new_from_device(context, c, device, XKB_KEYMAP_COMPILE_NO_FLAGS);
    return keymap;
  }
  ~x11_keymap() {
    if (keymap) xkb_keymap_unref(keymap);
    if (context) xkb_context_unref(context);
  }
};
x11_keymap g_keymap;

// The key codes of the X keyboard whose unshifted symbol gives the virtual
// key, found once per key.
const std::vector<xkb_keycode_t>& x11_keycodes_of(int vk) {
  static std::map<int, std::vector<xkb_keycode_t>> found;
  auto it = found.find(vk);
  if (it != found.end()) return it->second;
  std::vector<xkb_keycode_t>& codes = found[vk];
  if (xkb_keymap* km = g_keymap.get())
    // The core protocol's key map covers codes 8 to 255.
    for (xkb_keycode_t code = std::max<xkb_keycode_t>(8, xkb_keymap_min_keycode(km));
         code <= std::min<xkb_keycode_t>(255, xkb_keymap_max_keycode(km)); ++code) {
      const xkb_keysym_t* syms = nullptr;
      if (xkb_keymap_key_get_syms_by_level(km, code, 0, 0, &syms) > 0 &&
          vk_from_keysym(syms[0], int(code) - 8) == vk)
        codes.push_back(code);
    }
  return codes;
}

// The code each physical key's last press reported, by X key code. A key's
// code can depend on what was held as it went down (AltGr typing "\", Shift
// on a platform without a keymap) and be let go after those: its release
// reports the code of its press, so no key stays down in the key table.
std::array<int, 256> g_pressed_vk{};

int vk_of_event(const QKeyEvent* e) {
  const quint32 code = e->nativeScanCode();
  const bool known = code > 0 && code < g_pressed_vk.size();
  if (known && e->type() == QEvent::KeyRelease && g_pressed_vk[code]) return g_pressed_vk[code];
  const QByteArray text = e->text().toUtf8();
  const int vk = vk_from_key(g_keymap.get(), code, e->key(), e->modifiers() & Qt::KeypadModifier,
                             std::string_view(text.constData(), std::size_t(text.size())));
  if (known && e->type() == QEvent::KeyPress) g_pressed_vk[code] = vk;
  return vk;
}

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
// released while another application had the focus).
class input_filter : public QObject {
protected:
  bool eventFilter(QObject* o, QEvent* e) override {
    switch (e->type()) {
      case QEvent::KeyPress:
      case QEvent::KeyRelease: {
        auto* k = static_cast<QKeyEvent*>(e);
        if (!o->isWidgetType() || k->isAutoRepeat()) break;
        if (int vk = vk_of_event(k)) set_key_down(vk, e->type() == QEvent::KeyPress);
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
        break;
      }
      case QEvent::ApplicationStateChange:
        if (o == qApp) {
          reconcile();
          application_state_changed(static_cast<QApplicationStateChangeEvent*>(e)->applicationState() ==
                                    Qt::ApplicationActive);
        }
        break;
      case QEvent::FocusIn:
        reconcile();
        break;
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

void install_input_filter() {
  static input_filter* filter = nullptr;
  if (filter) return;
  filter = new input_filter;
  filter->setParent(qApp);
  qApp->installEventFilter(filter);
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

void key_event(kv_widget* receiver, QEvent* ev) {
  auto* e = static_cast<QKeyEvent*>(ev);
  HWND h = receiver->hwnd();
  bool press = e->type() == QEvent::KeyPress;
  // A held key repeats as presses only, as the system does.
  if (!h || (!press && e->isAutoRepeat())) return;
  int vk = vk_of_event(e);
  Qt::KeyboardModifiers m = e->modifiers();
  bool sys = vk == VK_MENU || vk == VK_F10 || ((m & Qt::AltModifier) && !(m & Qt::ControlModifier));
  QPoint global = QCursor::pos();
  if (vk) {
    UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    LPARAM l = 1 | LPARAM((e->nativeScanCode() & 0xFF) << 16);
    if (!press || e->isAutoRepeat()) l |= LPARAM(1) << 30;
    if (!press) l |= LPARAM(std::uint32_t(1) << 31);
    post_input(h, msg, WPARAM(vk), l, global);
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
