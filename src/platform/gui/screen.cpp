/*
 * Answers Win32-style questions about screen metrics and monitors, lists the screens and reads
 * single screen pixels. The test hooks are consulted first, then Qt's screens if a GUI application
 * exists; with neither, the answers are empty rectangles, zeros or failure. A monitor handle from
 * MonitorFromPoint is only a position in the screen list, which GetMonitorInfoA looks up again, so
 * it holds only as long as that list stays the same.
 */
#include "platform/gui/screen.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <limits>

#include "platform/core/test_hooks.h"

namespace {

RECT screen_rect(const QRect& r) { return RECT{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()}; }

// False both without an application object and with a plain QCoreApplication, which has no screens
// to ask.
bool have_gui() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr; }

RECT primary() {
  if (const auto& hook = paint::test_hooks().primary_screen) return hook();
  QScreen* s = have_gui() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? screen_rect(s->geometry()) : RECT{0, 0, 0, 0};
}

RECT virtual_screen() {
  if (const auto& hook = paint::test_hooks().virtual_screen) return hook();
  QScreen* s = have_gui() ? QGuiApplication::primaryScreen() : nullptr;
  return s ? screen_rect(s->virtualGeometry()) : RECT{0, 0, 0, 0};
}

// Squared distance from a point to the nearest pixel of r, 0 when inside. For a 1920 × 1080 screen
// at the origin, the last pixel is (1919, 1079), so (1922, 1083) gives 3² + 4² = 25.
long distance2(const QRect& r, QPoint p) {
  long dx = p.x() < r.left() ? r.left() - p.x() : p.x() > r.right() ? p.x() - r.right() : 0;
  long dy = p.y() < r.top() ? r.top() - p.y() : p.y() > r.bottom() ? p.y() - r.bottom() : 0;
  return dx * dx + dy * dy;
}

}  // namespace

int GetSystemMetrics(int index) {
  RECT p = primary(), v = virtual_screen();
  switch (index) {
    case SM_CXSCREEN: return p.right - p.left;
    case SM_CYSCREEN: return p.bottom - p.top;
    // Can be negative, when a monitor lies to the left of the primary one.
    case SM_XVIRTUALSCREEN: return v.left;
    case SM_YVIRTUALSCREEN: return v.top;
    case SM_CXVIRTUALSCREEN: return v.right - v.left;
    case SM_CYVIRTUALSCREEN: return v.bottom - v.top;
    default: return 0;
  }
}

// Monitors are 1-based indexes into the screen list; with injected metrics the
// primary screen is the only monitor.
HMONITOR MonitorFromPoint(POINT pt, DWORD flags) {
  QPoint p(pt.x, pt.y);
  if (paint::test_hooks().primary_screen || !have_gui()) {
    RECT r = primary();
    bool inside = pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
    // With a single monitor, nearest and primary mean the same, so only MONITOR_DEFAULTTONULL can
    // give null.
    return inside || flags != MONITOR_DEFAULTTONULL ? reinterpret_cast<HMONITOR>(std::uintptr_t(1)) : nullptr;
  }
  const auto screens = QGuiApplication::screens();
  int best = -1;
  long best_d = std::numeric_limits<long>::max();
  for (int i = 0; i < screens.size(); ++i) {
    long d = distance2(screens[i]->geometry(), p);
    // The strict comparison keeps the first screen in the list when two are equally near.
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  // A distance above 0 means that no screen contains the point, and only then do the flags matter:
  // null, the primary screen, or else the nearest one already found.
  if (best < 0 || (best_d > 0 && flags == MONITOR_DEFAULTTONULL)) return nullptr;
  if (best_d > 0 && flags == MONITOR_DEFAULTTOPRIMARY) best = int(screens.indexOf(QGuiApplication::primaryScreen()));
  return reinterpret_cast<HMONITOR>(std::uintptr_t(best + 1));
}

BOOL GetMonitorInfoA(HMONITOR m, MONITORINFO* info) {
  auto index = reinterpret_cast<std::uintptr_t>(m);
  if (!info || index == 0) return FALSE;
  if (paint::test_hooks().primary_screen || !have_gui()) {
    if (index != 1) return FALSE;
    // No taskbar area is known here, so the work area equals the whole monitor.
    info->rcMonitor = info->rcWork = primary();
    info->dwFlags = MONITORINFOF_PRIMARY;
    return TRUE;
  }
  const auto screens = QGuiApplication::screens();
  if (index > std::uintptr_t(screens.size())) return FALSE;
  QScreen* s = screens[int(index - 1)];
  info->rcMonitor = screen_rect(s->geometry());
  info->rcWork = screen_rect(s->availableGeometry());
  info->dwFlags = s == QGuiApplication::primaryScreen() ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

namespace paint {

// The first hook that is set, in the order screens, primary_screen, virtual_screen, decides the
// whole list. Otherwise Qt's primary screen comes first and is skipped when the rest are added.
// Rectangles without area are left out, so the result may be empty.
std::vector<RECT> screen_rects() {
  const test_hooks_t& hooks = test_hooks();
  std::vector<RECT> out;
  auto add = [&out](const RECT& r) {
    if (r.right > r.left && r.bottom > r.top) out.push_back(r);
  };
  if (hooks.screens) {
    for (const RECT& r : hooks.screens()) add(r);
    return out;
  }
  if (hooks.primary_screen) {
    add(hooks.primary_screen());
    return out;
  }
  if (hooks.virtual_screen) {
    add(hooks.virtual_screen());
    return out;
  }
  if (!have_gui()) return out;
  QScreen* first = QGuiApplication::primaryScreen();
  if (first) add(screen_rect(first->geometry()));
  for (QScreen* s : QGuiApplication::screens())
    if (s != first) add(screen_rect(s->geometry()));
  return out;
}

RECT virtual_desktop() {
  const test_hooks_t& hooks = test_hooks();
  // Checked ahead of screen_rects, which would prefer primary_screen when both hooks are set.
  if (!hooks.screens && hooks.virtual_screen) return hooks.virtual_screen();
  const std::vector<RECT> screens = screen_rects();
  if (screens.empty()) return RECT{0, 0, 0, 0};
  RECT u = screens.front();
  // Grows u to the box around all screens: (0, 0, 1920, 1080) and (-1280, 0, 0, 1024) give (-1280,
  // 0, 1920, 1080).
  for (const RECT& r : screens) {
    u.left = std::min(u.left, r.left);
    u.top = std::min(u.top, r.top);
    u.right = std::max(u.right, r.right);
    u.bottom = std::max(u.bottom, r.bottom);
  }
  return u;
}

bool read_screen_pixel(int x, int y, COLORREF* colour) {
  if (const auto& hook = test_hooks().screen_pixel) return hook(x, y, colour);
  // The offscreen platform shows nothing on a real screen, so there is no pixel to read.
  if (!have_gui() || QGuiApplication::platformName() == "offscreen") return false;
  QScreen* s = QGuiApplication::screenAt(QPoint(x, y));
  if (!s) return false;
  QRect g = s->geometry();
  // grabWindow counts from the screen's own corner: x = 2000 on a screen starting at 1920 becomes
  // 80.
  QImage img = s->grabWindow(0, x - g.left(), y - g.top(), 1, 1).toImage();
  if (img.isNull() || img.width() < 1 || img.height() < 1) return false;
  QRgb c = img.pixel(0, 0);
  *colour = RGB(qRed(c), qGreen(c), qBlue(c));
  return true;
}

}  // namespace paint
