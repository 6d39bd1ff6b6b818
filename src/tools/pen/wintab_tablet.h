// The pen driver over the tablet library: one context per canvas view, polled
// for packets during a stroke.
//
// The context reports positions in eighths of a virtual-screen pixel (y
// downwards), pressure and orientation. A sample's pressure becomes
// raw * 4096 / pressure_max - 1, at least 0 (0 to 4095); the first sample of a
// stroke starts at most at 0.1 so that strokes fade in. Without the library,
// or without a pressure axis, nothing is ever appended and the canvas works
// with the mouse.
#pragma once

#include "tools/pen/tablet.h"
#include "tools/pen/wintab_api.h"

namespace paint {

class c_wintab_tablet : public c_tablet {
public:
  // Opens the context on window: the default system context named
  // "korvelpaint", reporting status, time, cursor, buttons (relative), x, y,
  // pressure and orientation over the whole virtual screen, queue 32. Tests
  // pass their own binding; the program uses the process's one.
  explicit c_wintab_tablet(HWND window, c_wintab_api& api = wintab_api());
  // Closes the context.
  ~c_wintab_tablet() override;

  // pressure_max = the maximum of the pressure axis, 0 when there is none.
  void query_device() override;
  // Reads up to 32 queued samples. With tablet coordinates (30005 on) each
  // becomes a packet at x / 8 - 0.5, y / 8 - 0.5 screen pixels, or on the
  // rectangle of 30011 to 30014 when 30010 is on; otherwise only the newest
  // becomes one, at the system pointer. x, y are not used.
  void poll(int x, int y) override;

  HCTX context = nullptr;

private:
  // The sample's pressure on the 0 to 4095 scale; first caps it at 0.1.
  double pressure_of(const PACKET& sample, bool first) const;
  // Fills a packet from the sample at (px, py) with pressure p, makes the
  // sample's values current and appends the packet.
  void append(const PACKET& sample, double px, double py, double p);

  c_wintab_api& api_;
};

}  // namespace paint
