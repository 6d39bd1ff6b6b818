#include "platform/gui/window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QResizeEvent>
#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/core/clock.h"
#include "platform/core/text.h"
#include "platform/gui/gdi_internal.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/loop.h"
#include "platform/gui/window_styles.h"

namespace paint::gui {
namespace {

struct class_rec {
  std::string name;
  WNDCLASSA wc;
};

std::vector<class_rec> g_classes;
// Live windows by id. Only the GUI thread changes it, under the lock, so other
// threads may ask whether a handle lives.
std::map<std::uintptr_t, std::unique_ptr<window_rec>> g_windows;
std::mutex g_registry_mutex;
std::uintptr_t g_last_id = 0x10000;  // ids only grow: a handle is never reused
std::vector<HWND> g_z_order;         // top-level windows, front first
HWND g_capture = nullptr;
HWND g_focus = nullptr;
HWND g_locked = nullptr;
// Widgets of destroyed windows, deleted once no event handler is running.
std::vector<QPointer<QWidget>> g_dead_widgets;
int g_handler_depth = 0;

std::uintptr_t key(HWND h) { return reinterpret_cast<std::uintptr_t>(h); }

// The offscreen platform has no pointer grabs (routing works without them).
bool can_grab() { return QGuiApplication::platformName() != "offscreen"; }

bool same_text_ci(const std::string& a, const char* b) {
  if (!b) return false;
  std::size_t n = std::strlen(b);
  if (n != a.size()) return false;
  for (std::size_t i = 0; i < n; ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

const class_rec* find_class(const char* name) {
  for (auto& c : g_classes)
    if (same_text_ci(c.name, name)) return &c;
  return nullptr;
}

QRect rect_of(const RECT& r) { return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1)); }

RECT to_rect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

class handler_scope {
public:
  handler_scope() { ++g_handler_depth; }
  ~handler_scope() { --g_handler_depth; }
};

void purge_dead_widgets() {
  if (g_handler_depth > 0) return;
  auto dead = std::move(g_dead_widgets);
  g_dead_widgets.clear();
  for (auto& w : dead) delete w.data();
}

// Qt remembers the focus child of every ancestor up to the top-level widget as
// a plain pointer, and mends only the chain it can still walk when the focus
// moves. A widget that leaves its window (taken out to another parent or
// deleted after being taken out) would leave that window pointing at it, and
// the next widget made in the window reads the stale pointer. So the focus
// inside w is given up while w still hangs in its window.
void drop_focus_within(QWidget* w) {
  if (!w) return;
  QWidget* f = w->window()->focusWidget();
  if (f && (f == w || w->isAncestorOf(f))) f->clearFocus();
}

bool is_in_tree(HWND h, HWND root) {
  for (window_rec* w = find_window(h); w; w = find_window(w->parent))
    if (w->id == root) return true;
  return false;
}

// Resizes the surface keeping its top-left content.
void resize_surface(window_rec& w, QSize size) {
  if (w.surface.size() == size) return;
  QImage next(size.expandedTo(QSize(0, 0)), QImage::Format_RGB32);
  if (next.isNull()) {
    w.surface = QImage();
    return;
  }
  next.fill(Qt::white);
  if (!w.surface.isNull()) {
    QPainter p(&next);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawImage(0, 0, w.surface);
  }
  w.surface = std::move(next);
}

void invalidate_region(window_rec& w, const QRegion& r, bool erase) {
  QRegion clipped = r.intersected(QRect(QPoint(0, 0), w.rect.size()));
  if (clipped.isEmpty()) return;
  w.update += clipped;
  if (erase) w.erase = true;
}

// Applies a new rectangle and visibility, invalidates what the change uncovers
// and sends WM_WINDOWPOSCHANGED when something changed.
void change_window(HWND h, QRect next, bool show, bool from_system) {
  window_rec* w = find_window(h);
  if (!w) return;
  next.setWidth(std::max(0, next.width()));
  next.setHeight(std::max(0, next.height()));
  QRect old = w->rect;
  bool was_shown = w->shown;
  if (old == next && was_shown == show) return;
  bool resized = old.size() != next.size();
  w->rect = next;
  w->shown = show;
  if (resized) {
    resize_surface(*w, next.size());
    invalidate_region(*w, QRect(QPoint(0, 0), next.size()), true);
  }
  if (show && !was_shown) invalidate_region(*w, QRect(QPoint(0, 0), next.size()), true);
  if (window_rec* p = find_window(w->parent); p && was_shown) {
    QRegion uncovered = QRegion(old) - (show ? QRegion(next) : QRegion());
    invalidate_region(*p, uncovered, true);
  }
  if (!from_system && w->widget) {
    if (next != old) w->widget->setGeometry(next);
    if (show != was_shown) {
      if (show && w->minimized) w->widget->showMinimized();
      else w->widget->setVisible(show);
    }
  }
  WINDOWPOS pos{h, nullptr, next.x(), next.y(), next.width(), next.height(), 0};
  if (old.topLeft() == next.topLeft()) pos.flags |= SWP_NOMOVE;
  if (!resized) pos.flags |= SWP_NOSIZE;
  if (show && !was_shown) pos.flags |= SWP_SHOWWINDOW;
  if (!show && was_shown) pos.flags |= SWP_HIDEWINDOW;
  SendMessageA(h, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

void to_front(HWND h) {
  auto it = std::find(g_z_order.begin(), g_z_order.end(), h);
  if (it == g_z_order.end()) return;
  g_z_order.erase(it);
  g_z_order.insert(g_z_order.begin(), h);
}

HWND g_active = nullptr;
// The key whose release selects the menu bar: Alt pressed alone or F10, when
// the default handling saw its press and no other key came between (0: none).
int g_menu_key = 0;

// WM_ACTIVATE as the system orders it: WA_INACTIVE to the window that loses
// the activation (lParam the new one) before WA_ACTIVE to the new one (lParam
// the old one). The window system reports the two the other way round.
bool takes_no_activation(HWND h) {
  window_rec* w = find_window(h);
  return w && (w->ex_style & WS_EX_NOACTIVATE);
}

void window_activation(HWND h, bool active) {
  if (active) {
    if (takes_no_activation(h)) {
      // Some window systems activate every window they show: a no-activate
      // window hands the activation straight back and hears nothing of it.
      if (window_rec* old = find_window(g_active); old && old->widget) old->widget->activateWindow();
      return;
    }
    if (g_active == h) return;
    HWND old = alive(g_active) ? g_active : nullptr;
    g_active = h;
    to_front(h);
    if (old) SendMessageA(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(h));
    if (g_active == h) SendMessageA(h, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
  } else if (g_active == h) {
    // Lost only for the moment to a no-activate window, which hands it back.
    if (takes_no_activation(hwnd_of_widget(QApplication::activeWindow()))) return;
    g_active = nullptr;  // no window of ours took over
    SendMessageA(h, WM_ACTIVATE, WA_INACTIVE, 0);
  }
}

void destroy_tree(HWND h) {
  if (window_rec* w = find_window(h)) w->destroying = true;
  SendMessageA(h, WM_DESTROY, 0, 0);
  for (HWND c : children_of(h)) destroy_tree(c);
  kill_window_timers(h);
  if (g_capture == h) ReleaseCapture();
  if (g_focus == h) g_focus = nullptr;
  if (g_locked == h) g_locked = nullptr;
  if (g_active == h) g_active = nullptr;
  window_rec* w = find_window(h);
  if (!w) return;
  if (w->widget) w->widget->detach();
  std::unique_ptr<window_rec> gone;
  {
    std::lock_guard lock(g_registry_mutex);
    auto it = g_windows.find(key(h));
    gone = std::move(it->second);
    g_windows.erase(it);
  }
  g_z_order.erase(std::remove(g_z_order.begin(), g_z_order.end(), h), g_z_order.end());
}

}  // namespace

window_rec* find_window(HWND h) {
  if (!h) return nullptr;
  auto it = g_windows.find(key(h));
  return it == g_windows.end() ? nullptr : it->second.get();
}

bool alive(HWND h) {
  std::lock_guard lock(g_registry_mutex);
  return h && g_windows.count(key(h)) != 0;
}

std::vector<window_rec*> all_windows() {
  std::vector<window_rec*> out;
  out.reserve(g_windows.size());
  for (auto& [id, w] : g_windows) out.push_back(w.get());
  return out;
}

std::vector<HWND> children_of(HWND h) {
  std::vector<HWND> out;
  for (auto& [id, w] : g_windows)
    if (w->parent == h && (w->style & WS_CHILD)) out.push_back(w->id);
  return out;
}

HWND hwnd_of_widget(const QWidget* w) {
  for (; w; w = w->parentWidget())
    if (auto* k = dynamic_cast<const kv_widget*>(w)) return k->hwnd();
  return nullptr;
}

void press_activates(QWidget* pressed) {
  // A press while a popup is open only closes the popup.
  if (!pressed || QApplication::activePopupWidget()) return;
  const HWND h = hwnd_of_widget(pressed->window());
  const window_rec* w = find_window(h);
  if (!w || (w->style & WS_CHILD) || (w->ex_style & WS_EX_NOACTIVATE) || !w->enabled) return;
  if (GetActiveWindow() != h) SetForegroundWindow(h);
}

bool visible_tree(const window_rec& w) {
  for (const window_rec* p = &w; p; p = find_window(p->parent)) {
    if (!p->shown) return false;
    if (!(p->style & WS_CHILD)) break;
  }
  return true;
}

QPoint client_origin(const window_rec& w) {
  QPoint o = w.rect.topLeft();
  if (w.style & WS_CHILD)
    if (window_rec* p = find_window(w.parent)) o += client_origin(*p);
  return o;
}

void flush_window(window_rec& w, const QRect& r) {
  if (w.widget && !r.isEmpty()) w.widget->update(r);
}

void focus_moved_to(HWND h) {
  if (h == g_focus) return;
  HWND old = g_focus;
  g_focus = h;
  if (alive(old)) SendMessageA(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(h), 0);
  if (g_focus == h && alive(h)) SendMessageA(h, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
}


void purge_widgets() { purge_dead_widgets(); }

// ---------------------------------------------------------------------------
// The widget

kv_widget::kv_widget(HWND h, QWidget* parent, Qt::WindowFlags flags) : QWidget(parent, flags), hwnd_(h) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  setAttribute(Qt::WA_InputMethodEnabled);
  setMouseTracking(true);
  setFocusPolicy(Qt::NoFocus);
}

bool kv_widget::event(QEvent* e) {
  handler_scope scope;
  if (!hwnd_) return QWidget::event(e);
  switch (e->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
      mouse_event(this, e);
      return true;
    case QEvent::Wheel:
      wheel_event(this, e);
      return true;
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
      // Tab and arrows reach the window like any key; dialog navigation is the
      // class library's, after WM_GETDLGCODE.
      key_event(this, e);
      return true;
    case QEvent::ShortcutOverride:
      e->accept();  // keys go to the window, not to shortcuts
      return true;
    case QEvent::InputMethod:
      input_method_event(this, e);
      return true;
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
      if (drop_event(this, e)) return true;
      break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
      if (isWindow()) window_activation(hwnd_, e->type() == QEvent::WindowActivate);
      break;
    default:
      break;
  }
  return QWidget::event(e);
}

void kv_widget::paintEvent(QPaintEvent* e) {
  window_rec* w = find_window(hwnd_);
  if (!w || w->surface.isNull()) return;
  QPainter p(this);
  p.setCompositionMode(QPainter::CompositionMode_Source);
  for (const QRect& r : e->region()) p.drawImage(r.topLeft(), w->surface, r);
}

void kv_widget::resizeEvent(QResizeEvent*) {
  handler_scope scope;
  window_rec* w = find_window(hwnd_);
  if (!w || !isWindow()) return;
  // A top-level window resized by the user or the window manager.
  QRect next(w->rect.topLeft(), size());
  if (next != w->rect) change_window(hwnd_, next, w->shown, true);
}

void kv_widget::moveEvent(QMoveEvent*) {
  handler_scope scope;
  window_rec* w = find_window(hwnd_);
  if (!w || !isWindow()) return;
  QRect next(geometry().topLeft(), w->rect.size());
  if (next != w->rect) change_window(hwnd_, next, w->shown, true);
}

void kv_widget::closeEvent(QCloseEvent* e) {
  e->ignore();  // the program decides: WM_CLOSE, whose default destroys the window
  if (hwnd_) PostMessageA(hwnd_, WM_CLOSE, 0, 0);
}

void kv_widget::changeEvent(QEvent* e) {
  if (e->type() == QEvent::WindowStateChange && hwnd_) {
    window_rec* w = find_window(hwnd_);
    bool min = isMinimized();
    if (w && min != w->minimized) {
      w->minimized = min;
      if (min) PostMessageA(hwnd_, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    }
  }
  QWidget::changeEvent(e);
}

bool kv_widget::focusNextPrevChild(bool) { return false; }

QVariant kv_widget::inputMethodQuery(Qt::InputMethodQuery q) const {
  switch (q) {
    case Qt::ImEnabled:
      return true;
    case Qt::ImCursorRectangle:
      return QRect(0, 0, 1, 16);
    default:
      return QWidget::inputMethodQuery(q);
  }
}

}  // namespace paint::gui

using namespace paint::gui;

WORD RegisterClassA(const WNDCLASSA* wc) {
  if (!wc || !wc->lpszClassName || !*wc->lpszClassName || find_class(wc->lpszClassName)) return 0;
  g_classes.push_back(class_rec{wc->lpszClassName, *wc});
  g_classes.back().wc.lpszClassName = nullptr;
  return WORD(0xC000 + g_classes.size());
}

BOOL UnregisterClassA(const char* name, HINSTANCE) {
  for (auto it = g_classes.begin(); it != g_classes.end(); ++it)
    if (same_text_ci(it->name, name)) {
      g_classes.erase(it);
      return TRUE;
    }
  return FALSE;
}

HWND CreateWindowExA(DWORD ex_style, const char* class_name, const char* caption, DWORD style, int x, int y, int w,
                     int h, HWND parent, void* menu, HINSTANCE instance, void* param) {
  const class_rec* cls = find_class(class_name);
  if (!cls || !gui_is_running()) return nullptr;
  window_rec* p = find_window(parent);
  bool child = (style & WS_CHILD) != 0;
  if (child && !p) return nullptr;
  if (x == CW_USEDEFAULT) x = y = 0;
  if (w == CW_USEDEFAULT) {
    w = child ? 0 : 640;
    h = child ? 0 : 480;
  }
  auto rec = std::make_unique<window_rec>();
  HWND id;
  {
    std::lock_guard lock(g_registry_mutex);
    id = reinterpret_cast<HWND>(++g_last_id);
  }
  rec->id = id;
  rec->class_name = cls->name;
  rec->class_style = cls->wc.style;
  rec->background = cls->wc.hbrBackground;
  rec->proc = cls->wc.lpfnWndProc;
  rec->style = style & ~WS_VISIBLE;
  rec->ex_style = ex_style;
  rec->parent = p ? parent : nullptr;
  rec->text = caption ? caption : "";
  rec->rect = QRect(x, y, std::max(0, w), std::max(0, h));
  rec->cursor = cls->wc.hCursor;
  Qt::WindowFlags flags = Qt::Widget;
  if (!child) {
    flags = Qt::Window;
    if (style & WS_POPUP) flags |= Qt::FramelessWindowHint;
    if (ex_style & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
    if (ex_style & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
    if (ex_style & WS_EX_NOACTIVATE) flags |= Qt::WindowDoesNotAcceptFocus;
  }
  QWidget* parent_widget = child ? static_cast<QWidget*>(p->widget.data()) : nullptr;
  auto* widget = new kv_widget(id, parent_widget, flags);
  // A child shows only through ShowWindow: left unhidden, the toolkit would
  // show it with its parent even when it was made without WS_VISIBLE.
  if (child) widget->hide();
  if (!child && (ex_style & WS_EX_NOACTIVATE)) widget->setAttribute(Qt::WA_ShowWithoutActivating);
  rec->widget = widget;
  widget->setGeometry(rec->rect);
  if (!child) widget->setWindowTitle(QString::fromUtf8(rec->text.c_str()));
  resize_surface(*rec, rec->rect.size());
  {
    std::lock_guard lock(g_registry_mutex);
    g_windows.emplace(key(id), std::move(rec));
  }
  if (!child) g_z_order.insert(g_z_order.begin(), id);
  apply_window_cursor(*find_window(id));
  CREATESTRUCTA cs{param, instance, menu, parent, h, w, y, x, LONG(style), caption, class_name, ex_style};
  if (SendMessageA(id, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
    DestroyWindow(id);
    return nullptr;
  }
  if ((style & WS_VISIBLE) && alive(id)) ShowWindow(id, SW_SHOW);
  return alive(id) ? id : nullptr;
}

BOOL DestroyWindow(HWND h) {
  window_rec* w = find_window(h);
  if (!w || w->destroying) return FALSE;
  QRect old = w->rect;
  bool was_visible = w->shown;
  const bool top_level = !(w->style & WS_CHILD);
  HWND parent = top_level ? nullptr : w->parent;
  QPointer<kv_widget> widget = w->widget;
  destroy_tree(h);
  if (window_rec* p = find_window(parent); p && was_visible) invalidate_region(*p, QRegion(old), true);
  if (widget) {
    drop_focus_within(widget);
    widget->hide();
    g_dead_widgets.push_back(widget.data());
  }
  purge_dead_widgets();
  // A window leaves the screen when it is destroyed, as the system's do,
  // though long work may follow before the loop runs (a cancelled open
  // letting go of what it read).
  if (top_level && was_visible) flush_display();
  return TRUE;
}

BOOL IsWindow(HWND h) { return find_window(h) != nullptr; }

LRESULT DefWindowProcA(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  window_rec* w = find_window(h);
  if (!w) return 0;
  switch (msg) {
    case WM_ERASEBKGND:
      if (w->background) {
        RECT r;
        GetClientRect(h, &r);
        FillRect(reinterpret_cast<HDC>(wp), &r, w->background);
        return 1;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(h, &ps);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_CLOSE:
      DestroyWindow(h);
      return 0;
    case WM_MOUSEWHEEL:
      if ((w->style & WS_CHILD) && w->parent) return SendMessageA(w->parent, msg, wp, lp);
      return 0;
    case WM_IME_COMPOSITION:
      // A result left to the default procedure becomes characters, as on the
      // system: one WM_CHAR per byte of the text.
      if (lp & GCS_RESULTSTR)
        for (unsigned char b : std::string(w->ime_result)) PostMessageA(h, WM_CHAR, WPARAM(b), 1);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      g_menu_key = msg == WM_SYSKEYDOWN && (wp == VK_MENU || wp == VK_F10) ? int(wp) : 0;
      return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      const bool select = g_menu_key && wp == WPARAM(g_menu_key);
      g_menu_key = 0;
      if (select) SendMessageA(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    }
    case WM_SYSCHAR:
      // An access key of the menu bar (Alt+Tab and Alt+Esc are the desktop's).
      g_menu_key = 0;
      if ((lp & KEY_ALT_DOWN) && wp != '\t' && wp != 0x1B)
        SendMessageA(GetAncestor(h, GA_ROOT), WM_SYSCOMMAND, SC_KEYMENU, LPARAM(wp));
      return 0;
    case WM_SYSCOMMAND:
      if ((wp & 0xFFF0) == SC_MINIMIZE) ShowWindow(h, SW_MINIMIZE);
      else if ((wp & 0xFFF0) == SC_CLOSE) SendMessageA(h, WM_CLOSE, 0, 0);
      return 0;
    default:
      return 0;
  }
}

LRESULT CallWindowProcA(WNDPROC proc, HWND h, UINT msg, WPARAM w, LPARAM l) {
  return proc ? proc(h, msg, w, l) : DefWindowProcA(h, msg, w, l);
}

LONG_PTR GetWindowLongPtrA(HWND h, int index) {
  window_rec* w = find_window(h);
  if (!w) return 0;
  switch (index) {
    case GWLP_WNDPROC:
      return reinterpret_cast<LONG_PTR>(w->proc);
    case GWLP_USERDATA:
      return w->user_data;
    case GWL_STYLE:
      return LONG_PTR(w->style | (w->shown ? DWORD(WS_VISIBLE) : DWORD(0)));
    case GWL_EXSTYLE:
      return LONG_PTR(w->ex_style);
    default:
      return 0;
  }
}

LONG_PTR SetWindowLongPtrA(HWND h, int index, LONG_PTR value) {
  window_rec* w = find_window(h);
  if (!w) return 0;
  LONG_PTR old = GetWindowLongPtrA(h, index);
  switch (index) {
    case GWLP_WNDPROC:
      w->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWLP_USERDATA:
      w->user_data = value;
      break;
    case GWL_STYLE:
      w->style = (DWORD(value) & ~WS_VISIBLE) | (w->style & WS_CHILD);
      break;
    case GWL_EXSTYLE:
      w->ex_style = DWORD(value);
      break;
    default:
      return 0;
  }
  return old;
}

LRESULT SendMessageA(HWND h, UINT msg, WPARAM w, LPARAM l) {
  window_rec* rec = find_window(h);
  if (!rec) return 0;
  return CallWindowProcA(rec->proc, h, msg, w, l);
}

HWND GetParent(HWND h) {
  window_rec* w = find_window(h);
  return w && alive(w->parent) ? w->parent : nullptr;
}

HWND SetParent(HWND h, HWND parent) {
  window_rec* w = find_window(h);
  window_rec* p = find_window(parent);
  if (!w || (parent && !p) || (parent && is_in_tree(parent, h))) return nullptr;
  HWND old = w->parent;
  bool shown = w->shown;
  if (window_rec* op = find_window(old); op && shown) invalidate_region(*op, QRegion(w->rect), true);
  w->parent = parent;
  if (p) {
    w->style |= WS_CHILD;
    g_z_order.erase(std::remove(g_z_order.begin(), g_z_order.end(), h), g_z_order.end());
  } else {
    w->style &= ~WS_CHILD;
    if (std::find(g_z_order.begin(), g_z_order.end(), h) == g_z_order.end()) g_z_order.insert(g_z_order.begin(), h);
  }
  if (w->widget) {
    if (parent != old) drop_focus_within(w->widget);
    w->widget->setParent(p ? static_cast<QWidget*>(p->widget.data()) : nullptr, p ? Qt::Widget : Qt::Window);
    w->widget->setGeometry(w->rect);
    w->widget->setVisible(shown);
  }
  if (shown) invalidate_region(*w, QRect(QPoint(0, 0), w->rect.size()), true);
  return old;
}

HWND GetAncestor(HWND h, UINT flags) {
  window_rec* w = find_window(h);
  if (flags == GA_PARENT) return w && (w->style & WS_CHILD) && alive(w->parent) ? w->parent : nullptr;
  while (w && (w->style & WS_CHILD)) {
    window_rec* p = find_window(w->parent);
    if (!p) break;
    w = p;
  }
  return w ? w->id : nullptr;
}

int GetWindowTextA(HWND h, char* buf, int size) {
  window_rec* w = find_window(h);
  if (!buf || size <= 0) return 0;
  std::string t = w ? paint::cut_bytes(w->text, std::size_t(size - 1)) : std::string();
  std::memcpy(buf, t.data(), t.size());
  buf[t.size()] = 0;
  return int(t.size());
}

int GetWindowTextLengthA(HWND h) {
  window_rec* w = find_window(h);
  return w ? int(w->text.size()) : 0;
}

BOOL SetWindowTextA(HWND h, const char* text) {
  window_rec* w = find_window(h);
  if (!w) return FALSE;
  w->text = text ? text : "";
  if (w->widget && w->widget->isWindow()) w->widget->setWindowTitle(QString::fromUtf8(w->text.c_str()));
  return TRUE;
}

int GetClassNameA(HWND h, char* buf, int size) {
  window_rec* w = find_window(h);
  if (!w || !buf || size <= 0) return 0;
  std::string t = paint::cut_bytes(w->class_name, std::size_t(size - 1));
  std::memcpy(buf, t.data(), t.size());
  buf[t.size()] = 0;
  return int(t.size());
}

BOOL GetClientRect(HWND h, RECT* r) {
  window_rec* w = find_window(h);
  if (!w || !r) return FALSE;
  *r = RECT{0, 0, w->rect.width(), w->rect.height()};
  return TRUE;
}

BOOL GetWindowRect(HWND h, RECT* r) {
  window_rec* w = find_window(h);
  if (!w || !r) return FALSE;
  QPoint o = client_origin(*w);
  *r = RECT{o.x(), o.y(), o.x() + w->rect.width(), o.y() + w->rect.height()};
  return TRUE;
}

BOOL AdjustWindowRectEx(RECT* r, DWORD style, BOOL, DWORD) {
  if (!r) return FALSE;
  // The border the toolkit's offscreen platform draws round a decorated
  // window too, so a window there sits where this frame puts it.
  constexpr int kFrame = 2;
  if (style & (WS_CHILD | WS_POPUP)) return TRUE;
  *r = RECT{r->left - kFrame, r->top - kFrame, r->right + kFrame, r->bottom + kFrame};
  return TRUE;
}

BOOL ClientToScreen(HWND h, POINT* p) {
  window_rec* w = find_window(h);
  if (!w || !p) return FALSE;
  QPoint o = client_origin(*w);
  p->x += o.x();
  p->y += o.y();
  return TRUE;
}

BOOL ScreenToClient(HWND h, POINT* p) {
  window_rec* w = find_window(h);
  if (!w || !p) return FALSE;
  QPoint o = client_origin(*w);
  p->x -= o.x();
  p->y -= o.y();
  return TRUE;
}

BOOL SetWindowPos(HWND h, HWND insert_after, int x, int y, int w, int hgt, UINT flags) {
  window_rec* rec = find_window(h);
  if (!rec) return FALSE;
  QRect next = rec->rect;
  if (!(flags & SWP_NOMOVE)) next.moveTo(x, y);
  if (!(flags & SWP_NOSIZE)) next.setSize(QSize(std::max(0, w), std::max(0, hgt)));
  bool show = (flags & SWP_SHOWWINDOW) ? true : (flags & SWP_HIDEWINDOW) ? false : rec->shown;
  if (!(flags & SWP_NOZORDER) && insert_after == HWND_TOP) {
    if (rec->widget) rec->widget->raise();
    if (!(rec->style & WS_CHILD)) to_front(h);
  }
  change_window(h, next, show, false);
  return TRUE;
}

BOOL MoveWindow(HWND h, int x, int y, int w, int hgt, BOOL) {
  return SetWindowPos(h, nullptr, x, y, w, hgt, SWP_NOZORDER | SWP_NOACTIVATE);
}

BOOL ShowWindow(HWND h, int cmd) {
  window_rec* w = find_window(h);
  if (!w) return FALSE;
  BOOL was = w->shown;
  bool show = cmd != SW_HIDE;
  if (cmd == SW_MINIMIZE || cmd == SW_SHOWMINIMIZED) {
    w->minimized = true;
    if (was && w->widget) w->widget->showMinimized();
  } else if (cmd == SW_RESTORE || cmd == SW_SHOWNORMAL) {
    if (w->minimized && w->widget && was) w->widget->showNormal();
    w->minimized = false;
  }
  change_window(h, w->rect, show, false);
  window_rec* shown = find_window(h);
  if (show && shown && !(shown->style & WS_CHILD) && cmd != SW_SHOWNA && cmd != SW_SHOWNOACTIVATE) {
    to_front(h);
    // A window that comes up takes the activation, as on the window systems
    // the program was made for (an X server without a window manager gives
    // none): the program keeps its active document window by activations.
    if (!was && !shown->minimized && !(shown->ex_style & WS_EX_NOACTIVATE) && shown->widget)
      shown->widget->activateWindow();
  }
  return was;
}

BOOL IsWindowVisible(HWND h) {
  window_rec* w = find_window(h);
  return w && visible_tree(*w);
}

BOOL IsIconic(HWND h) {
  window_rec* w = find_window(h);
  return w && w->minimized;
}

BOOL EnableWindow(HWND h, BOOL enable) {
  window_rec* w = find_window(h);
  if (!w) return FALSE;
  BOOL was_disabled = !w->enabled;
  w->enabled = enable != 0;
  if (w->widget) w->widget->setEnabled(w->enabled);
  return was_disabled;
}

BOOL IsWindowEnabled(HWND h) {
  window_rec* w = find_window(h);
  return w && w->enabled;
}

BOOL BringWindowToTop(HWND h) { return SetWindowPos(h, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL InvalidateRect(HWND h, const RECT* r, BOOL erase) {
  if (!h) {
    for (window_rec* w : all_windows()) InvalidateRect(w->id, nullptr, erase);
    return TRUE;
  }
  window_rec* w = find_window(h);
  if (!w) return FALSE;
  invalidate_region(*w, r ? QRegion(rect_of(*r)) : QRegion(QRect(QPoint(0, 0), w->rect.size())), erase != 0);
  return TRUE;
}

BOOL ValidateRect(HWND h, const RECT* r) {
  window_rec* w = find_window(h);
  if (!w) return FALSE;
  if (r) w->update -= rect_of(*r);
  else w->update = QRegion();
  if (w->update.isEmpty()) w->erase = false;
  return TRUE;
}

BOOL GetUpdateRect(HWND h, RECT* r, BOOL) {
  window_rec* w = find_window(h);
  if (!w) return FALSE;
  if (r) *r = w->update.isEmpty() ? RECT{0, 0, 0, 0} : to_rect(w->update.boundingRect());
  return !w->update.isEmpty();
}

HDC BeginPaint(HWND h, PAINTSTRUCT* ps) {
  window_rec* w = find_window(h);
  if (!w || !ps) return nullptr;
  QRegion region = w->update;
  bool erase = w->erase;
  w->update = QRegion();
  w->erase = false;
  ps->rcPaint = region.isEmpty() ? RECT{0, 0, 0, 0} : to_rect(region.boundingRect());
  ps->hdc = make_window_dc(h, &region);
  ps->fErase = FALSE;
  if (erase) ps->fErase = SendMessageA(h, WM_ERASEBKGND, reinterpret_cast<WPARAM>(ps->hdc), 0) == 0;
  return ps->hdc;
}

BOOL EndPaint(HWND h, const PAINTSTRUCT* ps) {
  if (!ps) return FALSE;
  ReleaseDC(h, ps->hdc);
  return TRUE;
}

BOOL UpdateWindow(HWND h) {
  window_rec* w = find_window(h);
  if (!w) return FALSE;
  if (!w->update.isEmpty() && visible_tree(*w)) SendMessageA(h, WM_PAINT, 0, 0);
  return TRUE;
}

BOOL LockWindowUpdate(HWND h) {
  if (h) {
    window_rec* w = find_window(h);
    if (!w || (g_locked && g_locked != h)) return FALSE;
    g_locked = h;
    if (w->widget) w->widget->setUpdatesEnabled(false);
    return TRUE;
  }
  if (window_rec* w = find_window(g_locked); w && w->widget) {
    w->widget->setUpdatesEnabled(true);
    w->widget->update();
  }
  g_locked = nullptr;
  return TRUE;
}

HWND SetCapture(HWND h) {
  HWND old = g_capture;
  window_rec* w = find_window(h);
  if (!w) return old;
  g_capture = h;
  // While no button is held the window system sends nothing outside the
  // window: grab explicitly. With a button held its own grab is in force and
  // our routing sends the events on to the capture window.
  if (w->widget && QGuiApplication::mouseButtons() == Qt::NoButton && can_grab()) w->widget->grabMouse();
  return old;
}

BOOL ReleaseCapture() {
  HWND h = g_capture;
  g_capture = nullptr;
  if (window_rec* w = find_window(h); w && w->widget && can_grab()) {
    // Also ends the implicit grab of a held button, so that a popup opened
    // during the press gets the pointer.
    if (QWidget::mouseGrabber() != w->widget) w->widget->grabMouse();
    w->widget->releaseMouse();
  }
  return TRUE;
}

HWND GetCapture() { return alive(g_capture) ? g_capture : nullptr; }

HWND SetFocus(HWND h) {
  HWND old = g_focus;
  window_rec* w = find_window(h);
  if (h && !w) return nullptr;
  focus_moved_to(h);
  if ((w = find_window(h)) && w->widget) w->widget->setFocus(Qt::OtherFocusReason);
  return alive(old) ? old : nullptr;
}

HWND GetFocus() { return alive(g_focus) ? g_focus : nullptr; }

HWND GetActiveWindow() { return hwnd_of_widget(QApplication::activeWindow()); }

BOOL SetForegroundWindow(HWND h) {
  window_rec* w = find_window(GetAncestor(h, GA_ROOT));
  if (!w) return FALSE;
  if (w->widget) {
    w->widget->raise();
    // A no-activate window comes to the front and leaves the activation where it is.
    if (!(w->ex_style & WS_EX_NOACTIVATE)) w->widget->activateWindow();
  }
  to_front(w->id);
  return TRUE;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM l) {
  if (!proc) return FALSE;
  std::vector<HWND> order = g_z_order;
  for (HWND h : order)
    if (alive(h) && !proc(h, l)) return FALSE;
  return TRUE;
}

HWND FindWindowA(const char* class_name, const char* caption) {
  for (HWND h : g_z_order) {
    window_rec* w = find_window(h);
    if (!w) continue;
    if (class_name && !same_text_ci(w->class_name, class_name)) continue;
    if (caption && w->text != caption) continue;
    return h;
  }
  return nullptr;
}
