/*
 * Feeds hand-made Qt tablet events into real windows and checks what the Wintab functions give
 * back: packets with position, pressure, angles and time, and posted proximity messages. The GUI
 * is started once for the suite, while each test looks up the Wintab functions by ordinal and gets
 * two fresh windows. A test opens its contexts first, sends events at a window and then drains a
 * context's queue; proximity messages are collected by the window procedure once the message queue
 * is pumped. Contexts are closed before their windows, and the tablet is forgotten after each test
 * because one test needs a state in which none has been seen.
 */
#include "platform/gui/tablet_capture.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointingDevice>
#include <QTabletEvent>
#include <QWindow>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/library.h"
#include "platform/core/test_hooks.h"
#include "platform/core/wintab.h"
#include "platform/gui/gui_internal.h"
#include "platform/gui/loop.h"
#include "platform/gui/screen.h"
#include "platform/gui/window.h"

namespace {

// Global because a window procedure cannot carry a fixture pointer; SetUp empties it for each
// test.
std::vector<MSG> proximity_messages;

LRESULT test_proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WT_PROXIMITY) proximity_messages.push_back(MSG{h, msg, w, l, 0, {0, 0}});
  return DefWindowProcA(h, msg, w, l);
}

// Pen devices as the window system would list them: the pen's tip and its
// eraser end.
const QPointingDevice* pen_device(bool eraser) {
  // Static because events refer to the device by pointer, so it must outlive them. Both ends share
  // a name and id and are told apart by their pointer type.
  static const QPointingDevice tip("test pen", 9001, QInputDevice::DeviceType::Stylus,
                                   QPointingDevice::PointerType::Pen,
                                   QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                                       QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt,
                                   1, 3);
  static const QPointingDevice end("test pen", 9001, QInputDevice::DeviceType::Stylus,
                                   QPointingDevice::PointerType::Eraser,
                                   QInputDevice::Capability::Position | QInputDevice::Capability::Pressure,
                                   1, 3);
  return eraser ? &end : &tip;
}

class TabletCapture : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    gui_init();  // starts the tablet capture too
    WNDCLASSA wc{};
    wc.lpfnWndProc = &test_proc;
    wc.lpszClassName = "kv_tablet_test";
    RegisterClassA(&wc);
  }

  void SetUp() override {
    // The clock returns the fixture's now, so packet times can be compared exactly. The lambda
    // holds this and is valid only while the fixture lives.
    paint::test_hooks().clock = [this] { return now; };
    module = LoadLibrary("Wintab32.dll");
    info = bind<WTInfoA_fn>(kOrdinalWTInfoA);
    open = bind<WTOpenA_fn>(kOrdinalWTOpenA);
    close = bind<WTClose_fn>(kOrdinalWTClose);
    packets_get = bind<WTPacketsGet_fn>(kOrdinalWTPacketsGet);
    queue_size_set = bind<WTQueueSizeSet_fn>(kOrdinalWTQueueSizeSet);
    for (HWND& w : windows) {
      w = CreateWindowExA(0, "kv_tablet_test", "canvas", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 30, 320, 240,
                          nullptr, nullptr, nullptr, nullptr);
      // A fatal failure here makes gtest skip the test body, so tests can rely on both windows.
      ASSERT_NE(w, nullptr);
    }
    proximity_messages.clear();
  }

  void TearDown() override {
    for (HCTX c : contexts) close(c);
    for (HWND w : windows) DestroyWindow(w);
    paint::pump_messages();
    paint::wintab_forget_tablet();
  }

  // Asks for the function by number: MAKEINTRESOURCE puts the ordinal where a name would go. F
  // must match the real signature, as the cast checks nothing.
  template <class F> F bind(int ordinal) {
    return reinterpret_cast<F>(GetProcAddress(module, MAKEINTRESOURCE(ordinal)));
  }

  // The tablet driver's context: eighths of a virtual-screen pixel.
  HCTX open_context(HWND w) {
    LOGCONTEXTA lc;
    info(WTI_DEFSYSCTX, 0, &lc);
    lc.lcPktData = lc.lcMoveMask = 0x15E6;
    lc.lcPktMode = 0x40;
    // On a 1920 by 1080 screen the extents are 15360 and -8640. The negative height goes with a
    // packet y that grows downwards, as the tests expect when they compare it with Qt's global y.
    lc.lcOutOrgX = 8 * GetSystemMetrics(SM_XVIRTUALSCREEN);
    lc.lcOutOrgY = -8 * GetSystemMetrics(SM_YVIRTUALSCREEN);
    lc.lcOutExtX = 8 * GetSystemMetrics(SM_CXVIRTUALSCREEN);
    lc.lcOutExtY = -8 * GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HCTX c = open(w, &lc, TRUE);
    // This is not the number of packets kept: the overflow test below still finds 256 after asking
    // for 32.
    queue_size_set(c, 32);
    contexts.push_back(c);
    return c;
  }

  // Delivers a tablet event the way the window system does: to the window
  // first, which hands it to the widget. Returns whether it came back accepted:
  // an event swallowed on the way would stay accepted, as it starts.
  bool send(QEvent::Type type, HWND w, QPointF local, double pressure, float x_tilt = 0, float y_tilt = 0,
            bool eraser = false, Qt::MouseButtons buttons = Qt::LeftButton) {
    QWidget* widget = paint::gui::find_window(w)->widget;
    QWindow* window = widget->window()->windowHandle();
    const QPointF global = widget->mapToGlobal(local);
    QTabletEvent ev(type, pen_device(eraser), local, global, pressure, x_tilt, y_tilt, 0, 0, 0, Qt::NoModifier,
                    type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton, buttons);
    ev.setAccepted(true);
    QCoreApplication::sendEvent(window, &ev);
    // Kept so that a test can compare packet positions with the global point, which depends on
    // where the window was really placed.
    last_global = global;
    return ev.isAccepted();
  }

  std::vector<PACKET> drain(HCTX c) {
    std::vector<PACKET> out(1024);
    // The call returns how many packets it copied, and the vector is cut to that. Room for 1024 is
    // well above the 256 a queue is seen to hold, so one call empties it.
    out.resize(static_cast<std::size_t>(packets_get(c, 1024, out.data())));
    return out;
  }

  paint::scoped_test_hooks hooks;
  std::uint32_t now = 777;
  HMODULE module = nullptr;
  WTInfoA_fn info = nullptr;
  WTOpenA_fn open = nullptr;
  WTClose_fn close = nullptr;
  WTPacketsGet_fn packets_get = nullptr;
  WTQueueSizeSet_fn queue_size_set = nullptr;
  HWND windows[2] = {};
  std::vector<HCTX> contexts;
  QPointF last_global;
};

TEST_F(TabletCapture, TabletEventsBecomePacketsAndStayUnaccepted) {
  HCTX c = open_context(windows[0]);
  AXIS axis;
  struct row {
    QEvent::Type type;
    QPointF local;
    double pressure;
    float x_tilt, y_tilt;
    bool eraser;
    unsigned want_pressure;
    int want_azimuth, want_altitude;
  };
  // Full pressure is 4095, so 0.5 gives 2047.5, rounded to 2048, and 0.25 gives 1024. Angles are
  // in tenths of a degree: an upright pen has altitude 900 and a tilt of 30 gives 600. Tilting -30
  // and 30 at once points to 225 degrees and lowers the altitude to 50.8, hence 2250 and 508.
  const row rows[] = {
      {QEvent::TabletPress, {10, 20}, 0.0, 0, 0, false, 0, 0, 900},
      {QEvent::TabletMove, {10.5, 20.25}, 1.0, 0, -30, false, 4095, 0, 600},
      {QEvent::TabletMove, {300, 200}, 0.5, 30, 0, false, 2048, 900, 600},
      {QEvent::TabletRelease, {0, 0}, 0.25, -30, 30, true, 1024, 2250, 508},
  };
  for (const row& r : rows) {
    // A new time for each row shows that a packet is stamped when its event arrives.
    ++now;
    EXPECT_FALSE(send(r.type, windows[0], r.local, r.pressure, r.x_tilt, r.y_tilt, r.eraser))
        << "left unaccepted, so mouse events follow";
    auto got = drain(c);
    ASSERT_EQ(got.size(), 1u) << "one packet per event, however far it travels";
    const PACKET& p = got[0];
    // Packets count eighths of a pixel from half a pixel further on: a pkX of 408 stands for 408 /
    // 8 - 0.5 = 50.5. The tolerance of 1/16 is half a packet unit, so only rounding is allowed
    // for.
    EXPECT_NEAR(p.pkX / 8.0 - 0.5, last_global.x(), 1.0 / 16);
    EXPECT_NEAR(p.pkY / 8.0 - 0.5, last_global.y(), 1.0 / 16);
    EXPECT_EQ(p.pkNormalPressure, r.want_pressure);
    EXPECT_EQ(p.pkOrientation.orAzimuth, r.want_azimuth);
    EXPECT_EQ(p.pkOrientation.orAltitude, r.want_altitude);
    EXPECT_EQ(p.pkStatus & TPS_INVERT, r.eraser ? TPS_INVERT : 0u);
    EXPECT_EQ(p.pkTime, now);
  }
  EXPECT_EQ(info(WTI_DEVICES, DVC_NPRESSURE, &axis), sizeof(AXIS)) << "a tablet has been seen";
  EXPECT_EQ(axis.axMax, 4095);
}

TEST_F(TabletCapture, PacketsGoToTheTopContextAndOverflowDropsTheOldest) {
  HCTX a = open_context(windows[0]);
  HCTX b = open_context(windows[1]);
  // The pen over the first window still feeds the top (last opened) context.
  for (int i = 0; i < 300; ++i) {
    now = 1000 + i;
    send(QEvent::TabletMove, windows[0], QPointF(i % 300, 5), 0.5);
  }
  EXPECT_EQ(drain(a).size(), 0u);
  auto got = drain(b);
  ASSERT_EQ(got.size(), 256u);
  // Times run from 1000 to 1299. With 256 of 300 packets kept, the oldest 44 are gone and the
  // first one left is from 1044.
  EXPECT_EQ(got.front().pkTime, 1044u);
  EXPECT_EQ(got.back().pkTime, 1299u);
}

TEST_F(TabletCapture, ProximityIsPostedToEveryContextWindow) {
  HCTX a = open_context(windows[0]);
  HCTX b = open_context(windows[1]);
  QTabletEvent enter(QEvent::TabletEnterProximity, pen_device(false), QPointF(), QPointF(), 0, 0, 0, 0, 0, 0,
                     Qt::NoModifier, Qt::NoButton, Qt::NoButton);
  // Proximity belongs to no window, so the event goes to the application object instead of through
  // send.
  QCoreApplication::sendEvent(qApp, &enter);
  QTabletEvent leave(QEvent::TabletLeaveProximity, pen_device(false), QPointF(), QPointF(), 0, 0, 0, 0, 0, 0,
                     Qt::NoModifier, Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendEvent(qApp, &leave);
  EXPECT_TRUE(proximity_messages.empty()) << "posted, not sent";
  paint::pump_messages();
  // Two events times two contexts make four messages: both windows hear of the pen entering before
  // either hears of it leaving. wParam names the context each one is for.
  ASSERT_EQ(proximity_messages.size(), 4u);
  EXPECT_EQ(proximity_messages[0].hwnd, windows[0]);
  EXPECT_EQ(proximity_messages[0].wParam, reinterpret_cast<WPARAM>(a));
  EXPECT_EQ(proximity_messages[0].lParam, MAKELPARAM(1, 1));
  EXPECT_EQ(proximity_messages[1].hwnd, windows[1]);
  EXPECT_EQ(proximity_messages[1].wParam, reinterpret_cast<WPARAM>(b));
  EXPECT_EQ(proximity_messages[2].lParam, MAKELPARAM(0, 0));
  EXPECT_EQ(proximity_messages[3].lParam, MAKELPARAM(0, 0));
}

TEST_F(TabletCapture, MouseAloneGivesNoPacketsAndNoPressureAxis) {
  HCTX c = open_context(windows[0]);
  QWidget* widget = paint::gui::find_window(windows[0])->widget;
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), widget->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(widget->window()->windowHandle(), &press);
  EXPECT_EQ(drain(c).size(), 0u);
  AXIS axis;
  // Holds after the tablet tests too, because TearDown forgets the tablet they used.
  EXPECT_EQ(info(WTI_DEVICES, DVC_NPRESSURE, &axis), 0u) << "no tablet seen: mouse only";
  paint::pump_messages();
}

}  // namespace
