#include "platform/gui/loop.h"

#include <QApplication>
#include <QFont>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <deque>
#include <mutex>

#include "platform/core/clock.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/modal.h"
#include "platform/gui/tablet_capture.h"
#include "platform/gui/window.h"

namespace paint::gui {
namespace {

std::mutex g_queue_mutex;
std::deque<MSG> g_queue;
std::uint64_t g_messages_taken = 0;
DWORD g_message_time = 0;
DWORD g_message_pos = 0;
message_hook g_message_hook;
idle_hook g_idle_hook;
activation_hook g_activation_hook;
bool g_app_active = false;
QApplication* g_own_app = nullptr;
QObject* g_waker = nullptr;

struct timer_rec {
  HWND hwnd;
  UINT_PTR id;
  TIMERPROC proc;
  QTimer* timer;
  bool pending = false;
};
std::vector<std::unique_ptr<timer_rec>> g_timers;
UINT_PTR g_last_free_timer_id = 0;

bool on_gui_thread() { return !qApp || QThread::currentThread() == qApp->thread(); }

bool paint_pending(MSG* m) {
  for (window_rec* w : all_windows())
    if (!w->update.isEmpty() && visible_tree(*w)) {
      if (m) *m = MSG{w->id, WM_PAINT, 0, 0, timeGetTime(), {0, 0}};
      return true;
    }
  return false;
}

timer_rec* timer_pending() {
  for (auto& t : g_timers)
    if (t->pending) return t.get();
  return nullptr;
}

// Drops wait while a modal box or dialog is up (modal.h).
bool waits(const MSG& m) { return m.message == WM_DROPFILES && paint::modal_running(); }

// The first queued message that may be taken now (the lock held).
std::deque<MSG>::iterator first_takeable() {
  return std::find_if_not(g_queue.begin(), g_queue.end(), waits);
}

bool queue_empty() {
  std::lock_guard lock(g_queue_mutex);
  return first_takeable() == g_queue.end();
}

void remove_timer(std::vector<std::unique_ptr<timer_rec>>::iterator it) {
  delete (*it)->timer;
  g_timers.erase(it);
}

void add_font_substitutions() {
  const QStringList gothic{"IPAGothic", "Noto Sans Mono CJK JP"}, proportional{"IPAPGothic", "Noto Sans CJK JP"};
  // "MSゴシック" (without the full-width letters and the space) names no font
  // of the system the panels and dialogs were laid out on: it drew the name
  // with its proportional UI Gothic, and their controls are as wide as their
  // captions are there. The fixed-width Gothic cuts them.
  QFont::insertSubstitutions(QString::fromUtf8("MSゴシック"), proportional);
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ ゴシック"), gothic);
  QFont::insertSubstitutions(QString::fromUtf8("ＭＳ Ｐゴシック"), proportional);
  QFont::insertSubstitutions("Verdana", {"DejaVu Sans"});
  QFont::insertSubstitutions("Tahoma", {"DejaVu Sans"});
}

}  // namespace

void enqueue(const MSG& m) {
  {
    std::lock_guard lock(g_queue_mutex);
    g_queue.push_back(m);
  }
  if (!on_gui_thread()) wake_loop();
}

bool take_queued_key_press(int vk) {
  std::lock_guard lock(g_queue_mutex);
  for (auto it = g_queue.begin(); it != g_queue.end(); ++it) {
    if ((it->message != WM_KEYDOWN && it->message != WM_SYSKEYDOWN) || it->wParam != WPARAM(vk)) continue;
    const HWND h = it->hwnd;
    it = g_queue.erase(it);
    // A key with a character queues it right after the press.
    if (it != g_queue.end() && (it->message == WM_CHAR || it->message == WM_SYSCHAR) && it->hwnd == h)
      g_queue.erase(it);
    return true;
  }
  return false;
}

std::uint64_t messages_taken() { return g_messages_taken; }

bool take_queued_quit(int* code) {
  std::lock_guard lock(g_queue_mutex);
  auto it = std::find_if(g_queue.begin(), g_queue.end(), [](const MSG& m) { return m.message == WM_QUIT; });
  if (it == g_queue.end()) return false;
  if (code) *code = int(it->wParam);
  g_queue.erase(it);
  return true;
}

void wake_loop() {
  // Any event ends the dispatcher's wait; posting is thread-safe.
  if (g_waker) QCoreApplication::postEvent(g_waker, new QEvent(QEvent::User));
}

void application_state_changed(bool active) {
  if (active == g_app_active) return;
  g_app_active = active;
  if (g_activation_hook) g_activation_hook(active);
}

void kill_window_timers(HWND h) {
  for (auto it = g_timers.begin(); it != g_timers.end();)
    if ((*it)->hwnd == h) {
      delete (*it)->timer;
      it = g_timers.erase(it);
    } else {
      ++it;
    }
}

}  // namespace paint::gui

using namespace paint::gui;

void gui_init(int& argc, char** argv) {
  if (QCoreApplication::instance()) {
    if (!g_waker) {
      g_waker = new QObject(QCoreApplication::instance());
      add_font_substitutions();
      install_input_filter();
      paint::install_tablet_capture();
    }
    return;
  }
  // One device pixel per logical pixel: the program draws in device pixels.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  g_own_app = new QApplication(argc, argv);
  g_waker = new QObject(g_own_app);
  add_font_substitutions();
  install_input_filter();
  paint::install_tablet_capture();
}

void gui_init() {
  static int argc = 1;
  static char name[] = "kv7";
  static char* argv[] = {name, nullptr};
  gui_init(argc, argv);
}

bool gui_is_running() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

void gui_shutdown() {
  for (window_rec* w : all_windows())
    if (!(w->style & WS_CHILD)) DestroyWindow(w->id);
  while (!g_timers.empty()) remove_timer(g_timers.begin());
  purge_widgets();
  {
    std::lock_guard lock(g_queue_mutex);
    g_queue.clear();
  }
  g_message_hook = nullptr;
  g_idle_hook = nullptr;
  g_activation_hook = nullptr;
  delete g_own_app;
  g_own_app = nullptr;
  g_waker = nullptr;
}

BOOL PeekMessageA(MSG* m, HWND, UINT, UINT, UINT remove) {
  if (!m) return FALSE;
  purge_widgets();
  if (gui_is_running()) QCoreApplication::processEvents(QEventLoop::AllEvents);
  bool found = false;
  {
    std::lock_guard lock(g_queue_mutex);
    if (auto it = first_takeable(); it != g_queue.end()) {
      *m = *it;
      if (remove & PM_REMOVE) g_queue.erase(it);
      found = true;
    }
  }
  if (found) {
    if ((remove & PM_REMOVE) && m->message == WM_IME_COMPOSITION && (m->lParam & GCS_RESULTSTR))
      ime_message_taken(m->hwnd);
  } else if (paint_pending(m)) {
    found = true;  // WM_PAINT stays until the update region is validated
  } else if (timer_rec* t = timer_pending()) {
    *m = MSG{t->hwnd, WM_TIMER, t->id, reinterpret_cast<LPARAM>(t->proc), timeGetTime(), {0, 0}};
    if (remove & PM_REMOVE) t->pending = false;
    found = true;
  }
  if (found && (remove & PM_REMOVE)) {
    ++g_messages_taken;
    g_message_time = m->time;
    g_message_pos = DWORD(WORD(m->pt.x)) | (DWORD(WORD(m->pt.y)) << 16);
  }
  return found;
}

BOOL GetMessageA(MSG* m, HWND h, UINT min, UINT max) {
  while (!PeekMessageA(m, h, min, max, PM_REMOVE)) WaitMessage();
  return m->message != WM_QUIT;
}

BOOL TranslateMessage(const MSG*) { return FALSE; }

LRESULT DispatchMessageA(const MSG* m) {
  if (!m) return 0;
  if (m->message == WM_TIMER && m->lParam) {
    reinterpret_cast<TIMERPROC>(m->lParam)(m->hwnd, WM_TIMER, m->wParam, m->time);
    return 0;
  }
  return m->hwnd ? SendMessageA(m->hwnd, m->message, m->wParam, m->lParam) : 0;
}

BOOL WaitMessage() {
  if (!gui_is_running()) return FALSE;
  if (!queue_empty() || paint_pending(nullptr) || timer_pending()) return TRUE;
  // Drawing on a window's DC asks Qt to repaint the widget, and Qt posts that
  // request to itself and wakes its own wait. It is no message: take it (and
  // its wake) before waiting, so that the wait ends only on input, a post or
  // a timer. Otherwise an idle step that draws (the navigator's view frame)
  // would end the wait at once and run again, forever.
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  if (!queue_empty() || paint_pending(nullptr) || timer_pending()) return TRUE;
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return TRUE;
}

void PostQuitMessage(int code) { enqueue(MSG{nullptr, WM_QUIT, WPARAM(code), 0, timeGetTime(), {0, 0}}); }

DWORD GetMessageTime() { return g_message_time; }

DWORD GetMessagePos() { return g_message_pos; }

BOOL PostMessageA(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (h && !alive(h)) return FALSE;
  enqueue(MSG{h, msg, w, l, timeGetTime(), {0, 0}});
  return TRUE;
}

UINT_PTR SetTimer(HWND h, UINT_PTR id, UINT ms, TIMERPROC proc) {
  if (!gui_is_running() || (h && !IsWindow(h))) return 0;
  if (!h) id = ++g_last_free_timer_id;
  timer_rec* t = nullptr;
  for (auto& e : g_timers)
    if (e->hwnd == h && e->id == id) t = e.get();
  if (!t) {
    auto rec = std::make_unique<timer_rec>();
    rec->hwnd = h;
    rec->id = id;
    rec->timer = new QTimer(g_waker);
    timer_rec* raw = rec.get();
    QObject::connect(rec->timer, &QTimer::timeout, [raw] { raw->pending = true; });
    g_timers.push_back(std::move(rec));
    t = raw;
  }
  t->proc = proc;
  t->pending = false;
  // The system's floor for timer periods.
  t->timer->start(int(std::max<UINT>(ms, 10)));
  return h ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND h, UINT_PTR id) {
  for (auto it = g_timers.begin(); it != g_timers.end(); ++it)
    if ((*it)->hwnd == h && (*it)->id == id) {
      remove_timer(it);
      return TRUE;
    }
  return FALSE;
}

namespace paint {

void set_message_hook(message_hook hook) { g_message_hook = std::move(hook); }

void set_idle_hook(idle_hook hook) { g_idle_hook = std::move(hook); }

void set_activation_hook(activation_hook hook) { g_activation_hook = std::move(hook); }

bool application_active() { return g_app_active; }

bool process_message(bool* quit, int* quit_code) {
  MSG m;
  if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    if (quit) *quit = true;
    if (quit_code) *quit_code = int(m.wParam);
    return true;
  }
  bool handled = false;
  if (g_message_hook) g_message_hook(m, handled);
  if (!handled) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return true;
}

bool run_idle_step() {
  bool done = true;
  if (g_idle_hook) g_idle_hook(done);
  return done;
}

void handle_message(bool run_idle, bool* quit, int* quit_code) {
  if (process_message(quit, quit_code)) return;
  if (run_idle && !run_idle_step()) return;  // more idle work: come back at once
  WaitMessage();
}

bool run_message_loop(const std::function<bool()>& keep_going, bool run_idle) {
  while (keep_going()) {
    bool quit = false;
    int code = 0;
    handle_message(run_idle, &quit, &code);
    if (quit) {
      PostQuitMessage(code);
      return true;
    }
  }
  return false;
}

void pump_messages() {
  for (;;) {
    bool quit = false;
    int code = 0;
    if (!process_message(&quit, &code)) return;
    if (quit) {
      PostQuitMessage(code);
      return;
    }
  }
}

}  // namespace paint
