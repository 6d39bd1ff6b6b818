// Fitting vector strokes: goldens of small seeded strokes, the fit list, the
// end trimming, the run cap of long strokes, and the path geometry's edge
// cases.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "picture/vector/pen_points.h"
#include "picture/vector/vec_path.h"
#include "platform/core/test_hooks.h"
#include "tools/vec/vec_path_geometry.h"
#include "tools/vec/vec_stroke.h"

using namespace paint;
using namespace paint::vec;

namespace {

struct pen {
  double x, y, pressure;
};

std::unique_ptr<c_pen_points> stroke_of(const std::vector<pen>& list) {
  auto s = std::make_unique<c_pen_points>();
  for (const pen& p : list) {
    s->points.push_back(new c_pen_point(p.x, p.y, p.pressure, 0));
    s->points2.push_back(new c_pen_point(p.x, p.y, p.pressure, 0));
  }
  return s;
}

std::vector<pen> straight_stroke() {
  std::vector<pen> v;
  for (int i = 0; i < 12; ++i) v.push_back({10 + 4.0 * i, 20 + 3.0 * i, 2000});
  return v;
}

// A quarter arc whose pressure rises along it.
std::vector<pen> curved_stroke() {
  std::vector<pen> v;
  for (int i = 0; i < 16; ++i) {
    const double a = 0.1 * i;
    v.push_back({100 + 60 * std::cos(a), 100 + 60 * std::sin(a), 200 + 150.0 * i});
  }
  return v;
}

// Every pen point twice: zero-length legs and zero tangents.
std::vector<pen> repeated_stroke() {
  std::vector<pen> v;
  for (int i = 0; i < 7; ++i)
    for (int k = 0; k < 2; ++k) v.push_back({10.0 * i, 5.0 * i * i / 6, 1500});
  return v;
}

// One item as the numbers a golden holds.
struct item_golden {
  double in_x, in_y, out_x, out_y, x, y, pressure, s0, s1, s2;
};

std::string describe(const Path& path) {
  std::string out;
  char line[400];
  for (int i = 0; i < path.items.size(); ++i) {
    const c_path_item& it = *path.items[i];
    std::snprintf(line, sizeof line, "{%.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g, %.17g},\n",
                  it.in_handle.x, it.in_handle.y, it.out_handle.x, it.out_handle.y, it.anchor.x, it.anchor.y,
                  it.anchor_pressure, it.pressure_samples[0], it.pressure_samples[1], it.pressure_samples[2]);
    out += line;
  }
  return out;
}

void expect_path(const Path& path, const std::vector<item_golden>& golden) {
  ASSERT_EQ(path.items.size(), int(golden.size())) << describe(path);
  for (int i = 0; i < path.items.size(); ++i) {
    const c_path_item& it = *path.items[i];
    const item_golden& g = golden[size_t(i)];
    const double got[10] = {it.in_handle.x, it.in_handle.y, it.out_handle.x, it.out_handle.y, it.anchor.x,
                            it.anchor.y, it.anchor_pressure, it.pressure_samples[0], it.pressure_samples[1],
                            it.pressure_samples[2]};
    const double want[10] = {g.in_x, g.in_y, g.out_x, g.out_y, g.x, g.y, g.pressure, g.s0, g.s1, g.s2};
    for (int k = 0; k < 10; ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << "item " << i << " field " << k << "\n"
                                                                     << describe(path);
    EXPECT_EQ(it.flag, 1);
  }
}

}  // namespace

TEST(VecStrokeFit, Goldens) {
  struct golden_case {
    const char* name;
    std::vector<pen> stroke;
    std::vector<item_golden> items;
  };
  const std::vector<golden_case> cases = {
      // One cubic with its handles on the line (3 : 4 like the stroke); the
      // end ramps toward the reflected point's 1.0 past the last anchor.
      {"straight",
       straight_stroke(),
       {{0, 0, 13.166666668820596, 22.375000001614964, 10, 20, 2000, 2000, 2000, 2000},
        {40.083333353794416, 42.562500015343815, 0, 0, 48.000000025844329, 48.500000019383322, 1000.4999999999773,
         1, 1, 1}}},
      // The first anchor keeps the first pen point's pressure; the samples
      // rise along the ramp.
      {"curved with a pressure ramp",
       curved_stroke(),
       {{0, 0, 159.94303597776272, 113.60708338719863, 160, 100, 200, 575, 781.25, 931.25},
        {156.80624412255241, 121.16636775806171, 141.81462016007796, 148.19535547734088, 152.65483656592949,
         128.76546831828506, 1100, 1493.75, 1831.25, 2093.7500000000909},
        {124.65310746749242, 155.5133313257341, 0, 0, 115.24879094939851, 158.03229028047869, 2012.6243893674266, 1,
         1, 1}}},
      {"repeated points",
       repeated_stroke(),
       {{0, 0, 20.326131419076692, 1.6938442849230542, 0, 0, 1500, 1500.0000000000455, 1500.0000000000455,
         1500.0000000000455},
        {22.3130623282687, 3.0159530248220108, 46.254140401142635, 16.98158190065547, 39.556349043439646,
         13.074536942006405, 1500.0000000000455, 1500.0000000000455, 1500.0000000000455, 937.8749999998829},
        {50.818541306135621, 21.583662863958011, 0, 0, 56.831249537308771, 27.095312075866818, 563.125, 1, 1, 1}}},
  };
  for (const golden_case& c : cases) {
    SCOPED_TRACE(c.name);
    auto s = stroke_of(c.stroke);
    std::unique_ptr<Path> path(make_vec_stroke_path(s.get(), 1.0));
    ASSERT_NE(path, nullptr);
    expect_path(*path, c.items);
  }
}

TEST(VecStrokeFit, TooFewPenPointsGiveNoPathAndTheDebugLine) {
  scoped_test_hooks hooks;
  std::vector<std::string> debug;
  test_hooks().debug_sink = [&](std::string_view line) { debug.emplace_back(line); };
  const std::vector<pen> all = straight_stroke();
  for (int n : {0, 1, 3}) {
    SCOPED_TRACE(n);
    debug.clear();
    std::vector<pen> list(all.begin(), all.begin() + n);
    auto s = stroke_of(list);
    EXPECT_EQ(make_vec_stroke_path(s.get(), 1.0), nullptr);
    EXPECT_EQ(debug, std::vector<std::string>{"..."});
  }
  // Four pen points are the fewest that fit.
  std::vector<pen> four(all.begin(), all.begin() + 4);
  auto s = stroke_of(four);
  std::unique_ptr<Path> path(make_vec_stroke_path(s.get(), 1.0));
  EXPECT_NE(path, nullptr);
}

TEST(VecStrokeFit, DensificationRunsThePressuresOnePenPointAhead) {
  c_stroke fitter;
  vec_fit_add_point(&fitter, 0, 0, 10);
  vec_fit_add_point(&fitter, 8, 0, 20);  // never read: the second pressure is skipped
  EXPECT_EQ(fitter.points.size(), 0);
  vec_fit_add_point(&fitter, 16, 0, 30);
  ASSERT_EQ(fitter.points.size(), 8);
  vec_fit_finish(&fitter);
  ASSERT_EQ(fitter.points.size(), 17);
  EXPECT_EQ(fitter.window_count, 0);
  // Interval 0 → 1 runs from the first pressure to the third, interval 1 → 2
  // from the third to the reflected end's 1.0; the third point itself never
  // becomes a dense point, the reflected end (24, 0) does.
  const struct {
    int index;
    double x, pressure;
  } expect[] = {{0, 0, 10}, {4, 4, 20}, {8, 8, 30}, {12, 12, 15.5}, {16, 24, 1.0}};
  for (const auto& e : expect) {
    SCOPED_TRACE(e.index);
    EXPECT_NEAR(fitter.points[e.index]->x, e.x, 1e-9);
    EXPECT_NEAR(fitter.points[e.index]->y, 0, 1e-9);
    EXPECT_DOUBLE_EQ(fitter.points[e.index]->pressure, e.pressure);
    EXPECT_EQ(fitter.points[e.index]->x256, int32_t(std::trunc(fitter.points[e.index]->x * 256)));
  }

  // The last pen point never shapes the path.
  std::vector<pen> a = curved_stroke(), b = curved_stroke();
  b.back() = {-500, 900, 4000};
  auto sa = stroke_of(a), sb = stroke_of(b);
  std::unique_ptr<Path> pa(make_vec_stroke_path(sa.get(), 1.0)), pb(make_vec_stroke_path(sb.get(), 1.0));
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  EXPECT_EQ(describe(*pa), describe(*pb));
}

TEST(VecStrokeFit, FitListLeavesOutLowPressureEnds) {
  auto make = [](std::vector<double> pressures) {
    std::vector<std::unique_ptr<c_stroke_point>> list;
    for (double p : pressures) {
      list.push_back(std::make_unique<c_stroke_point>());
      list.back()->pressure = p;
    }
    return list;
  };
  const struct {
    const char* name;
    std::vector<double> pressures;
    int first, count;
  } cases[] = {
      {"all at or below 100: all but the last", {5, 100, 50, 100, 1}, 0, 4},
      {"low ends dropped, last high point excluded", {1, 50, 101, 300, 200, 150, 90, 1}, 2, 3},
      {"one high point", {1, 500, 1}, 1, 0},
      {"fewer than 3 points", {500, 500}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto list = make(c.pressures);
    std::vector<c_stroke_point*> raw;
    for (auto& p : list) raw.push_back(p.get());
    EXPECT_EQ(prepare_fit_points(raw.data(), int(raw.size())), std::make_pair(c.first, c.count));
  }
}

TEST(VecStrokeFit, LongStraightStrokesAreCutIntoRunsTheScoringCanHold) {
  // 280 pen points give about 2240 dense points on one line: coverage alone
  // would let a single run take them all.
  std::vector<pen> list;
  for (int i = 0; i < 280; ++i) list.push_back({5 + 2.0 * i, 7 + 1.0 * i, 1000});
  auto s = stroke_of(list);
  std::unique_ptr<Path> path(make_vec_stroke_path(s.get(), 1.0));
  ASSERT_NE(path, nullptr);
  EXPECT_GE(path->items.size(), 3);
  for (int i = 0; i < path->items.size(); ++i) {
    const c_path_item& it = *path->items[i];
    // Every anchor and handle stays on the line y = 7 + (x − 5) / 2.
    EXPECT_NEAR(it.anchor.y, 7 + (it.anchor.x - 5) / 2, 1e-6);
    if (i + 1 < path->items.size()) { EXPECT_NEAR(it.out_handle.y, 7 + (it.out_handle.x - 5) / 2, 1e-6); }
    if (i > 0) {
      EXPECT_NEAR(it.in_handle.y, 7 + (it.in_handle.x - 5) / 2, 1e-6);
      // No run spans more than a scoring pass holds: 2001 dense points are
      // 250 pen intervals of √5 pixels.
      EXPECT_LE(it.anchor.x - path->items[i - 1]->anchor.x, 2.0 * 2001 / 8 + 1e-6);
    }
  }
}

TEST(VecStrokeFit, TrimmingDropsShortEndPiecesButKeepsThreeItems) {
  auto path_of = [](std::vector<double> xs) {
    auto p = std::make_unique<Path>();
    for (double x : xs) {
      auto* it = new c_path_item();
      it->anchor = {x, 0};
      p->items.push_back(it);
    }
    return p;
  };
  auto anchors = [](const Path& p) {
    std::vector<double> xs;
    for (int i = 0; i < p.items.size(); ++i) xs.push_back(p.items[i]->anchor.x);
    return xs;
  };
  const struct {
    const char* name;
    std::vector<double> xs;
    double scale;
    std::vector<double> left;
  } cases[] = {
      {"short pieces at both ends", {0, 1, 2, 20, 40, 60, 63}, 1, {2, 20, 40, 60}},
      {"zoomed in the pieces are long enough", {0, 1, 2, 20, 40, 43, 44}, 8, {0, 1, 2, 20, 40, 43, 44}},
      {"never below three items", {0, 1, 2, 3, 4}, 1, {2, 3, 4}},
      {"a three-item path is left alone", {0, 1, 2}, 1, {0, 1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto p = path_of(c.xs);
    vec_path_trim_ends(p.get(), c.scale);
    EXPECT_EQ(anchors(*p), c.left);
  }
  vec_path_trim_ends(nullptr, 1);  // a null path is left alone
}

TEST(VecStrokeFit, ScoringCountsCoveredPointsAndThePrunedFormSkipsSparseSecondHalves) {
  // A straight cubic from (0, 0) to (100, 0) and 30 points on its second half.
  m_bezier cubic({0, 0}, {33, 0}, {66, 0}, {100, 0});
  std::vector<std::unique_ptr<c_stroke_point>> pts;
  std::vector<c_stroke_point*> raw;
  for (int i = 0; i < 30; ++i) {
    pts.push_back(std::make_unique<c_stroke_point>());
    pts.back()->x256 = (60 + i) * 256;
    raw.push_back(pts.back().get());
  }
  const int full = score_bezier_full(*cubic.data, raw.data(), 9, 30);
  EXPECT_GE(full, 30);  // every point counts once at least
  // The first half covers none of 30 points: the pruned form stops there.
  EXPECT_EQ(score_bezier(*cubic.data, raw.data(), 9, 30), 0);
  // A point off the curve's box counts nowhere.
  pts[0]->y256 = 5 * 256;
  EXPECT_EQ(score_bezier_full(*cubic.data, raw.data(), 9, 30), full - 1);
}

TEST(VecStrokeFit, RemovingAnAnchorBridgesItsNeighbours) {
  // One cubic split in the middle: the bridge over the middle anchor comes
  // back close to the original handles.
  auto path = std::make_unique<Path>();
  auto* a = new c_path_item();
  auto* b = new c_path_item();
  auto* m = new c_path_item();
  a->anchor = {0, 0}, a->out_handle = {20, 20};
  b->in_handle = {100, 20}, b->anchor = {120, 0};
  path->items.push_back(a);
  path->items.push_back(b);
  split_bezier_at(a, m, b, 0.5);
  path->items.insert(1, m);
  vec_stroke_remove_anchor(path.get(), m);
  ASSERT_EQ(path->items.size(), 2);
  // The coverage score is coarse: the handles come back within 5% of the
  // chord, the curve's middle within 3 pixels.
  EXPECT_NEAR(a->out_handle.x, 20, 6);
  EXPECT_NEAR(a->out_handle.y, 20, 6);
  EXPECT_NEAR(b->in_handle.x, 100, 6);
  EXPECT_NEAR(b->in_handle.y, 20, 6);
  const c_path_point middle = bezier_point_at(a->anchor, a->out_handle, b->in_handle, b->anchor, 0.5);
  EXPECT_NEAR(middle.x, 60, 3);
  EXPECT_NEAR(middle.y, 15, 3);
  // The handles keep the outer directions exactly.
  EXPECT_NEAR(a->out_handle.y / a->out_handle.x, 1, 1e-9);
  EXPECT_NEAR((b->in_handle.y - 0) / (b->in_handle.x - 120), -1, 1e-9);

  // An end item goes without touching the others; a foreign item changes nothing.
  const c_path_point before = a->out_handle;
  c_path_item stranger;
  vec_stroke_remove_anchor(path.get(), &stranger);
  EXPECT_EQ(path->items.size(), 2);
  vec_stroke_remove_anchor(path.get(), b);
  ASSERT_EQ(path->items.size(), 1);
  EXPECT_EQ(path->items[0]->out_handle.x, before.x);
}

TEST(VecPathGeometry, EdgeCases) {
  // Bounds: one item is its anchor whatever its handles; empty and null are 0.
  Path one;
  auto* only = new c_path_item();
  only->anchor = {5, -3};
  only->in_handle = {-100, -100};
  only->out_handle = {100, 100};
  one.items.push_back(only);
  Path empty;
  const struct {
    const char* name;
    const Path* path;
    double min_x, min_y, max_x, max_y;
  } bounds[] = {{"one item", &one, 5, -3, 5, -3}, {"empty", &empty, 0, 0, 0, 0}, {"null", nullptr, 0, 0, 0, 0}};
  for (const auto& c : bounds) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(vec_path_min_x(c.path), c.min_x);
    EXPECT_EQ(vec_path_min_y(c.path), c.min_y);
    EXPECT_EQ(vec_path_max_x(c.path), c.max_x);
    EXPECT_EQ(vec_path_max_y(c.path), c.max_y);
  }
  // Two items: the outer handles (first in, last out) do not count.
  Path two;
  for (int i = 0; i < 2; ++i) two.items.push_back(new c_path_item());
  two.items[0]->in_handle = {-50, 0};
  two.items[0]->out_handle = {3, 9};
  two.items[1]->in_handle = {7, -4};
  two.items[1]->anchor = {10, 0};
  two.items[1]->out_handle = {99, 99};
  EXPECT_EQ(vec_path_min_x(&two), 0);
  EXPECT_EQ(vec_path_max_y(&two), 9);
  EXPECT_EQ(vec_path_min_y(&two), -4);
  EXPECT_EQ(vec_path_max_x(&two), 10);

  // A point beyond the end: the last sampled t is just below 1.
  const double t = bezier_nearest_t({0, 0}, {10, 0}, {20, 0}, {30, 0}, {50, 0});
  EXPECT_LT(t, 1);
  EXPECT_NEAR(t, 0.999, 1e-6);
  EXPECT_EQ(bezier_nearest_t({0, 0}, {10, 0}, {20, 0}, {30, 0}, {-5, 0}), 0);
  const c_path_point r = bezier_point_at_reversed({0, 0}, {10, 0}, {20, 0}, {30, 0}, 0.25);
  EXPECT_NEAR(r.x, 22.5, 1e-12);

  // Splitting at t = 0 puts the new anchor on the start, yet moves the
  // pressure samples as for any t.
  c_path_item s, n, e;
  s.anchor = {0, 0}, s.out_handle = {10, 10}, e.in_handle = {20, 10}, e.anchor = {30, 0};
  s.anchor_pressure = 100;
  s.pressure_samples[0] = 200, s.pressure_samples[1] = 300, s.pressure_samples[2] = 400;
  split_bezier_at(&s, &n, &e, 0);
  EXPECT_EQ(n.anchor.x, 0);
  EXPECT_EQ(n.anchor.y, 0);
  EXPECT_EQ(n.anchor_pressure, 250);
  EXPECT_EQ(std::vector<double>(n.pressure_samples, n.pressure_samples + 3), (std::vector<double>{300, 350, 400}));
  EXPECT_EQ(std::vector<double>(s.pressure_samples, s.pressure_samples + 3), (std::vector<double>{150, 200, 250}));

  // Splitting keeps the curve's shape.
  c_path_item s2, n2, e2;
  s2.anchor = {0, 0}, s2.out_handle = {10, 40}, e2.in_handle = {50, 40}, e2.anchor = {60, 0};
  const c_path_point at = bezier_point_at({0, 0}, {10, 40}, {50, 40}, {60, 0}, 0.3);
  const c_path_point later = bezier_point_at({0, 0}, {10, 40}, {50, 40}, {60, 0}, 0.65);
  split_bezier_at(&s2, &n2, &e2, 0.3);
  EXPECT_NEAR(n2.anchor.x, at.x, 1e-12);
  EXPECT_NEAR(n2.anchor.y, at.y, 1e-12);
  const c_path_point again = bezier_point_at(n2.anchor, n2.out_handle, e2.in_handle, e2.anchor, 0.5);
  EXPECT_NEAR(again.x, later.x, 1e-9);
  EXPECT_NEAR(again.y, later.y, 1e-9);
}

TEST(VecPathGeometry, NearestPointSkipsNonFiniteSegmentsAndEndsOnHugeOnes) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Path path;
  const c_path_point anchors[] = {{0, 0}, {nan, 5}, {40, 0}, {80, 0}, {inf, 0}};
  for (const c_path_point& a : anchors) {
    auto* it = new c_path_item();
    it->anchor = it->in_handle = it->out_handle = a;
    path.items.push_back(it);
  }
  auto [item, point] = nearest_point_on_vec_path(&path, {60, 3});
  EXPECT_EQ(item, path.items[2]);
  EXPECT_NEAR(point.x, 60, 1);
  EXPECT_EQ(point.y, 0);
  // Nothing within 1e12, or no segment at all.
  auto far = nearest_point_on_vec_path(&path, {2e12, 0});
  EXPECT_EQ(far.first, nullptr);
  EXPECT_EQ(far.second.x, 0);
  EXPECT_EQ(nearest_point_on_vec_path(nullptr, {0, 0}).first, nullptr);

  // A segment of 1e9 pixels is halved max_nearest_depth times at most.
  Path huge;
  for (double x : {0.0, 1e9}) {
    auto* it = new c_path_item();
    it->anchor = it->in_handle = it->out_handle = {x, 0};
    huge.items.push_back(it);
  }
  auto h = nearest_point_on_vec_path(&huge, {5e8, 0});
  EXPECT_EQ(h.first, huge.items[0]);
  EXPECT_NEAR(h.second.x, 5e8, 1e9 / (1 << max_nearest_depth));
}

TEST(VecPathGeometry, NearestStrokeApproachFindsTheOwnPointNearestToOtherStrokes) {
  auto straight = [](c_path_point a, c_path_point b) {
    auto s = std::make_unique<c_pen_points>();
    s->path = new Path();
    for (c_path_point p : {a, b}) {
      auto* it = new c_path_item();
      it->anchor = p;
      s->path->items.push_back(it);
    }
    // Handles a third of the way along.
    s->path->items[0]->out_handle = {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3};
    s->path->items[1]->in_handle = {b.x - (b.x - a.x) / 3, b.y - (b.y - a.y) / 3};
    return s;
  };
  auto own = straight({0, 50}, {100, 50});
  auto across = straight({60, 0}, {60, 100});
  auto apart = straight({0, 200}, {100, 200});
  ptrvector<c_pen_points> strokes;
  strokes.push_back(own.get());
  strokes.push_back(apart.get());
  strokes.push_back(across.get());
  const c_path_item* s = own->path->items[0];
  const c_path_item* e = own->path->items[1];

  const c_path_point hit = nearest_stroke_approach(own->path, s, e, {58, 52}, 20, strokes);
  EXPECT_NEAR(hit.x, 60, 0.5);
  EXPECT_NEAR(hit.y, 50, 1e-9);
  // The crossing lies beyond the tolerance of the reference: none.
  const c_path_point none = nearest_stroke_approach(own->path, s, e, {20, 50}, 20, strokes);
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
}
