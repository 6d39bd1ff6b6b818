// The view transform: the two conversions every tool relies on, the setters'
// edge cases, the anchored operations, the fits, the magnify table, the
// mirrored companion, the view's life with its picture, and what the brush
// engine reads of the view through the services.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "base/services.h"
#include "brush/engine/brush_engine.h"
#include "brush/types/bt_a1.h"
#include "picture/ports/mode_flags.h"
#include "picture/ports/paint_env.h"
#include "picture/pic.h"
#include "platform/core/test_hooks.h"
#include "raster/tiles/services.h"
#include "view/pic_view.h"
#include "view/view_host.h"
#include "view/view_values.h"

namespace paint {
namespace {

constexpr double pi = 3.141592653589793;
constexpr double two_pi = 2 * pi;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Counts the repaints and notifications the setters cause.
struct counting_view : PicView {
  explicit counting_view(CPicture* p = nullptr) : PicView(nullptr, nullptr, p) {}
  void redraw() override {
    ++redraws;
    PicView::redraw();
  }
  void notify_view_changed() override {
    ++notifies;
    PicView::notify_view_changed();
  }
  void reset_counts() { redraws = notifies = 0; }
  int redraws = 0, notifies = 0;
};

class ViewTransform : public ::testing::Test {
protected:
  ViewTransform() {
    test_hooks().clock = [this] { return now; };
    add_raster_services(services);
    services.add(std::make_unique<c_mode_flags>());
  }
  bool all_tiles_marked(const PicView& v) {
    for (const screen_tile& t : v.screen_tiles)
      if (!t.needs_render || !t.antialias_pending) return false;
    return !v.screen_tiles.empty();
  }
  void clear_marks(PicView& v) {
    for (screen_tile& t : v.screen_tiles) t = screen_tile{};
  }
  scoped_test_hooks hooks;
  uint32_t now = 5000;
  c_services services;
};

// canvas_to_view undoes view_to_canvas for any centre, scale, angle and mirror
// flags; the tolerance is relative to the window size.
TEST_F(ViewTransform, ConversionsAreInversesOverRandomTransforms) {
  std::mt19937 rng(101);
  std::uniform_real_distribution<double> u(0, 1);
  counting_view v;
  int worst_case = 0;
  double worst = 0;
  for (int c = 0; c < 400; ++c) {
    const int W = 1 + int(u(rng) * 2000), H = 1 + int(u(rng) * 1500);
    v.client_width = W, v.client_height = H;  // all the conversions read
    v.set_view(u(rng) * 8000 - 1000, u(rng) * 6000 - 1000, 0.0625 * std::pow(256.0, u(rng)), u(rng) * two_pi);
    v.mirror_h = rng() & 1;
    v.mirror_v = rng() & 1;
    for (int k = 0; k < 10; ++k) {
      const double x = u(rng) * W, y = u(rng) * H;
      const c_dpoint q = v.view_to_canvas(x, y);
      const c_dpoint p = v.canvas_to_view(q.x, q.y);
      const double err = std::max(std::fabs(p.x - x), std::fabs(p.y - y)) / std::max(W, H);
      if (err > worst) worst = err, worst_case = c;
    }
  }
  EXPECT_LT(worst, 1e-9) << "case " << worst_case;
}

TEST_F(ViewTransform, IdentityIsExactAndMirroringFlipsTheWindow) {
  counting_view v;
  v.set_client_size(640, 480);
  v.center_x = 1000.25, v.center_y = 77.5;
  for (double x : {0.0, 1.5, 319.0, 639.75})
    for (double y : {0.0, 240.0, 479.5}) {
      const c_dpoint q = v.view_to_canvas(x, y);
      EXPECT_EQ(q.x, x - 320 + 1000.25);
      EXPECT_EQ(q.y, y - 240 + 77.5);
      const c_dpoint p = v.canvas_to_view(q.x, q.y);
      EXPECT_EQ(p.x, x);
      EXPECT_EQ(p.y, y);
    }

  // With mirror_h, window column 0 shows what the unmirrored view shows at W.
  v.set_view(300, 200, 2.5, 0.6);
  for (double y : {0.0, 100.0, 479.0}) {
    v.mirror_h = false;
    const c_dpoint plain = v.view_to_canvas(640, y);
    v.mirror_h = true;
    const c_dpoint mirrored = v.view_to_canvas(0, y);
    EXPECT_NEAR(mirrored.x, plain.x, 1e-9);
    EXPECT_NEAR(mirrored.y, plain.y, 1e-9);
  }
  v.mirror_h = false;

  // A zero scale (written directly) counts as 1 and is repaired.
  v.scale = 0;
  v.set_angle(0, false);
  EXPECT_EQ(v.view_to_canvas(320, 240).x, 300);
  EXPECT_EQ(v.scale, 1.0);
  EXPECT_EQ(v.view_to_canvas_length(10), 10);
  EXPECT_EQ(v.canvas_to_view_length(3), 3);

  // view_to_canvas_at uses a candidate scale and angle with the view's own
  // centre, whatever centre it is given, and stores nothing.
  v.set_view(300, 200, 1, 0);
  const c_dpoint at = v.view_to_canvas_at(420, 240, c_dpoint(-5, -5), 2.0, pi / 2);
  EXPECT_NEAR(at.x, 300, 1e-12);
  EXPECT_NEAR(at.y, 200 + 50, 1e-12);
  EXPECT_EQ(v.view_to_canvas_at(420, 240, c_dpoint(), 0, 0).x, 400);  // s = 0 counts as 1
  EXPECT_EQ(v.scale, 1.0);
  EXPECT_EQ(v.angle, 0.0);
}

TEST_F(ViewTransform, AngleNormalisation) {
  const struct {
    double in, out;
  } cases[] = {
      {-0.004, 0},                                   // within half a degree of 0
      {6.28, 0},                                     // within half a degree of 2π
      {7.0, 7.0 - two_pi},                           // folded once
      {-0.1, two_pi - 0.1},                          // negative folds up
      {nan, 0},                                      // not a number
      {31415.93, 0},                                 // beyond 10000π
      {-31415.93, 0},                                //
      {31415.0, std::fmod(31415.0, two_pi)},         // just inside: folded
      {0.009, 0.009},                                // just beyond half a degree
      {two_pi, 0},                                   // exactly 2π
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    counting_view v;
    v.set_angle(c.in, false);
    EXPECT_NEAR(v.angle, c.out, 1e-8);  // repeated folding drifts a little from fmod
    EXPECT_EQ(v.cos_a, std::cos(v.angle));
    EXPECT_EQ(v.sin_neg_a, std::sin(-v.angle));
    EXPECT_EQ(v.angle_tenths, 0);  // set_angle leaves the tenths
    EXPECT_EQ(v.redraws + v.notifies, 0);
  }

  counting_view v;
  v.set_client_size(64, 64);
  v.reset_counts();
  v.set_angle_radians(-0.1, true);
  EXPECT_EQ(v.angle_tenths, -57);  // not normalised
  EXPECT_NEAR(v.angle, two_pi - 0.1, 1e-12);
  EXPECT_EQ(v.redraws, 1);
  EXPECT_EQ(v.notifies, 1);
  EXPECT_EQ(v.last_transform_change, 0u);  // set_angle stamps nothing

  v.set_angle_tenths(900, false);
  EXPECT_EQ(v.angle_tenths, 900);
  EXPECT_NEAR(v.angle, pi / 2, 1e-12);
  EXPECT_EQ(angle_to_tenths(1e300), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(angle_to_tenths(nan), 0);
}

TEST_F(ViewTransform, ScaleSetters) {
  counting_view v;
  v.set_client_size(200, 100);
  const struct {
    double in, stored;
  } clamps[] = {{20, 16}, {0.01, 0.0625}, {nan, 0.0625}, {inf, 16}, {-3, 0.0625}, {3.3, 3.3}};
  for (const auto& c : clamps) {
    v.set_view(10, 10, c.in, 0);
    EXPECT_EQ(v.scale, c.stored) << c.in;
  }

  // Once for a change, never for the same values again (the angle already in
  // range); the change is stamped with the clock.
  v.set_view(0, 0, 1, 0);
  v.reset_counts();
  now = 7000;
  clear_marks(v);
  v.set_view(40, 30, 2, 1.0);
  v.set_view(40, 30, 2, 1.0);
  EXPECT_EQ(v.redraws, 1);
  EXPECT_EQ(v.notifies, 1);
  EXPECT_EQ(v.last_transform_change, 7000u);
  EXPECT_TRUE(all_tiles_marked(v));
  EXPECT_EQ(v.magnify_table[100], 72);  // the table of scale 2

  // set_scale: 0 and non-finite values change nothing and tell nobody.
  v.reset_counts();
  for (double s : {0.0, nan, inf, -inf}) v.set_scale(s);
  EXPECT_EQ(v.notifies, 0);
  EXPECT_EQ(v.scale, 2);
  // The same scale notifies and stamps; a new one also marks and rebuilds
  // the table; neither repaints.
  now = 9000;
  clear_marks(v);
  v.set_scale(2);
  EXPECT_EQ(v.notifies, 1);
  EXPECT_EQ(v.last_transform_change, 9000u);
  EXPECT_FALSE(all_tiles_marked(v));
  v.set_scale(12);
  EXPECT_EQ(v.scale, 12);
  EXPECT_TRUE(all_tiles_marked(v));
  EXPECT_EQ(v.magnify_table[127], 120);  // 21 ramp entries from 117: 0, 12, 24 …
  EXPECT_EQ(v.redraws, 0);
  EXPECT_EQ(v.notifies, 2);
  // Beyond the zoom range set_scale stops at its ends, as set_view does.
  const struct {
    double in, stored;
  } ends[] = {{40, 16}, {1e9, 16}, {1e-8, 0.0625}, {-3, 0.0625}, {0.0625, 0.0625}, {16, 16}};
  for (const auto& e : ends) {
    v.set_scale(e.in);
    EXPECT_EQ(v.scale, e.stored) << e.in;
  }
  EXPECT_EQ(v.magnify_table[127], 112);  // the table of scale 16
}

// zoom_at, rotate_at and the mirror flips about a window point keep the canvas
// point under it, and always end with the full update, even at the centre.
TEST_F(ViewTransform, AnchoredOperationsKeepTheAnchor) {
  counting_view v;
  v.set_client_size(800, 600);
  v.set_view(500, 400, 1.5, 0.3);
  v.mirror_v = true;
  struct anchor {
    double x, y;
  };
  for (anchor a : {anchor{123, 456}, anchor{400, 300}}) {
    SCOPED_TRACE(a.x);
    auto check = [&](auto op) {
      const c_dpoint before = v.view_to_canvas(a.x, a.y);
      v.reset_counts();
      now += 100;
      clear_marks(v);
      op();
      const c_dpoint after = v.view_to_canvas(a.x, a.y);
      EXPECT_NEAR(after.x, before.x, 1e-9);
      EXPECT_NEAR(after.y, before.y, 1e-9);
      EXPECT_EQ(v.redraws, 1);
      EXPECT_EQ(v.notifies, 1);
      EXPECT_EQ(v.last_transform_change, now);
      EXPECT_TRUE(all_tiles_marked(v));
    };
    check([&] { v.zoom_at(v.scale * 2, a.x, a.y); });
    check([&] { v.rotate_at(0.5, a.x, a.y); });
    check([&] { v.set_mirror_h_at(!v.mirror_h, a.x, a.y); });
    check([&] { v.set_mirror_v_at(!v.mirror_v, a.x, a.y); });
  }

  // Unchanged requests do nothing.
  v.reset_counts();
  v.zoom_at(0, 10, 10);
  v.zoom_at(v.scale, 10, 10);
  v.zoom_at(nan, 10, 10);
  v.set_mirror_h_at(v.mirror_h, 10, 10);
  v.set_mirror_h(v.mirror_h);
  EXPECT_EQ(v.redraws + v.notifies, 0);

  // Beyond the limit the anchor is computed with the request, so the point
  // drifts by the clamp.
  const c_dpoint before = v.view_to_canvas(100, 100);
  v.zoom_at(100, 100, 100);
  EXPECT_EQ(v.scale, 16);
  EXPECT_GT(std::fabs(v.view_to_canvas(100, 100).x - before.x) + std::fabs(v.view_to_canvas(100, 100).y - before.y),
            1);
}

// rotate_by turns the picture the same way on screen whatever the mirroring:
// the stored angle goes down unless exactly one mirror flag is set.
TEST_F(ViewTransform, RotateByFollowsTheMirroring) {
  const double d = 0.19634954084936207;
  const struct {
    bool h, v;
    double change;
  } rows[] = {{false, false, -d}, {true, false, d}, {false, true, d}, {true, true, -d}};
  for (const auto& r : rows) {
    counting_view v;
    v.set_client_size(100, 100);
    v.set_angle(1.0, false);
    v.mirror_h = r.h, v.mirror_v = r.v;
    v.reset_counts();
    v.rotate_by(d);
    EXPECT_NEAR(v.angle, 1.0 + r.change, 1e-12) << r.h << r.v;
    EXPECT_EQ(v.angle_tenths, angle_to_tenths(1.0 + r.change));
    EXPECT_EQ(v.redraws, 1);
  }
  counting_view v;
  v.rotate_by(d);  // from 0 without mirror: 2π − π/16
  EXPECT_NEAR(v.angle, two_pi - d, 1e-12);
}

TEST_F(ViewTransform, Fits) {
  auto pic = std::make_unique<Pic>(get_tile_mgr(), 300, 201);
  counting_view v(pic.get());
  v.set_client_size(600, 300);
  v.set_view(5, 5, 3, 1.0);
  v.fit_to_window();
  EXPECT_EQ(v.center_x, 150);
  EXPECT_EQ(v.center_y, 100);  // 201 div 2
  EXPECT_EQ(v.scale, std::min(600.0 / 300, 300.0 / 201));
  EXPECT_EQ(v.angle, 0);
  EXPECT_TRUE(v.is_fit_to_window());
  v.set_angle(0.5, false);
  EXPECT_FALSE(v.is_fit_to_window());

  v.fit_to_window_rotated();
  EXPECT_EQ(v.angle, 0.5);
  EXPECT_TRUE(v.is_fit_to_window_rotated());
  // The rotated canvas fits: its four corners lie inside the window, but for
  // the half pixel the integer centre of an odd side moves them.
  for (c_dpoint c : {c_dpoint(0, 0), c_dpoint(300, 0), c_dpoint(0, 201), c_dpoint(300, 201)}) {
    const c_dpoint p = v.canvas_to_view(c.x, c.y);
    EXPECT_GE(p.x, -0.5 * v.scale);
    EXPECT_LE(p.x, 600 + 0.5 * v.scale);
    EXPECT_GE(p.y, -0.5 * v.scale);
    EXPECT_LE(p.y, 300 + 0.5 * v.scale);
  }
  EXPECT_NEAR(rotated_extent_width(300, 201, 0.5), 300 * std::cos(0.5) + 201 * std::sin(0.5), 1e-9);
  EXPECT_NEAR(rotated_extent_height(300, 201, 0.5), 300 * std::sin(0.5) + 201 * std::cos(0.5), 1e-9);

  // A picture so small that the fit is clamped to 16 never reads as fitted.
  auto tiny = std::make_unique<Pic>(get_tile_mgr(), 4, 4);
  v.set_pic(tiny.get());
  v.fit_to_window();
  EXPECT_EQ(v.scale, 16);
  EXPECT_FALSE(v.is_fit_to_window());
  EXPECT_FALSE(v.is_fit_to_window_rotated());
  v.set_pic(nullptr);
}

TEST_F(ViewTransform, MagnifyTable) {
  int32_t t[256];
  make_magnify_table(16, t);
  for (int i = 0; i < 256; ++i) {
    const int want = i < 120 ? 0 : i < 136 ? (i - 120) * 16 : 255;
    EXPECT_EQ(t[i], want) << i;
  }
  // Scale 2: a ramp of 128 entries from 64, clipped at 255.
  make_magnify_table(2, t);
  EXPECT_EQ(t[63], 0);
  EXPECT_EQ(t[64], 0);
  EXPECT_EQ(t[100], 72);
  EXPECT_EQ(t[191], 254);
  EXPECT_EQ(t[192], 255);
  // Below 1.2 a smoothstep with its two terms truncated apart (so it dips by
  // one near the top): −425 + 677 at 240.
  make_magnify_table(1.0, t);
  EXPECT_EQ(t[0], 0);
  EXPECT_EQ(t[64], -8 + 48);
  EXPECT_EQ(t[128], -64 + 192);
  EXPECT_EQ(t[239], 253);
  EXPECT_EQ(t[240], 252);
  EXPECT_EQ(t[255], 255);
  // Absurd scales still give a table of weights in range.
  for (double s : {1e9, 1e-9, -5.0}) {
    make_magnify_table(s, t);
    for (int i = 0; i < 256; ++i) ASSERT_TRUE(t[i] >= 0 && t[i] <= 255) << s;
  }
  // The view keeps its table with its scale.
  counting_view v;
  v.set_client_size(10, 10);
  v.set_view(0, 0, 16, 0);
  EXPECT_EQ(v.magnify_table[121], 16);
}

TEST_F(ViewTransform, LifeWithPictureAndClientSize) {
  auto a = std::make_unique<Pic>(get_tile_mgr(), 130, 70);
  auto b = std::make_unique<Pic>(get_tile_mgr(), 1000, 9);
  auto count_views = [](CPicture& p) {
    int n = 0;
    for (int i = 0; i < p.get_listener_count(); ++i) n += p.get_listener(i)->name == "pic_view";
    return n;
  };
  {
    counting_view v(a.get());
    EXPECT_EQ(count_views(*a), 1);
    EXPECT_EQ(v.center_x, 65);
    EXPECT_EQ(v.center_y, 35);
    EXPECT_EQ(v.symmetry_center.x, 65);
    EXPECT_EQ(v.tile_counters.size(), 3u * 2u);
    EXPECT_EQ(v.client_width, 0);
    EXPECT_EQ(v.render_buffer, nullptr);  // no window to take a size from
    EXPECT_EQ(v.scale, 1.0);
    EXPECT_TRUE(v.antialias && v.high_quality_a && v.high_quality_b);

    // The scale, angle and mirror flags stay across pictures.
    v.set_view(3, 3, 2, 1);
    v.mirror_h = true;
    v.set_pic(b.get());
    EXPECT_EQ(count_views(*a), 0);
    EXPECT_EQ(count_views(*b), 1);
    EXPECT_EQ(v.center_x, 500);
    EXPECT_EQ(v.center_y, 4);
    EXPECT_EQ(v.tile_counters.size(), 16u);
    EXPECT_EQ(v.scale, 2);
    EXPECT_TRUE(v.mirror_h);
    v.center_x = 1;
    v.set_pic(b.get());  // the same picture: nothing
    EXPECT_EQ(v.center_x, 1);

    // set_client_size: buffers and a cleared grid of whole tiles, all marked
    // and painted (the fast pass leaves every tile waiting for its
    // antialiased render), notified; again on the same size too.
    v.reset_counts();
    v.set_client_size(130, 64);
    ASSERT_NE(v.render_buffer, nullptr);
    EXPECT_EQ(v.render_buffer->width, 130);
    EXPECT_EQ(v.composition_buffer->height, 64);
    EXPECT_EQ(v.tile_columns, 3);
    EXPECT_EQ(v.tile_rows, 1);
    EXPECT_EQ(v.screen_tiles.size(), 3u);
    for (const screen_tile& t : v.screen_tiles) EXPECT_TRUE(t.antialias_pending && !t.needs_render);
    EXPECT_EQ(v.notifies, 1);
    v.set_client_size(130, 64);
    EXPECT_EQ(v.notifies, 2);
  }
  EXPECT_EQ(count_views(*b), 0);  // the destructor unregisters

  // Repeating the stored size while there is no render buffer does nothing.
  counting_view v;
  v.set_client_size(0, 0);
  EXPECT_EQ(v.notifies, 0);
  v.set_client_size(0, 5);
  EXPECT_EQ(v.notifies, 1);
  EXPECT_EQ(v.tile_rows, 1);
  EXPECT_EQ(v.tile_columns, 0);
}

// Entering or leaving a selection tool switches between tinted and outlined
// selections: everything is marked; other tool changes only store the id.
TEST_F(ViewTransform, ToolChangesAcrossSelectionTools) {
  counting_view v;
  v.set_client_size(128, 128);
  const struct {
    int from, to;
    bool marks;
  } rows[] = {{2, 3, false}, {2, 5, true}, {5, 7, true}, {35, 2, true}, {5, 5, false}};
  for (const auto& r : rows) {
    v.set_tool_id(r.from);
    clear_marks(v);
    v.set_tool_id(r.to);
    EXPECT_EQ(v.tool_id, r.to);
    EXPECT_EQ(all_tiles_marked(v), r.marks) << r.from << "→" << r.to;
  }
}

// The companion takes the opposite mirror_h, the centre and the angle, at a
// scale fitted to its own size; transform changes reach the application's
// host.
TEST_F(ViewTransform, MirroredCompanionAndTheHost) {
  struct host : c_view_host {
    void view_transform_changed(PicView* v) override { seen.push_back(v); }
    std::vector<PicView*> seen;
  };
  auto owned = std::make_unique<host>();
  host* h = owned.get();
  services.add<c_view_host>(std::move(owned));
  counting_view a, b;
  a.set_client_size(800, 600);
  b.set_client_size(400, 500);
  a.set_view(120, 80, 2, 0.75);
  h->seen.clear();
  a.set_mirror_view(&b);
  EXPECT_EQ(a.mirror_view, &b);
  EXPECT_TRUE(b.mirror_h);
  EXPECT_EQ(b.center_x, 120);
  EXPECT_EQ(b.angle, a.angle);
  EXPECT_EQ(b.scale, std::min(500.0 / 600 * 2, 2 * 400.0 / 800));
  EXPECT_EQ(h->seen, std::vector<PicView*>{&b});

  // Without a client size on the source only the mirror flag follows.
  counting_view c;
  c.mirror_h = true;
  b.set_view(1, 1, 1, 0);
  sync_linked_view(&c, &b);
  EXPECT_FALSE(b.mirror_h);
  EXPECT_EQ(b.center_x, 1);
  sync_linked_view(nullptr, &b);
  a.set_mirror_view(nullptr);
  EXPECT_EQ(a.mirror_view, nullptr);
}

// The brush engine asks the active view (through the drawing environment) for
// its angle, mirroring and zoom; a rotated, mirrored view turns the spray
// brush's cone as on screen.
TEST_F(ViewTransform, BrushTypesReadTheActiveView) {
  struct env : c_paint_env {
    void* active_pic_view() override { return view; }
    PicView* view = nullptr;
  };
  auto owned = std::make_unique<env>();
  env* e = owned.get();
  services.add<c_paint_env>(std::move(owned));
  services.add<c_view_values>(std::make_unique<c_pic_view_values>());
  counting_view v;
  v.set_client_size(100, 100);
  e->view = &v;
  EXPECT_EQ(view_get_angle(get_brush_view()), 0);
  EXPECT_EQ(pic_view_get_scale(nullptr), 1.0);

  v.set_view(0, 0, 3.5, pi / 4);
  v.mirror_h = true;
  EXPECT_EQ(view_get_angle(get_brush_view()), pi / 4);
  EXPECT_TRUE(view_get_mirror(get_brush_view()));
  EXPECT_EQ(pic_view_get_scale(get_brush_view()), 3.5);

  // The spray cone lies along the pen's azimuth turned into canvas terms:
  // mirrored, then less the view's rotation.
  struct probe : c_bt_a1 {
    double sx = 0, sy = 0;
    int n = 0;
    void draw_symmetric(c_paper*, double x, double y, double, const c_rgb&) override { sx += x, sy += y, ++n; }
  };
  BrushEngine engine;
  engine.pen_azimuth_ = 450;
  engine.pen_altitude_ = 0;
  probe a1;
  a1.engine = &engine;
  a1.draw_dab(nullptr, 200, 150, 12, c_rgb(0, 0, 0));
  ASSERT_GT(a1.n, 0);
  const double dir = std::atan2(a1.sy / a1.n - 150, a1.sx / a1.n - 200);
  const double want = (two_pi - pi / 4) - pi / 4 + pi / 2;
  EXPECT_NEAR(std::remainder(dir - want, two_pi), 0, 1e-6);
}

}  // namespace
}  // namespace paint
