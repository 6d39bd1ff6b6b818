#include <gtest/gtest.h>

#include "tools/pen/tablet.h"

#include "pen_strokes.h"

using namespace paint;
using kvtest::bare_tablet;

TEST(TabletPackets, PoolKeepsEveryPacketOfTheLongestStroke) {
  bare_tablet t;
  t.begin_stroke();
  for (int i = 0; i < 300; ++i) t.add_point(i, 2 * i, 100);
  EXPECT_EQ(t.created_packets(), 300);

  t.begin_stroke();
  EXPECT_EQ(t.packet_count(), 0);
  EXPECT_EQ(t.queue.size(), 0);
  EXPECT_EQ(t.spare.size(), 300);

  // The next stroke reuses them, and creates only past 300.
  for (int i = 0; i < 300; ++i) t.add_point(i, i, 50);
  EXPECT_EQ(t.created_packets(), 300);
  EXPECT_EQ(t.spare.size(), 0);
  t.add_point(0, 0, 0);
  EXPECT_EQ(t.created_packets(), 301);

  // A shorter stroke after that still creates nothing.
  t.begin_stroke();
  for (int i = 0; i < 10; ++i) t.add_point(i, i, 1);
  EXPECT_EQ(t.created_packets(), 301);
  EXPECT_EQ(t.spare.size(), 291);
}

TEST(TabletPackets, RecycledLastFirstSoTheFirstComesBackFirst) {
  bare_tablet t;
  t.begin_stroke();
  t.add_point(1, 1, 1);
  t.add_point(2, 2, 2);
  t.add_point(3, 3, 3);
  c_packet* first = t.queue[0];
  c_packet* last = t.queue[2];
  t.begin_stroke();
  // spare holds 3, 2, 1: take_packet takes from the end, so packet 1 first.
  ASSERT_EQ(t.spare.size(), 3);
  EXPECT_EQ(t.spare[0], last);
  EXPECT_EQ(t.take_packet(), first);

  c_packets list;
  list.push_back(t.take_packet());
  list.push_back(t.take_packet());
  c_packet* a = list[0];
  c_packet* b = list[1];
  t.recycle_packets(list);
  EXPECT_TRUE(list.empty());
  EXPECT_EQ(t.spare.back(), a);
  EXPECT_EQ(t.spare[t.spare.size() - 2], b);
}

TEST(TabletPackets, AddPointAndHandingOut) {
  bare_tablet t;
  t.begin_stroke();
  // A reused packet keeps status and time; new values are raw and corrected.
  c_packet* p = t.take_packet();
  p->status = 0x10;
  p->time = 77;
  p->x = p->raw_x = 999;
  t.spare.push_back(p);
  t.add_point(3, 4, 4095);
  const c_packet& q = *t.queue[0];
  EXPECT_EQ(&q, p);
  EXPECT_EQ(q.raw_x, 3);
  EXPECT_EQ(q.x, 3);
  EXPECT_EQ(q.raw_y, 4);
  EXPECT_EQ(q.y, 4);
  EXPECT_EQ(q.raw_pressure, 4095);
  EXPECT_EQ(q.pressure, 4095);
  EXPECT_EQ(q.status, 0x10u);
  EXPECT_EQ(q.time, 77);

  t.add_point(5, 6, 10);
  // The first packet of a stroke goes out as it is, through either form.
  ASSERT_TRUE(t.next_packet());
  EXPECT_EQ(t.x, 3);
  EXPECT_EQ(t.status, 0x10u);
  EXPECT_EQ(t.time, 77);
  t.end_stroke();  // keeps collecting: the light form still smooths
  EXPECT_TRUE(t.collecting);
  ASSERT_TRUE(t.next_packet());
  EXPECT_EQ(t.read_pos, 2);
  // Handed-out packets still count; past the end nothing changes.
  const double x = t.x, y = t.y, pressure = t.pressure;
  EXPECT_FALSE(t.next_packet());
  EXPECT_EQ(t.packet_count(), 2);
  EXPECT_EQ(t.read_pos, 2);
  EXPECT_EQ(t.x, x);
  EXPECT_EQ(t.y, y);
  EXPECT_EQ(t.pressure, pressure);

  // An empty queue hands out nothing.
  t.begin_stroke();
  EXPECT_FALSE(t.next_packet());
  EXPECT_EQ(t.x, x);
}

TEST(TabletPackets, BaseEndStrokeClosesTheStroke) {
  bare_tablet t;
  t.begin_stroke();
  t.received = 5;
  t.c_tablet_base::end_stroke();
  EXPECT_FALSE(t.collecting);
  EXPECT_EQ(t.received, 0);
}
