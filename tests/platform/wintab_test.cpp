/*
 * Drives the built-in Wintab module as a program would: load it, bind its functions by ordinal,
 * open contexts and read packets. Input comes from the other side, through paint:: calls that feed
 * pen samples, proximity changes or ready-made packets into the module. Samples land in the queue
 * of one context, and a test drains that queue to see what was made of them. The module keeps its
 * contexts, tablet state and message poster outside the fixture, so TearDown has to clear them for
 * the next test.
 */
#include "platform/core/wintab.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/core/debug.h"
#include "platform/core/library.h"
#include "platform/core/test_hooks.h"

namespace {

// Made-up handles that serve only as distinct, non-null identities: window(1) is 0x1001.
HWND window(int n) { return reinterpret_cast<HWND>(static_cast<std::uintptr_t>(0x1000 + n)); }

// Binds the module as the program does, and leaves no context open behind it.
class Wintab : public ::testing::Test {
protected:
  void SetUp() override {
    module = LoadLibrary("Wintab32.dll");
    ASSERT_NE(module, nullptr);
    info = bind<WTInfoA_fn>(kOrdinalWTInfoA);
    open = bind<WTOpenA_fn>(kOrdinalWTOpenA);
    close = bind<WTClose_fn>(kOrdinalWTClose);
    packets_get = bind<WTPacketsGet_fn>(kOrdinalWTPacketsGet);
    overlap = bind<WTOverlap_fn>(kOrdinalWTOverlap);
    queue_size_set = bind<WTQueueSizeSet_fn>(kOrdinalWTQueueSizeSet);
    // Packet times are read from now, so a test sets the expected pkTime by changing that field.
    paint::test_hooks().clock = [this] { return now; };
    paint::wintab_set_virtual_screen(0, 0, 1920, 1080);
  }
  void TearDown() override {
    // A test that opens a context itself must add it to opened, or the count check below fails.
    for (HCTX c : opened) close(c);
    EXPECT_EQ(paint::wintab_context_count(), 0);
    paint::wintab_forget_tablet();
    paint::wintab_set_message_poster(nullptr);
  }

  // MAKEINTRESOURCE carries the number in the pointer value itself, so the lookup is by ordinal
  // and not by a string. An ordinal the module lacks gives null.
  template <class F> F bind(int ordinal) {
    return reinterpret_cast<F>(GetProcAddress(module, MAKEINTRESOURCE(ordinal)));
  }

  // Opens a context on w the way the tablet driver does: the default system
  // context in eighths of a virtual-screen pixel, y downwards, buttons relative.
  HCTX open_like_driver(HWND w, int left = 0, int top = 0, int width = 1920, int height = 1080) {
    LOGCONTEXTA lc;
    EXPECT_EQ(info(WTI_DEFSYSCTX, 0, &lc), sizeof(LOGCONTEXTA));
    std::strcpy(lc.lcName, "korvelpaint");
    lc.lcPktData = 0x15E6;
    lc.lcPktMode = 0x40;
    lc.lcMoveMask = 0x15E6;
    lc.lcBtnUpMask = lc.lcBtnDnMask;
    // The output rectangle is the screen rectangle times 8, with the sign of y turned. A screen at
    // -1280,-200 of 3200 × 1280 gives the origin -10240,1600 and the extents 25600,-10240.
    lc.lcOutOrgX = 8 * left;
    lc.lcOutOrgY = -8 * top;
    lc.lcOutExtX = 8 * width;
    lc.lcOutExtY = -8 * height;
    HCTX c = open(w, &lc, TRUE);
    EXPECT_NE(c, nullptr);
    EXPECT_EQ(queue_size_set(c, 32), TRUE);
    opened.push_back(c);
    return c;
  }

  // Takes out what is queued, up to 1024 packets, and shrinks the result to the number returned.
  // That exceeds the longest queue built here, 1000, so one call empties it.
  std::vector<PACKET> drain(HCTX c) {
    std::vector<PACKET> out(1024);
    out.resize(static_cast<std::size_t>(packets_get(c, 1024, out.data())));
    return out;
  }

  // Closes a context before TearDown and takes it off the list, so it isn't closed twice.
  void forget(HCTX c) {
    close(c);
    std::erase(opened, c);
  }

  paint::scoped_test_hooks hooks;
  HMODULE module = nullptr;
  WTInfoA_fn info = nullptr;
  WTOpenA_fn open = nullptr;
  WTClose_fn close = nullptr;
  WTPacketsGet_fn packets_get = nullptr;
  WTOverlap_fn overlap = nullptr;
  WTQueueSizeSet_fn queue_size_set = nullptr;
  std::vector<HCTX> opened;
  std::uint32_t now = 5000;
};

TEST_F(Wintab, ModuleIsBuiltInAndBindsByOrdinalOnly) {
  EXPECT_EQ(LoadLibrary("WINTAB32.DLL"), module) << "the name is compared ignoring case";
  EXPECT_EQ(LoadLibraryEx("wintab32.dll", nullptr, 0), module);
  EXPECT_TRUE(info && open && close && packets_get && overlap && queue_size_set);
  for (int ordinal : {0, 1, 24, 40, 84, 86, 1000})
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCE(ordinal)), nullptr) << ordinal;
  EXPECT_EQ(GetProcAddress(module, "WTInfoA"), nullptr) << "no binding by name";
  EXPECT_EQ(FreeLibrary(module), TRUE);
  EXPECT_NE(GetProcAddress(module, MAKEINTRESOURCE(kOrdinalWTInfoA)), nullptr) << "built in: never unloaded";
}

TEST_F(Wintab, PressureAxisOnlyOnceATabletIsKnown) {
  AXIS axis{};
  EXPECT_EQ(info(WTI_DEVICES, DVC_NPRESSURE, &axis), 0u) << "no tablet: mouse only";
  paint::wintab_note_tablet();
  EXPECT_EQ(info(WTI_DEVICES, DVC_NPRESSURE, &axis), sizeof(AXIS));
  EXPECT_EQ(axis.axMax, 4095);
  // The return value is the size of the data, and 0 means the item doesn't exist. A caller can
  // thus probe for pressure support without a buffer.
  EXPECT_EQ(info(WTI_DEVICES, DVC_NPRESSURE, nullptr), sizeof(AXIS)) << "a null buffer asks for the size";
  EXPECT_EQ(info(WTI_DEVICES, 3, &axis), 0u);
  EXPECT_EQ(info(77, 0, &axis), 0u);

  // A test can stand in for a device with another range.
  paint::wintab_forget_tablet();
  // The tablet was just forgotten, so setting a range is by itself enough to make one known.
  paint::wintab_inject_pressure_max(1023);
  EXPECT_EQ(info(WTI_DEVICES, DVC_NPRESSURE, &axis), sizeof(AXIS));
  EXPECT_EQ(axis.axMax, 1023);

  // A pen sample alone makes the tablet known too.
  paint::wintab_forget_tablet();
  paint::pen_sample s;
  paint::wintab_pen_sample(s);
  EXPECT_EQ(info(WTI_DEVICES, DVC_NPRESSURE, &axis), sizeof(AXIS));
  // Back at 4095: forgetting the tablet also dropped the injected 1023.
  EXPECT_EQ(axis.axMax, 4095);
}

TEST_F(Wintab, DefaultContextDescribesTheVirtualScreen) {
  paint::wintab_set_virtual_screen(-1280, -200, 3200, 1280);
  LOGCONTEXTA lc;
  ASSERT_EQ(info(WTI_DEFSYSCTX, 0, &lc), sizeof(LOGCONTEXTA));
  EXPECT_EQ(lc.lcPktData, 0x15E6u);
  EXPECT_EQ(lc.lcOutOrgX, -1280);
  // The y axis is turned over, so a top edge of -200 is reported as 200 and the height 1280 as
  // -1280.
  EXPECT_EQ(lc.lcOutOrgY, 200);
  EXPECT_EQ(lc.lcOutExtX, 3200);
  EXPECT_EQ(lc.lcOutExtY, -1280);

  // A monitor left of the primary one: eighths with a negative origin, and the
  // driver's x / 8 - 0.5 is negative there.
  HCTX c = open_like_driver(window(1), -1280, -200, 3200, 1280);
  paint::pen_sample s;
  s.x = -1000;
  s.y = -150;
  ASSERT_TRUE(paint::wintab_pen_sample(s));
  auto got = drain(c);
  ASSERT_EQ(got.size(), 1u);
  // Worked through for x: -1000 is stored as 8 × (-1000 + 0.5) = -7996, and -7996 / 8 - 0.5 is
  // -1000 again, with nothing lost.
  EXPECT_DOUBLE_EQ(got[0].pkX / 8.0 - 0.5, -1000);
  EXPECT_DOUBLE_EQ(got[0].pkY / 8.0 - 0.5, -150);
}

TEST_F(Wintab, PacketFieldsFromPenSamples) {
  HCTX c = open_like_driver(window(1));
  struct row {
    double x, y, pressure, x_tilt, y_tilt;
    bool eraser;
    unsigned want_pressure;
    int want_azimuth, want_altitude;
  };
  // Pressure is scaled to 4095 and rounded, so 0.5 gives 2047.5 and then 2048. Angles are in
  // tenths of a degree. Azimuth runs clockwise from the top, so a lean to the right is 900.
  // Altitude is 900 minus the lean: 30 degrees along one axis leaves 600, while 30 on both axes
  // combine to about 39.2 degrees and leave 508.
  const row rows[] = {
      {0, 0, 0.0, 0, 0, false, 0, 0, 900},           // upright, no tilt data
      {17, 33, 1.0, 0, -30, false, 4095, 0, 600},    // leaning to the top
      {799.25, 5.5, 0.5, 30, 0, false, 2048, 900, 600},
      {1919, 1079, 0.25, 0, 30, true, 1024, 1800, 600},
      {100.875, 200.125, 1.5, -30, 0, true, 4095, 2700, 600},  // pressure clamps
      {3, 4, -0.2, 30, 30, false, 0, 1350, 508},     // theta = atan(sqrt(2) tan 30)
      {3, 4, 0.2, -45, -45, false, 819, 3150, 353},  // theta = atan(sqrt 2)
  };
  for (const row& r : rows) {
    paint::pen_sample s;
    s.x = r.x;
    s.y = r.y;
    s.pressure = r.pressure;
    s.x_tilt = r.x_tilt;
    s.y_tilt = r.y_tilt;
    s.eraser = r.eraser;
    // Moves on for each row, so a stale time from the sample before would be noticed.
    ++now;
    ASSERT_TRUE(paint::wintab_pen_sample(s));
    auto got = drain(c);
    ASSERT_EQ(got.size(), 1u);
    const PACKET& p = got[0];
    SCOPED_TRACE(testing::Message() << "sample at " << r.x << "," << r.y);
    // The driver's x / 8 - 0.5 gives the position back to an eighth of a pixel.
    EXPECT_NEAR(p.pkX / 8.0 - 0.5, r.x, 1.0 / 16);
    EXPECT_NEAR(p.pkY / 8.0 - 0.5, r.y, 1.0 / 16);
    // The half pixel aims at the pixel's centre: x = 17 becomes 140, and 140 / 8 - 0.5 is 17.
    EXPECT_EQ(p.pkX, std::lround(8 * (r.x + 0.5)));
    EXPECT_EQ(p.pkNormalPressure, r.want_pressure);
    EXPECT_EQ(p.pkOrientation.orAzimuth, r.want_azimuth);
    EXPECT_EQ(p.pkOrientation.orAltitude, r.want_altitude);
    EXPECT_EQ(p.pkOrientation.orTwist, 0);
    EXPECT_EQ(p.pkStatus, r.eraser ? TPS_INVERT : 0u);
    EXPECT_EQ(p.pkCursor, r.eraser ? 2u : 1u);
    EXPECT_EQ(p.pkTime, now) << "times come from the program clock";
  }
}

TEST_F(Wintab, PacketsGoToTheTopContext) {
  HCTX a = open_like_driver(window(1));
  HCTX b = open_like_driver(window(2));
  paint::pen_sample s;
  paint::wintab_pen_sample(s);
  EXPECT_EQ(drain(a).size(), 0u);
  EXPECT_EQ(drain(b).size(), 1u) << "the last opened is on top";

  // Raising a context changes who gets later samples. Each step drains the queues, so the counts
  // show only the newest sample.
  EXPECT_EQ(overlap(a, TRUE), TRUE);
  paint::wintab_pen_sample(s);
  EXPECT_EQ(drain(a).size(), 1u);
  EXPECT_EQ(drain(b).size(), 0u);

  EXPECT_EQ(overlap(a, FALSE), TRUE);
  paint::wintab_pen_sample(s);
  EXPECT_EQ(drain(b).size(), 1u) << "sent to the bottom";

  forget(b);
  paint::wintab_pen_sample(s);
  EXPECT_EQ(drain(a).size(), 1u) << "closing the top one uncovers the next";
  EXPECT_EQ(close(b), FALSE) << "a closed context is no longer known";
  EXPECT_EQ(overlap(b, TRUE), FALSE);
  EXPECT_EQ(packets_get(b, 8, nullptr), 0);

  // A context opened disabled never receives packets.
  LOGCONTEXTA lc;
  info(WTI_DEFSYSCTX, 0, &lc);
  // Opened last, yet the sample goes past it to a, the enabled context below.
  HCTX off = open(window(3), &lc, FALSE);
  opened.push_back(off);
  paint::wintab_pen_sample(s);
  EXPECT_EQ(drain(off).size(), 0u);
  EXPECT_EQ(drain(a).size(), 1u);

  // Loops over a copy, because forget erases from opened and would invalidate the iterators.
  for (HCTX c : std::vector<HCTX>(opened)) forget(c);
  EXPECT_FALSE(paint::wintab_pen_sample(s)) << "no context: the sample goes nowhere";
}

TEST_F(Wintab, QueueKeepsAtLeast256AndDropsTheOldest) {
  HCTX c = open_like_driver(window(1));  // asks for 32
  paint::debug_capture log;
  for (DWORD i = 0; i < 300; ++i) {
    PACKET p{};
    p.pkTime = i;
    ASSERT_TRUE(paint::wintab_inject_packet(c, p));
  }
  EXPECT_EQ(log.lines().size(), 1u) << "one debug line per overflow";
  std::vector<PACKET> buf(10);
  ASSERT_EQ(packets_get(c, 10, buf.data()), 10) << "the oldest n, removed";
  // With room for 256, the 300 packets push out the first 44, leaving times 44 to 299. Reading 10
  // takes 44 to 53, and the remaining 246 start at 54.
  EXPECT_EQ(buf[0].pkTime, 44u);
  EXPECT_EQ(buf[9].pkTime, 53u);
  auto rest = drain(c);
  ASSERT_EQ(rest.size(), 246u);
  EXPECT_EQ(rest.back().pkTime, 299u);

  for (int i = 0; i < 5; ++i) paint::wintab_inject_packet(c, PACKET{});
  // Of the 5 packets, the null buffer discards 3 and the request for 0 removes none, so 2 are
  // left.
  EXPECT_EQ(packets_get(c, 3, nullptr), 3) << "a null buffer drops packets";
  EXPECT_EQ(packets_get(c, 0, buf.data()), 0);
  EXPECT_EQ(drain(c).size(), 2u);

  EXPECT_EQ(queue_size_set(c, 1000), TRUE);
  for (DWORD i = 0; i < 1000; ++i) paint::wintab_inject_packet(c, PACKET{});
  EXPECT_EQ(drain(c).size(), 1000u) << "a larger request is honoured";
  EXPECT_EQ(queue_size_set(c, 0), FALSE);
  EXPECT_FALSE(paint::wintab_inject_packet(nullptr, PACKET{}));
}

TEST_F(Wintab, ButtonsAreReportedRelativeWhenAsked) {
  HCTX c = open_like_driver(window(1));  // lcPktMode 0x40: relative buttons
  paint::pen_sample s;
  // These are button masks, and each packet reports the change from the mask before. 1 to 3
  // presses button 1, giving 0x20001. 3 to 0 releases two buttons, but a packet has room for one
  // change, so it names button 0.
  for (DWORD b : {0u, 1u, 1u, 3u, 0u}) {
    s.buttons = b;
    paint::wintab_pen_sample(s);
  }
  auto got = drain(c);
  ASSERT_EQ(got.size(), 5u);
  // Low word: the button; high word: 2 pressed, 1 released, 0 no change.
  EXPECT_EQ(got[0].pkButtons, 0u);
  EXPECT_EQ(got[1].pkButtons, 0x20000u);
  EXPECT_EQ(got[2].pkButtons, 0u);
  EXPECT_EQ(got[3].pkButtons, 0x20001u);
  EXPECT_EQ(got[4].pkButtons, 0x10000u) << "the lowest change first";

  LOGCONTEXTA lc;
  info(WTI_DEFSYSCTX, 0, &lc);
  // The default context keeps absolute buttons, so the mask 5 arrives unchanged. Being opened
  // last, it also takes the samples from c.
  HCTX absolute = open(window(2), &lc, TRUE);
  opened.push_back(absolute);
  s.buttons = 5;
  paint::wintab_pen_sample(s);
  got = drain(absolute);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].pkButtons, 5u);
}

TEST_F(Wintab, ProximityIsPostedToEveryOpenContextsWindow) {
  struct post {
    HWND w;
    UINT msg;
    std::uintptr_t wparam;
    std::intptr_t lparam;
  };
  std::vector<post> posts;
  paint::wintab_set_message_poster(
      [&](HWND w, UINT m, std::uintptr_t wp, std::intptr_t lp) { posts.push_back({w, m, wp, lp}); });

  paint::wintab_proximity(true, true);
  EXPECT_TRUE(posts.empty()) << "no context, no message";

  HCTX a = open_like_driver(window(1));
  HCTX b = open_like_driver(window(2));
  paint::wintab_proximity(true, true);
  paint::wintab_proximity(false, true);
  paint::wintab_proximity(false, false);
  ASSERT_EQ(posts.size(), 6u);
  // The first argument sets the low word and the second the high word. Each call posts to both
  // windows in the order they were opened, hence the pairs.
  const std::intptr_t want[] = {0x10001, 0x10001, 0x10000, 0x10000, 0, 0};
  for (std::size_t i = 0; i < posts.size(); ++i) {
    EXPECT_EQ(posts[i].msg, WT_PROXIMITY);
    EXPECT_EQ(posts[i].lparam, want[i]);
  }
  EXPECT_EQ(posts[0].w, window(1));
  // wparam carries the context handle, which tells the receiver whose proximity changed.
  EXPECT_EQ(posts[0].wparam, reinterpret_cast<std::uintptr_t>(a));
  EXPECT_EQ(posts[1].w, window(2));
  EXPECT_EQ(posts[1].wparam, reinterpret_cast<std::uintptr_t>(b));

  AXIS axis;
  EXPECT_EQ(info(WTI_DEVICES, DVC_NPRESSURE, &axis), sizeof(AXIS)) << "proximity means a tablet";
}

}  // namespace
