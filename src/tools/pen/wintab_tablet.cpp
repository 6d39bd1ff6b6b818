/*
 * Turns queued tablet samples into stroke packets. The constructor opens a context that reports in
 * eighths of a pixel and keeps its origin and extent; query_device supplies the pressure maximum;
 * poll then reads a batch, gives each sample it uses a position and a pressure, and hands it to
 * append. While pressure_max is 0, poll drops what it has read.
 */
#include "tools/pen/wintab_tablet.h"

#include <cstring>

#include "platform/gui/input.h"
#include "platform/gui/screen.h"
#include "tools/pen/pen_params.h"

namespace paint {

namespace {

constexpr WTPKT kPacketData =
    PK_STATUS | PK_TIME | PK_CURSOR | PK_BUTTONS | PK_X | PK_Y | PK_NORMAL_PRESSURE | PK_ORIENTATION;
constexpr int kQueueSize = 32;
constexpr int kBatch = 32;

}  // namespace

c_wintab_tablet::c_wintab_tablet(HWND window, c_wintab_api& api) : c_tablet(window), api_(api) {
  LOGCONTEXTA lc{};
  api_.WTInfoA(WTI_DEFSYSCTX, 0, &lc);
  std::memset(lc.lcName, 0, sizeof lc.lcName);
  std::strncpy(lc.lcName, "korvelpaint", sizeof lc.lcName - 1);
  lc.lcPktData = kPacketData;
  lc.lcPktMode = PK_BUTTONS;
  lc.lcMoveMask = kPacketData;
  lc.lcBtnUpMask = lc.lcBtnDnMask;
  // Eight output units per pixel keep subpixel positions: a virtual screen that starts at -1920
  // and is 3840 wide gives origin -15360 and extent 30720. The rectangle mapping in poll needs the
  // same values, so they are copied out below.
  lc.lcOutOrgX = 8 * GetSystemMetrics(SM_XVIRTUALSCREEN);
  lc.lcOutOrgY = -8 * GetSystemMetrics(SM_YVIRTUALSCREEN);
  lc.lcOutExtX = 8 * GetSystemMetrics(SM_CXVIRTUALSCREEN);
  lc.lcOutExtY = -8 * GetSystemMetrics(SM_CYVIRTUALSCREEN);
  out_org_x = lc.lcOutOrgX;
  out_org_y = lc.lcOutOrgY;
  out_ext_x = lc.lcOutExtX;
  out_ext_y = lc.lcOutExtY;
  context = api_.WTOpenA(window, &lc, TRUE);
  api_.WTQueueSizeSet(context, kQueueSize);
}

c_wintab_tablet::~c_wintab_tablet() { api_.WTClose(context); }

void c_wintab_tablet::query_device() {
  AXIS axis{};
  pressure_max = api_.WTInfoA(WTI_DEVICES, DVC_NPRESSURE, &axis) ? axis.axMax : 0;
}

double c_wintab_tablet::pressure_of(const PACKET& sample, bool first) const {
  // With pressure_max 1023, raw 1023 gives 4095 and raw 0 gives -1, which is raised to 0.
  double p = sample.pkNormalPressure * 4096.0 / pressure_max - 1;
  if (p < 0) p = 0;
  if (first && p > 0.1) p = 0.1;
  return p;
}

void c_wintab_tablet::append(const PACKET& sample, double px, double py, double p) {
  c_packet* k = take_packet();
  k->raw_x = k->x = px;
  k->raw_y = k->y = py;
  k->raw_pressure = k->pressure = p;
  k->status = sample.pkStatus;
  k->time = sample.pkTime;
  k->azimuth = sample.pkOrientation.orAzimuth;
  k->altitude = sample.pkOrientation.orAltitude;
  status = k->status;
  azimuth = k->azimuth;
  altitude = k->altitude;
  pressure = p;
  queue.push_back(k);
  ++received;
}

void c_wintab_tablet::poll(int, int) {
  PACKET buffer[kBatch];
  api_.WTOverlap(context, TRUE);
  const int n = api_.WTPacketsGet(context, kBatch, buffer);
  // A device without a pressure axis (or none at all) gives no packets; this
  // also keeps the pressure formula from dividing by 0.
  if (n <= 0 || pressure_max == 0) return;

  if (!pen_param(kParamTabletCoordinates)) {
    // The pointer already follows the pen; only the newest pressure counts.
    const PACKET& newest = buffer[n - 1];
    POINT cursor{0, 0};
    GetCursorPos(&cursor);
    // The cap applies only if the first sample is also the newest: when the first batch holds
    // three samples, the third is used and keeps its full pressure.
    append(newest, cursor.x, cursor.y, pressure_of(newest, n == 1 && received == 0));
    return;
  }

  const bool to_rect = pen_param(kParamTabletRect) && out_ext_x > 0 && -out_ext_y > 0;
  const double left = pen_param(kParamTabletRectLeft);
  const double top = pen_param(kParamTabletRectTop);
  const double right = pen_param(kParamTabletRectRight);
  const double bottom = pen_param(kParamTabletRectBottom);
  for (int i = 0; i < n; ++i) {
    const PACKET& sample = buffer[i];
    const double p = pressure_of(sample, i == 0 && received == 0);
    double px = sample.pkX / 8.0 - 0.5;
    double py = sample.pkY / 8.0 - 0.5;
    if (to_rect) {
      // The rectangle's edges are inclusive, hence the + 1: with origin 0, extent 15360 and edges
      // 0 to 1919, sample 7680 lands on 960.
      px = (double(sample.pkX) - out_org_x) / out_ext_x * (right - left + 1) + left;
      py = (double(sample.pkY) - out_org_y) / -double(out_ext_y) * (bottom - top + 1) + top;
    }
    append(sample, px, py, p);
  }
}

}  // namespace paint
