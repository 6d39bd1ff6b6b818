#include "platform/core/wintab.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/debug.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

struct screen_rect {
  int left, top, width, height;
};

struct context {
  std::uintptr_t id = 0;
  HWND window = nullptr;
  LOGCONTEXTA lc{};
  bool enabled = true;
  std::size_t capacity = paint::kWintabMinQueue;
  std::deque<PACKET> queue;
  DWORD buttons = 0;              // last absolute button state, for relative reports
  bool overflow_reported = false;  // one debug line per overflow, until the next read
};

// Every open context, bottom first: the last enabled one is the top.
struct wintab_state {
  std::mutex mutex;
  std::vector<std::unique_ptr<context>> contexts;
  std::uintptr_t next_id = 1;
  bool tablet_seen = false;
  LONG pressure_max = paint::kWintabPressureMax;  // what the axis reports
  screen_rect screen{0, 0, 0, 0};
  paint::wintab_poster poster;

  context* find(HCTX h) {
    auto id = reinterpret_cast<std::uintptr_t>(h);
    for (auto& c : contexts)
      if (c->id == id) return c.get();
    return nullptr;
  }
  std::size_t index_of(const context* c) const {
    for (std::size_t i = 0; i < contexts.size(); ++i)
      if (contexts[i].get() == c) return i;
    return contexts.size();
  }
  context* top() {
    for (auto it = contexts.rbegin(); it != contexts.rend(); ++it)
      if ((*it)->enabled) return it->get();
    return nullptr;
  }
};

wintab_state& state() {
  static wintab_state s;
  return s;
}

LOGCONTEXTA default_context(const wintab_state& s) {
  LOGCONTEXTA lc{};
  std::strncpy(lc.lcName, "kv7 system context", LCNAMELEN - 1);
  lc.lcPktData = PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE |
                 PK_ORIENTATION;
  lc.lcPktMode = 0;
  lc.lcMoveMask = lc.lcPktData;
  lc.lcBtnDnMask = 0xFFFFFFFF;
  lc.lcBtnUpMask = 0xFFFFFFFF;
  // The virtual screen in pixels, y growing downwards.
  lc.lcOutOrgX = s.screen.left;
  lc.lcOutOrgY = -s.screen.top;
  lc.lcOutExtX = s.screen.width;
  lc.lcOutExtY = -s.screen.height;
  return lc;
}

// Appends a packet, dropping the oldest when the queue is full. Buttons arrive
// absolute; in relative mode the packet reports the lowest button that changed
// (low word) and how (high word: 1 up, 2 down).
void push(context& c, PACKET p) {
  const DWORD now = p.pkButtons;
  if (c.lc.lcPktMode & PK_BUTTONS) {
    DWORD changed = now ^ c.buttons;
    DWORD report = 0;
    if (changed != 0) {
      unsigned b = 0;
      while (!(changed & (1u << b))) ++b;
      report = b | ((now & (1u << b)) ? 2u : 1u) << 16;
      // Later packets report the other changes, one at a time.
      c.buttons ^= 1u << b;
    }
    p.pkButtons = report;
  } else {
    c.buttons = now;
  }
  while (c.queue.size() >= c.capacity) {
    c.queue.pop_front();
    if (!c.overflow_reported) {
      c.overflow_reported = true;
      paint::dputs("wintab: packet queue full, oldest packets dropped");
    }
  }
  c.queue.push_back(p);
}

// --- the module's functions ----------------------------------------------------

UINT wt_info(UINT category, UINT index, void* out) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  if (category == WTI_DEFSYSCTX && index == 0) {
    if (out) *static_cast<LOGCONTEXTA*>(out) = default_context(s);
    return sizeof(LOGCONTEXTA);
  }
  if (category == WTI_DEVICES && index == DVC_NPRESSURE) {
    if (!s.tablet_seen) return 0;  // no pen: the program works with the mouse
    if (out) *static_cast<AXIS*>(out) = AXIS{0, s.pressure_max, 0, 0};
    return sizeof(AXIS);
  }
  return 0;
}

HCTX wt_open(HWND window, LOGCONTEXTA* lc, BOOL enable) {
  if (lc == nullptr) return nullptr;
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto c = std::make_unique<context>();
  c->id = s.next_id++;
  c->window = window;
  c->lc = *lc;
  c->enabled = enable != FALSE;
  HCTX h = reinterpret_cast<HCTX>(c->id);
  s.contexts.push_back(std::move(c));
  return h;
}

BOOL wt_close(HCTX h) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  context* c = s.find(h);
  if (c == nullptr) return FALSE;
  s.contexts.erase(s.contexts.begin() + static_cast<std::ptrdiff_t>(s.index_of(c)));
  return TRUE;
}

int wt_packets_get(HCTX h, int n, void* buffer) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  context* c = s.find(h);
  if (c == nullptr || n <= 0) return 0;
  const int count = std::min(n, static_cast<int>(c->queue.size()));
  auto* out = static_cast<PACKET*>(buffer);
  for (int i = 0; i < count; ++i) {
    if (out) out[i] = c->queue.front();
    c->queue.pop_front();
  }
  c->overflow_reported = false;
  return count;
}

BOOL wt_overlap(HCTX h, BOOL to_top) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  context* c = s.find(h);
  if (c == nullptr) return FALSE;
  auto it = s.contexts.begin() + static_cast<std::ptrdiff_t>(s.index_of(c));
  std::unique_ptr<context> moved = std::move(*it);
  s.contexts.erase(it);
  if (to_top)
    s.contexts.push_back(std::move(moved));
  else
    s.contexts.insert(s.contexts.begin(), std::move(moved));
  return TRUE;
}

BOOL wt_queue_size_set(HCTX h, int n) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  context* c = s.find(h);
  if (c == nullptr || n <= 0) return FALSE;
  c->capacity = static_cast<std::size_t>(std::max(n, paint::kWintabMinQueue));
  return TRUE;
}

FARPROC proc_by_ordinal(unsigned ordinal) {
  switch (ordinal) {
    case kOrdinalWTInfoA: return reinterpret_cast<FARPROC>(&wt_info);
    case kOrdinalWTOpenA: return reinterpret_cast<FARPROC>(&wt_open);
    case kOrdinalWTClose: return reinterpret_cast<FARPROC>(&wt_close);
    case kOrdinalWTPacketsGet: return reinterpret_cast<FARPROC>(&wt_packets_get);
    case kOrdinalWTOverlap: return reinterpret_cast<FARPROC>(&wt_overlap);
    case kOrdinalWTQueueSizeSet: return reinterpret_cast<FARPROC>(&wt_queue_size_set);
    default: return nullptr;
  }
}

// The output position of a pixel coordinate: the pixel's centre as a fraction
// of the screen, scaled onto org .. org + ext. A negative y extent counts from
// the top (starting at -org), a positive one from the bottom, as the context
// description says. With no screen known every sample lands on the origin.
LONG map_x(double x, const screen_rect& sc, const LOGCONTEXTA& lc) {
  if (sc.width <= 0) return lc.lcOutOrgX;
  return static_cast<LONG>(std::lround(lc.lcOutOrgX + (x + 0.5 - sc.left) * lc.lcOutExtX / sc.width));
}

LONG map_y(double y, const screen_rect& sc, const LOGCONTEXTA& lc) {
  if (sc.height <= 0) return lc.lcOutOrgY;
  if (lc.lcOutExtY < 0)
    return static_cast<LONG>(std::lround(-double(lc.lcOutOrgY) + (y + 0.5 - sc.top) * -double(lc.lcOutExtY) / sc.height));
  return static_cast<LONG>(std::lround(lc.lcOutOrgY + (sc.top + sc.height - (y + 0.5)) * lc.lcOutExtY / sc.height));
}

PACKET make_packet(const paint::pen_sample& sample, const LOGCONTEXTA& lc, const screen_rect& sc, DWORD time) {
  PACKET p{};
  p.pkStatus = sample.eraser ? TPS_INVERT : 0;
  p.pkTime = time;
  p.pkCursor = sample.eraser ? kWintabCursorEraser : kWintabCursorPen;
  p.pkButtons = sample.buttons;
  p.pkX = map_x(sample.x, sc, lc);
  p.pkY = map_y(sample.y, sc, lc);
  p.pkNormalPressure = static_cast<UINT>(std::lround(std::clamp(sample.pressure, 0.0, 1.0) * paint::kWintabPressureMax));

  // Orientation from the two tilt angles: theta, the angle from vertical, has
  // tan^2 theta = tan^2 xt + tan^2 yt; altitude = 90 - theta; the azimuth points
  // where the pen leans, clockwise from the top of the tablet:
  // atan2(xt, -yt). An upright pen (or a device without tilt) gives 900 and 0.
  if (sample.x_tilt == 0 && sample.y_tilt == 0) {
    p.pkOrientation = ORIENTATION{0, 900, 0};
  } else {
    const double tx = std::tan(std::clamp(sample.x_tilt, -89.0, 89.0) * kPi / 180);
    const double ty = std::tan(std::clamp(sample.y_tilt, -89.0, 89.0) * kPi / 180);
    const double theta = std::atan(std::sqrt(tx * tx + ty * ty)) * 180 / kPi;
    const int altitude = static_cast<int>(std::lround(900 - 10 * theta));
    int azimuth = static_cast<int>(std::lround(std::atan2(sample.x_tilt, -sample.y_tilt) * 1800 / kPi));
    azimuth = ((azimuth % 3600) + 3600) % 3600;
    p.pkOrientation = ORIENTATION{azimuth, altitude, 0};
  }
  return p;
}

}  // namespace

namespace paint {

const builtin_module& wintab_module() {
  static const builtin_module module{"Wintab32.dll", &proc_by_ordinal};
  return module;
}

void wintab_set_virtual_screen(int left, int top, int width, int height) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.screen = screen_rect{left, top, width, height};
}

void wintab_note_tablet() {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.tablet_seen = true;
}

void wintab_forget_tablet() {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.tablet_seen = false;
  s.pressure_max = kWintabPressureMax;
}

void wintab_inject_pressure_max(LONG max) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.tablet_seen = true;
  s.pressure_max = max;
}

PACKET wintab_make_packet(const pen_sample& sample, const LOGCONTEXTA& context, DWORD time) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return make_packet(sample, context, s.screen, time);
}

bool wintab_pen_sample(const pen_sample& sample) {
  const DWORD time = timeGetTime();
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.tablet_seen = true;
  context* c = s.top();
  if (c == nullptr) return false;
  push(*c, make_packet(sample, c->lc, s.screen, time));
  return true;
}

void wintab_proximity(bool in_context, bool in_hardware) {
  std::vector<std::pair<HWND, std::uintptr_t>> targets;
  wintab_poster poster;
  {
    wintab_state& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.tablet_seen = true;
    for (auto& c : s.contexts) targets.emplace_back(c->window, c->id);
    poster = s.poster;
  }
  if (!poster) return;
  // MAKELPARAM(in_context, in_hardware)
  const auto lparam = static_cast<std::intptr_t>((in_context ? 1u : 0u) | (in_hardware ? 1u : 0u) << 16);
  // Posted outside the lock: a poster may run the window's handler at once.
  for (auto& [window, id] : targets) poster(window, WT_PROXIMITY, id, lparam);
}

void wintab_set_message_poster(wintab_poster poster) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  s.poster = std::move(poster);
}

bool wintab_inject_packet(HCTX h, const PACKET& packet) {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  context* c = s.find(h);
  if (c == nullptr) return false;
  push(*c, packet);
  return true;
}

int wintab_context_count() {
  wintab_state& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  return static_cast<int>(s.contexts.size());
}

}  // namespace paint
