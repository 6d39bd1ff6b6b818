// Path operations: building, copying and searching sub paths, the distance
// to a cubic segment, and the segment and ellipse builders.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "picture/ports/pic_listener.h"
#include "picture/vector/pic_path.h"
#include "picture_fixture.h"

namespace paint {
namespace {

// Tests the path code against curves computed independently here. This function evaluates a cubic
// from its four points by the Bernstein weights, and the sampled distance, the ellipse check and
// the subdivision check all build on it. A segment runs between two neighbouring items: from the
// first one's anchor and out handle to the second one's in handle and anchor, so n items give n -
// 1 segments. The later tests cover nearest searches, values that are not finite, and the
// reporting of segments to a picture's listeners.
c_path_point cubic_at(c_path_point p0, c_path_point c1, c_path_point c2, c_path_point p3, double t) {
  const double u = 1 - t;
  const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
  return {a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y};
}

// The distance to the curve by 20000 samples: the reference.
double sampled_distance(c_path_point p0, c_path_point c1, c_path_point c2, c_path_point p3, c_path_point q) {
  double best = std::numeric_limits<double>::infinity();
  // Both ends are included, so a nearest point at t = 0 or t = 1 is met exactly.
  for (int i = 0; i <= 20000; i++) {
    const c_path_point p = cubic_at(p0, c1, c2, p3, i / 20000.0);
    best = std::min(best, std::hypot(p.x - q.x, p.y - q.y));
  }
  return best;
}

void expect_point(c_path_point p, double x, double y, const std::string& what) {
  EXPECT_NEAR(p.x, x, 1e-9) << what;
  EXPECT_NEAR(p.y, y, 1e-9) << what;
}

// A sub path of three items: a curve, then a corner run.
std::unique_ptr<SubPath> three_items() {
  auto s = std::make_unique<SubPath>();
  s->add_item({0, 0}, {0, 0}, {40, -60}, 0.25, 2.0);
  // The smooth flag and the differing weights let the subdivision test show that its copy does not
  // take them over.
  s->add_item({80, 90}, {100, 20}, {130, -10}, 0.5, 2.0)->smooth = true;
  s->add_item({190, 70}, {200, 40}, {200, 40}, 0.75, 2.0);
  return s;
}

TEST(PathItems, AddInsertAndCloneKeepEveryField) {
  SubPath s;
  c_path_item* a = s.add_item({1, 2}, {3, 4}, {5, 6}, 4095, 10.0);
  expect_point(a->in_handle, 1, 2, "in");
  expect_point(a->anchor, 3, 4, "anchor");
  expect_point(a->out_handle, 5, 6, "out");
  EXPECT_EQ(a->weight, 4095);
  EXPECT_EQ(a->aux, 10.0);
  EXPECT_FALSE(a->smooth);
  EXPECT_TRUE(a->mark);

  c_path_item* end = s.insert_item(1, {7, 7}, {8, 8}, {9, 9}, 0.5);  // count: appends
  c_path_item* first = s.insert_item(0, {0, 0}, {0, 1}, {0, 2}, 0.1);
  EXPECT_EQ(first->aux, 2.0);  // insert leaves aux at its default
  ASSERT_EQ(s.items.size(), 3);
  EXPECT_EQ(s.items[0], first);
  EXPECT_EQ(s.items[1], a);
  EXPECT_EQ(s.items[2], end);
  // Valid positions run from 0 to the item count, here 3. A refused insert leaves the list as it
  // was.
  EXPECT_THROW(s.insert_item(4, {}, {}, {}, 1), std::out_of_range);
  EXPECT_THROW(s.insert_item(-1, {}, {}, {}, 1), std::out_of_range);
  EXPECT_EQ(s.items.size(), 3);

  // Both flags are turned away from their defaults, so a clone that merely built new items would
  // be noticed.
  a->smooth = true;
  a->mark = false;
  s.closed = 0;
  std::unique_ptr<SubPath> copy(s.clone());
  // The source has 0 here: clone does not carry this field over, unlike the fields of the items.
  EXPECT_EQ(copy->closed, 1);
  ASSERT_EQ(copy->items.size(), 3);
  const c_path_item* c = copy->items[1];
  // The clone holds items of its own, so either sub path can be changed or deleted without the
  // other.
  EXPECT_NE(c, a);
  expect_point(c->in_handle, 1, 2, "copied in");
  expect_point(c->anchor, 3, 4, "copied anchor");
  expect_point(c->out_handle, 5, 6, "copied out");
  EXPECT_EQ(c->weight, 4095);
  EXPECT_TRUE(c->smooth);
  EXPECT_FALSE(c->mark);
  EXPECT_EQ(c->aux, 10.0);
}

TEST(PathItems, PathsOwnAndCloneTheirSubPaths) {
  std::unique_ptr<Path> source(new_path());
  EXPECT_TRUE(source->name.empty());
  // add_sub_path takes over the plain pointer, hence the release(); keeping the unique_ptr as
  // owner would delete the sub path twice.
  source->add_sub_path(three_items().release());
  source->add_sub_path(new_segment_sub_path({1, 1}, {5, 5}, 10.0));
  Path target;
  // Clones go behind what the target already holds: one sub path plus two clones makes three, and
  // the null source adds none.
  target.add_sub_path(new SubPath);
  target.append_clones(source.get());
  target.append_clones(nullptr);
  ASSERT_EQ(target.sub_paths.size(), 3);
  EXPECT_NE(target.sub_paths[1], source->sub_paths[0]);
  EXPECT_EQ(target.sub_paths[1]->items.size(), 3);
  EXPECT_EQ(target.sub_paths[2]->items[1]->aux, 10.0);

  // Lists of paths and single paths go with everything they hold (the
  // sanitised build reports what is left).
  ptrvector<Path> list;
  // The list now owns the path. delete_path_list deletes the elements and empties the list, so no
  // dangling pointers stay in it.
  list.push_back(source.release());
  list.push_back(new_path());
  delete_path_list(list);
  EXPECT_TRUE(list.empty());
  delete_path(nullptr);
  delete_sub_path(nullptr);
  delete_path(new_path());
}

TEST(PathItems, SegmentSubPath) {
  // Start and end may coincide; the result still has two items. Handles lying on their anchors
  // make the segment straight, and the third argument ends up in aux.
  std::unique_ptr<SubPath> s(new_segment_sub_path({3, 4}, {3, 4}, 10.0));
  ASSERT_EQ(s->items.size(), 2);
  for (const c_path_item* i : {s->items[0], s->items[1]}) {
    expect_point(i->anchor, 3, 4, "anchor");
    expect_point(i->in_handle, 3, 4, "in");
    expect_point(i->out_handle, 3, 4, "out");
    EXPECT_EQ(i->weight, 4095);
    EXPECT_EQ(i->aux, 10.0);
  }
}

TEST(PathItems, EllipseRunsTopLeftBottomRight) {
  // About 0.5523. For the half axes 50 and 20 the handles reach 27.61 and 11.05 from their
  // anchors.
  const double k = 4.0 / 3 * (std::sqrt(2.0) - 1);  // of the half axes
  // Half axes 50 and 20 around (60, 40).
  SubPath s;
  s.add_item({}, {}, {}, 1, 1);  // replaced
  add_ellipse_to_sub_path(&s, 10, 20, 110, 60);
  ASSERT_EQ(s.items.size(), 5);
  const double dx = 50 * k, dy = 20 * k;
  struct Want {
    const char* name;
    c_path_point in, anchor, out;
  };
  // The fifth item repeats the first, so that four neighbouring pairs describe the whole outline
  // without a special case for closing it.
  const Want want[] = {
      {"top", {60 + dx, 20}, {60, 20}, {60 - dx, 20}},
      {"left", {10, 40 - dy}, {10, 40}, {10, 40 + dy}},
      {"bottom", {60 - dx, 60}, {60, 60}, {60 + dx, 60}},
      {"right", {110, 40 + dy}, {110, 40}, {110, 40 - dy}},
      {"top again", {60 + dx, 20}, {60, 20}, {60 - dx, 20}},
  };
  for (int i = 0; i < 5; i++) {
    const c_path_item* it = s.items[i];
    expect_point(it->in_handle, want[i].in.x, want[i].in.y, want[i].name);
    expect_point(it->anchor, want[i].anchor.x, want[i].anchor.y, want[i].name);
    expect_point(it->out_handle, want[i].out.x, want[i].out.y, want[i].name);
    EXPECT_EQ(it->weight, 4095);
    EXPECT_EQ(it->aux, 2.0);
  }
  // The quarter arcs stay within 0.03 % of the true ellipse.
  for (int i = 0; i < 4; i++) {
    const c_path_item* a = s.items[i];
    const c_path_item* b = s.items[i + 1];
    const c_path_point m = cubic_at(a->anchor, a->out_handle, b->in_handle, b->anchor, 0.5);
    // Dividing by the half axes turns the ellipse into the unit circle, where r has to be 1. With
    // this k the middle of a quarter lies at (4 + 3k) / 8 = 0.7071 of each half axis, which is on
    // the circle.
    const double r = std::hypot((m.x - 60) / 50, (m.y - 40) / 20);
    EXPECT_NEAR(r, 1.0, 3e-4) << i;
  }

  // Corners given in any order give the same outline.
  for (const c_path_point& c : std::vector<c_path_point>{{110, 60}, {10, 60}, {110, 20}}) {
    SubPath other;
    // The corner opposite c, mirrored at the centre (60, 40): for (10, 60) it is (110, 20).
    add_ellipse_to_sub_path(&other, c.x, c.y, 120 - c.x, 80 - c.y);
    ASSERT_EQ(other.items.size(), 5);
    for (int i = 0; i < 5; i++) {
      expect_point(other.items[i]->anchor, s.items[i]->anchor.x, s.items[i]->anchor.y, "swapped");
      expect_point(other.items[i]->out_handle, s.items[i]->out_handle.x, s.items[i]->out_handle.y, "swapped");
    }
  }
  // A zero-width box: five items on one vertical line.
  add_ellipse_to_sub_path(&s, 30, 0, 30, 90);
  ASSERT_EQ(s.items.size(), 5);
  for (int i = 0; i < 5; i++) {
    EXPECT_EQ(s.items[i]->anchor.x, 30);
    EXPECT_EQ(s.items[i]->in_handle.x, 30);
    EXPECT_EQ(s.items[i]->out_handle.x, 30);
  }
  add_ellipse_to_sub_path(nullptr, 0, 0, 1, 1);
}

TEST(PathItems, SubdividedCopyTracesTheSameCurve) {
  std::unique_ptr<SubPath> s = three_items();
  std::unique_ptr<SubPath> copy(s->subdivided_copy(2));
  // Depth 2 halves each segment twice, giving 4 pieces. Two segments make 8 pieces, and neighbours
  // share an item, so there are 9 items.
  ASSERT_EQ(copy->items.size(), 1 + 2 * 4);
  // Piece j of segment i runs from t = j/4 to (j + 1)/4 of the source: its
  // anchors lie on the source curve and each piece matches it in between.
  for (int seg = 0; seg < 2; seg++) {
    const c_path_item* a = s->items[seg];
    const c_path_item* b = s->items[seg + 1];
    for (int j = 0; j < 4; j++) {
      const c_path_item* p = copy->items[seg * 4 + j];
      const c_path_item* q = copy->items[seg * 4 + j + 1];
      for (double u : {0.0, 0.3, 0.5, 1.0}) {
        // Maps the piece's own parameter to that of the source: piece 1 at u = 0.5 is t = 1.5 / 4
        // = 0.375.
        const c_path_point want = cubic_at(a->anchor, a->out_handle, b->in_handle, b->anchor, (j + u) / 4);
        const c_path_point got = cubic_at(p->anchor, p->out_handle, q->in_handle, q->anchor, u);
        expect_point(got, want.x, want.y, "segment " + std::to_string(seg) + " piece " + std::to_string(j));
      }
    }
  }
  // New items get weight 1 and no smooth flag, although the source has weights from 0.25 to 0.75
  // and a smooth middle item.
  for (int i = 0; i < copy->items.size(); i++) {
    EXPECT_EQ(copy->items[i]->weight, 1.0);
    EXPECT_FALSE(copy->items[i]->smooth);
  }
  // The first item's three points are the first anchor, the last item's
  // out handle its anchor.
  expect_point(copy->items[0]->in_handle, 0, 0, "first in");
  expect_point(copy->items[8]->out_handle, 200, 40, "last out");

  // Depth 0 keeps the segments; one item gives a clone; the depth is capped.
  EXPECT_EQ(std::unique_ptr<SubPath>(s->subdivided_copy(0))->items.size(), 3);
  // A negative depth counts as 0.
  EXPECT_EQ(std::unique_ptr<SubPath>(s->subdivided_copy(-3))->items.size(), 3);
  SubPath one;
  one.add_item({1, 1}, {2, 2}, {3, 3}, 0.5, 7.0);
  // With one item there is no segment to divide, so weight and aux survive here, unlike in a
  // divided copy.
  std::unique_ptr<SubPath> single(one.subdivided_copy(4));
  ASSERT_EQ(single->items.size(), 1);
  EXPECT_EQ(single->items[0]->aux, 7.0);
  EXPECT_EQ(single->items[0]->weight, 0.5);
  std::unique_ptr<SubPath> capped(s->subdivided_copy(1000));
  // The item count doubles with each level, so without the cap a depth of 1000 could never be
  // stored.
  EXPECT_EQ(capped->items.size(), 1 + 2 * (1 << SubPath::max_subdivision_depth));
}

TEST(PathItems, BezierDistanceIsWithinTwoUnits) {
  struct Case {
    const char* name;
    c_path_point p0, c1, c2, p3;
  };
  const Case cases[] = {
      {"straight 100", {0, 0}, {33, 0}, {66, 0}, {100, 0}},
      {"arc 100", {0, 0}, {0, 55}, {45, 100}, {100, 100}},
      {"s-curve", {0, 0}, {120, -80}, {-20, 180}, {100, 100}},
      {"loop", {0, 0}, {150, 100}, {-50, 100}, {100, 0}},
  };
  const c_path_point points[] = {{50, 10}, {-20, 30}, {120, 70}, {30, 60}, {0, 0}, {90, -40}, {45, 50}};
  for (const Case& c : cases) {
    for (const c_path_point& q : points) {
      const double want = sampled_distance(c.p0, c.c1, c.c2, c.p3, q);
      const double got = bezier_distance(c.p0, c.c1, c.c2, c.p3, q);
      // The two bounds differ on purpose: a result may be up to 2 units too large, but below the
      // sampled reference just rounding is allowed.
      EXPECT_GE(got, want - 1e-9) << c.name << " at " << q.x << "," << q.y;
      EXPECT_LE(got, want + 2) << c.name << " at " << q.x << "," << q.y;
    }
  }
  // Coinciding ends: measured at the ends, however far the handles reach.
  EXPECT_DOUBLE_EQ(bezier_distance({10, 10}, {500, 500}, {-500, 500}, {10, 10}, {10, 13}), 3.0);
}

TEST(PathItems, NonFiniteAndHugeSegmentsReturn) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    const char* name;
    c_path_point p0, c1, c2, p3, q;
  } cases[] = {
      {"nan end", {nan, 0}, {1, 1}, {2, 2}, {300, 3}, {0, 0}},
      {"nan handle", {0, 0}, {1, nan}, {2, 2}, {300, 3}, {0, 0}},
      {"inf end", {0, 0}, {1, 1}, {2, 2}, {inf, 3}, {0, 0}},
      {"nan point", {0, 0}, {1, 1}, {2, 2}, {300, 3}, {nan, 1}},
  };
  // Infinity rather than NaN matters to the searches: it compares as farther than each finite
  // distance, while comparisons with NaN are false whichever way they are asked.
  for (const auto& c : cases) EXPECT_EQ(bezier_distance(c.p0, c.c1, c.c2, c.p3, c.q), inf) << c.name;
  // Finite but far beyond any canvas: the halving stops at its depth.
  const double d = bezier_distance({-1e300, -1e300}, {1.7e308, 0}, {0, -1.7e308}, {1e300, 1e300}, {0, 0});
  EXPECT_FALSE(std::isnan(d));

  // The searches and copies built on it end as well.
  SubPath s;
  s.add_item({0, 0}, {0, 0}, {0, 0}, 1, 2);
  s.add_item({nan, 0}, {1e300, -1e300}, {inf, 5}, 1, 2);
  s.add_item({20, 0}, {20, 0}, {20, 0}, 1, 2);
  s.add_item({30, 0}, {30, 0}, {30, 0}, 1, 2);
  // Segments 0 and 1 both touch the broken item. Segment 2 runs from (20, 0) to (30, 0), at
  // distance 1 from the point, and is found although it comes last.
  EXPECT_EQ(SubPath::nearest_segment(&s, 25, 1), 2);
  std::unique_ptr<SubPath> copy(s.subdivided_copy(64));
  // Four items make three segments, and the number of pieces depends on the capped depth alone,
  // not on the coordinates.
  EXPECT_EQ(copy->items.size(), 1 + 3 * (1 << SubPath::max_subdivision_depth));
}

TEST(PathItems, NearestAnchorAndSegment) {
  SubPath s;
  // -1 stands for "nothing found", for a null sub path as well as an empty one.
  EXPECT_EQ(SubPath::nearest_anchor(nullptr, 0, 0), -1);
  EXPECT_EQ(SubPath::nearest_anchor(&s, 0, 0), -1);
  EXPECT_EQ(SubPath::nearest_segment(nullptr, 0, 0), -1);
  s.add_item({5, 5}, {5, 5}, {5, 5}, 1, 2);
  EXPECT_EQ(SubPath::nearest_anchor(&s, 100, 100), 0);
  // A single item can be the nearest anchor but forms no segment.
  EXPECT_EQ(SubPath::nearest_segment(&s, 100, 100), -1);

  // A square traced twice: the first of equal ones wins.
  for (c_path_point p : std::vector<c_path_point>{{105, 5}, {105, 105}, {5, 105}, {5, 5}, {105, 5}})
    s.add_item(p, p, p, 1, 2);
  // Anchors 1 and 5 are both (105, 5) and equally near; the lower index is returned. Likewise 0
  // and 4 tie in the next check.
  EXPECT_EQ(SubPath::nearest_anchor(&s, 100, 8), 1);
  EXPECT_EQ(SubPath::nearest_anchor(&s, 6, 4), 0);
  // Segments 0 and 4 both run along the top edge, so this is a tie as well.
  EXPECT_EQ(SubPath::nearest_segment(&s, 60, 7), 0);
  EXPECT_EQ(SubPath::nearest_segment(&s, 101, 60), 1);
  EXPECT_EQ(SubPath::nearest_segment(&s, 50, 103), 2);
  EXPECT_EQ(SubPath::nearest_segment(&s, 8, 50), 3);
}

// Keeps the arguments of each report in order. The item pointers are stored as they come, so a
// test can check that the sub path's own items were passed and not copies; they are valid no
// longer than that sub path.
struct segment_log : PicListener {
  segment_log() : PicListener("segments") {}
  void path_segment_changed(c_path_item* a, c_path_item* b, int change, uint8_t flag) override {
    calls.push_back({a, b, change, flag});
  }
  struct call {
    c_path_item *a, *b;
    int change;
    uint8_t flag;
  };
  std::vector<call> calls;
};

using ReportSegmentTest = PictureTest;

TEST_F(ReportSegmentTest, OnlySegmentsThatExistAreReported) {
  auto pic = new_pic(64, 64);
  segment_log log;
  pic->add_listener(&log);
  std::unique_ptr<SubPath> s = three_items();
  report_segment(pic.get(), s.get(), 1, 2, 1);
  report_segment(pic.get(), s.get(), 0, -2, 0);
  // Three items have segments 0 and 1. Index 2 names the last item, which has no successor to pair
  // with.
  for (int bad : {-1, 2, 3}) report_segment(pic.get(), s.get(), bad, 2, 1);
  report_segment(pic.get(), nullptr, 0, 2, 1);
  report_segment(nullptr, s.get(), 0, 2, 1);
  // Two reports from seven calls: a bad index or a null picture or sub path is dropped silently.
  ASSERT_EQ(log.calls.size(), 2u);
  EXPECT_EQ(log.calls[0].a, s->items[1]);
  EXPECT_EQ(log.calls[0].b, s->items[2]);
  EXPECT_EQ(log.calls[0].change, 2);
  EXPECT_EQ(log.calls[0].flag, 1);
  EXPECT_EQ(log.calls[1].a, s->items[0]);
  EXPECT_EQ(log.calls[1].change, -2);
  // The log is declared after the picture and so destroyed before it. Left registered, it would
  // leave the picture with a pointer to a dead listener.
  pic->remove_listener(&log);
}

}  // namespace
}  // namespace paint
