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

box fit(box w, SIZE least, const RECT& desktop, const std::vector<RECT>& screens) {
  const wide desk_w = wide(desktop.right) - desktop.left, desk_h = wide(desktop.bottom) - desktop.top;
  if (screens.empty() || desk_w <= 0 || desk_h <= 0) return w;
  // A side held to the desktop's puts the window wholly on the desktop on
  // that axis.
  if (w.width > desk_w) w.left = desktop.left;
  if (w.height > desk_h) w.top = desktop.top;
  const wide stored_width = w.width, stored_height = w.height;
  w.width = hold(w.width, hold(least.cx, 1, desk_w), desk_w);
  w.height = hold(w.height, hold(least.cy, 1, desk_h), desk_h);
  // A window grown to its least comes whole onto a screen like one that no
  // screen shows: grown where it stood, it could hang off the screen's edge.
  const bool grown = w.width > stored_width || w.height > stored_height;
  if (!grown && std::any_of(screens.begin(), screens.end(), [&](const RECT& s) { return shows(s, w); })) return w;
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

RECT fit_window_rect(const RECT& window, SIZE least, const RECT& desktop, const std::vector<RECT>& screens) {
  const box w = fit({window.left, window.top, wide(window.right) - window.left, wide(window.bottom) - window.top},
                    least, desktop, screens);
  return RECT{as_long(w.left), as_long(w.top), as_long(w.right()), as_long(w.bottom())};
}

RECT fit_window_rect(const RECT& window, SIZE least) {
  return fit_window_rect(window, least, paint::virtual_desktop(), paint::screen_rects());
}

void fit_window_bounds(int& left, int& top, int& width, int& height, SIZE least) {
  const box w = fit({left, top, width, height}, least, paint::virtual_desktop(), paint::screen_rects());
  left = as_long(w.left);
  top = as_long(w.top);
  width = as_long(w.width);
  height = as_long(w.height);
}

SIZE least_outer_size(TControl* window, SIZE least_client) {
  const wide frame_w = std::max(0, window->Width() - window->ClientWidth());
  const wide frame_h = std::max(0, window->Height() - window->ClientHeight());
  return SIZE{as_long(frame_w + least_client.cx), as_long(frame_h + least_client.cy)};
}

void place_window(TControl* window, int left, int top, int width, int height, SIZE least_client) {
  fit_window_bounds(left, top, width, height, least_outer_size(window, least_client));
  if (left != window->Left() || top != window->Top() || width != window->Width() || height != window->Height())
    window->SetBounds(left, top, width, height);
  // The frame and menu bar are known for sure only at the width given: the
  // menu may take more rows there, and a window that had no client area left
  // showed its whole size as frame.
  const bool narrow = window->ClientWidth() < least_client.cx, low = window->ClientHeight() < least_client.cy;
  if (!narrow && !low) return;
  if (narrow) window->SetClientWidth(least_client.cx);
  if (window->ClientHeight() < least_client.cy) window->SetClientHeight(least_client.cy);
  int l = window->Left(), t = window->Top(), w = window->Width(), h = window->Height();
  fit_window_bounds(l, t, w, h, SIZE{w, h});
  window->SetBounds(l, t, w, h);
}

void load_placement(const paint::c_config_file& store, TControl* window, const std::string& prefix,
                    const char* left, const char* top, const char* width, const char* height, SIZE least_client) {
  bool stored = false;
  for (const char* suffix : {left, top, width, height}) stored = stored || store.find(prefix + suffix);
  if (!stored) return;
  place_window(window, store.get_int(prefix + left, window->Left()), store.get_int(prefix + top, window->Top()),
               store.get_int(prefix + width, window->Width()), store.get_int(prefix + height, window->Height()),
               least_client);
}

void save_placement(paint::c_config_file& store, TControl* window, const std::string& prefix, const char* left,
                    const char* top, const char* width, const char* height) {
  store.set_int(prefix + left, window->Left());
  store.set_int(prefix + top, window->Top());
  store.set_int(prefix + width, window->Width());
  store.set_int(prefix + height, window->Height());
}

}  // namespace sgui
