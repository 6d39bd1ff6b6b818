#include "tools/pen/wintab_tablet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "base/services.h"
#include "platform/core/test_hooks.h"

#include "pen_param_registry.h"

using namespace paint;

namespace {

HWND canvas_window() { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x2000)); }

// A sample at screen pixel (x, y) in a context spanning the virtual screen in
// eighths of a pixel, as the window system's pen events arrive.
PACKET sample_at(double x, double y, UINT pressure, DWORD status = 0) {
  PACKET p{};
  p.pkStatus = status;
  p.pkTime = 1234;
  p.pkCursor = 1;
  p.pkX = static_cast<LONG>(std::lround(8 * (x + 0.5)));
  p.pkY = static_cast<LONG>(std::lround(8 * (y + 0.5)));
  p.pkNormalPressure = pressure;
  p.pkOrientation = ORIENTATION{450, 600, 0};
  return p;
}

// The built-in tablet module with a known screen, pointer and pressure range,
// and the registry holding the driver's parameters.
class WintabTablet : public ::testing::Test {
protected:
  void SetUp() override {
    params = kvtest::add_pen_params(services);
    set_screen(0, 0, 1920, 1080);
    test_hooks().cursor_pos = [this] { return cursor; };
    wintab_inject_pressure_max(1023);
  }
  void TearDown() override {
    wintab_forget_tablet();
    wintab_set_virtual_screen(0, 0, 0, 0);
  }

  void set_screen(int left, int top, int width, int height) {
    const RECT r{left, top, left + width, top + height};
    test_hooks().primary_screen = [] { return RECT{0, 0, 1920, 1080}; };
    test_hooks().virtual_screen = [r] { return r; };
    wintab_set_virtual_screen(left, top, width, height);
  }
  void set_param(int id, int value) { params->set(id, value); }

  // Starts a stroke and queues the samples on the tablet's context.
  void stroke(c_wintab_tablet& t, std::initializer_list<PACKET> samples) {
    t.begin_stroke();
    for (const PACKET& p : samples) ASSERT_TRUE(wintab_inject_packet(t.context, p));
  }

  scoped_test_hooks hooks;
  c_services services;
  kvtest::pen_param_registry* params = nullptr;
  POINT cursor{640, 480};
};

TEST_F(WintabTablet, PressureOfSamples) {
  c_wintab_tablet t(canvas_window());
  ASSERT_NE(t.context, nullptr);
  stroke(t, {sample_at(10, 10, 1023), sample_at(11, 10, 1023), sample_at(12, 10, 0),
             sample_at(13, 10, 512), sample_at(14, 10, 2046)});
  EXPECT_EQ(t.pressure_max, 1023);
  t.poll(0, 0);
  ASSERT_EQ(t.packet_count(), 5);
  const double want[] = {
      0.1,                       // the first sample of a stroke starts low
      4095,                      // 1023 * 4096 / 1023 - 1
      0,                         // -1 raised to 0
      512 * 4096.0 / 1023 - 1,
      8191,                      // beyond the maximum passes on as computed
  };
  for (int i = 0; i < 5; ++i) {
    EXPECT_DOUBLE_EQ(t.queue[i]->pressure, want[i]) << i;
    EXPECT_EQ(t.queue[i]->raw_pressure, t.queue[i]->pressure) << i;
  }
  EXPECT_EQ(t.received, 5);
  EXPECT_EQ(t.pressure, 8191);  // follows the last accepted sample

  // Later polls of the same stroke are not first any more.
  wintab_inject_packet(t.context, sample_at(15, 10, 1023));
  t.poll(0, 0);
  EXPECT_EQ(t.queue[5]->pressure, 4095);

  // A first sample already below 0.1 stays as it is.
  stroke(t, {sample_at(10, 10, 0)});
  t.poll(0, 0);
  EXPECT_EQ(t.received, 1);
  EXPECT_EQ(t.queue[0]->pressure, 0);
}

TEST_F(WintabTablet, PositionsStatusAndOrientation) {
  c_wintab_tablet t(canvas_window());
  stroke(t, {sample_at(100, 50, 1023), sample_at(101.25, 52, 1023, TPS_INVERT)});
  t.poll(0, 0);
  ASSERT_EQ(t.packet_count(), 2);
  const c_packet& a = *t.queue[0];
  const c_packet& b = *t.queue[1];
  EXPECT_EQ(a.x, 100);
  EXPECT_EQ(a.y, 50);
  EXPECT_EQ(a.raw_x, 100);
  EXPECT_EQ(b.x, 101.25);
  EXPECT_EQ(b.y, 52);
  EXPECT_EQ(a.status, 0u);
  EXPECT_EQ(b.status, TPS_INVERT);
  EXPECT_EQ(b.time, 1234);
  EXPECT_EQ(b.azimuth, 450);
  EXPECT_EQ(b.altitude, 600);
  // The tablet's status and orientation follow the newest sample.
  EXPECT_EQ(t.status, TPS_INVERT);
  EXPECT_EQ(t.azimuth, 450);
  EXPECT_EQ(t.altitude, 600);
}

TEST_F(WintabTablet, PenSamplesLeftOfThePrimaryScreen) {
  // A second monitor left of the primary: the virtual screen starts at -1280.
  set_screen(-1280, 0, 3200, 1080);
  c_wintab_tablet t(canvas_window());
  EXPECT_EQ(t.out_org_x, -8 * 1280);
  EXPECT_EQ(t.out_org_y, 0);
  EXPECT_EQ(t.out_ext_x, 8 * 3200);
  EXPECT_EQ(t.out_ext_y, -8 * 1080);

  // A pen event on that monitor, through the module's own mapping.
  t.begin_stroke();
  pen_sample s;
  s.x = -100;
  s.y = 300;
  s.pressure = 1;
  ASSERT_TRUE(wintab_pen_sample(s));
  t.poll(0, 0);
  ASSERT_EQ(t.packet_count(), 1);
  EXPECT_EQ(t.queue[0]->x, -100);
  EXPECT_EQ(t.queue[0]->y, 300);
}

TEST_F(WintabTablet, PointerPositionWhenTabletCoordinatesAreOff) {
  set_param(30005, 0);
  c_wintab_tablet t(canvas_window());
  stroke(t, {sample_at(10, 10, 100), sample_at(20, 20, 200), sample_at(30, 30, 1023)});
  t.poll(0, 0);
  // Only the newest counts, at the pointer; with three queued it is not the
  // first of the stroke's batch, so its pressure stays full.
  ASSERT_EQ(t.packet_count(), 1);
  EXPECT_EQ(t.queue[0]->x, 640);
  EXPECT_EQ(t.queue[0]->y, 480);
  EXPECT_EQ(t.queue[0]->pressure, 4095);
  EXPECT_EQ(t.received, 1);
  t.poll(0, 0);  // nothing queued: nothing appended
  EXPECT_EQ(t.packet_count(), 1);

  // A lone first sample is lowered like any first sample.
  stroke(t, {sample_at(30, 30, 1023)});
  t.poll(0, 0);
  ASSERT_EQ(t.packet_count(), 1);
  EXPECT_DOUBLE_EQ(t.queue[0]->pressure, 0.1);
}

TEST_F(WintabTablet, OutputRectangle) {
  set_param(30010, 1);
  set_param(30011, 0);
  set_param(30012, 100);
  set_param(30013, 999);
  set_param(30014, 599);
  c_wintab_tablet t(canvas_window());
  PACKET centre{}, corner{};
  centre.pkX = 8 * 1920 / 2;
  centre.pkY = 8 * 1080 / 2;
  centre.pkNormalPressure = 1023;
  corner = centre;
  corner.pkX = 0;
  corner.pkY = 0;
  stroke(t, {centre, corner});
  t.poll(0, 0);
  ASSERT_EQ(t.packet_count(), 2);
  // The screen's middle maps to the rectangle's: (1000 / 2 + 0, 500 / 2 + 100).
  EXPECT_DOUBLE_EQ(t.queue[0]->x, 500);
  EXPECT_DOUBLE_EQ(t.queue[0]->y, 350);
  EXPECT_DOUBLE_EQ(t.queue[1]->x, 0);
  EXPECT_DOUBLE_EQ(t.queue[1]->y, 100);

  // Off again: screen pixels.
  set_param(30010, 0);
  stroke(t, {centre});
  t.poll(0, 0);
  EXPECT_DOUBLE_EQ(t.queue[0]->x, 959.5);
}

TEST_F(WintabTablet, NothingWithoutAPressureAxis) {
  // No pen seen: the axis reads 0 and queued samples are dropped unread.
  wintab_forget_tablet();
  c_wintab_tablet t(canvas_window());
  stroke(t, {sample_at(10, 10, 1023), sample_at(11, 10, 1023)});
  EXPECT_EQ(t.pressure_max, 0);
  t.poll(0, 0);
  EXPECT_EQ(t.packet_count(), 0);
  EXPECT_EQ(t.received, 0);
}

TEST_F(WintabTablet, NothingWithoutTheLibrary) {
  c_wintab_api missing("no_such_tablet_library.so");
  {
    c_wintab_tablet t(canvas_window(), missing);
    EXPECT_EQ(t.context, nullptr);
    t.begin_stroke();
    EXPECT_EQ(t.pressure_max, 0);
    t.poll(0, 0);
    EXPECT_EQ(t.packet_count(), 0);
    // The mouse still works through add_point.
    t.add_point(5, 6, 4095);
    EXPECT_TRUE(t.next_packet());
    EXPECT_EQ(t.x, 5);
  }
  EXPECT_FALSE(missing.loaded());
  EXPECT_EQ(missing.resolved(), nullptr);
}

TEST_F(WintabTablet, BindsByOrdinalAndClosesItsContext) {
  c_wintab_api api;
  const int open_before = wintab_context_count();
  {
    c_wintab_tablet t(canvas_window(), api);
    EXPECT_NE(t.context, nullptr);
    EXPECT_EQ(wintab_context_count(), open_before + 1);
    t.begin_stroke();
    t.poll(0, 0);
  }
  EXPECT_EQ(wintab_context_count(), open_before);
  EXPECT_TRUE(api.loaded());
  // Every function the driver called is resolved once and linked.
  int resolved = 0;
  for (const c_wintab_binding* b = api.resolved(); b; b = b->next) {
    EXPECT_NE(b->address, nullptr) << b->name;
    ++resolved;
  }
  EXPECT_EQ(resolved, 6);

  // A context closed under the driver yields nothing.
  c_wintab_tablet t(canvas_window(), api);
  t.begin_stroke();
  ASSERT_TRUE(wintab_inject_packet(t.context, sample_at(1, 1, 1023)));
  api.WTClose(t.context);
  t.poll(0, 0);
  EXPECT_EQ(t.packet_count(), 0);
}

}  // namespace
