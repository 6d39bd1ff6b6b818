#include "sgui/placement.h"

#include <algorithm>
#include <climits>

#include "base/settings/config_file.h"
#include "platform/gui/screen.h"
#include "platform/gui/vcl/controls.h"

namespace sgui {

namespace {

// The part of a window a screen must show for the user to reach it.
constexpr long long kReachWidth = 16, kReachHeight = 3;

using wide = long long;

struct box {
  wide left, top, width, height;
  wide right() const { return left + width; }
  wide bottom() const { return top + height; }
};

bool shows(const RECT& screen, const box& w) {
  const wide across = std::min<wide>(w.right(), screen.right) - std::max<wide>(w.left, screen.left);
  const wide down = std::min<wide>(w.bottom(), screen.bottom) - std::max<wide>(w.top, screen.top);
  return across >= std::min(w.width, kReachWidth) && down >= std::min(w.height, kReachHeight);
}

// How far the window lies from the screen (0 when they meet), squared.
wide distance2(const RECT& screen, const box& w) {
  const wide dx = std::max<wide>({0, screen.left - w.right(), w.left - screen.right});
  const wide dy = std::max<wide>({0, screen.top - w.bottom(), w.top - screen.bottom});
  return dx * dx + dy * dy;
}

wide hold(wide v, wide lo, wide hi) { return std::max(lo, std::min(v, hi)); }

LONG as_long(wide v) { return LONG(hold(v, INT_MIN, INT_MAX)); }

box fit(box w, const RECT& desktop, const std::vector<RECT>& screens) {
  const wide desk_w = wide(desktop.right) - desktop.left, desk_h = wide(desktop.bottom) - desktop.top;
  if (screens.empty() || desk_w <= 0 || desk_h <= 0) return w;
  // A side held to the desktop's puts the window wholly on the desktop on
  // that axis.
  if (w.width > desk_w) w.left = desktop.left;
  if (w.height > desk_h) w.top = desktop.top;
  w.width = hold(w.width, 1, desk_w);
  w.height = hold(w.height, 1, desk_h);
  if (std::any_of(screens.begin(), screens.end(), [&](const RECT& s) { return shows(s, w); })) return w;
  const RECT* near = &screens.front();
  for (const RECT& s : screens)
    if (distance2(s, w) < distance2(*near, w)) near = &s;
  w.width = std::min<wide>(w.width, wide(near->right) - near->left);
  w.height = std::min<wide>(w.height, wide(near->bottom) - near->top);
  w.left = hold(w.left, near->left, near->right - w.width);
  w.top = hold(w.top, near->top, near->bottom - w.height);
  return w;
}

}  // namespace

RECT fit_window_rect(const RECT& window, const RECT& desktop, const std::vector<RECT>& screens) {
  const box w = fit({window.left, window.top, wide(window.right) - window.left, wide(window.bottom) - window.top},
                    desktop, screens);
  return RECT{as_long(w.left), as_long(w.top), as_long(w.right()), as_long(w.bottom())};
}

RECT fit_window_rect(const RECT& window) {
  return fit_window_rect(window, paint::virtual_desktop(), paint::screen_rects());
}

void fit_window_bounds(int& left, int& top, int& width, int& height) {
  const box w = fit({left, top, width, height}, paint::virtual_desktop(), paint::screen_rects());
  left = as_long(w.left);
  top = as_long(w.top);
  width = as_long(w.width);
  height = as_long(w.height);
}

void load_placement(const paint::c_config_file& store, TControl* window, const std::string& prefix,
                    const char* left, const char* top, const char* width, const char* height) {
  bool stored = false;
  for (const char* suffix : {left, top, width, height}) stored = stored || store.find(prefix + suffix);
  if (!stored) return;
  int l = store.get_int(prefix + left, window->Left());
  int t = store.get_int(prefix + top, window->Top());
  int w = store.get_int(prefix + width, window->Width());
  int h = store.get_int(prefix + height, window->Height());
  fit_window_bounds(l, t, w, h);
  window->SetBounds(l, t, w, h);
}

void save_placement(paint::c_config_file& store, TControl* window, const std::string& prefix, const char* left,
                    const char* top, const char* width, const char* height) {
  store.set_int(prefix + left, window->Left());
  store.set_int(prefix + top, window->Top());
  store.set_int(prefix + width, window->Width());
  store.set_int(prefix + height, window->Height());
}

}  // namespace sgui
